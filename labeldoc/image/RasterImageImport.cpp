// Pictures from packed DIBs (the clipboard's form, and the archive form's raw DIB) and from
// bitmap handles.
#include "labeldoc/image/Bitfields.h"
#include "labeldoc/image/ByteOrder.h"
#include "labeldoc/image/ImageLimits.h"
#include "labeldoc/image/RasterImage.h"
#include "platform/win/GlobalMemory.h"

#include <algorithm>
#include <cstring>

// Any picture held before is dropped first, so rejected input leaves the object without its old
// image. Pixel data shorter than the header promises is not an error: the rows that exist are
// copied and the call still returns true.
bool CRasterImage::CreateFromPackedDib(const BYTE* dib, size_t size)
{
    freeDib();
    if (!dib || size < sizeof(BITMAPINFOHEADER))
        return false;
    BITMAPINFOHEADER h;
    // Copied out because the bytes behind dib need not be aligned for a BITMAPINFOHEADER.
    memcpy(&h, dib, sizeof h);
    const int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    const bool bitfields = h.biCompression == BI_BITFIELDS;
    if (h.biCompression != BI_RGB && !(bitfields && (bits == 16 || bits == 32)))
        return false;
    const bool topDown = h.biHeight < 0;
    // Widened before negating, since the negation of the lowest 32-bit height does not fit an int;
    // it becomes 2147483648 here and the next test rejects it.
    const int64_t height = topDown ? -int64_t(h.biHeight) : int64_t(h.biHeight);
    if (height > INT32_MAX || !Create(h.biWidth, int(height), bits, IMAGE_FORMAT_BMP))
        return false;
    SetXDpi(image_limits::dpiOf(h.biXPelsPerMeter));
    SetYDpi(image_limits::dpiOf(h.biYPelsPerMeter));
    // Colour table or masks follow the header as long as it says it is (V4 and V5 headers
    // carry the masks inside).
    size_t offset = h.biSize >= sizeof h && h.biSize <= size ? h.biSize : sizeof h;

    if (bits == 16 || bits == 32) {
        BitfieldMasks m = bits == 32 ? kMasks888 : kMasks555;
        if (bitfields) {
            const size_t at = sizeof h;
            if (at + 12 > size) {
                freeDib();
                return false;
            }
            m = BitfieldMasks { image_bytes::le32(dib + at), image_bytes::le32(dib + at + 4),
                image_bytes::le32(dib + at + 8) };
            // Only a bare 40-byte header has the masks outside it, so the pixels then start at 52
            // instead of 40. The size check above also keeps size - offset from wrapping.
            if (offset == sizeof h)
                offset += 12;
        }
        ConvertBitfieldRows(*this, dib + offset, size - offset, bits, m, topDown);
        memcpy(m_pDib, &m_header, sizeof m_header);
        return true;
    }

    // 1, 4, 8 and 24 bits: the colour table (colours used, or the full table), then the rows.
    uint64_t entries = h.biClrUsed;
    uint64_t full = uint64_t(GetNumColors());
    if (bits <= 8 && (entries == 0 || entries > full))
        entries = full;
    // With no palette in the picture nothing is copied, yet pixelsAt below still steps over the
    // stated entries: 16 colours used skip 64 bytes.
    size_t copy = size_t(std::min<uint64_t>(std::min(entries, full) * 4, size - offset));
    if (RGBQUAD* palette = GetPalette())
        memcpy(palette, dib + offset, copy);
    uint64_t pixelsAt = uint64_t(offset) + entries * 4;
    const size_t stride = size_t(m_info.rowStride);
    for (int r = 0; r < GetHeight() && pixelsAt < size; ++r) {
        size_t n = size_t(std::min<uint64_t>(stride, size - pixelsAt));
        // Rows are kept bottom-up, so row 0 of a top-down DIB 10 rows high goes to row 9.
        memcpy(RowAt(topDown ? GetHeight() - 1 - r : r), dib + pixelsAt, n);
        pixelsAt += stride;
    }
    return true;
}

// The handle is only locked for the copy and stays the caller's to free.
bool CRasterImage::CreateFromDIBHandle(HGLOBAL handle)
{
    freeDib();
    const BYTE* dib = static_cast<const BYTE*>(GlobalLock(handle));
    if (!dib)
        return false;
    bool created = CreateFromPackedDib(dib, GlobalSize(handle));
    GlobalUnlock(handle);
    return created;
}

bool CRasterImage::CreateFromHBITMAP(HBITMAP bitmap)
{
    freeDib();
    BITMAP bm;
    if (!bitmap || !GetObject(bitmap, sizeof bm, &bm))
        return false;
    if (!Create(bm.bmWidth, bm.bmHeight, bm.bmBitsPixel, IMAGE_FORMAT_BMP))
        return false;
    HDC dc = CreateCompatibleDC(nullptr);
    // The block doubles as the BITMAPINFO, so GetDIBits can write the colour table straight into
    // place. The bitmap must not be selected into a device context during this call.
    int rows = GetDIBits(
        dc, bitmap, 0, UINT(GetHeight()), m_pBits, reinterpret_cast<BITMAPINFO*>(m_pDib), DIB_RGB_COLORS);
    DeleteDC(dc);
    // GetDIBits may write to the header it is given, so the picture's own header is put back,
    // whether or not rows were read.
    memcpy(m_pDib, &m_header, sizeof m_header);
    if (rows == 0) {
        SetLastError("GetDIBits failed");
        return false;
    }
    return true;
}
