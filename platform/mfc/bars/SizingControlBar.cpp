// CSizingControlBar: sizes by where the bar is, a resizing edge toward the view, a title
// strip, and its sizes in its INI section.
#include "platform/mfc/bars/SizingControlBar.h"

#include "platform/mfc/afxwin.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/win/Profile.h"

#include <algorithm>
#include <string>

// Keeps three sizes for a bar, one for the top and bottom sides, one for left and right, and one
// for floating, and answers the layout's size questions from them. Dragging the edge that faces
// the view changes the docked size and has the frame lay out again, while a floating bar learns
// its size from its own OnSize. LoadState and SaveState move the same six numbers to and from an
// INI section named after the control ID.
IMPLEMENT_DYNAMIC(CSizingControlBar, CControlBar)

BEGIN_MESSAGE_MAP(CSizingControlBar, CControlBar)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

namespace
{
// The order must match the field lists in LoadState and SaveState, which pair keys and values by
// index.
const char* const sizeKeys[]
    = { "sizeHorzCX", "sizeHorzCY", "sizeVertCX", "sizeVertCY", "sizeFloatCX", "sizeFloatCY" };

CString sectionOf(UINT id)
{
    CString s;
    // A bar with ID 120 uses the section SCBar-120, so bars with equal IDs in one file would share
    // their sizes.
    s.Format("SCBar-%d", (int)id);
    return s;
}
} // namespace

CSizingControlBar::CSizingControlBar()
    : m_szHorz(435, 60)
    , m_szVert(250, 500)
    , m_szFloat(500, 200)
{
}

BOOL CSizingControlBar::Create(LPCTSTR title, CWnd* parent, UINT id, DWORD style)
{
    setUpBar(parent, style);
    LPCTSTR cls
        = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
    // A style without a horizontal orientation starts with the vertical size.
    CSize size = (style & CBRS_ORIENT_HORZ) ? m_szHorz : m_szVert;
    if (!CWnd::CreateEx(0, cls, title, windowStyle(style) | WS_CHILD | WS_CLIPCHILDREN,
            CRect(CPoint(0, 0), size), parent, id))
        return FALSE;
    return TRUE;
}

BOOL CSizingControlBar::Create(
    LPCTSTR title, CWnd* parent, CSize sizeDefault, BOOL hasGripper, UINT id, DWORD style)
{
    // Set before the other Create runs, since that one takes the first window size from these
    // fields.
    m_szHorz = m_szVert = m_szFloat = sizeDefault;
    m_bHasGripper = hasGripper;
    return Create(title, parent, id, style);
}

void CSizingControlBar::LoadState(LPCTSTR iniPath)
{
    CString section = sectionOf((UINT)GetDlgCtrlID());
    // Pointers let each field serve as its own default, so a missing key leaves the current size
    // unchanged.
    LONG* fields[] = { &m_szHorz.cx, &m_szHorz.cy, &m_szVert.cx, &m_szVert.cy, &m_szFloat.cx, &m_szFloat.cy };
    for (int i = 0; i < 6; ++i)
        *fields[i] = (LONG)GetPrivateProfileInt(section, sizeKeys[i], (INT)*fields[i], iniPath);
}

BOOL CSizingControlBar::SaveState(LPCTSTR iniPath)
{
    // One replacement of the file for the six keys.
    platform::ProfileBatch batch(iniPath ? iniPath : "");
    std::string section = (LPCTSTR)sectionOf((UINT)GetDlgCtrlID());
    LONG fields[] = { m_szHorz.cx, m_szHorz.cy, m_szVert.cx, m_szVert.cy, m_szFloat.cx, m_szFloat.cy };
    for (int i = 0; i < 6; ++i)
        batch.write(section, sizeKeys[i], std::to_string(fields[i]));
    return batch.commit();
}

void CSizingControlBar::GlobalLoadState(CFrameWnd* frame, LPCTSTR iniPath)
{
    for (POSITION p = frame->m_listControlBars.GetHeadPosition(); p;)
        if (auto* bar = dynamic_cast<CSizingControlBar*>(
                static_cast<CControlBar*>(frame->m_listControlBars.GetNext(p))))
            bar->LoadState(iniPath);
    // One layout after the loop is enough for the sizes of all the bars.
    frame->RecalcLayout();
}

BOOL CSizingControlBar::GlobalSaveState(CFrameWnd* frame, LPCTSTR iniPath)
{
    // In the loop SaveState stands before ok in the condition, so one failure does not keep the
    // later bars from being saved.
    BOOL ok = TRUE;
    for (POSITION p = frame->m_listControlBars.GetHeadPosition(); p;)
        if (auto* bar = dynamic_cast<CSizingControlBar*>(
                static_cast<CControlBar*>(frame->m_listControlBars.GetNext(p))))
            ok = bar->SaveState(iniPath) && ok;
    return ok;
}

// Stretching replaces just the length along the side with 32767. With the starting sizes a
// horizontal bar answers 32767 by 60 when stretched and 435 by 60 when not, and the drag outline
// uses the second.
CSize CSizingControlBar::CalcFixedLayout(BOOL stretch, BOOL horz)
{
    if (horz)
        return CSize(stretch ? 32767 : m_szHorz.cx, m_szHorz.cy);
    return CSize(m_szVert.cx, stretch ? 32767 : m_szVert.cy);
}

// The arguments are ignored: floating has one stored size, whatever length or mode is asked for.
CSize CSizingControlBar::CalcDynamicLayout(int, DWORD)
{
    return m_szFloat;
}

void CSizingControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL)
{
}

// The edge lies opposite the docked side, so a bar on the left has it on its right. Without a
// docked side it is empty and no point hits it; a floating bar is resized by its small frame
// instead.
CRect CSizingControlBar::sizingEdge() const
{
    CRect r;
    GetClientRect(&r);
    switch (m_dwDockedSide) {
    case CBRS_ALIGN_LEFT:
        return CRect(r.right - edgeWidth, r.top, r.right, r.bottom);
    case CBRS_ALIGN_RIGHT:
        return CRect(r.left, r.top, r.left + edgeWidth, r.bottom);
    case CBRS_ALIGN_TOP:
        return CRect(r.left, r.bottom - edgeWidth, r.right, r.bottom);
    case CBRS_ALIGN_BOTTOM:
        return CRect(r.left, r.top, r.right, r.top + edgeWidth);
    default:
        return CRect(0, 0, 0, 0);
    }
}

CRect CSizingControlBar::dragHandle() const
{
    if (!m_bHasGripper || IsFloating())
        return CRect(0, 0, 0, 0);
    CRect r;
    GetClientRect(&r);
    // The extra 2 pixels take in the line that OnPaint draws under the title, so the two heights
    // must change together.
    r.bottom = r.top + gripperHeight + 2;
    return r;
}

void CSizingControlBar::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
    if (m_bHasGripper && !IsFloating()) {
        CRect strip(r.left + 2, r.top + 2, r.right - 2, r.top + gripperHeight);
        CString title;
        GetWindowText(title);
        CFont* old = dc.SelectObject(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
        dc.DrawText(title, &strip, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        dc.SelectObject(old);
        CRect line(strip.left, strip.bottom, strip.right, strip.bottom + 2);
        dc.Draw3dRect(&line, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    CRect edge = sizingEdge();
    if (!edge.IsRectEmpty())
        dc.Draw3dRect(&edge, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
}

void CSizingControlBar::OnSize(UINT type, int cx, int cy)
{
    CControlBar::OnSize(type, cx, cy);
    // A floating bar's window size is its floating size.
    if (IsFloating() && cx > 0 && cy > 0)
        m_szFloat = CSize(cx, cy);
    Invalidate();
}

BOOL CSizingControlBar::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    CPoint p;
    ::GetCursorPos(&p);
    ScreenToClient(&p);
    // Tested at the current pointer position, since the hit code passed in does not tell the edge
    // from the rest of the client area.
    if (sizingEdge().PtInRect(p)) {
        bool vert = m_dwDockedSide & CBRS_ORIENT_VERT;
        ::SetCursor(::LoadCursor(nullptr, vert ? IDC_SIZEWE : IDC_SIZENS));
        return TRUE;
    }
    return CControlBar::OnSetCursor(wnd, hitTest, message);
}

void CSizingControlBar::OnLButtonDown(UINT flags, CPoint point)
{
    if (!sizingEdge().PtInRect(point)) {
        CControlBar::OnLButtonDown(flags, point);
        return;
    }
    m_bTracking = true;
    m_trackStart = point;
    // Screen coordinates are needed because a bar on the right or bottom moves its own origin as
    // it grows, which would shift client points during the drag.
    ClientToScreen(&m_trackStart);
    // The size at the press is the base for each later move, so rounding at the minimum does not
    // add up.
    m_trackSize = (m_dwDockedSide & CBRS_ORIENT_VERT) ? m_szVert : m_szHorz;
    SetCapture();
}

void CSizingControlBar::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_bTracking) {
        CControlBar::OnMouseMove(flags, point);
        return;
    }
    ClientToScreen(&point);
    int dx = point.x - m_trackStart.x, dy = point.y - m_trackStart.y;
    switch (m_dwDockedSide) {
    case CBRS_ALIGN_LEFT:
        m_szVert.cx = std::max(edgeWidth * 4, (int)m_trackSize.cx + dx);
        break;
    case CBRS_ALIGN_RIGHT:
        // On the right and bottom sides the bar grows as the pointer moves toward smaller
        // coordinates, so the move is subtracted. From a width of 250, a pointer 40 pixels further
        // left gives dx -40 and a width of 290.
        m_szVert.cx = std::max(edgeWidth * 4, (int)m_trackSize.cx - dx);
        break;
    case CBRS_ALIGN_TOP:
        m_szHorz.cy = std::max(edgeWidth * 4, (int)m_trackSize.cy + dy);
        break;
    case CBRS_ALIGN_BOTTOM:
        m_szHorz.cy = std::max(edgeWidth * 4, (int)m_trackSize.cy - dy);
        break;
    default:
        break;
    }
    // This handler changes just the stored size; the frame's layout is what applies it to the
    // window.
    if (m_pDockSite)
        m_pDockSite->RecalcLayout();
}

void CSizingControlBar::OnLButtonUp(UINT flags, CPoint point)
{
    if (!m_bTracking) {
        CControlBar::OnLButtonUp(flags, point);
        return;
    }
    // The last size from OnMouseMove stands, and it reaches the INI file when SaveState is called.
    m_bTracking = false;
    ReleaseCapture();
}
