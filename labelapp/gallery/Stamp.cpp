/*
 * Maps a drop on the work surface to a page point, and makes from a stamp file an object the
 * caller then owns.
 */
#include "labelapp/gallery/Stamp.h"

#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/VectorImage.h"

#include <cstdlib>
#include <memory>

CPoint StampDropPoint(CDC& backBuffer, CPoint surface, float zoom, int marginX, int marginY)
{
    // At x 101, zoom 2 and margin 5, 50.5 becomes 50, then 47.5 becomes 47; truncating only once
    // would give 48.
    const int x = (int)(surface.x / zoom), y = (int)(surface.y / zoom);
    CPoint point((int)(x - marginX / zoom), (int)(y - marginY / zoom));
    backBuffer.DPtoLP(&point);
    return point;
}

CBaseObject* MakeStamp(LPCTSTR path, POINT at, const CCoverPage& page)
{
    auto vector = std::make_unique<CVectorImage>(at);
    if (vector->LoadFile(path)) {
        if (vector->m_width > page.m_nWidth)
            vector->SetSize(page.m_nWidth, vector->m_height);
        // Height is signed: compared by magnitude, set negative.
        if (std::abs(vector->m_height) > page.m_nHeight)
            vector->SetSize(vector->m_width, -(long long)page.m_nHeight);
        // Tested after the cuts, so a metafile larger both ways also moves to the origin.
        if (vector->m_width == page.m_nWidth && std::abs(vector->m_height) == page.m_nHeight)
            vector->SetPosition(0, 0);
        return vector.release();
    }
    auto image = std::make_unique<CImage>(at);
    if (image->LoadFile(path))
        return image.release();
    return nullptr;
}
