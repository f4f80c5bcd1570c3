#pragma once
// Drawing state beside the zoom, set for a span and restored by scoped holders: the clip
// region of the label being printed, the page being drawn (pictures clip to it) and the
// reference context.
#include "platform/mfc/gdi/AfxGdi.h"

// The clip region of the label being printed; null whenever no label is being printed.
extern CRgn* g_pPrintClipRgn;

// Publishes a label's clip region while it prints.
class CPrintClipScope
{
public:
    explicit CPrintClipScope(CRgn* region);
    ~CPrintClipScope();
    CPrintClipScope(const CPrintClipScope&) = delete;
    CPrintClipScope& operator=(const CPrintClipScope&) = delete;

private:
    CRgn* saved_;
};

// The size (page units) of the page whose objects are being drawn.
class CDrawnPageScope
{
public:
    CDrawnPageScope(int width, int height);
    ~CDrawnPageScope();
    CDrawnPageScope(const CDrawnPageScope&) = delete;
    CDrawnPageScope& operator=(const CDrawnPageScope&) = delete;
    // FALSE when no page is being drawn.
    static BOOL Get(SIZE* size);

private:
    SIZE saved_;
    BOOL savedSet_;
};

// g_fZoom and g_pRefDC replaced for a span (printing, off-screen rendering).
class CZoomScope
{
public:
    explicit CZoomScope(float zoom);
    ~CZoomScope();
    CZoomScope(const CZoomScope&) = delete;
    CZoomScope& operator=(const CZoomScope&) = delete;

private:
    float saved_;
};

class CRefDCScope
{
public:
    explicit CRefDCScope(CDC* reference);
    ~CRefDCScope();
    CRefDCScope(const CRefDCScope&) = delete;
    CRefDCScope& operator=(const CRefDCScope&) = delete;

private:
    CDC* saved_;
};
