// Checks of embedded DIBs.
#include "platform/mfc/gdi/metafile/DibCheck.h"

#include <cstdlib>

namespace metafile
{

namespace
{

// Validates a DIB's info block and pixel bytes, then rebuilds the info behind a plain 40-byte
// header. checkDib starts with dibLayout, which reads through the bounds-checked view and sizes
// the colour table or masks; the direct memory copies that follow rely on its success. Both
// functions fill their output only after the last check passes. The result copies the info but
// only refers to the pixel bytes, so the caller's buffer must outlive it.
constexpr size_t kInfoHeader = 40;
constexpr size_t kLargestHeader = 124; // BITMAPV5HEADER

bool usableFormat(int bits, DWORD compression, LONG height)
{
    switch (bits) {
    case 1:
    case 24:
        return compression == BI_RGB;
    case 4:
    case 8:
        // Run-length data needs its matching depth and bottom-up rows, hence the positive height.
        return compression == BI_RGB || (compression == (bits == 8 ? BI_RLE8 : BI_RLE4) && height > 0);
    case 16:
    case 32:
        return compression == BI_RGB || compression == BI_BITFIELDS;
    }
    return false;
}

} // namespace

bool dibLayout(Bytes info, DibLayout& out)
{
    const size_t header = info.u32(0);
    if (header < kInfoHeader || header > kLargestHeader || !info.has(0, header))
        return false;
    const LONG width = info.i32(4), height = info.i32(8);
    const int bits = info.u16(14);
    const DWORD compression = info.u32(16), used = info.u32(32);
    if (width <= 0 || width > 65535 || height == 0 || height < -65535 || height > 65535
        || !usableFormat(bits, compression, height))
        return false;
    size_t table = 0;
    if (bits <= 8) {
        const size_t full = size_t(1) << bits;
        // A count of 0, or one beyond the depth, means a full table: at 8 bits, 16 used colours
        // take 64 bytes, while 0 or 300 take 1024.
        table = 4 * (used && used < full ? used : full);
    } else if (compression == BI_BITFIELDS && header == kInfoHeader) {
        table = 12; // the masks follow a plain header; later headers hold them inside
    } else if (compression == BI_BITFIELDS && header < kInfoHeader + 12) {
        // Masks inside the header occupy bytes 40 to 51, so a header of 41 to 51 bytes cuts them
        // off.
        return false;
    }
    if (!info.has(header, table))
        return false;
    out.headerSize = header;
    out.tableSize = table;
    return true;
}

bool checkDib(Bytes info, Bytes bits, uint64_t maxPixels, CheckedDib& out)
{
    DibLayout layout;
    if (!dibLayout(info, layout))
        return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, info.data(), sizeof(h));
    const uint64_t rows = uint64_t(std::abs(int64_t(h.biHeight)));
    if (uint64_t(h.biWidth) * rows > maxPixels)
        return false;
    if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
        const size_t data = h.biSizeImage ? h.biSizeImage : bits.size();
        if (data == 0 || data > bits.size())
            return false;
        h.biSizeImage = DWORD(data);
    } else {
        // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, giving 16
        // bytes.
        const uint64_t stride = ((uint64_t(h.biWidth) * h.biBitCount + 31) / 32) * 4;
        if (stride * rows > bits.size())
            return false;
    }
    h.biSize = kInfoHeader;
    // Masks held inside a longer header move directly behind the shortened one; otherwise the
    // table is copied from where the original header ends.
    const bool masksInHeader = h.biCompression == BI_BITFIELDS && layout.headerSize > kInfoHeader;
    out.info.assign(kInfoHeader + (masksInHeader ? 12 : layout.tableSize), 0);
    std::memcpy(out.info.data(), &h, kInfoHeader);
    std::memcpy(out.info.data() + kInfoHeader,
        info.data() + (masksInHeader ? kInfoHeader : layout.headerSize), out.info.size() - kInfoHeader);
    out.bits = bits;
    out.width = h.biWidth;
    out.height = h.biHeight;
    return true;
}

} // namespace metafile
