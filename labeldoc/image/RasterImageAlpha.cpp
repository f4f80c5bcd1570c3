// The alpha plane (one byte per pixel, no row padding) and the selection mask.
#include "labeldoc/image/RasterImage.h"

#include <cstdlib>
#include <cstring>

namespace
{
size_t planeSize(const CRasterImage& image)
{
    // Each factor is widened before multiplying, so a large picture's byte count is not computed
    // in int.
    return size_t(image.GetWidth()) * size_t(image.GetHeight());
}
} // namespace

// Any earlier plane is dropped first, so a failed allocation leaves the picture without alpha. The
// new plane is all zero, meaning fully transparent until it is filled.
bool CRasterImage::AlphaCreate()
{
    willWrite(false);
    if (!m_pDib)
        return false;
    AlphaDelete();
    m_pAlpha = static_cast<BYTE*>(calloc(planeSize(*this), 1));
    if (!m_pAlpha)
        return false;
    // AlphaDelete has just set the colour type back to RGB, so it is raised again here, only once
    // the plane exists.
    if (GetNumColors() == 0)
        m_info.colourType = IMAGE_COLOUR_RGB_ALPHA;
    return true;
}

void CRasterImage::AlphaDelete()
{
    willWrite(false);
    // A ghost uses buffers that belong to another picture, so it only forgets the pointer.
    if (!m_pGhostOf)
        free(m_pAlpha);
    m_pAlpha = nullptr;
    if (m_pDib && GetNumColors() == 0)
        m_info.colourType = IMAGE_COLOUR_RGB;
}

void CRasterImage::AlphaSet(BYTE level)
{
    willWrite(false);
    if (m_pAlpha)
        memset(m_pAlpha, level, planeSize(*this));
}

void CRasterImage::AlphaSetAt(int x, int y, BYTE level)
{
    willWrite(false);
    if (m_pAlpha && IsInside(x, y))
        m_pAlpha[size_t(y) * size_t(GetWidth()) + size_t(x)] = level;
}

// Returns 0 for a missing plane or an outside position too, so a caller cannot tell these from a
// transparent pixel.
BYTE CRasterImage::AlphaGetAt(int x, int y) const
{
    if (!m_pAlpha || !IsInside(x, y))
        return 0;
    return m_pAlpha[size_t(y) * size_t(GetWidth()) + size_t(x)];
}

bool CRasterImage::AlphaCopy(const CRasterImage& source)
{
    willWrite(false);
    // Both dimensions: a source of the same width but fewer rows has a shorter plane.
    if (!source.m_pAlpha || !m_pDib || source.GetWidth() != GetWidth() || source.GetHeight() != GetHeight())
        return false;
    if (!m_pAlpha && !AlphaCreate())
        return false;
    memcpy(m_pAlpha, source.m_pAlpha, planeSize(*this));
    // Drawing scales each alpha byte by alphaMax, so the copied bytes need the source's value to
    // look the same.
    m_info.alphaMax = source.m_info.alphaMax;
    return true;
}

bool CRasterImage::AlphaFlip()
{
    willWrite(false);
    if (!m_pAlpha)
        return false;
    // Built in a second buffer, so a failed allocation leaves the old plane intact. With three
    // rows, row 0 lands in row 2 and row 1 stays.
    BYTE* flipped = static_cast<BYTE*>(malloc(planeSize(*this)));
    if (!flipped)
        return false;
    size_t w = size_t(GetWidth());
    int h = GetHeight();
    for (int y = 0; y < h; ++y)
        memcpy(flipped + size_t(h - 1 - y) * w, m_pAlpha + size_t(y) * w, w);
    if (!m_pGhostOf)
        free(m_pAlpha);
    m_pAlpha = flipped;
    return true;
}

bool CRasterImage::AlphaMirror()
{
    willWrite(false);
    if (!m_pAlpha)
        return false;
    BYTE* mirrored = static_cast<BYTE*>(malloc(planeSize(*this)));
    if (!mirrored)
        return false;
    size_t w = size_t(GetWidth());
    for (size_t y = 0; y < size_t(GetHeight()); ++y)
        for (size_t x = 0; x < w; ++x)
            mirrored[y * w + x] = m_pAlpha[y * w + (w - 1 - x)];
    if (!m_pGhostOf)
        free(m_pAlpha);
    m_pAlpha = mirrored;
    return true;
}

void CRasterImage::SelectionDelete()
{
    willWrite(false);
    if (!m_pGhostOf)
        free(m_pSelection);
    m_pSelection = nullptr;
    // Left is the width and right is 0, an inverted box that encloses no column.
    m_info.selectionBox = RECT { GetWidth(), 0, 0, GetHeight() };
}

bool CRasterImage::SelectionIsInside(int x, int y) const
{
    if (!IsInside(x, y))
        return false;
    // Without a mask, every position inside the picture counts as selected.
    return !m_pSelection || m_pSelection[size_t(y) * size_t(GetWidth()) + size_t(x)] != 0;
}
