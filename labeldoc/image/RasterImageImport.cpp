// Pictures from packed DIBs (the clipboard's form, and the archive form's raw DIB) and from
// bitmap handles.
#include "labeldoc/image/ImageLimits.h"
#include "labeldoc/image/RasterImage.h"
#include "platform/win/GlobalMemory.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{

int dpiOf(LONG pixelsPerMetre)
{
    return image_limits::clampToInt(std::floor(double(pixelsPerMetre) * 0.0254 + 0.5));
}

// A channel shifted left (or right) by a count taken from a file's masks; a count outside
// 0..31 gives 0 for the channel.
BYTE shiftedLeft(uint32_t value, int count)
{
    return count < 0 || count > 31 ? 0 : BYTE(value << count);
}
BYTE shiftedRight(uint32_t value, int count)
{
    return count < 0 || count > 31 ? 0 : BYTE(value >> count);
}

struct Masks {
    uint32_t red, green, blue;
};

// 16- and 32-bit rows into the picture's 24-bit rows. Rows are read up to what the block
// holds; the rest stays black.
void convertBitfields(
    CRasterImage& image, const BYTE* pixels, size_t available, int bitCount, Masks m, bool topDown)
{
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    const size_t sourceStride = bitCount == 16 ? size_t((w + 1) / 2) * 4 : size_t(w) * 4;
    const int nr = std::popcount(m.red & 0xFFFF);
    const int ng = std::popcount(m.green & 0xFFFF);
    const int nb = std::popcount(m.blue & 0xFFFF);
    for (int r = 0; r < h; ++r) {
        size_t at = size_t(r) * sourceStride;
        if (at >= available)
            break;
        const BYTE* in = pixels + at;
        size_t inRow = std::min(sourceStride, available - at);
        BYTE* out = image.RowAt(topDown ? h - 1 - r : r);
        for (int x = 0; x < w; ++x, out += 3) {
            if (bitCount == 16) {
                if (size_t(2 * x + 2) > inRow)
                    break;
                uint32_t lo = in[2 * x];
                uint32_t v = lo | uint32_t(in[2 * x + 1]) << 8;
                out[0] = shiftedLeft(m.blue & lo, 8 - nr);
                out[1] = shiftedRight(m.green & v, nr + ng - 8);
                out[2] = shiftedRight(m.red & v, nr + ng + nb - 8);
            } else {
                if (size_t(4 * x + 4) > inRow)
                    break;
                memcpy(out, in + 4 * x, 3);
            }
        }
    }
}

uint32_t readLE32(const BYTE* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

bool CRasterImage::CreateFromPackedDib(const BYTE* dib, size_t size)
{
    freeDib();
    if (!dib || size < sizeof(BITMAPINFOHEADER))
        return false;
    BITMAPINFOHEADER h;
    memcpy(&h, dib, sizeof h);
    const int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    const bool bitfields = h.biCompression == BI_BITFIELDS;
    if (h.biCompression != BI_RGB && !(bitfields && (bits == 16 || bits == 32)))
        return false;
    const bool topDown = h.biHeight < 0;
    const int64_t height = topDown ? -int64_t(h.biHeight) : int64_t(h.biHeight);
    if (height > INT32_MAX || !Create(h.biWidth, int(height), bits, IMAGE_FORMAT_BMP))
        return false;
    SetXDpi(dpiOf(h.biXPelsPerMeter));
    SetYDpi(dpiOf(h.biYPelsPerMeter));
    // Colour table or masks follow the header as long as it says it is (V4 and V5 headers
    // carry the masks inside).
    size_t offset = h.biSize >= sizeof h && h.biSize <= size ? h.biSize : sizeof h;

    if (bits == 16 || bits == 32) {
        Masks m { 0x7C00, 0x03E0, 0x001F };
        if (bitfields) {
            const size_t at = sizeof h;
            if (at + 12 > size) {
                freeDib();
                return false;
            }
            m = Masks { readLE32(dib + at), readLE32(dib + at + 4), readLE32(dib + at + 8) };
            if (offset == sizeof h)
                offset += 12;
        }
        convertBitfields(*this, dib + offset, size - offset, bits, m, topDown);
        memcpy(m_pDib, &m_header, sizeof m_header);
        return true;
    }

    // 1, 4, 8 and 24 bits: the colour table (colours used, or the full table), then the rows.
    uint64_t entries = h.biClrUsed;
    uint64_t full = uint64_t(GetNumColors());
    if (bits <= 8 && (entries == 0 || entries > full))
        entries = full;
    size_t copy = size_t(std::min<uint64_t>(std::min(entries, full) * 4, size - offset));
    if (RGBQUAD* palette = GetPalette())
        memcpy(palette, dib + offset, copy);
    uint64_t pixelsAt = uint64_t(offset) + entries * 4;
    const size_t stride = size_t(m_info.rowStride);
    for (int r = 0; r < GetHeight() && pixelsAt < size; ++r) {
        size_t n = size_t(std::min<uint64_t>(stride, size - pixelsAt));
        memcpy(RowAt(topDown ? GetHeight() - 1 - r : r), dib + pixelsAt, n);
        pixelsAt += stride;
    }
    return true;
}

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
    int rows = GetDIBits(
        dc, bitmap, 0, UINT(GetHeight()), m_pBits, reinterpret_cast<BITMAPINFO*>(m_pDib), DIB_RGB_COLORS);
    DeleteDC(dc);
    memcpy(m_pDib, &m_header, sizeof m_header);
    if (rows == 0) {
        SetLastError("GetDIBits failed");
        return false;
    }
    return true;
}
