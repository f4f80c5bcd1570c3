/*
 * Returns text as UTF-8: well-formed input passes a strict check and comes back unchanged, while a
 * single bad byte makes the whole text be re-encoded from Latin-1.
 */
#include "labelapp/tracks/DisplayText.h"

namespace
{

// Well-formed UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool isUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = (unsigned char)s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t more = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 0;
        // The size test rejects a sequence cut off by the end of the text and keeps the reads of
        // s[i + k] in range.
        if (more == 0 || c < 0xC2 || c > 0xF4 || i + more >= s.size())
            return false;
        for (size_t k = 1; k <= more; ++k)
            if (((unsigned char)s[i + k] >> 6) != 0x2)
                return false;
        const unsigned char d = (unsigned char)s[i + 1];
        if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F) || (c == 0xF0 && d < 0x90)
            || (c == 0xF4 && d > 0x8F))
            return false;
        i += more + 1;
    }
    return true;
}

} // namespace

CString DisplayText(const CString& bytes)
{
    const std::string& s = bytes.str();
    if (isUtf8(s))
        return bytes;
    std::string out;
    out.reserve(s.size() * 2);
    for (unsigned char c : s) {
        if (c < 0x80) {
            out += char(c);
        } else {
            // The top two bits go into the lead byte and the low six into the second: 0xE9 becomes
            // 0xC3 0xA9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return CString(out);
}
