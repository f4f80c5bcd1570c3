// The page tab strip: its window class, font, widths, drawing and the click that selects a tab.
#include "labelapp/tabs/WndTab.h"

#include "labelapp/tabs/SplitterTabWnd.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/gdi/WinGdi.h"

#include <cstring>

IMPLEMENT_DYNCREATE(CwndTab, CWnd)

BEGIN_MESSAGE_MAP(CwndTab, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CwndTab::CwndTab() = default;

CwndTab::~CwndTab()
{
    // The flag is set only by CreateTabFont, so a font from elsewhere is left to its owner.
    if (m_nFlags & ownsFont)
        delete m_pFont;
}

BOOL CwndTab::PreCreateWindow(CREATESTRUCT& cs)
{
    // Registered once, on the first call, and shared by later strips. The redraw styles repaint
    // the whole strip when its size changes.
    static LPCTSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
        ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1), nullptr);
    cs.lpszClass = windowClass;
    return CWnd::PreCreateWindow(cs);
}

int CwndTab::TabLeft(int index) const
{
    int x = m_nLeftMargin;
    // A tab advances by one slant and its width, not two slants, because neighbours overlap on
    // their slanted sides. DrawTabs and TabAt step the same way and must stay in line with this.
    for (int i = 0; i < index && i < TabCount(); ++i)
        x += Slant() + TabWidth(i);
    return x;
}

int CwndTab::TabAt(int x) const
{
    // Only the lower edge counts: a click on a slanted side belongs to the tab on its left.
    int left = m_nLeftMargin;
    for (int i = 0; i < TabCount(); ++i) {
        const int corner = left + Slant();
        // The edge is widened by a pixel at both ends: with left 5, slant 7 and width 40, the
        // corner is 12 and x from 11 to 53 hits. An x in no tab's range gives -1.
        if (x >= corner - 1 && x <= corner + TabWidth(i) + 1)
            return i;
        left += Slant() + TabWidth(i);
    }
    return -1;
}

void CwndTab::CreateTabFont()
{
    LOGFONT lf {};
    // A positive height asks for the whole character cell, so a strip of 15 pixels gets a 13-pixel
    // font.
    lf.lfHeight = m_nTabHeight - 2;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    m_pFont = new CFont;
    m_pFont->CreateFontIndirect(&lf);
    m_nFlags |= ownsFont;
}

void CwndTab::ComputeTabWidths(CDC* dc)
{
    m_tabWidths.RemoveAll();
    // The dc must already have the tab font selected, or the widths would not fit the drawn text.
    for (INT_PTR i = 0; m_pSplitter && i < m_pSplitter->m_tabLabels.GetSize(); ++i)
        m_tabWidths.Add((DWORD)(dc->GetTextExtent(m_pSplitter->m_tabLabels.GetAt(i)).cx + 2 * m_nTextMargin));
    m_bWidthsDirty = 0;
}

void CwndTab::DrawTabs(CDC* dc)
{
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&black);
    // Stays in force for DrawSelectedTab, whose label must not paint a background box over its
    // fill.
    dc->SetBkMode(TRANSPARENT);
    // Measured once the splitter has given the strip its labels.
    if (m_bWidthsDirty && m_pSplitter)
        ComputeTabWidths(dc);
    const int bottom = m_nTabHeight - 1;
    const int slant = Slant();
    int x = m_nLeftMargin;
    for (int i = 0; i < TabCount(); ++i) {
        const int w = TabWidth(i);
        if (m_pSplitter && i < m_pSplitter->m_tabLabels.GetSize())
            dc->TextOut(x + slant + m_nTextMargin, 1, m_pSplitter->m_tabLabels.GetAt(i));
        // The right side of a tab stops where the next tab's left side crosses it.
        const bool last = i + 1 == TabCount();
        const POINT outline[4] = { { x, 0 }, { x + slant, bottom }, { x + slant + w, bottom },
            last ? POINT { x + 2 * slant + w, 0 } : POINT { x + slant + w + slant / 2, slant } };
        // Polyline does not close the shape, so the top stays open towards the view.
        dc->Polyline(outline, 4);
        x += slant + w;
    }
    // The pen is local and must be out of the dc before it is destroyed.
    dc->SelectObject(oldPen);
}

void CwndTab::DrawSelectedTab(CDC* dc)
{
    if (!m_pSplitter)
        return;
    const int k = m_pSplitter->m_nCurTab;
    // A selection without a measured tab draws nothing.
    if (k < 0 || k >= TabCount())
        return;
    const int x = TabLeft(k), w = TabWidth(k), slant = Slant(), bottom = m_nTabHeight - 1;
    const POINT shape[4]
        = { { x, 0 }, { x + slant, bottom }, { x + slant + w, bottom }, { x + 2 * slant + w, 0 } };
    CRgn region;
    region.CreatePolygonRgn(shape, 4, ALTERNATE);
    CBrush window(::GetSysColor(COLOR_WINDOW));
    // The fill covers the outlines and the label that DrawTabs left here, so both are drawn again,
    // this time with the full right side in front of the next tab.
    dc->FillRgn(&region, &window);
    dc->Polyline(shape, 4);
    if (k < m_pSplitter->m_tabLabels.GetSize())
        dc->TextOut(x + slant + m_nTextMargin, 1, m_pSplitter->m_tabLabels.GetAt(k));
}

void CwndTab::OnPaint()
{
    CPaintDC dc(this);
    // Made at the first paint and kept for later ones. It is selected before DrawTabs, which may
    // measure the labels with it.
    if (!m_pFont)
        CreateTabFont();
    CFont* oldFont = dc.SelectObject(m_pFont);
    DrawTabs(&dc);
    DrawSelectedTab(&dc);
    dc.SelectObject(oldFont);
}

void CwndTab::OnLButtonDown(UINT flags, CPoint point)
{
    // Only x matters, as the tabs take up the full height of the strip. A miss leaves the
    // selection as it is.
    const int hit = TabAt(point.x);
    if (hit >= 0 && m_pSplitter)
        m_pSplitter->SelectTab(hit);
    CWnd::OnLButtonDown(flags, point);
}
