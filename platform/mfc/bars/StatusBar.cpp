// CStatusBar: panes measured from their strings, laid out left to right with the stretching
// pane taking what is left, drawn sunken, and updated through the frame's command route.
#include "platform/mfc/bars/StatusBar.h"

#include "platform/mfc/afxwin.h"
#include "platform/mfc/gdi/AfxGdi.h"

// Runs a status bar from two parallel lists, the panes and their rectangles. SetIndicators builds
// the panes, and layout turns their widths and styles into the rectangles that OnPaint draws.
// Updates enter through OnUpdateCmdUI, which points one CStatusCmdUI at pane after pane; its
// overrides come back through SetPaneStyle and SetPaneText, which do nothing when the value is
// unchanged. The window has to exist before SetIndicators, because strings are measured in its
// font.
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_WM_PAINT()
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace
{
const int paneMargin = 3; // text inset inside a pane's edge
const int paneGap = 2; // between panes
const int barBorder = 2; // around the panes

// A pane's commands: Enable shows or hides its text, SetCheck pops it out, SetText sets it.
class CStatusCmdUI : public CCmdUI
{
public:
    // The cast holds because OnUpdateCmdUI sets m_pOther to the bar itself. Only the disabled bit
    // changes, so a stretching or popped-out pane stays that way; OnPaint then leaves out the text
    // but keeps the edge.
    void Enable(BOOL on) override
    {
        m_bEnableChanged = TRUE;
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        UINT style = bar->GetPaneStyle((int)m_nIndex) & ~SBPS_DISABLED;
        bar->SetPaneStyle((int)m_nIndex, on ? style : style | SBPS_DISABLED);
    }
    void SetCheck(int check) override
    {
        auto* bar = static_cast<CStatusBar*>(m_pOther);
        UINT style = bar->GetPaneStyle((int)m_nIndex) & ~SBPS_POPOUT;
        bar->SetPaneStyle((int)m_nIndex, check ? style | SBPS_POPOUT : style);
    }
    void SetText(LPCTSTR text) override
    {
        static_cast<CStatusBar*>(m_pOther)->SetPaneText((int)m_nIndex, text);
    }
};

} // namespace

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    return CreateEx(parent, 0, style, id);
}

BOOL CStatusBar::CreateEx(CWnd* parent, DWORD, DWORD style, UINT id)
{
    setUpBar(parent, style);
    LPCTSTR cls
        = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
    CFont* font = CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT));
    int height = 0;
    {
        CClientDC dc(parent);
        CFont* old = dc.SelectObject(font);
        TEXTMETRIC tm {};
        dc.GetTextMetrics(&tm);
        dc.SelectObject(old);
        // Font height plus border and margin above and below: a 13-pixel font gives 13 + 2 * (2 +
        // 3) = 23. CalcFixedLayout reads the height back from the window, so this is where it is
        // chosen.
        height = tm.tmHeight + 2 * (barBorder + paneMargin);
    }
    if (!CWnd::CreateEx(0, cls, nullptr, windowStyle(style) | WS_CHILD, CRect(0, 0, 100, height), parent, id))
        return FALSE;
    SetFont(font, FALSE);
    return TRUE;
}

int CStatusBar::measure(const CString& text) const
{
    CClientDC dc(const_cast<CStatusBar*>(this));
    CFont* old = dc.SelectObject(GetFont());
    int cx = dc.GetTextExtent(text).cx;
    dc.SelectObject(old);
    return cx;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    // Built aside and assigned only at the end, so a missing string returns FALSE with the old
    // panes untouched. A negative count gives no panes, and null ids make every pane a separator.
    std::vector<Pane> panes((size_t)std::max(count, 0));
    for (int i = 0; i < count; ++i) {
        Pane& p = panes[(size_t)i];
        p.id = ids ? ids[i] : 0;
        if (p.id != ID_SEPARATOR) {
            CString text;
            if (!text.LoadString(p.id))
                return FALSE;
            // The string only sets the width; the pane shows nothing until SetPaneText gives it
            // text.
            p.width = measure(text);
        } else if (i == 0) {
            // Only a leading separator stretches. A later one keeps width 0 and takes just its two
            // margins, 6 pixels.
            p.style = SBPS_NOBORDERS | SBPS_STRETCH;
        }
    }
    // A pane keeps its text when the same id stays at the same place.
    for (size_t i = 0; i < panes.size() && i < panes_.size(); ++i)
        if (panes[i].id == panes_[i].id)
            panes[i].text = panes_[i].text;
    panes_ = panes;
    layout();
    Invalidate();
    return TRUE;
}

int CStatusBar::CommandToIndex(UINT id) const
{
    for (size_t i = 0; i < panes_.size(); ++i)
        if (panes_[i].id == id)
            return (int)i;
    return -1;
}

UINT CStatusBar::GetItemID(int index) const
{
    return valid(index) ? panes_[(size_t)index].id : 0;
}

void CStatusBar::GetItemRect(int index, LPRECT rect) const
{
    if (rect)
        *rect = valid(index) && (size_t)index < rects_.size() ? rects_[(size_t)index] : CRect(0, 0, 0, 0);
}

CString CStatusBar::GetPaneText(int index) const
{
    return valid(index) ? panes_[(size_t)index].text : CString();
}

BOOL CStatusBar::SetPaneText(int index, LPCTSTR text, BOOL update)
{
    if (!valid(index))
        return FALSE;
    Pane& p = panes_[(size_t)index];
    CString t = text ? text : "";
    // Update handlers tend to set the same text again and again; returning here spares a repaint
    // each time.
    if (p.text == t)
        return TRUE;
    p.text = t;
    if (update && m_hWnd && (size_t)index < rects_.size())
        InvalidateRect(&rects_[(size_t)index]);
    return TRUE;
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const
{
    if (!valid(index))
        return;
    const Pane& p = panes_[(size_t)index];
    id = p.id;
    style = p.style;
    width = p.width;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width)
{
    if (!valid(index))
        return;
    Pane& p = panes_[(size_t)index];
    // The layout depends on the style, through SBPS_STRETCH, and on the width, but not on the id,
    // so a new id alone moves nothing.
    bool moved = p.style != style || p.width != width;
    p.id = id;
    p.style = style;
    p.width = width;
    if (moved) {
        layout();
        Invalidate();
    }
}

UINT CStatusBar::GetPaneStyle(int index) const
{
    return valid(index) ? panes_[(size_t)index].style : 0;
}

void CStatusBar::SetPaneStyle(int index, UINT style)
{
    if (!valid(index) || panes_[(size_t)index].style == style)
        return;
    SetPaneInfo(index, panes_[(size_t)index].id, style, panes_[(size_t)index].width);
    Invalidate();
}

void CStatusBar::layout()
{
    // Sized like panes_ even without a window, so an index good for one list is good for the
    // other; the rectangles stay empty until a layout with a window.
    rects_.assign(panes_.size(), CRect());
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    client.DeflateRect(barBorder, barBorder);
    // Fixed panes first; the stretching ones share what is left.
    int fixed = 0, stretching = 0;
    for (const Pane& p : panes_) {
        if (p.style & SBPS_STRETCH)
            ++stretching;
        else
            fixed += p.width + 2 * paneMargin;
    }
    // One gap fewer than panes. In a client 400 wide, 396 inside the border, a stretching pane and
    // two of width 30 give fixed = 2 * 36 + 2 * 2 = 76 and spare = 320, so the panes span 2 to
    // 322, 324 to 360 and 362 to 398.
    fixed += paneGap * std::max(0, (int)panes_.size() - 1);
    int spare = std::max(0, (int)client.Width() - fixed);
    int x = client.left;
    for (size_t i = 0; i < panes_.size(); ++i) {
        const Pane& p = panes_[i];
        // A stretching pane never gets less than its own width plus margins, even when the bar is
        // too narrow to leave anything spare.
        int w = (p.style & SBPS_STRETCH) ? std::max(p.width + 2 * paneMargin, spare / std::max(stretching, 1))
                                         : p.width + 2 * paneMargin;
        rects_[i] = CRect(x, client.top, x + w, client.bottom);
        x += w + paneGap;
    }
}

CSize CStatusBar::CalcFixedLayout(BOOL stretch, BOOL horz)
{
    CRect r;
    GetWindowRect(&r);
    // 32767 is the MFC convention for taking the whole length of the side; otherwise the window's
    // present size is the answer.
    return CSize(stretch && horz ? 32767 : r.Width(), r.Height());
}

void CStatusBar::OnSize(UINT type, int cx, int cy)
{
    CControlBar::OnSize(type, cx, cy);
    layout();
    Invalidate();
}

void CStatusBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    CFont* old = dc.SelectObject(GetFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    for (size_t i = 0; i < panes_.size() && i < rects_.size(); ++i) {
        const Pane& p = panes_[i];
        CRect r = rects_[i];
        if (!(p.style & SBPS_NOBORDERS))
            dc.DrawEdge(&r, (p.style & SBPS_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
        // The edge is already drawn, so a disabled pane appears as an empty box rather than
        // disappearing.
        if (p.style & SBPS_DISABLED)
            continue;
        CRect text = r;
        text.DeflateRect(paneMargin, 0);
        dc.DrawText(p.text, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    dc.SelectObject(old);
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    CStatusCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = (UINT)panes_.size();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = panes_[state.m_nIndex].id;
        // Separators have no command to ask about, which also leaves the message pane's text alone
        // during updates.
        if (state.m_nID == ID_SEPARATOR)
            continue;
        // A pane without a handler keeps its state.
        state.DoUpdate(target, FALSE);
        (void)disableIfNoHandler;
    }
}
