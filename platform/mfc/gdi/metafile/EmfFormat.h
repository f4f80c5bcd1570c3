#pragma once
// The enhanced-metafile format: record numbers, fixed sizes, and a bounds-checked little-endian
// view of record bytes. Shared by the reader, the player and the Windows-metafile translator.
#include "platform/mfc/gdi/metafile/Metafile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace metafile
{

enum EmrType : DWORD {
    EMR_HEADER = 1,
    EMR_POLYBEZIER = 2,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6,
    EMR_POLYPOLYLINE = 7,
    EMR_POLYPOLYGON = 8,
    EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12,
    EMR_EOF = 14,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETROP2 = 20,
    EMR_SETSTRETCHBLTMODE = 21,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25,
    EMR_MOVETOEX = 27,
    EMR_EXCLUDECLIPRECT = 29,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SCALEVIEWPORTEXTEX = 31,
    EMR_SCALEWINDOWEXTEX = 32,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ROUNDRECT = 44,
    EMR_ARC = 45,
    EMR_CHORD = 46,
    EMR_PIE = 47,
    EMR_SELECTPALETTE = 48,
    EMR_CREATEPALETTE = 49,
    EMR_REALIZEPALETTE = 52,
    EMR_LINETO = 54,
    EMR_ARCTO = 55,
    EMR_SETARCDIRECTION = 57,
    EMR_EXTSELECTCLIPRGN = 75,
    EMR_BITBLT = 76,
    EMR_STRETCHBLT = 77,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTA = 83,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYBEZIER16 = 85,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
    EMR_POLYBEZIERTO16 = 88,
    EMR_POLYLINETO16 = 89,
    EMR_POLYPOLYLINE16 = 90,
    EMR_POLYPOLYGON16 = 91,
    EMR_CREATEDIBPATTERNBRUSHPT = 94,
    EMR_EXTCREATEPEN = 95,
};

// Sizes of the fixed parts of records, in bytes.
constexpr size_t kHeaderMinSize = 88;
constexpr size_t kHeaderSize = sizeof(ENHMETAHEADER);
constexpr size_t kEofSize = 20;
constexpr size_t kStretchDibitsSize = 80;
constexpr size_t kBitBltSize = 100;
constexpr size_t kStretchBltSize = 108;
constexpr size_t kExtTextOutSize = 76;
constexpr size_t kLogFontWSize = 92;
constexpr DWORD kEmfVersion = 0x10000;

// Little-endian reads from a byte range; every read is checked against the range.
class Bytes
{
public:
    Bytes() = default;
    Bytes(const uint8_t* data, size_t size)
        : data_(data)
        , size_(size)
    {
    }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    // Whether n bytes from `at` lie inside (64-bit arithmetic: no wrap).
    bool has(uint64_t at, uint64_t n) const { return at <= size_ && n <= size_ - at; }
    uint8_t u8(size_t at) const { return has(at, 1) ? data_[at] : 0; }
    uint16_t u16(size_t at) const { return uint16_t(u8(at) | u8(at + 1) << 8); }
    int16_t i16(size_t at) const { return int16_t(u16(at)); }
    uint32_t u32(size_t at) const { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; }
    int32_t i32(size_t at) const { return int32_t(u32(at)); }
    POINT point(size_t at) const { return POINT { i32(at), i32(at + 4) }; }
    POINT point16(size_t at) const { return POINT { i16(at), i16(at + 2) }; }
    SIZE size2(size_t at) const { return SIZE { i32(at), i32(at + 4) }; }
    RECT rect(size_t at) const { return RECT { i32(at), i32(at + 4), i32(at + 8), i32(at + 12) }; }
    // A sub-range, or an empty one when it does not lie inside.
    Bytes sub(uint64_t at, uint64_t n) const { return has(at, n) ? Bytes(data_ + at, size_t(n)) : Bytes(); }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// The header fields a reader relies on, checked: type 1, the signature, a header size of at
// least 88 bytes within nBytes, and nBytes (a multiple of 4) within `available`.
bool validHeader(Bytes bits, size_t available);
ENHMETAHEADER readHeader(Bytes bits);

// Walks the records of checked metafile bits: each record at least 8 bytes, a multiple of 4,
// inside the bits. Stops after EMR_EOF. `fn(type, record)` returns false to stop.
// Returns false when a record is malformed.
template <class Fn> bool forEachRecord(Bytes bits, Fn fn)
{
    size_t at = 0;
    while (at < bits.size()) {
        if (!bits.has(at, 8))
            return false;
        const DWORD type = bits.u32(at), size = bits.u32(at + 4);
        if (size < 8 || size % 4 != 0 || !bits.has(at, size))
            return false;
        if (!fn(type, bits.sub(at, size)))
            return true;
        if (type == EMR_EOF)
            return true;
        at += size;
    }
    return true;
}

} // namespace metafile
