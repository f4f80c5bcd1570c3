/*
 * Decides whether sheet text is UTF-8 and turns it into the single-byte form CD-TEXT needs.
 * nextCodePoint does the strict decoding for both isUtf8 and utf8ToLatin1; sheetTextToCdText asks
 * the first and, on yes, runs the second.
 */
#include "engine/disc/SheetText.h"

#include <cstdint>
#include <cstring>

namespace
{

// The code point of the UTF-8 sequence at text[*at], moving *at past it; -1 when the bytes
// there are no well-formed sequence.
long nextCodePoint(const std::string& text, size_t* at)
{
    // *at must be below the text's size. It stays put on failure, which lets utf8ToLatin1 copy the
    // offending byte and step over it. Example: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    const unsigned c = s[*at];
    if (c < 0x80) {
        ++*at;
        return long(c);
    }
    size_t extra = 0;
    unsigned long code = 0, least = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        extra = 1;
        code = c & 0x1F;
        least = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        code = c & 0x0F;
        least = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        code = c & 0x07;
        least = 0x10000;
    } else {
        return -1;
    }
    if (*at + extra >= n)
        return -1;
    for (size_t k = 1; k <= extra; ++k) {
        const unsigned b = s[*at + k];
        if ((b & 0xC0) != 0x80)
            return -1;
        code = code << 6 | (b & 0x3F);
    }
    // The least value rejects overlong forms: E0 80 80 decodes to 0, below 0x800.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return -1;
    *at += extra + 1;
    return long(code);
}

} // namespace

size_t utf8BomLength(const char* text, size_t length)
{
    return text && length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}

bool isUtf8(const std::string& text)
{
    for (size_t at = 0; at < text.size();)
        if (nextCodePoint(text, &at) < 0)
            return false;
    return true;
}

bool utf8ToLatin1(const std::string& text, std::string* latin1, std::string* misfits)
{
    // Clearing first means latin1 must not be the same string as text. misfits is only added to,
    // so the caller clears it.
    latin1->clear();
    bool fits = true;
    for (size_t at = 0; at < text.size();) {
        const size_t from = at;
        const long code = nextCodePoint(text, &at);
        if (code < 0) { // not UTF-8 here: the byte as it stands
            latin1->push_back(text[at++]);
            continue;
        }
        if (code <= 0xFF) {
            latin1->push_back(char(code));
            continue;
        }
        fits = false;
        const std::string character = text.substr(from, at - from);
        if (misfits->find(character) == std::string::npos)
            *misfits += character;
    }
    return fits;
}

bool sheetTextToCdText(const std::string& text, std::string* cdText, std::string* misfits)
{
    // The choice covers the whole string: one malformed byte makes all of it pass through
    // unchanged, including parts that would decode.
    if (!isUtf8(text)) {
        *cdText = text;
        misfits->clear();
        return true;
    }
    misfits->clear();
    return utf8ToLatin1(text, cdText, misfits);
}

std::string cdTextMisfitReason(const std::string& misfits)
{
    return "holds characters CD-TEXT cannot hold: " + misfits
        + " (CD-TEXT is written in ISO 8859-1, Western European letters)";
}
