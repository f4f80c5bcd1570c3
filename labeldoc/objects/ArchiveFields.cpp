/*
 * Moves single fields between a CArchive and memory and checks them on the way in. Numbers outside
 * their limits end in RejectStoredValue, data that runs short in an end-of-file exception.
 * ReadLogFont and WriteLogFont share one 60-byte little-endian layout, so a change to one needs
 * the same change in the other. Text is UTF-8 in memory: TextFromFile passes valid UTF-8 through
 * and converts other strings byte by byte from Windows-1252.
 */
#include "labeldoc/objects/ArchiveFields.h"

#include "labeldoc/objects/Numbers.h"
#include "platform/mfc/afxfile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

void RejectStoredValue()
{
    AfxThrowArchiveException(CArchiveException::generic);
}

int ReadBounded(CArchive& ar, int low, int high)
{
    LONG v;
    ar >> v;
    if (v < low || v > high)
        RejectStoredValue();
    return v;
}

int ReadCoordinate(CArchive& ar)
{
    return ReadBounded(ar, -kMaxCoordinate, kMaxCoordinate);
}

BOOL ReadFlag(CArchive& ar)
{
    DWORD v;
    ar >> v;
    return v != 0;
}

ULONGLONG ArchiveBytesLeft(CArchive& ar)
{
    CFile* file = ar.GetFile();
    const ULONGLONG length = file->GetLength(), position = file->GetPosition();
    return position < length ? length - position : 0;
}

void ReadExactly(CArchive& ar, void* buffer, ULONGLONG count)
{
    // The bytes left are checked before reading, so a damaged count fails before the buffer is
    // touched. The UINT_MAX test comes before the cast, which would cut 0x100000001 down to 1.
    if (count > ArchiveBytesLeft(ar) || count > UINT_MAX || ar.Read(buffer, UINT(count)) != count)
        AfxThrowArchiveException(CArchiveException::endOfFile);
}

double ReadFiniteDouble(CArchive& ar, double limit)
{
    double v;
    ar >> v;
    // NaN compares false with any limit, so it needs the separate isfinite test.
    if (!std::isfinite(v) || std::fabs(v) > limit)
        RejectStoredValue();
    return v;
}

namespace
{
LONG longAt(const BYTE* p)
{
    return LONG(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void putLong(BYTE* p, LONG v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(uint32_t(v) >> (8 * i));
}
} // namespace

void ReadLogFont(CArchive& ar, LOGFONT& font)
{
    BYTE raw[60];
    if (ar.Read(raw, sizeof raw) != sizeof raw)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    LOGFONT f;
    f.lfHeight = longAt(raw);
    f.lfWidth = longAt(raw + 4);
    f.lfEscapement = longAt(raw + 8);
    f.lfOrientation = longAt(raw + 12);
    f.lfWeight = longAt(raw + 16);
    // Copies eight one-byte members at once, from lfItalic to lfPitchAndFamily, relying on their
    // being adjacent in LOGFONT. With five LONGs before and 32 name bytes after, that makes 20 + 8
    // + 32 = 60.
    memcpy(&f.lfItalic, raw + 20, 8);
    memcpy(f.lfFaceName, raw + 28, 32);
    f.lfFaceName[31] = 0;
    // Heights may be negative, so the size is tested; widening first keeps abs from overflowing on
    // the lowest LONG.
    if (std::abs((long long)f.lfHeight) > kMaxFontHeight || std::abs((long long)f.lfWidth) > kMaxFontHeight
        || f.lfWeight < 0 || f.lfWeight > kMaxFontWeight)
        RejectStoredValue();
    font = f;
}

void WriteLogFont(CArchive& ar, const LOGFONT& font)
{
    BYTE raw[60];
    putLong(raw, font.lfHeight);
    putLong(raw + 4, font.lfWidth);
    putLong(raw + 8, font.lfEscapement);
    putLong(raw + 12, font.lfOrientation);
    putLong(raw + 16, font.lfWeight);
    memcpy(raw + 20, &font.lfItalic, 8);
    memcpy(raw + 28, font.lfFaceName, 32);
    ar.Write(raw, sizeof raw);
}

namespace
{
// Windows-1252 0x80..0x9F; the five unassigned places keep their C1 code points.
const uint16_t kCp1252High[32] = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
    0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };

void appendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | c >> 6);
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | c >> 12);
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | c >> 18);
        out += char(0x80 | (c >> 12 & 0x3F));
        out += char(0x80 | (c >> 6 & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

bool isUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto c = (unsigned char)s[i];
        int more = c < 0x80      ? 0
            : (c & 0xE0) == 0xC0 ? 1
            : (c & 0xF0) == 0xE0 ? 2
            : (c & 0xF8) == 0xF0 ? 3
                                 : -1;
        if (more < 0 || i + size_t(more) >= s.size() + (more == 0))
            return false;
        // Keeps the lead byte's payload: mask 0x1F, 0x0F or 0x07 for one, two or three following
        // bytes.
        uint32_t cp = more == 0 ? c : c & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            const auto d = (unsigned char)s[i + k];
            if ((d & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (d & 0x3F);
        }
        // Smallest code point each length may carry; 0xC0 0x80 decodes to 0, below 0x80, and is
        // refused as overlong.
        static const uint32_t least[4] = { 0, 0x80, 0x800, 0x10000 };
        if (cp < least[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += size_t(more) + 1;
    }
    return true;
}

} // namespace

std::string TextFromFile(const std::string& bytes)
{
    // The string is judged as a whole: one invalid sequence makes every byte count as
    // Windows-1252. Then 0x80 becomes U+20AC from the table, while 0xE9 is its own code point,
    // U+00E9.
    if (isUtf8(bytes))
        return bytes;
    std::string out;
    for (char ch : bytes) {
        const auto c = (unsigned char)ch;
        appendUtf8(out, c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c);
    }
    return out;
}

void ReadText(CArchive& ar, CString& text)
{
    CString stored;
    ar >> stored;
    text = CString(TextFromFile(std::string((LPCTSTR)stored, size_t(stored.GetLength()))));
}

void WriteText(CArchive& ar, const CString& text)
{
    ar << text;
}
