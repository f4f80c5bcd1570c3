// Effects that move pixels: flip, mirror and the quarter turns.
#include "labeldoc/image/RasterImage.h"

#include <algorithm>
#include <cstring>

// Every effect here builds its result in a second picture and passes it to Transfer at the end, so
// a failed allocation returns false with the pixels still as they were. Flip and Mirror fill a
// copy of the same size, while both quarter turns share rotateInto and differ in the mapping that
// tells it which source pixel belongs at each result position. The alpha plane is moved along with
// the colours.
bool CRasterImage::Flip()
{
    willWrite();
    if (!m_pDib)
        return false;
    CRasterImage copy(*this, false, false, true);
    if (!copy.m_pDib)
        return false;
    const size_t stride = size_t(m_info.rowStride);
    const int h = GetHeight();
    for (int y = 0; y < h; ++y)
        memcpy(copy.RowAt(h - 1 - y), RowAt(y), stride);
    copy.AlphaFlip();
    Transfer(copy);
    return true;
}

bool CRasterImage::Mirror()
{
    willWrite();
    if (!m_pDib)
        return false;
    CRasterImage copy(*this, false, false, true);
    if (!copy.m_pDib)
        return false;
    const int w = GetWidth();
    for (int y = 0; y < GetHeight(); ++y) {
        const BYTE* in = RowAt(y);
        BYTE* out = copy.RowAt(y);
        switch (GetBpp()) {
        case 24:
            for (int x = 0; x < w; ++x)
                memcpy(out + 3 * x, in + 3 * (w - 1 - x), 3);
            break;
        case 8:
            std::reverse_copy(in, in + w, out);
            break;
        // Below 8 bits several pixels share a byte, so they are moved one index at a time;
        // reversing bytes would leave the pixels inside each byte in their old order.
        default:
            for (int x = 0; x < w; ++x)
                copy.SetPixelIndex(x, y, GetPixelIndex(w - 1 - x, y));
        }
    }
    copy.AlphaMirror();
    Transfer(copy);
    return true;
}

namespace
{

// result(rx, ry) = source(sx, sy) through a mapping of the result's coordinates.
template <class Map> bool rotateInto(CRasterImage& source, CRasterImage* target, Map map)
{
    CRasterImage result;
    result.CopyInfo(source);
    if (!result.Create(source.GetHeight(), source.GetWidth(), source.GetBpp(), source.GetFormatId()))
        return false;
    result.SetPaletteRaw(source.GetPalette(), 256);
    // If the alpha plane cannot be made, the turn goes on without it and still returns true.
    const bool alpha = source.GetAlpha() && result.AlphaCreate();
    const bool palette = source.GetNumColors() > 0;
    for (int ry = 0; ry < result.GetHeight(); ++ry)
        for (int rx = 0; rx < result.GetWidth(); ++rx) {
            int sx, sy;
            map(rx, ry, &sx, &sy);
            if (palette)
                result.SetPixelIndex(rx, ry, source.GetPixelIndex(sx, sy));
            else
                memcpy(result.RowAt(ry) + 3 * size_t(rx), source.RowAt(sy) + 3 * size_t(sx), 3);
            if (alpha)
                result.AlphaSetAt(rx, ry, source.AlphaGetAt(sx, sy));
        }
    (target ? *target : source).Transfer(result);
    return true;
}

} // namespace

bool CRasterImage::RotateLeft(CRasterImage* target)
{
    // With a target, this picture is just read, so willWrite() is left out.
    if (!target)
        willWrite();
    if (!m_pDib)
        return false;
    const int h = GetHeight();
    // result (i, j) is pixel (j, H - 1 - i)
    return rotateInto(*this, target, [h](int i, int j, int* sx, int* sy) {
        *sx = j;
        *sy = h - 1 - i;
    });
}

bool CRasterImage::RotateRight(CRasterImage* target)
{
    if (!target)
        willWrite();
    if (!m_pDib)
        return false;
    // In a picture 3 wide and 2 high, result pixel (0, 0) comes from (2, 0) and (1, 2) from (0,
    // 1).
    const int w = GetWidth();
    // result (j, i) is pixel (W - 1 - i, j)
    return rotateInto(*this, target, [w](int j, int i, int* sx, int* sy) {
        *sx = w - 1 - i;
        *sy = j;
    });
}
