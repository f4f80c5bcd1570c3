// The view's life, its surfaces and the paint pipeline: the page rendered into the back
// buffer at the zoom, copied through the work surface with the hatch, the grid, the spine
// lines and the trackers; zoom, scrolling and page selection.
#include "labelapp/view/ZelvaneView.h"

#include "labelapp/view/AntsBands.h"
#include "labelapp/view/PictureLinks.h"
#include "labelapp/view/PropertyBarLink.h"
#include "labelapp/view/ZoomStep.h"
#include "labeldoc/objects/Numbers.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxres.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/frame/FrameWnd.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "resources/zelvane/resource.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

// The runtime class lets a document template create the view by itself, without a direct
// constructor call.
IMPLEMENT_DYNCREATE(CZelvaneView, CScrollView)

BEGIN_MESSAGE_MAP(CZelvaneView, CScrollView)
ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
ON_COMMAND(ID_EXPORT_IMAGES, OnExportImages)
ON_COMMAND(ID_EXPORT_LAYOUT, OnExportLayouts)
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_MOUSEWHEEL()
ON_WM_TIMER()
ON_WM_ERASEBKGND()
ON_MESSAGE(WM_SELECT_PAGE, OnSelectPage)
ON_COMMAND(ID_ZOOM_IN, OnZoomIn)
ON_COMMAND(ID_ZOOM_OUT, OnZoomOut)
ON_COMMAND(ID_ZOOM_100, OnZoom100)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_SETCURSOR()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_COMMAND(ID_TOOL_CIRCULAR_TEXT, OnToolCircularText)
ON_UPDATE_COMMAND_UI(ID_TOOL_CIRCULAR_TEXT, OnUpdateToolCircularText)
ON_COMMAND_RANGE(ID_TOOL_SELECT, ID_TOOL_IMAGE, OnTool)
ON_UPDATE_COMMAND_UI_RANGE(ID_TOOL_SELECT, ID_TOOL_IMAGE, OnUpdateTool)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_COMMAND(ID_EDIT_CUT, OnEditCut)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateSelectionOne)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateSelectionOne)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateEditPaste)
ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
ON_COMMAND(ID_EDIT_REDO, OnEditRedo)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateEditRedo)
ON_COMMAND(ID_EDIT_DELETE, OnEditDelete)
ON_UPDATE_COMMAND_UI(ID_EDIT_DELETE, OnUpdateSelectionOne)
ON_COMMAND(ID_BRING_TO_FRONT, OnBringToFront)
ON_COMMAND(ID_SEND_TO_BACK, OnSendToBack)
ON_COMMAND(ID_NEXT_IN_ORDER, OnNextInOrder)
ON_COMMAND(ID_PREVIOUS_IN_ORDER, OnPreviousInOrder)
ON_COMMAND(ID_SELECT_NEXT_OBJECT, OnSelectNextCommand)
ON_COMMAND_RANGE(ID_CENTER_VERTICAL, ID_ALIGN_BOTTOM, OnAlign)
ON_UPDATE_COMMAND_UI(ID_CENTER_VERTICAL, OnUpdateSelectionOne)
ON_UPDATE_COMMAND_UI(ID_CENTER_HORIZONTAL, OnUpdateSelectionOne)
ON_UPDATE_COMMAND_UI_RANGE(ID_SAME_WIDTH, ID_ALIGN_BOTTOM, OnUpdateSelectionTwo)
ON_COMMAND(ID_SET_BACKGROUND_IMAGE, OnSetBackgroundImage)
ON_UPDATE_COMMAND_UI(ID_SET_BACKGROUND_IMAGE, OnUpdateSetBackgroundImage)
ON_COMMAND(ID_REMOVE_BACKGROUND_IMAGE, OnRemoveBackgroundImage)
ON_UPDATE_COMMAND_UI(ID_REMOVE_BACKGROUND_IMAGE, OnUpdateRemoveBackgroundImage)
ON_COMMAND(ID_SET_BACKGROUND_COLOR, OnSetBackgroundColor)
ON_COMMAND(ID_SHOW_GRID, OnShowGrid)
ON_UPDATE_COMMAND_UI(ID_SHOW_GRID, OnUpdateShowGrid)
ON_COMMAND(ID_LOCK_UNLOCK, OnLockUnlock)
ON_UPDATE_COMMAND_UI(ID_LOCK_UNLOCK, OnUpdateLockUnlock)
ON_COMMAND(ID_SELECT_ALL, OnSelectAll)
ON_COMMAND(ID_TOOL_IMAGE_BROWSER, OnImageBrowser)
ON_COMMAND(ID_EDIT_TRACKS, OnEditTracks)
ON_COMMAND(ID_CHANGE_LABEL_STOCK, OnChangeLabelStock)
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_HELP_CONTENTS, OnHelpContents)
ON_COMMAND(ID_HELP_TECH_SUPPORT, OnHelpTechSupport)
ON_COMMAND(ID_HELP_HOMEPAGE, OnHelpHomePage)
END_MESSAGE_MAP()

namespace
{
// Margin in pixels on each side of the page, taken from the geometry class so that the scroll
// range and the placement of the page use the same number.
constexpr int kPageMargin = CViewGeometry::kPageMargin;
} // namespace

// The global zoom is snapped to a whole step and written back, so the step and the float agree
// from the start: 1.25 gives 6.25 + 0.5, cut to step 6, and g_fZoom becomes 1.2.
CZelvaneView::CZelvaneView()
    : m_nZoomStep(StepOfZoom(g_fZoom))
{
    m_cfZvd = ::RegisterClipboardFormat("CF_ZVD");
    g_fZoom = ZoomOfStep(m_nZoomStep);
}

// The global reference DC is cleared only when it still points at this view's back buffer; one set
// by another view stays. The work DC goes before its bitmap, because GDI does not delete a bitmap
// that is selected into a DC.
CZelvaneView::~CZelvaneView()
{
    CloseImageBrowser();
    if (g_pRefDC == &m_backBuffer)
        g_pRefDC = nullptr;
    m_work.DeleteDC();
    if (m_workBitmap)
        ::DeleteObject(m_workBitmap);
}

BOOL CZelvaneView::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return CScrollView::PreCreateWindow(cs);
}

// Null without a document or a current page, so callers test the result before they use it.
CCoverPage* CZelvaneView::CurrentPage() const
{
    CZelvaneDoc* doc = GetDocument();
    return doc ? doc->m_pCurPage : nullptr;
}

CObjPropertyBarLink* CZelvaneView::PropertyBar() const
{
    return MainPropertyBar();
}

// Null empties the bar. Without a property bar the call does nothing.
void CZelvaneView::ShowInBar(CBaseObject* object)
{
    if (CObjPropertyBarLink* bar = PropertyBar())
        bar->SetObject(object);
}

// The selected flag is cleared on every object of the page, not just on those in the selection
// list. RemoveAll drops only the list's pointers; the objects stay in the page.
void CZelvaneView::DeselectAll()
{
    CCoverPage* page = CurrentPage();
    if (!page)
        return;
    for (POSITION pos = page->m_objects.GetHeadPosition(); pos;)
        static_cast<CBaseObject*>(page->m_objects.GetNext(pos))->m_bSelected = FALSE;
    page->m_selection.RemoveAll();
    ShowInBar(nullptr);
}

// Find compares pointers alone, and a bar showing some other object is left as it is.
void CZelvaneView::ForgetShownObjects(const CObList& objects)
{
    CObjPropertyBarLink* bar = PropertyBar();
    if (bar && bar->GetObject() && objects.Find(bar->GetObject()))
        bar->SetObject(nullptr);
}

// The framework can call this again for the same view when a single-document frame loads another
// document. The gesture therefore ends first, as it may hold an object of the earlier content, and
// the hatch brush and back buffer are created only if they do not exist yet.
void CZelvaneView::OnInitialUpdate()
{
    EndGesture();
    CScrollView::OnInitialUpdate();
    if (!m_hatch.m_hObject)
        m_hatch.CreateHatchBrush(HS_DIAGCROSS, RGB(0xBF, 0xBF, 0xBF));
    GetClientRect(&m_rcClient);
    m_ptScroll = CPoint(0, 0);
    if (!m_backBuffer.m_hDC) {
        CClientDC dc(this);
        const CSize size = BackBufferSize();
        m_backBuffer.Create(size.cx, size.cy, &dc);
    }
    m_geometry.ResetMargins();
    // From here on the global reference DC is this view's back buffer. EnsureSurfaces re-makes the
    // surface inside the same object, so the pointer stays valid across zoom changes.
    g_pRefDC = &m_backBuffer;
    SetScrollSizes(MM_TEXT, CSize(1, 1));
    ScrollToPosition(CPoint(0, 0));
    // The tab strip selects its first tab, which sends the disc page; a view outside the tabbed
    // splitter selects that page itself.
    if (auto* splitter = dynamic_cast<CsplitterTabWnd*>(GetParent()))
        splitter->SelectTab(0);
    else
        SendMessage(WM_SELECT_PAGE, 0);
    UpdateScrollSizes();
    RenderPage();
    Invalidate(TRUE);
    SyncAntsTimer();
    m_gesture.SetTool(toolSelect);
}

// The bar follows the head of the current page's selection and is empty when nothing is selected.
// The base class then invalidates the window, but the page is not rendered here: a caller that
// changed objects has to call RenderPage as well.
void CZelvaneView::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject)
{
    ShowInBar(nullptr);
    if (CCoverPage* page = CurrentPage(); page && !page->m_selection.IsEmpty()) {
        auto* first = static_cast<CBaseObject*>(page->m_selection.GetHead());
        first->m_bSelected = TRUE;
        ShowInBar(first);
    }
    CScrollView::OnUpdate(sender, hint, hintObject);
}

void CZelvaneView::OnDocumentChanged()
{
    CZelvaneDoc* doc = GetDocument();
    if (!doc)
        return;
    doc->CheckPoint(CUndoManager::kDocument);
    doc->SetModifiedFlag(TRUE);
}

// EnsureSurfaces comes first because it may replace the bitmap that the fill and the drawing go
// to. The fill covers the whole surface, so nothing of a previously rendered page remains.
void CZelvaneView::RenderPage()
{
    CZelvaneDoc* doc = GetDocument();
    CCoverPage* page = CurrentPage();
    if (!doc || !page || !m_backBuffer.m_hDC)
        return;
    EnsureSurfaces();
    m_backBuffer.Fill(page->m_crBackground);
    doc->DrawPage(&m_backBuffer, page, TRUE);
}

// The page size is zoomed first and then converted by the back buffer's mapping. A mapping whose y
// axis points up can give negative extents, hence the absolute values. Before the back buffer
// exists the zoomed units come back unconverted.
CSize CZelvaneView::PagePixelSize() const
{
    CCoverPage* page = CurrentPage();
    if (!page)
        return CSize(0, 0);
    SIZE size { Zoomed(page->m_nWidth), Zoomed(page->m_nHeight) };
    if (m_backBuffer.m_hDC)
        m_backBuffer.LPtoDP(&size);
    return CSize(std::abs(size.cx), std::abs(size.cy));
}

// Both extents pass through the mapping, but only the magnitude of the horizontal one is returned.
// Without a back buffer the pixel count comes back unchanged.
int CZelvaneView::PixelsToUnits(int pixels) const
{
    SIZE size { pixels, pixels };
    if (m_backBuffer.m_hDC)
        m_backBuffer.DPtoLP(&size);
    return std::abs(size.cx);
}

// The order matters: setting the scroll sizes can show or hide scroll bars and so change the
// client area, which is why it is measured afterwards. The margins are then fitted to that area,
// and the surfaces are checked last.
void CZelvaneView::UpdateScrollSizes()
{
    const CSize page = PagePixelSize();
    SetScrollSizes(MM_TEXT, CSize(page.cx + 2 * kPageMargin, page.cy + 2 * kPageMargin));
    CRect client;
    GetClientRect(&client);
    m_geometry.FitMargins(page, client.Size());
    EnsureSurfaces();
}

// Width and height are maximised separately over all pages, so the result need not match any
// single page: at zoom 1, pages of 12000 by 12000 and 15000 by 11700 give 15000 by 12000.
// Switching pages thus keeps the same buffer.
CSize CZelvaneView::BackBufferSize() const
{
    // At least a millimetre, so the surface always has pixels.
    CSize size(100, 100);
    if (CZelvaneDoc* doc = GetDocument()) {
        for (const CCoverPage& page : doc->m_pages) {
            size.cx = std::max<LONG>(size.cx, Zoomed(page.m_nWidth));
            size.cy = std::max<LONG>(size.cy, Zoomed(page.m_nHeight));
        }
    }
    return size;
}

// Brings both surfaces to the size needed now and returns early when nothing changed. It does
// nothing before OnInitialUpdate has created the back buffer.
void CZelvaneView::EnsureSurfaces()
{
    CCoverPage* page = CurrentPage();
    if (!page || !m_backBuffer.m_hDC)
        return;
    // The back buffer holds every zoomed page: the exports draw any of them through it.
    const CSize logical = BackBufferSize();
    // A size change discards the old surface with its pixels, so the page must be rendered again
    // afterwards. The DC is deleted before the bitmap to release it, and the members are nulled so
    // they do not name a deleted bitmap if the creation fails.
    if (logical.cx != m_backBuffer.m_logicalWidth || logical.cy != m_backBuffer.m_logicalHeight) {
        m_backBuffer.DeleteDC();
        if (m_backBuffer.m_bitmap)
            ::DeleteObject(m_backBuffer.m_bitmap);
        m_backBuffer.m_bitmap = nullptr;
        m_backBuffer.m_bits = nullptr;
        CClientDC dc(this);
        m_backBuffer.Create(logical.cx, logical.cy, &dc);
    }
    // The work surface holds the client area and the page with its margins.
    CRect client;
    GetClientRect(&client);
    const CSize pagePixels = PagePixelSize();
    // Each axis takes the larger of the two: a client 1000 pixels wide around a page that needs
    // 700 with its margins gives 1000, and a page that needs 1400 gives 1400.
    const CSize need(std::max<int>(client.Width(), pagePixels.cx + 2 * kPageMargin),
        std::max<int>(client.Height(), pagePixels.cy + 2 * kPageMargin));
    if (m_work.m_hDC && need == m_workSize)
        return;
    // The work DC is made once and kept; later size changes replace only its bitmap.
    if (!m_work.m_hDC) {
        CClientDC dc(this);
        m_work.CreateCompatibleDC(&dc);
    }
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    // A minimised window has an empty client area, and a DIB section cannot have a zero side, so
    // each side is at least one pixel.
    info.bmiHeader.biWidth = std::max<int>(1, need.cx);
    info.bmiHeader.biHeight = std::max<int>(1, need.cy);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(m_work.m_hDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The recorded size is left as it was, so the next call tries again.
    if (!bitmap)
        return; // drawing goes nowhere, as with no surface at all
    ::SelectObject(m_work.m_hDC, bitmap);
    // The old bitmap can be deleted only now that the new one has taken its place in the DC.
    if (m_workBitmap)
        ::DeleteObject(m_workBitmap);
    m_workBitmap = bitmap;
    m_workSize = need;
}

// Composes the visible part on the work surface from back to front and copies it to the window in
// one step, so no half-drawn state shows. The page itself comes from the back buffer as RenderPage
// last left it; objects are not drawn anew here, apart from their trackers.
void CZelvaneView::OnDraw(CDC* dc)
{
    CZelvaneDoc* doc = GetDocument();
    CCoverPage* page = CurrentPage();
    if (!doc || !page || !m_work.m_hDC)
        return;
    // From here m_rcClient is the visible part in surface coordinates: a client of 800 by 600
    // scrolled to (120, 40) becomes (120, 40) to (920, 640). MarchAnts relies on both members
    // between paints.
    m_ptScroll = GetDeviceScrollPosition();
    GetClientRect(&m_rcClient);
    m_rcClient.OffsetRect(m_ptScroll);
    EnsureSurfaces();

    // The hatch is anchored to the surface and not to the window, so it moves with the page and
    // newly exposed strips join the scrolled pixels without a seam.
    m_work.SetBrushOrg(0, 0);
    m_work.FillRect(&m_rcClient, &m_hatch);
    doc->GetPageClipRgn(CPoint(m_geometry.MarginX(), m_geometry.MarginY()), &m_work, page);
    m_backBuffer.BlitTo(&m_work, m_geometry.MarginX(), m_geometry.MarginY());
    if (doc->m_bShowGrid)
        DrawGrid(&m_work);
    if (page == &doc->m_pages[CLabelDocument::backPage])
        DrawSpines(&m_work);
    // Trackers may reach past the page's edge, so the clip is lifted before they are drawn.
    m_work.SelectClipRgn(nullptr);
    DrawTrackers(&m_work);
    // Source and destination use the same coordinates because the scroll view has already shifted
    // the paint DC's origin by the scroll position.
    dc->BitBlt(m_ptScroll.x, m_ptScroll.y, m_rcClient.Width(), m_rcClient.Height(), &m_work, m_ptScroll.x,
        m_ptScroll.y, SRCCOPY);
    // Every change of the selection repaints: the ants march from here while there is one.
    SyncAntsTimer();
}

// Dots start one step inside the page: with a step of 10, a margin of 20 and a page of 100 pixels
// they run from 30 to 110, leaving both edges free.
void CZelvaneView::DrawGrid(CDC* surface)
{
    CZelvaneDoc* doc = GetDocument();
    SIZE step { Zoomed(doc->m_nGridStep), Zoomed(doc->m_nGridStep) };
    m_backBuffer.LPtoDP(&step);
    const int s = std::abs(step.cx);
    // A step that rounds to zero pixels would keep the loops below from ever advancing.
    if (s < 1)
        return;
    const CSize page = PagePixelSize();
    const int marginX = m_geometry.MarginX(), marginY = m_geometry.MarginY();
    for (int y = marginY + s; y < marginY + page.cy; y += s)
        for (int x = marginX + s; x < marginX + page.cx; x += s)
            surface->SetPixelV(x, y, RGB(0, 0, 0));
}

void CZelvaneView::DrawSpines(CDC* surface)
{
    SIZE d { 800, 800 };
    m_backBuffer.LPtoDP(&d);
    const int inset = std::abs(d.cx);
    const CSize page = PagePixelSize();
    const int marginX = m_geometry.MarginX(), marginY = m_geometry.MarginY();
    // One line lies at the same inset from each side. LineTo leaves out its end point, so the
    // lines stop on the page's last pixel row.
    for (int x : { marginX + inset, marginX + page.cx - inset }) {
        surface->MoveTo(x, marginY);
        surface->LineTo(x, marginY + page.cy);
    }
}

void CZelvaneView::DrawTrackers(CDC* surface)
{
    CCoverPage* page = CurrentPage();
    if (!page)
        return;
    if (m_gesture.RubberBand()) {
        // The anchor is already in surface coordinates, while the last mouse position is in client
        // coordinates and needs the scroll offset added.
        const CPoint a = m_gesture.Anchor();
        const CPoint b = ClientToSurface(m_gesture.LastMove());
        // Inverting the pixels keeps the band visible on any background. The old mode is restored
        // because the trackers are drawn next on the same surface.
        const int rop = surface->SetROP2(R2_NOT);
        surface->MoveTo(a);
        surface->LineTo(b.x, a.y);
        surface->LineTo(b);
        surface->LineTo(a.x, b.y);
        surface->LineTo(a);
        surface->SetROP2(rop);
    }
    for (POSITION pos = page->m_selection.GetHeadPosition(); pos;)
        static_cast<CBaseObject*>(page->m_selection.GetNext(pos))
            ->DrawTracker(surface, m_geometry.MarginX(), m_geometry.MarginY(), TRUE);
}

void CZelvaneView::SyncAntsTimer()
{
    // An idle view takes no timer: the ants march only while something is selected.
    CCoverPage* page = CurrentPage();
    const bool wanted = page && !page->m_selection.IsEmpty();
    // The flag records whether a timer is running, so repeated calls from OnDraw neither restart
    // nor kill it needlessly. If SetTimer fails the flag stays false and the next call tries
    // again.
    if (wanted == m_bAntsMarching)
        return;
    if (wanted)
        m_bAntsMarching = SetTimer(kAntsTimer, 50, nullptr) != 0;
    else {
        KillTimer(kAntsTimer);
        m_bAntsMarching = false;
    }
}

void CZelvaneView::OnTimer(UINT_PTR id)
{
    if (id != kAntsTimer) {
        CScrollView::OnTimer(id);
        return;
    }
    // The selection can become empty without a repaint having happened yet; the tick then stops
    // the timer itself.
    CCoverPage* page = CurrentPage();
    if (!page || page->m_selection.IsEmpty()) {
        SyncAntsTimer();
        return;
    }
    // The phase is global and advances even while the window is hidden or minimised; only the
    // drawing is skipped then.
    ++g_nAntsPhase;
    CFrameWnd* frame = GetParentFrame();
    if (!m_work.m_hDC || !IsWindowVisible() || (frame && frame->IsIconic()))
        return;
    MarchAnts(page);
}

void CZelvaneView::MarchAnts(CCoverPage* page)
{
    // Each visible outline is drawn again in the new phase on the work surface, and only its
    // edges reach the window, gathered into a few bands' rectangles: each rectangle costs the
    // screen a copy of its own, so their number stays small however many outlines there are.
    const int marginX = m_geometry.MarginX(), marginY = m_geometry.MarginY();
    std::vector<CRect> changed;
    for (POSITION pos = page->m_selection.GetHeadPosition(); pos;) {
        auto* object = static_cast<CBaseObject*>(page->m_selection.GetNext(pos));
        RECT rects[4];
        const int count = object->TrackerRects(&m_work, marginX, marginY, rects);
        // UnionRect ignores an empty rectangle, so starting from zeros does not stretch the bounds
        // to the surface's origin.
        CRect bounds(0, 0, 0, 0);
        for (int i = 0; i < count; ++i)
            bounds.UnionRect(bounds, &rects[i]);
        CRect shown;
        // An outline wholly outside the visible part is skipped. It loses nothing, since OnDraw
        // draws all trackers again in the current phase after a scroll.
        if (!shown.IntersectRect(bounds, m_rcClient))
            continue;
        object->DrawTracker(&m_work, marginX, marginY, FALSE);
        for (int i = 0; i < count; ++i)
            if (shown.IntersectRect(&rects[i], m_rcClient))
                changed.push_back(shown);
    }
    for (const CRect& r : CoverInBands(changed)) {
        // A window context of its own: the screen updates this rectangle alone.
        CClientDC dc(this);
        // This DC has no scroll offset, unlike the one OnDraw gets, so the scroll position is
        // subtracted for the window side: surface x 300 at scroll 120 lands on client x 180.
        dc.BitBlt(r.left - m_ptScroll.x, r.top - m_ptScroll.y, r.Width(), r.Height(), &m_work, r.left, r.top,
            SRCCOPY);
    }
}

// Reports the background as erased without painting, because OnDraw covers the whole client area;
// a separate erase would flicker.
BOOL CZelvaneView::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CZelvaneView::OnSize(UINT type, int cx, int cy)
{
    CScrollView::OnSize(type, cx, cy);
    // The margins depend on the client size, so they are fitted again after each resize.
    UpdateScrollSizes();
}

void CZelvaneView::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    // Holds the position from before the base class scrolls; the next OnDraw stores the new one.
    m_ptScroll = GetDeviceScrollPosition();
    CScrollView::OnHScroll(code, pos, bar);
}

void CZelvaneView::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    m_ptScroll = GetDeviceScrollPosition();
    CScrollView::OnVScroll(code, pos, bar);
}

// Only the sign of the delta picks the direction here, a page at a time. The wheel scrolls
// sideways when the whole height already fits; the same codes serve both bars, as page up equals
// page left and page down equals page right.
BOOL CZelvaneView::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    const UINT code = delta > 0 ? SB_PAGEUP : SB_PAGEDOWN;
    if (GetTotalSize().cy > client.Height())
        SendMessage(WM_VSCROLL, MAKEWPARAM(code, 0), 0);
    else
        SendMessage(WM_HSCROLL, MAKEWPARAM(code, 0), 0);
    return CScrollView::OnMouseWheel(flags, delta, point);
}

// Indexes 0 to 3 are accepted; the parameter is unsigned, so a negative value arrives as a large
// one and is refused too. Selecting the page already shown still refreshes the scroll sizes, the
// bar and the drawing.
LRESULT CZelvaneView::OnSelectPage(WPARAM index, LPARAM)
{
    CZelvaneDoc* doc = GetDocument();
    if (!doc || index > 3)
        return 0;
    CCoverPage* page = &doc->m_pages[index];
    if (page != doc->m_pCurPage) {
        // The gesture ends while its own page is still current. Each page keeps its own selection,
        // which is why the bar is filled again from the new page below.
        EndGesture();
        doc->SetCurrentPage(page);
    }
    UpdateScrollSizes();
    ShowInBar(nullptr);
    if (!page->m_selection.IsEmpty()) {
        auto* first = static_cast<CBaseObject*>(page->m_selection.GetHead());
        first->m_bSelected = TRUE;
        ShowInBar(first);
    }
    Redraw();
    return 0;
}

// At step 10 zooming in clamps back to 10 and returns; from step 7 it goes to 8, which is a zoom
// of 1.6. The global zoom is set before the sizes are worked out, since those are computed from
// it.
void CZelvaneView::SetZoomStep(int step)
{
    step = std::clamp(step, kMinZoomStep, kMaxZoomStep);
    if (step == m_nZoomStep)
        return; // nothing changes, nothing is drawn
    m_nZoomStep = step;
    g_fZoom = ZoomOfStep(step);
    UpdateScrollSizes();
    Redraw();
}

void CZelvaneView::OnZoomIn()
{
    SetZoomStep(m_nZoomStep + 1);
}

void CZelvaneView::OnZoomOut()
{
    SetZoomStep(m_nZoomStep - 1);
}

void CZelvaneView::OnZoom100()
{
    SetZoomStep(kZoom100Step);
}

// First of three conversions that chain: client to surface, surface to page pixel, page pixel to
// zoomed units.
CPoint CZelvaneView::ClientToSurface(CPoint client) const
{
    return CViewGeometry::ClientToSurface(client, GetDeviceScrollPosition());
}

CPoint CZelvaneView::SurfaceToPagePixel(CPoint surface) const
{
    return m_geometry.SurfaceToPagePixel(surface);
}

// The result still contains the zoom. Before the back buffer exists the point is returned
// unchanged.
CPoint CZelvaneView::PagePixelToZoomed(CPoint pagePixel) const
{
    POINT p = pagePixel;
    if (m_backBuffer.m_hDC)
        m_backBuffer.DPtoLP(&p);
    return CPoint(p);
}

// The capture is released only if this window holds it, and the button state is read before End
// closes the gesture.
void CZelvaneView::EndGesture()
{
    if (m_gesture.ButtonDown() && GetCapture() == this)
        ReleaseCapture();
    m_gesture.End();
}

// May be called repeatedly: deleting null does nothing, and the pointer is nulled after the first
// call.
void CZelvaneView::CloseImageBrowser()
{
    delete m_pImageBrowser;
    m_pImageBrowser = nullptr;
}

void CZelvaneView::SetBackgroundImageFile(LPCTSTR path)
{
    CZelvaneDoc* doc = GetDocument();
    CCoverPage* page = CurrentPage();
    if (!doc || !page)
        return;
    // The picture is loaded before the page is touched, so a file that cannot be read leaves the
    // old background in place.
    CString message;
    CBaseObject* picture = LoadBackgroundPicture(path, &message);
    if (!picture) {
        AfxMessageBox(WithLoadMessage("Invalid image format!", message), MB_OK);
        return;
    }
    picture->SetPosition(0, 0);
    // The height is negative because y grows upwards in document units: a page 12000 high is
    // covered from 0 down to -12000.
    picture->SetSize(page->m_nWidth, -(long long)page->m_nHeight);
    // The bar lets go of the old background before the page replaces it, so it is not left showing
    // an object the page has given up.
    if (CObjPropertyBarLink* bar = PropertyBar(); bar && bar->GetObject() == page->m_pBackground)
        bar->SetObject(nullptr);
    page->SetBackgroundImage(picture);
    doc->SetModifiedFlag(TRUE);
    DeselectAll();
    Redraw();
    // A picture that did load can still bring a message; it is shown as information after the new
    // background is in place.
    if (!message.IsEmpty())
        AfxMessageBox(WithLoadMessage(path, message), MB_OK | MB_ICONINFORMATION);
}
