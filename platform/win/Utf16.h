#pragma once
// UTF-8 and UTF-16 text, as Windows structures hold 16-bit characters and the suite's strings
// hold UTF-8.
#include <cstddef>
#include <string>

namespace platform
{

// A byte that does not start a valid sequence counts as Latin-1.
std::u16string Utf8ToUtf16(const std::string& utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const char16_t* text, size_t count);
inline std::string Utf16ToUtf8(const std::u16string& text)
{
    return Utf16ToUtf8(text.data(), text.size());
}

} // namespace platform
