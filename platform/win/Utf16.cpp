/*
 * Converts text between UTF-8 strings and UTF-16 code units, one function for each direction. Both
 * walk the input once, work out each code point as a 32-bit number and write it in the other
 * encoding. Malformed input raises no error and does not stop a conversion; a substitute takes its
 * place.
 */
#include "platform/win/Utf16.h"

#include <cstdint>

namespace platform
{

std::u16string Utf8ToUtf16(const std::string& utf8)
{
    std::u16string out;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        const uint32_t c = s[i];
        // How many continuation bytes the lead byte asks for. Stray continuation bytes and C0, C1
        // and F5 to FF, which cannot lead a sequence, get 0 like ASCII does.
        const size_t extra = (c >= 0xC2 && c <= 0xDF) ? 1
            : (c >= 0xE0 && c <= 0xEF)                ? 2
            : (c >= 0xF0 && c <= 0xF4)                ? 3
                                                      : 0;
        uint32_t code = c;
        size_t used = 1;
        if (extra > 0 && i + extra < n) {
            // Keeps the 5, 4 or 3 payload bits of the lead byte. For C3 A9, 3 << 6 | 0x29 gives
            // U+00E9.
            uint32_t v = c & (0x3Fu >> extra);
            bool ok = true;
            for (size_t k = 1; k <= extra && ok; ++k) {
                ok = (s[i + k] & 0xC0) == 0x80;
                v = v << 6 | (s[i + k] & 0x3F);
            }
            if (ok) {
                code = v;
                used = extra + 1;
            }
        }
        i += used;
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
    }
    return out;
}

std::string Utf16ToUtf8(const char16_t* text, size_t count)
{
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace platform
