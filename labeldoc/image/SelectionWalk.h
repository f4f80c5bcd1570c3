#pragma once
// The pixels an effect visits: the whole picture without a selection mask, else the
// selected pixels of the selection box (bottom to top - 1, left to right - 1), clamped to
// the picture.
#include "labeldoc/image/RasterImage.h"

#include <algorithm>

template <class Visit> void forEachSelected(const CRasterImage& image, Visit visit)
{
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    if (!image.GetSelection()) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                visit(x, y);
        return;
    }
    const RECT& box = image.Info().selectionBox;
    for (int y = std::max<int>(box.bottom, 0); y < std::min<int>(box.top, h); ++y)
        for (int x = std::max<int>(box.left, 0); x < std::min<int>(box.right, w); ++x)
            if (image.SelectionIsInside(x, y))
                visit(x, y);
}
