// The frame's bars: docking sides, floating, showing and hiding, their layout around the view
// and their state in the profile.
#include "platform/mfc/afxwin.h"
#include "platform/mfc/bars/MiniFrameWnd.h"
#include "platform/mfc/frame/FrameWnd.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace
{

// The top-left corner that puts `r` on a screen. Where a screen shows enough of its top strip
// to take it by the caption, it stays; else it goes inside the free area of the screen showing
// most of it (the primary one when none shows any), as far as its size allows.
CPoint onVisibleScreen(const CRect& r)
{
    // QRect counts its right and bottom edges as inside while CRect does not, so it is built from
    // width and height.
    const QRect rect(r.left, r.top, r.Width(), r.Height());
    const QRect strip(rect.left(), rect.top(), rect.width(), std::min(rect.height(), 20));
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect seen = s->availableGeometry().intersected(strip);
        // A strip narrower than 40 pixels must show whole. A window 200 wide at x = 1900 on a
        // screen 1920 wide shows only 20, so it is moved.
        if (seen.width() >= std::min(strip.width(), 40) && seen.height() == strip.height())
            return r.TopLeft();
    }
    QScreen* best = QGuiApplication::primaryScreen();
    long long bestArea = 0;
    for (QScreen* s : QGuiApplication::screens()) {
        // An empty intersection has area 0 and never beats bestArea, which leaves the primary
        // screen as the choice.
        const QRect common = s->geometry().intersected(rect);
        const long long area = (long long)common.width() * common.height();
        if (area > bestArea) {
            best = s;
            bestArea = area;
        }
    }
    if (!best)
        return r.TopLeft();
    const QRect free = best->availableGeometry();
    // With a free area from 0 to 1919 and that window at 1900, the limit is 1919 + 1 - 200 = 1720,
    // so x becomes 1720. Taking the maximum last keeps the left and top edges in view when the
    // window is larger than the area.
    const int x = std::max(free.left(), std::min(rect.left(), free.right() + 1 - rect.width()));
    const int y = std::max(free.top(), std::min(rect.top(), free.bottom() + 1 - rect.height()));
    return CPoint(x, y);
}

} // namespace

void CFrameWnd::EnableDocking(DWORD dockStyle)
{
    m_dwDockStyle = dockStyle & CBRS_ALIGN_ANY;
}

// The order of this list is the order in which RepositionBars lays out the bars of a side. Adding
// a bar already listed keeps its place.
void CFrameWnd::AddControlBar(CControlBar* bar)
{
    if (bar && !m_listControlBars.Find(bar))
        m_listControlBars.AddTail(bar);
}

void CFrameWnd::RemoveControlBar(CControlBar* bar)
{
    if (POSITION p = m_listControlBars.Find(bar))
        m_listControlBars.RemoveAt(p);
}

// Bars without a window are passed over, since the id is asked of the window.
CControlBar* CFrameWnd::GetControlBar(UINT id)
{
    for (POSITION p = m_listControlBars.GetHeadPosition(); p;) {
        auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(p));
        if (bar->m_hWnd && (UINT)bar->GetDlgCtrlID() == id)
            return bar;
    }
    return nullptr;
}

// Takes exactly one side; a combination of sides gives 0, like no side at all.
UINT CFrameWnd::DockBarIdFor(DWORD side)
{
    switch (side) {
    case CBRS_ALIGN_TOP:
        return AFX_IDW_DOCKBAR_TOP;
    case CBRS_ALIGN_BOTTOM:
        return AFX_IDW_DOCKBAR_BOTTOM;
    case CBRS_ALIGN_LEFT:
        return AFX_IDW_DOCKBAR_LEFT;
    case CBRS_ALIGN_RIGHT:
        return AFX_IDW_DOCKBAR_RIGHT;
    default:
        return 0;
    }
}

// The inverse of DockBarIdFor. DockControlBar reads the 0 for an unknown id as a request to choose
// the side itself.
DWORD CFrameWnd::SideOfDockBar(UINT dockBarId)
{
    for (DWORD side : { CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT })
        if (DockBarIdFor(side) == dockBarId)
            return side;
    return 0;
}

void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId, LPCRECT rect)
{
    if (!bar || !bar->m_hWnd)
        return;
    DWORD side = SideOfDockBar(dockBarId);
    if (!side) {
        // The bar's own side when it may dock there, else the first side both allow.
        DWORD allowed = bar->m_dwDockStyle & m_dwDockStyle;
        // A bar styled left that may go left or right stays left. One styled top with the same
        // choice has no own side left, and the loop takes left, the first allowed in its order.
        DWORD own = bar->m_dwStyle & CBRS_ALIGN_ANY & allowed;
        for (DWORD s : { CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT })
            if (!side && ((own ? own : allowed) & s))
                side = s;
    }
    if (!side)
        return;
    // Read before the bar changes parents, so that it can be restored at the end.
    bool visible = bar->IsVisible() != FALSE;
    if (CMiniFrameWnd* mini = bar->m_pMiniFrame) {
        // The bar leaves the mini frame before that is destroyed, as destroying a window takes its
        // children along. Both pointers are cut first, so neither object still refers to the
        // other.
        bar->SetParent(this);
        bar->m_pMiniFrame = nullptr;
        mini->m_pBar = nullptr;
        mini->DestroyWindow();
    }
    bar->m_pDockSite = this;
    // With a rectangle its middle decides the place among the side's bars; without one, a bar
    // already listed keeps its place and a new one goes last.
    if (rect)
        placeAmongSide(bar, side, CRect(*rect).CenterPoint());
    else
        AddControlBar(bar);
    bar->m_dwDockedSide = side;
    // Unlike m_dwDockedSide, this is not cleared by FloatControlBar, so the side is remembered
    // while the bar floats.
    bar->m_dwLastDockSide = side;
    bar->m_dwStyle = (bar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | side;
    bar->ShowWindow(visible ? SW_SHOWNA : SW_HIDE);
    RecalcLayout();
}

// Also moves a bar that already floats: its mini frame is kept and only resized, then placed at
// `point`. The bar stays in m_listControlBars, and RepositionBars skips it because m_pMiniFrame is
// set.
void CFrameWnd::FloatControlBar(CControlBar* bar, CPoint point, DWORD style)
{
    if (!bar || !bar->m_hWnd)
        return;
    bool visible = bar->IsVisible() != FALSE;
    bar->m_dwStyle = (bar->m_dwStyle & ~CBRS_ALIGN_ANY) | (style & CBRS_ALIGN_ANY) | CBRS_FLOATING;
    bar->m_dwDockedSide = 0;
    CMiniFrameWnd* mini = bar->m_pMiniFrame;
    if (!mini) {
        mini = new CMiniFrameWnd;
        if (!mini->CreateFor(bar, this, point)) {
            delete mini;
            return;
        }
        bar->m_pMiniFrame = mini;
        bar->SetParent(mini);
        const CRect place = mini->BarRect();
        bar->MoveWindow(&place);
    } else {
        mini->RecalcSize();
    }
    // Inside a mini frame the bar itself stays shown; hiding is done on the mini frame.
    bar->ShowWindow(SW_SHOWNA);
    mini->ShowWindow(visible ? SW_SHOWNA : SW_HIDE);
    // The window's outer corner at `point`, as GetWindowRect reports it (and SaveBarState
    // stores it): the window system may place a framed window a little off what it was told.
    mini->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CRect placed;
    mini->GetWindowRect(&placed);
    // Asks again with the error reversed: for x = 100 placed at 104, the second request is 2 * 100
    // - 104 = 96, which lands on 100 when the shift is the same.
    if (placed.TopLeft() != point)
        mini->SetWindowPos(nullptr, 2 * point.x - placed.left, 2 * point.y - placed.top, 0, 0,
            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    bar->m_ptLastFloat = point;
    bar->m_bFloatedBefore = true;
    RecalcLayout();
}

// The first bar listed for a side is the outermost. With top bars whose middles are at y = 15 and
// 45, a drop at 30 goes before the second; an equal middle counts as not further in, so the bar
// goes after it.
void CFrameWnd::placeAmongSide(CControlBar* bar, DWORD side, CPoint middle)
{
    // Before the first bar of the side whose middle lies further in than `middle`.
    RemoveControlBar(bar);
    // The position advances in the loop header, so `p` still names `other` when InsertBefore needs
    // it.
    for (POSITION p = m_listControlBars.GetHeadPosition(); p; m_listControlBars.GetNext(p)) {
        auto* other = static_cast<CControlBar*>(m_listControlBars.GetAt(p));
        // Only bars now laid out on this side have a position worth comparing; hidden, floating
        // and windowless ones are passed over.
        if (!other->m_hWnd || other->m_pMiniFrame || other->m_dwDockedSide != side
            || !(other->GetStyle() & WS_VISIBLE))
            continue;
        CRect r;
        other->GetWindowRect(&r);
        CPoint c = r.CenterPoint();
        bool further = side == CBRS_ALIGN_TOP ? c.y > middle.y
            : side == CBRS_ALIGN_BOTTOM       ? c.y < middle.y
            : side == CBRS_ALIGN_LEFT         ? c.x > middle.x
                                              : c.x < middle.x;
        if (further) {
            m_listControlBars.InsertBefore(p, bar);
            return;
        }
    }
    m_listControlBars.AddTail(bar);
}

// The third argument is ignored: the layout is redone at once. SW_SHOWNA shows without taking the
// activation.
void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL)
{
    if (!bar || !bar->m_hWnd)
        return;
    if (bar->m_pMiniFrame) {
        bar->ShowWindow(SW_SHOWNA);
        bar->m_pMiniFrame->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    } else {
        bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    }
    RecalcLayout();
}

// Toggles the bar whose window id equals the command's id, so the two must match; FALSE says that
// no such bar exists.
BOOL CFrameWnd::OnBarCheck(UINT id)
{
    CControlBar* bar = GetControlBar(id);
    if (!bar)
        return FALSE;
    ShowControlBar(bar, !bar->IsVisible(), FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* cmdUI)
{
    if (CControlBar* bar = GetControlBar(cmdUI->m_nID)) {
        cmdUI->SetCheck(bar->IsVisible() ? 1 : 0);
        return;
    }
    // The id belongs to no bar here, so another handler may still update the item.
    cmdUI->m_bContinueRouting = TRUE;
}

// Each bar takes its strip from `client`, and what remains at the end is for the view. In 800 x
// 600, a top bar 30 high leaves 570, so a left bar 100 wide becomes 100 x 570; top and bottom bars
// span the full width because they come first.
void CFrameWnd::RepositionBars(CRect& client)
{
    // Top bars, then bottom, left and right ones, each side in the order the bars came.
    for (DWORD side : { CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT }) {
        for (POSITION p = m_listControlBars.GetHeadPosition(); p;) {
            auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(p));
            if (!bar->m_hWnd || bar->m_pMiniFrame || bar->m_dwDockedSide != side
                || !(bar->GetStyle() & WS_VISIBLE))
                continue;
            bool horz = (side & CBRS_ORIENT_HORZ) != 0;
            // Only the thickness is used, cy for horizontal bars and cx for vertical ones; the
            // length comes from the remaining area.
            CSize size = bar->CalcFixedLayout(TRUE, horz);
            CRect r = client;
            switch (side) {
            case CBRS_ALIGN_TOP:
                r.bottom = r.top + size.cy;
                client.top = r.bottom;
                break;
            case CBRS_ALIGN_BOTTOM:
                r.top = r.bottom - size.cy;
                client.bottom = r.top;
                break;
            case CBRS_ALIGN_LEFT:
                r.right = r.left + size.cx;
                client.left = r.right;
                break;
            default:
                r.left = r.right - size.cx;
                client.right = r.left;
                break;
            }
            // When a bar is thicker than the space left, the edges cross; swapping them keeps
            // width and height from going negative for the next bar.
            client.NormalizeRect();
            bar->SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
}

// Sections are numbered by list position, so their order records the bars' order. A bar without a
// window uses up a number without writing its section, and "Bars" holds the count of numbers.
void CFrameWnd::SaveBarState(LPCTSTR profileName) const
{
    CWinApp* app = AfxGetApp();
    if (!app || !profileName)
        return;
    int index = 0;
    for (POSITION p = m_listControlBars.GetHeadPosition(); p; ++index) {
        auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(p));
        if (!bar->m_hWnd)
            continue;
        CString section;
        section.Format("%s-Bar%d", profileName, index);
        app->WriteProfileInt(section, "BarID", bar->GetDlgCtrlID());
        app->WriteProfileInt(section, "Visible", bar->IsVisible() ? 1 : 0);
        app->WriteProfileInt(section, "Floating", bar->IsFloating() ? 1 : 0);
        app->WriteProfileInt(section, "DockSide", (int)bar->m_dwDockedSide);
        // The corner is stored as GetWindowRect gives it, the same measure FloatControlBar
        // corrects to, so repeated saving and loading does not make the window drift.
        if (bar->m_pMiniFrame) {
            CRect r;
            bar->m_pMiniFrame->GetWindowRect(&r);
            app->WriteProfileInt(section, "XPos", r.left);
            app->WriteProfileInt(section, "YPos", r.top);
        }
    }
    CString summary;
    summary.Format("%s-Summary", profileName);
    app->WriteProfileInt(summary, "Bars", index);
}

// Bars are matched by id, so they must have their windows and be in the list before this is
// called; a section whose id finds no bar is skipped.
void CFrameWnd::LoadBarState(LPCTSTR profileName)
{
    CWinApp* app = AfxGetApp();
    if (!app || !profileName)
        return;
    CString summary;
    summary.Format("%s-Summary", profileName);
    int count = app->GetProfileInt(summary, "Bars", 0);
    for (int i = 0; i < count; ++i) {
        CString section;
        section.Format("%s-Bar%d", profileName, i);
        CControlBar* bar = GetControlBar((UINT)app->GetProfileInt(section, "BarID", 0));
        if (!bar)
            continue;
        if (app->GetProfileInt(section, "Floating", 0)) {
            FloatControlBar(
                bar, CPoint(app->GetProfileInt(section, "XPos", 0), app->GetProfileInt(section, "YPos", 0)));
            // A place saved on another screen arrangement comes back where it can be seen.
            if (CMiniFrameWnd* mini = bar->m_pMiniFrame) {
                CRect placed;
                mini->GetWindowRect(&placed);
                const CPoint seen = onVisibleScreen(placed);
                // The second call finds the mini frame already there and only moves it.
                if (seen != placed.TopLeft())
                    FloatControlBar(bar, seen);
            }
        } else if (UINT id = DockBarIdFor((DWORD)app->GetProfileInt(section, "DockSide", 0)))
            DockControlBar(bar, id);
        // The bars of a side come back in their saved order.
        RemoveControlBar(bar);
        // Each restored bar moves to the tail in turn, so bars the profile does not name end up
        // ahead: A, B, C with C, A saved becomes B, C, A.
        AddControlBar(bar);
        // Comes last because docking and floating carry over the bar's present visibility, and
        // because its RecalcLayout then sees the new order.
        ShowControlBar(bar, app->GetProfileInt(section, "Visible", 1), FALSE);
    }
}
