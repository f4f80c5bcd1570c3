/*
 * Each scope saves a global drawing setting, replaces it and puts it back on destruction, so
 * nested scopes must end in reverse order, as locals do. The pointers are borrowed and must
 * outlive their scope.
 */
#include "labeldoc/objects/DrawScopes.h"

#include "labeldoc/buffers/BackBufferDC.h"
#include "labeldoc/objects/Numbers.h"

CRgn* g_pPrintClipRgn = nullptr;

namespace
{
SIZE g_drawnPage {};
BOOL g_drawnPageSet = FALSE;
} // namespace

CPrintClipScope::CPrintClipScope(CRgn* region)
    : saved_(g_pPrintClipRgn)
{
    g_pPrintClipRgn = region;
}

CPrintClipScope::~CPrintClipScope()
{
    g_pPrintClipRgn = saved_;
}

CDrawnPageScope::CDrawnPageScope(int width, int height)
    : saved_(g_drawnPage)
    , savedSet_(g_drawnPageSet)
{
    g_drawnPage = SIZE { width, height };
    g_drawnPageSet = TRUE;
}

CDrawnPageScope::~CDrawnPageScope()
{
    g_drawnPage = saved_;
    g_drawnPageSet = savedSet_;
}

// Leaves *size untouched when it returns FALSE, so test the result before using it.
BOOL CDrawnPageScope::Get(SIZE* size)
{
    if (g_drawnPageSet)
        *size = g_drawnPage;
    return g_drawnPageSet;
}

CZoomScope::CZoomScope(float zoom)
    : saved_(g_fZoom)
{
    g_fZoom = zoom;
}

CZoomScope::~CZoomScope()
{
    g_fZoom = saved_;
}

CRefDCScope::CRefDCScope(CDC* reference)
    : saved_(g_pRefDC)
{
    g_pRefDC = reference;
}

CRefDCScope::~CRefDCScope()
{
    g_pRefDC = saved_;
}
