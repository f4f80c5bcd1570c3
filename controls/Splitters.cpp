/*
 * Lets the user drag a static control to divide a dialog between the controls on its two sides. A
 * bar is bound to its control first, then given the ids of its neighbours, which are looked up in
 * the parent at each use. A left press computes the limits and runs a nested message loop; the
 * mouse, key and capture handlers only update the distance or clear the dragging flag that this
 * loop watches. The bar itself stays put while an outline follows the pointer. When the loop ends,
 * the press handler moves the bar, resizes the neighbours and tells the parent.
 */
#include "controls/Splitters.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/app/WinApp.h"

#include <algorithm>

namespace
{
constexpr UINT kVertCursor = 30980; // AFX_IDC_HSPLITBAR
constexpr UINT kHorzCursor = 30981; // AFX_IDC_VSPLITBAR
constexpr int kDefaultMargin = 10;
} // namespace

BEGIN_MESSAGE_MAP(CSplitterBar, CWnd)
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CSplitterBar::CSplitterBar(bool vertical)
    : vertical_(vertical)
{
}

CSplitterBar::~CSplitterBar()
{
    delete trackerDC_;
}

// The parent is kept as a plain pointer, so it must outlive the binding. FALSE means a null parent
// or a control that could not be subclassed.
BOOL CSplitterBar::BindToControl(CWnd* parent, UINT id)
{
    parent_ = parent;
    if (!parent || !SubclassDlgItem(id, parent))
        return FALSE;
    // A static without SS_NOTIFY is transparent to the mouse, so the bar would get neither presses
    // nor cursor requests.
    ModifyStyle(0, SS_NOTIFY);
    return TRUE;
}

void CSplitterBar::Unbind()
{
    ClearControls();
    if (m_hWnd)
        UnsubclassWindow();
}

void CSplitterBar::SetMargins(int lead, int trail)
{
    leadMargin_ = lead;
    trailMargin_ = trail;
}

// Only the id is stored: a control that does not exist when a drag or a reposition happens is
// skipped then, not refused here.
BOOL CSplitterBar::addLead(UINT id)
{
    leadIds_.push_back(id);
    return TRUE;
}

BOOL CSplitterBar::addTrail(UINT id)
{
    trailIds_.push_back(id);
    return TRUE;
}

BOOL CSplitterBar::ClearControls()
{
    leadIds_.clear();
    trailIds_.clear();
    return TRUE;
}

CRect CSplitterBar::barInParent() const
{
    CRect r;
    GetWindowRect(&r);
    if (parent_)
        parent_->ScreenToClient(&r);
    return r;
}

// Works in screen coordinates, as ClipCursor needs. The bar's own thickness is taken off the far
// limit so that its far edge, not its near one, stops there. With a vertical bar at 200..206, lo
// 110, hi 400 and a click at offset 2, the pointer range is 112 to 397, the right side exclusive.
BOOL CSplitterBar::GetDragLimits(RECT* out, int offset) const
{
    if (!parent_ || !m_hWnd)
        return FALSE;
    CRect bar, client;
    GetWindowRect(&bar);
    parent_->GetClientRect(&client);
    parent_->ClientToScreen(&client);
    auto rectOf = [&](UINT id, CRect* r) {
        CWnd* c = parent_->GetDlgItem((int)id);
        if (!c)
            return false;
        c->GetWindowRect(r);
        return true;
    };
    // The client area gives the widest range; each neighbour found can only narrow it. With the
    // client's left at 100, a margin of 10 and a lead control starting at 150, lo goes from 110 to
    // 160.
    int lo = (vertical_ ? client.left : client.top) + leadMargin_;
    int hi = (vertical_ ? client.right : client.bottom) - trailMargin_;
    CRect r;
    for (UINT id : leadIds_)
        if (rectOf(id, &r))
            lo = std::max(lo, (vertical_ ? r.left : r.top) + leadMargin_);
    for (UINT id : trailIds_)
        if (rectOf(id, &r))
            hi = std::min(hi, (vertical_ ? r.right : r.bottom) - trailMargin_);
    if (lo >= hi)
        return FALSE;
    if (vertical_)
        *out = CRect(offset + lo, bar.top, bar.left + offset + hi - bar.right + 1, bar.bottom);
    else
        *out = CRect(bar.left, offset + lo, bar.right, bar.top + offset + hi - bar.bottom + 1);
    return TRUE;
}

// Moves only the edge of each neighbour that faces the bar, so the outer edges stay where they
// are. It reads the bar's current place, so the bar must be moved first.
void CSplitterBar::RepositionControls()
{
    if (!parent_ || !m_hWnd)
        return;
    const CRect bar = barInParent();
    auto place = [&](UINT id, bool lead) {
        CWnd* c = parent_->GetDlgItem((int)id);
        if (!c)
            return;
        CRect r;
        c->GetWindowRect(&r);
        parent_->ScreenToClient(&r);
        if (vertical_) {
            // One pixel stays free on each side: for a bar at 200..206 the lead control ends at
            // 199 and the trail control starts at 207.
            if (lead)
                r.right = bar.left - 1;
            else
                r.left = bar.right + 1;
        } else {
            if (lead)
                r.bottom = bar.top - 1;
            else
                r.top = bar.bottom + 1;
        }
        c->MoveWindow(&r, FALSE);
    };
    for (UINT id : leadIds_)
        place(id, true);
    for (UINT id : trailIds_)
        place(id, false);
    // The controls were moved without repainting, so one repaint of the parent covers them all and
    // the area they left.
    parent_->Invalidate(TRUE);
}

BOOL CSplitterBar::OnSetCursor(CWnd*, UINT, UINT)
{
    LPCTSTR name = MAKEINTRESOURCE(vertical_ ? kVertCursor : kHorzCursor);
    HCURSOR cursor = ::LoadCursor(AfxGetResourceHandle(), name);
    if (!cursor)
        cursor = ::LoadCursor(nullptr, name);
    ::SetCursor(cursor);
    // TRUE stops further handling, which would put the default cursor back.
    return TRUE;
}

// The distance counts from where the drag began, since the bar does not move until the end.
// DrawDragRect draws by inverting, so passing the previous outline erases it; a null one on the
// first call means there is nothing to erase.
void CSplitterBar::moveTracker(int delta)
{
    if (!trackerDC_)
        return;
    CRect bar = barInParent();
    CRect next = bar;
    if (vertical_)
        next.OffsetRect(delta, 0);
    else
        next.OffsetRect(0, delta);
    const CSize thick(bar.Width(), bar.Height());
    trackerDC_->DrawDragRect(&next, thick, tracker_.IsRectNull() ? nullptr : &tracker_, thick);
    tracker_ = next;
}

void CSplitterBar::OnLButtonDown(UINT flags, CPoint point)
{
    // A press is ignored while some window holds the capture or a drag is already running, so the
    // loop below is never nested in itself.
    if (::GetCapture() || dragging_ || !parent_)
        return;
    const int offset = vertical_ ? point.x : point.y;
    CRect limits;
    if (!GetDragLimits(&limits, offset))
        return;
    (void)flags;
    CRect bar;
    GetWindowRect(&bar);
    // The pointer stays inside the limits; moves delivered without it are held there too.
    if (vertical_) {
        // Turns the pointer limits back into distances of the bar. With the limits 112 to 397,
        // offset 2 and the bar at 200, the range is -90 to 194, which puts the bar's left edge at
        // 110 to 394.
        minDelta_ = limits.left - offset - bar.left;
        maxDelta_ = limits.right - 1 - offset - bar.left;
    } else {
        minDelta_ = limits.top - offset - bar.top;
        maxDelta_ = limits.bottom - 1 - offset - bar.top;
    }
    ::ClipCursor(&limits);
    SetCapture();
    SetFocus();
    clickAt_ = offset;
    delta_ = 0;
    dragging_ = true;
    trackerDC_ = parent_->GetDC();
    tracker_.SetRectEmpty();
    tracker_ = CRect(0, 0, 0, 0);
    moveTracker(0);

    // The drag's own loop: mouse and keys arrive at the handlers below while it runs.
    while (dragging_ && ::GetCapture() == m_hWnd)
        AfxWaitAndPumpMessage();
    dragging_ = false;

    if (trackerDC_) {
        const CSize thick(tracker_.Width(), tracker_.Height());
        CRect none(0, 0, 0, 0);
        // An empty new rectangle draws nothing and only erases the last outline; this has to
        // happen before the DC is released.
        trackerDC_->DrawDragRect(&none, CSize(0, 0), &tracker_, thick);
        parent_->ReleaseDC(trackerDC_);
        trackerDC_ = nullptr;
    }
    // If another window took the capture and so ended the drag, it keeps it.
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    ::ClipCursor(nullptr);

    // A click without a move changes nothing and sends no message.
    if (delta_ == 0)
        return;
    CRect place = barInParent();
    if (vertical_)
        place.OffsetRect(delta_, 0);
    else
        place.OffsetRect(0, delta_);
    MoveWindow(&place, FALSE);
    RepositionControls();
    // Sent last, so the parent finds the bar and its neighbours already in their new places.
    parent_->SendMessage(WM_SPLITTER_MOVED, (WPARAM)delta_, (LPARAM)GetDlgCtrlID());
}

void CSplitterBar::OnMouseMove(UINT flags, CPoint point)
{
    if (!dragging_) {
        CWnd::OnMouseMove(flags, point);
        return;
    }
    const int at = vertical_ ? point.x : point.y;
    // The point is relative to the bar, which stands still, so this is the whole distance since
    // the press and not a step to be added up.
    delta_ = std::clamp(at - clickAt_, minDelta_, maxDelta_);
    moveTracker(delta_);
}

void CSplitterBar::OnLButtonUp(UINT flags, CPoint point)
{
    if (dragging_)
        dragging_ = false;
    else
        CWnd::OnLButtonUp(flags, point);
}

void CSplitterBar::OnRButtonDown(UINT flags, CPoint point)
{
    if (dragging_)
        dragging_ = false;
    else
        CWnd::OnRButtonDown(flags, point);
}

BOOL CSplitterBar::PreTranslateMessage(MSG* msg)
{
    // While dragging, keys belong to the drag (the dialog would take Escape for itself).
    if (dragging_ && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_CHAR)) {
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE)
            dragging_ = false;
        return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}

void CSplitterBar::OnKeyDown(UINT ch, UINT repeat, UINT flags)
{
    if (!dragging_) {
        CWnd::OnKeyDown(ch, repeat, flags);
        return;
    }
    // Escape ends the drag where it is; other keys are dropped meanwhile.
    if (ch == VK_ESCAPE)
        dragging_ = false;
}

// Covers a capture lost from outside as well as the drag's own release, where the flag is already
// clear.
void CSplitterBar::OnCaptureChanged(CWnd* wnd)
{
    dragging_ = false;
    CWnd::OnCaptureChanged(wnd);
}

CVertSplitter::CVertSplitter()
    : CSplitterBar(true)
{
}

// Margins set before this call are overwritten; other values have to be set after binding.
BOOL CVertSplitter::BindToControl(CWnd* parent, UINT id)
{
    SetMargins(kDefaultMargin, kDefaultMargin);
    return CSplitterBar::BindToControl(parent, id);
}

CHorzSplitter::CHorzSplitter()
    : CSplitterBar(false)
{
    // The horizontal bar has no margins of its own; it starts with the vertical bar's.
    SetMargins(kDefaultMargin, kDefaultMargin);
}
