// Text conversions of metafile records.
#include "platform/mfc/gdi/metafile/TextCodec.h"

namespace metafile
{

namespace
{

// Turns UTF-16 into UTF-8 one character at a time, joining surrogate pairs before the bytes are
// made, and widens Windows-1252 bytes to UTF-16 with a table for 0x80..0x9F. Neither conversion
// keeps state, and the output of the second can be fed to the first.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Windows-1252 at 0x80..0x9F; the rest of the page is Latin-1. Unassigned bytes stay as
// their C1 control points.
const char16_t kHigh1252[32] = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
    0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };

} // namespace

std::string utf16ToUtf8(const std::u16string& text, std::vector<int>* unitsPerChar)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        int units = 1;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] < 0xE000) {
            // Each half carries ten bits on top of 0x10000: D83D DE00 gives 0x10000 + 0xF400 +
            // 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            units = 2;
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
        // The entries add up to text.size(), so a caller can fold data kept per code unit, such as
        // spacings, onto characters.
        if (unitsPerChar)
            unitsPerChar->push_back(units);
    }
    return out;
}

std::u16string cp1252ToUtf16(const uint8_t* bytes, size_t count)
{
    std::u16string out;
    out.reserve(count);
    // Each byte gives exactly one unit, so a count of bytes is also the length of the result.
    for (size_t i = 0; i < count; ++i)
        out += bytes[i] >= 0x80 && bytes[i] < 0xA0 ? kHigh1252[bytes[i] - 0x80] : char16_t(bytes[i]);
    return out;
}

} // namespace metafile
