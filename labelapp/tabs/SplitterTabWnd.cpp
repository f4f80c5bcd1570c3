// The tabbed splitter: the view and the strip made once, the fixed layout, tab selection.
#include "labelapp/tabs/SplitterTabWnd.h"

#include "labelapp/tabs/WndTab.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxres.h"
#include "platform/mfc/wnd/WindowPlacement.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CsplitterTabWnd, CSplitterWnd)

BEGIN_MESSAGE_MAP(CsplitterTabWnd, CSplitterWnd)
ON_WM_SETCURSOR()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace
{
// The strip's height at creation, before the first layout gives it its own.
constexpr int kCreateStripHeight = 20;
} // namespace

CsplitterTabWnd::CsplitterTabWnd()
{
    // No split bar and no pane border are drawn.
    m_cxSplitter = m_cySplitter = 0;
    m_cxSplitterGap = m_cySplitterGap = 0;
    m_cxBorder = m_cyBorder = 0;
}

CsplitterTabWnd::~CsplitterTabWnd()
{
    // The splitter owns the strip. The pointer is still null if Create never ran, and deleting
    // null does nothing.
    delete m_pTabWnd;
}

int CsplitterTabWnd::AddTab(CRuntimeClass* viewClass, LPCTSTR label)
{
    m_viewClasses.Add(viewClass);
    m_tabLabels.Add(label);
    // Widths are measured while painting, so a new label only marks them stale. Before Create
    // there is no strip to tell.
    if (m_pTabWnd)
        m_pTabWnd->m_bWidthsDirty = 1;
    return (int)m_tabLabels.GetSize();
}

BOOL CsplitterTabWnd::Create(CWnd* parent, CCreateContext* context)
{
    CreateStatic(parent, 2, 1, WS_CHILD, AFX_IDW_PANE_FIRST);
    CRect client;
    parent->GetClientRect(&client);
    const int width = client.Width();
    // Only the first class is made: the other tabs are pages of the same view.
    if (m_viewClasses.GetSize() > 0)
        CreateView(0, 0, static_cast<CRuntimeClass*>(m_viewClasses.GetAt(0)),
            CSize(width, std::max(client.Height() - kCreateStripHeight, 0)), context);
    CreateView(1, 0, RUNTIME_CLASS(CwndTab), CSize(width, kCreateStripHeight), context);
    // The strip reads the labels and the current tab through m_pSplitter, so it is linked before
    // the window is shown and painted.
    m_pTabWnd = dynamic_cast<CwndTab*>(GetPane(1, 0));
    if (m_pTabWnd)
        m_pTabWnd->m_pSplitter = this;
    ShowWindow(SW_SHOWNORMAL);
    UpdateWindow();
    return TRUE;
}

void CsplitterTabWnd::RecalcLayout()
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    const int strip = m_pTabWnd ? m_pTabWnd->m_nTabHeight : CwndTab::kTabHeight;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    // Both windows move in one batch. With a client height of 400 and a strip of 15, the strip
    // starts at 385 and the view gets the 385 pixels above; a client lower than the strip leaves
    // the view a height of 0.
    HDWP batch = ::BeginDeferWindowPos(2);
    if (m_pTabWnd && m_pTabWnd->m_hWnd)
        batch = ::DeferWindowPos(batch, m_pTabWnd->m_hWnd, nullptr, client.left, client.bottom - strip,
            client.Width(), strip, flags);
    if (CWnd* view = GetPane(0, 0))
        batch = ::DeferWindowPos(batch, view->m_hWnd, nullptr, client.left, client.top, client.Width(),
            std::max(client.bottom - strip, 0), flags);
    ::EndDeferWindowPos(batch);
}

void CsplitterTabWnd::SelectTab(int index)
{
    // Stored first, because the strip paints its selection from it. SendMessage returns only after
    // the view has handled the page, so the repaint comes last.
    m_nCurTab = index;
    if (CWnd* view = GetPane(0, 0))
        view->SendMessage(WM_SELECT_PAGE, (WPARAM)index, 0);
    if (m_pTabWnd && m_pTabWnd->m_hWnd)
        m_pTabWnd->Invalidate(TRUE);
}

BOOL CsplitterTabWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    // The base class is not called, as it would show its split cursor.
    return FALSE;
}

void CsplitterTabWnd::OnMouseMove(UINT, CPoint)
{
    // Goes straight to the default window procedure, past the splitter's own tracking.
    Default();
}

// Left empty so that a press never starts a drag.
void CsplitterTabWnd::OnLButtonDown(UINT, CPoint)
{
}
