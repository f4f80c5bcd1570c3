#pragma once
// Where the page lies on the view's work surface: the margins that centre a page smaller than
// the client area (at least kPageMargin), and the conversions between client, surface and page
// pixels.
#include "platform/mfc/afxwin.h"

class CViewGeometry
{
public:
    static constexpr int kPageMargin = 20;

    // Margins for a zoomed page of `page` pixels in a client area of `client` pixels.
    void FitMargins(CSize page, CSize client);
    void ResetMargins() { m_nMarginX = m_nMarginY = kPageMargin; }
    int MarginX() const { return m_nMarginX; }
    int MarginY() const { return m_nMarginY; }

    // A client pixel on the work surface scrolled to `scroll`.
    static CPoint ClientToSurface(CPoint client, CPoint scroll) { return client + scroll; }
    CPoint SurfaceToPagePixel(CPoint surface) const
    {
        return CPoint(surface.x - m_nMarginX, surface.y - m_nMarginY);
    }
    CRect SurfaceToPagePixels(CRect surface) const
    {
        surface.OffsetRect(-m_nMarginX, -m_nMarginY);
        return surface;
    }

private:
    int m_nMarginX = kPageMargin;
    int m_nMarginY = kPageMargin;
};
