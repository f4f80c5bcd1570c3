// Effects that change colours: negative, greyscale, brightness and contrast.
#include "labeldoc/image/RasterImage.h"
#include "labeldoc/image/SelectionWalk.h"

#include <algorithm>

namespace
{

// Each effect calls willWrite() first, then works on whatever holds the colour: the pixel bytes of
// a true-colour picture, or the palette entries or indices of a palette one. Negative and
// AdjustLight change the picture in place; GrayScale builds an 8-bit picture and hands it over
// with Transfer, except at 8 bits, where the indices are rewritten in place. greyLevel weighs the
// channels by 30, 59 and 11 parts in a hundred, so white stays 255 and pure red becomes 7650 / 100
// = 76.
BYTE greyLevel(BYTE red, BYTE green, BYTE blue)
{
    return BYTE((30 * red + 59 * green + 11 * blue) / 100);
}

} // namespace

bool CRasterImage::Negative()
{
    willWrite();
    if (!m_pDib)
        return false;
    if (GetNumColors() == 0) {
        if (m_pSelection) {
            forEachSelected(*this, [this](int x, int y) {
                RGBQUAD c = GetPixelColor(x, y);
                SetPixelColor(
                    x, y, RGBQUAD { BYTE(255 - c.rgbBlue), BYTE(255 - c.rgbGreen), BYTE(255 - c.rgbRed), 0 });
            });
        } else {
            for (DWORD i = 0; i < m_header.biSizeImage; ++i)
                m_pBits[i] = BYTE(255 - m_pBits[i]);
        }
        RGBQUAD& bg = m_info.backgroundColour;
        bg = RGBQUAD { BYTE(255 - bg.rgbBlue), BYTE(255 - bg.rgbGreen), BYTE(255 - bg.rgbRed),
            bg.rgbReserved };
        return true;
    }
    // A palette entry serves every pixel that uses it, so inverting the palette recolours the
    // whole picture, whatever is selected.
    if (!IsGrayScale()) {
        RGBQUAD* palette = GetPalette();
        for (int i = 0; i < GetNumColors(); ++i) {
            RGBQUAD& e = palette[i];
            e = RGBQUAD { BYTE(255 - e.rgbBlue), BYTE(255 - e.rgbGreen), BYTE(255 - e.rgbRed),
                e.rgbReserved };
        }
        return true;
    }
    // A grey picture keeps its palette and has its indices mirrored, which lets the selection be
    // honoured: with 16 greys top is 15 and index 3 becomes 12.
    const BYTE top = BYTE(GetNumColors() - 1);
    forEachSelected(
        *this, [this, top](int x, int y) { SetPixelIndex(x, y, BYTE(top - GetPixelIndex(x, y))); });
    return true;
}

bool CRasterImage::GrayScale()
{
    willWrite();
    if (!m_pDib)
        return false;
    const int w = GetWidth();
    const int h = GetHeight();
    if (GetNumColors() == 0) {
        CRasterImage grey(w, h, 8, m_info.formatId);
        if (!grey.m_pDib)
            return false;
        grey.SetGrayPalette();
        grey.AlphaCopy(*this);
        for (int y = 0; y < h; ++y) {
            const BYTE* in = RowAt(y);
            BYTE* out = grey.RowAt(y);
            for (int x = 0; x < w; ++x, in += 3)
                out[x] = greyLevel(in[2], in[1], in[0]);
        }
        Transfer(grey);
        return true;
    }
    BYTE levels[256] = {};
    for (int i = 0; i < GetNumColors(); ++i) {
        RGBQUAD e = GetPaletteColor(i);
        levels[i] = greyLevel(e.rgbRed, e.rgbGreen, e.rgbBlue);
    }
    // The transparent index has to follow the same mapping as the pixels, or it would point at a
    // different grey afterwards; -1 is left as it is.
    if (m_info.transparentIndex != -1)
        m_info.transparentIndex = levels[BYTE(m_info.transparentIndex)];
    if (GetBpp() == 8) {
        for (DWORD i = 0; i < m_header.biSizeImage; ++i)
            m_pBits[i] = levels[m_pBits[i]];
        SetGrayPalette();
        return true;
    }
    CRasterImage grey(w, h, 8, m_info.formatId);
    if (!grey.m_pDib)
        return false;
    grey.SetGrayPalette();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            grey.RowAt(y)[x] = levels[GetPixelIndex(x, y)];
    Transfer(grey);
    return true;
}

bool CRasterImage::AdjustLight(int brightness, int contrast)
{
    willWrite();
    if (!m_pDib)
        return false;
    const float k = float(contrast) * 0.01f;
    BYTE table[256];
    for (int v = 0; v < 256; ++v) {
        float changed = float(v - 128) * k + float(brightness) + 128.0f;
        // The range is tested before the conversion because int(changed) is undefined for a float
        // beyond int. With brightness 10 and contrast 50, v = 200 gives 72 * 0.5 + 10 + 128 = 174.
        table[v] = BYTE(std::clamp(changed > 2e9f ? 255 : changed < -2e9f ? 0 : int(changed), 0, 255));
    }
    if (RGBQUAD* palette = GetPalette()) {
        for (int i = 0; i < GetNumColors(); ++i) {
            RGBQUAD& e = palette[i];
            e = RGBQUAD { table[e.rgbBlue], table[e.rgbGreen], table[e.rgbRed], e.rgbReserved };
        }
        return true;
    }
    forEachSelected(*this, [this, &table](int x, int y) {
        BYTE* p = RowAt(y) + 3 * size_t(x);
        p[0] = table[p[0]];
        p[1] = table[p[1]];
        p[2] = table[p[2]];
    });
    return true;
}
