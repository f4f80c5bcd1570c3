#pragma once
// Text of metafile records: UTF-16 (wide records) and Windows-1252 bytes (Windows metafiles,
// ANSI records) to the UTF-8 that the drawing calls take, and Windows-1252 to UTF-16.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace metafile
{

// UTF-16 to UTF-8; `unitsPerChar`, when given, gets for each character written how many
// code units it took (1, or 2 for a surrogate pair). Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(const std::u16string& text, std::vector<int>* unitsPerChar = nullptr);
std::u16string cp1252ToUtf16(const uint8_t* bytes, size_t count);

} // namespace metafile
