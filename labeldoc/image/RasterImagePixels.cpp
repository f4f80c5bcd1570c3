// Pixel access by coordinates (bottom-up), with bounds and palette checks on every call.
#include "labeldoc/image/RasterImage.h"

#include <algorithm>

// Outside the picture this answers with the transparent index, or 0 when that is -1, so callers
// cannot tell such a result from a real pixel.
BYTE CRasterImage::GetPixelIndex(int x, int y) const
{
    if (!m_pDib || GetNumColors() == 0)
        return 0;
    if (!IsInside(x, y))
        return m_info.transparentIndex != -1 ? BYTE(m_info.transparentIndex) : 0;
    const BYTE* row = RowAt(y);
    switch (GetBpp()) {
    case 8:
        return row[x];
    case 4:
        // The left pixel of a pair is the high nibble: x = 5 reads the low half of byte 2.
        return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    default:
        // The leftmost pixel is the top bit: x = 10 reads byte 1 shifted right by 5.
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
}

// Coordinates outside are ignored. An index too large for the depth is cut to its low 4 bits or 1
// bit, and neighbours sharing the byte are preserved.
void CRasterImage::SetPixelIndex(int x, int y, BYTE index)
{
    willWrite();
    if (!m_pDib || GetNumColors() == 0 || !IsInside(x, y))
        return;
    BYTE* row = RowAt(y);
    switch (GetBpp()) {
    case 8:
        row[x] = index;
        break;
    case 4: {
        BYTE& b = row[x >> 1];
        b = (x & 1) ? BYTE((b & 0xF0) | (index & 0x0F)) : BYTE((b & 0x0F) | (index & 0x0F) << 4);
        break;
    }
    default: {
        BYTE& b = row[x >> 3];
        BYTE mask = BYTE(0x80 >> (x & 7));
        b = (index & 1) ? BYTE(b | mask) : BYTE(b & ~mask);
        break;
    }
    }
}

RGBQUAD CRasterImage::GetPixelColor(int x, int y) const
{
    if (!m_pDib || !IsInside(x, y))
        return GetTransparentColour();
    if (GetNumColors() > 0)
        return GetPaletteColor(GetPixelIndex(x, y));
    const BYTE* p = RowAt(y) + size_t(x) * 3;
    // Pixels have no alpha of their own here, so the reserved byte comes from the background
    // colour.
    return RGBQUAD { p[0], p[1], p[2], m_info.backgroundColour.rgbReserved };
}

void CRasterImage::SetPixelColor(int x, int y, RGBQUAD colour)
{
    willWrite();
    if (!m_pDib || !IsInside(x, y))
        return;
    if (GetNumColors() > 0) {
        // With a palette the colour is replaced by its nearest entry, so reading the pixel back
        // may give another colour.
        SetPixelIndex(x, y, GetNearestIndex(colour));
        return;
    }
    BYTE* p = RowAt(y) + size_t(x) * 3;
    p[0] = colour.rgbBlue;
    p[1] = colour.rgbGreen;
    p[2] = colour.rgbRed;
}

void CRasterImage::SetPixelColor(int x, int y, COLORREF colour)
{
    SetPixelColor(x, y, RGBQUAD { GetBValue(colour), GetGValue(colour), GetRValue(colour), 0 });
}

void CRasterImage::SwapRedBlue(BYTE* buffer, long length) const
{
    if (!buffer || GetNumColors() > 0)
        return;
    // Handles one row at most, and the loop leaves an incomplete last triple alone: of 8 bytes,
    // the last 2 stay.
    long n = std::min<long>(length, m_info.rowStride);
    for (long i = 0; i + 2 < n; i += 3)
        std::swap(buffer[i], buffer[i + 2]);
}
