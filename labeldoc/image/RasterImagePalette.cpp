// The palette of a picture: entries, grey ramps and the nearest-colour search.
#include "labeldoc/image/RasterImage.h"

#include <algorithm>
#include <cstring>

// The table sits directly behind the 40-byte header inside the DIB block, so the pointer is
// writable despite the const and dies with the block. The setters below call willWrite before
// fetching it; keep that order so that no pointer is held across the call.
RGBQUAD* CRasterImage::GetPalette() const
{
    if (!m_pDib || GetNumColors() == 0)
        return nullptr;
    return reinterpret_cast<RGBQUAD*>(m_pDib + sizeof(BITMAPINFOHEADER));
}

// The index wraps to 0..255 before the range check, so 256 reads entry 0 and -1 means 255. An
// index still beyond the table, or a picture without one, gives all zeros.
RGBQUAD CRasterImage::GetPaletteColor(int index) const
{
    RGBQUAD* palette = GetPalette();
    index &= 255;
    if (!palette || index >= GetNumColors())
        return RGBQUAD { 0, 0, 0, 0 };
    return palette[index];
}

// On false the three outputs are left untouched, so callers must test the result before using
// them.
bool CRasterImage::GetPaletteRGB(int index, BYTE* red, BYTE* green, BYTE* blue) const
{
    RGBQUAD* palette = GetPalette();
    index &= 255;
    if (!palette || index >= GetNumColors())
        return false;
    *red = palette[index].rgbRed;
    *green = palette[index].rgbGreen;
    *blue = palette[index].rgbBlue;
    return true;
}

void CRasterImage::SetPaletteColor(int index, BYTE red, BYTE green, BYTE blue, BYTE alpha)
{
    SetPaletteColor(index, RGBQUAD { blue, green, red, alpha });
}

void CRasterImage::SetPaletteColor(int index, RGBQUAD entry)
{
    willWrite();
    RGBQUAD* palette = GetPalette();
    index &= 255;
    if (palette && index < GetNumColors())
        palette[index] = entry;
}

// Reds alone make a grey table: missing greens repeat the reds, and missing blues repeat whatever
// the greens are by then. The reserved bytes keep their values.
void CRasterImage::SetPaletteEntries(int count, const BYTE* reds, const BYTE* greens, const BYTE* blues)
{
    willWrite();
    RGBQUAD* palette = GetPalette();
    if (!palette || !reds)
        return;
    if (!greens)
        greens = reds;
    if (!blues)
        blues = greens;
    int n = std::min(count, GetNumColors());
    for (int i = 0; i < n; ++i) {
        palette[i].rgbRed = reds[i];
        palette[i].rgbGreen = greens[i];
        palette[i].rgbBlue = blues[i];
    }
}

// Triples are red first, the reverse of the RGBQUAD layout.
void CRasterImage::SetPaletteTriples(const BYTE* triples, int count)
{
    willWrite();
    RGBQUAD* palette = GetPalette();
    if (!palette || !triples)
        return;
    int n = std::min(count, GetNumColors());
    for (int i = 0; i < n; ++i) {
        palette[i].rgbRed = triples[3 * i];
        palette[i].rgbGreen = triples[3 * i + 1];
        palette[i].rgbBlue = triples[3 * i + 2];
    }
}

void CRasterImage::SetPaletteRaw(const RGBQUAD* entries, int count)
{
    willWrite();
    RGBQUAD* palette = GetPalette();
    // A negative count must stop here, as the conversion to size_t below would turn it into a huge
    // length.
    if (!palette || !entries || count <= 0)
        return;
    memcpy(palette, entries, size_t(std::min(count, GetNumColors())) * sizeof(RGBQUAD));
}

void CRasterImage::SetGrayPalette()
{
    willWrite();
    RGBQUAD* palette = GetPalette();
    if (!palette)
        return;
    int n = GetNumColors();
    // The steps spread the levels up to white: 255 for 2 entries, 17 for 16, 1 for 256.
    int step = 255 / (n - 1);
    for (int i = 0; i < n; ++i) {
        BYTE level = BYTE(i * step);
        palette[i].rgbBlue = palette[i].rgbGreen = palette[i].rgbRed = level;
    }
}

// Asks for more than grey entries: entry i must hold exactly level i. A 16-entry ramp from
// SetGrayPalette fails at entry 1, which is 17.
bool CRasterImage::IsGrayScale() const
{
    RGBQUAD* palette = GetPalette();
    if (!palette)
        return false;
    for (int i = 0; i < GetNumColors(); ++i)
        if (palette[i].rgbBlue != i || palette[i].rgbGreen != i || palette[i].rgbRed != i)
            return false;
    return true;
}

bool CRasterImage::HasPaletteAlpha() const
{
    RGBQUAD* palette = GetPalette();
    if (!palette)
        return false;
    for (int i = 0; i < GetNumColors(); ++i)
        if (palette[i].rgbReserved != 0)
            return true;
    return false;
}

// Compares squared distances over blue, green and red, ignoring the reserved byte. On a tie the
// lowest index wins, and without a palette the result is 0.
BYTE CRasterImage::GetNearestIndex(RGBQUAD colour) const
{
    RGBQUAD* palette = GetPalette();
    if (!palette)
        return 0;
    // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry always
    // becomes a candidate.
    int best = 200000;
    int bestIndex = 0;
    for (int i = 0; i < GetNumColors(); ++i) {
        int db = palette[i].rgbBlue - colour.rgbBlue;
        int dg = palette[i].rgbGreen - colour.rgbGreen;
        int dr = palette[i].rgbRed - colour.rgbRed;
        int d = db * db + dg * dg + dr * dr;
        if (d == 0)
            return BYTE(i);
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    return BYTE(bestIndex);
}

// Exchanges the two entries and renumbers the pixels to match, so the picture looks the same
// afterwards.
void CRasterImage::SwapIndex(BYTE i, BYTE j)
{
    willWrite();
    RGBQUAD* palette = GetPalette();
    if (!palette || i >= GetNumColors() || j >= GetNumColors())
        return;
    std::swap(palette[i], palette[j]);
    for (int y = 0; y < GetHeight(); ++y)
        for (int x = 0; x < GetWidth(); ++x) {
            // Read once per pixel, so one just changed from i to j is not turned back by the
            // second test.
            BYTE v = GetPixelIndex(x, y);
            if (v == i)
                SetPixelIndex(x, y, j);
            else if (v == j)
                SetPixelIndex(x, y, i);
        }
}
