// Neighbourhood effects: 3 x 3 convolution, erosion and dilation. Every window pixel is read
// through GetPixelColor, so pixels outside the picture count as its transparent colour.
#include "labeldoc/image/RasterImage.h"

#include <algorithm>

namespace
{

// Visits the selected pixels row by row from the bottom, keeping the progress and stopping
// at a cancel, and writes compute(x, y) into a copy that then replaces the picture. The copy
// starts with every pixel, so rows a cancel leaves unvisited keep theirs.
template <class Compute> bool filterInto(CRasterImage& image, Compute compute)
{
    CRasterImage copy(image, true, true, true);
    if (!copy.IsValid())
        return false;
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    int left = 0, right = w, bottom = 0, top = h;
    if (image.GetSelection()) {
        const RECT& box = image.Info().selectionBox;
        left = std::max<int>(box.left, 0);
        right = std::min<int>(box.right, w);
        bottom = std::max<int>(box.bottom, 0);
        top = std::min<int>(box.top, h);
    }
    for (int y = bottom; y < top; ++y) {
        image.Info().progress = int(100LL * y / h);
        if (image.Info().cancel)
            break;
        for (int x = left; x < right; ++x)
            if (image.SelectionIsInside(x, y))
                copy.SetPixelColor(x, y, compute(x, y));
    }
    copy.Info().progress = image.Info().progress;
    image.Transfer(copy);
    return true;
}

BYTE clampChannel(long long v)
{
    return BYTE(std::clamp<long long>(v, 0, 255));
}

} // namespace

bool CRasterImage::Convolve(const int* kernel, int size, int divisor, int offset)
{
    willWrite();
    if (!m_pDib || !kernel || size < 1 || size > 255)
        return false;
    const int half = size / 2;
    return filterInto(*this, [&](int x, int y) {
        long long b = 0, g = 0, r = 0;
        for (int j = -half; j < size - half; ++j)
            for (int i = -half; i < size - half; ++i) {
                long long k = kernel[(j + half) * size + (i + half)];
                RGBQUAD c = GetPixelColor(x + i, y + j);
                b += k * c.rgbBlue;
                g += k * c.rgbGreen;
                r += k * c.rgbRed;
            }
        if (divisor != 0) {
            b /= divisor;
            g /= divisor;
            r /= divisor;
        }
        return RGBQUAD { clampChannel(b + offset), clampChannel(g + offset), clampChannel(r + offset), 0 };
    });
}

namespace
{

template <class Pick> bool neighbourhood(CRasterImage& image, int size, BYTE start, Pick pick)
{
    if (!image.IsValid() || size < 1 || size > 255)
        return false;
    const int half = size / 2;
    return filterInto(image, [&](int x, int y) {
        BYTE b = start, g = start, r = start;
        for (int j = -half; j < size - half; ++j)
            for (int i = -half; i < size - half; ++i) {
                RGBQUAD c = image.GetPixelColor(x + i, y + j);
                b = pick(b, c.rgbBlue);
                g = pick(g, c.rgbGreen);
                r = pick(r, c.rgbRed);
            }
        return RGBQUAD { b, g, r, 0 };
    });
}

} // namespace

bool CRasterImage::Erode(int size)
{
    willWrite();
    return neighbourhood(*this, size, 255, [](BYTE a, BYTE b) { return std::min(a, b); });
}

bool CRasterImage::Dilate(int size)
{
    willWrite();
    return neighbourhood(*this, size, 0, [](BYTE a, BYTE b) { return std::max(a, b); });
}
