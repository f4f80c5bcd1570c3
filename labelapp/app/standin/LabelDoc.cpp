/*
 * Keeps four pages sized from three label stocks and draws the current one. The constructor reads
 * the stocks and copies their sizes into the pages; the page-selection message then moves the
 * document's current-page pointer and repaints. That pointer must stay inside the page array,
 * since the page index is computed from it.
 */
#include "labelapp/app/standin/LabelDoc.h"

#include "labelapp/settings/AppSettings.h"
#include "platform/win/Files.h"
#include "platform/win/Profile.h"

IMPLEMENT_DYNCREATE(CZelvaneDoc, CDocument)
IMPLEMENT_DYNCREATE(CZelvaneView, CScrollView)

namespace
{

// Name and label size of a stock file ([general] "name", [label] "width" and "height" in
// millimetres); "unknow" when it cannot be read.
CLabelStock ReadStock(const CString& path, int width, int height)
{
    CLabelStock stock;
    char buffer[256];
    const std::string local = platform::LocalPath(path.str());
    GetPrivateProfileString("general", "name", "unknow", buffer, sizeof buffer, local.c_str());
    stock.m_strName = buffer;
    // The size is the caller's; only the name comes from the file.
    stock.m_nLabelWidth = width;
    stock.m_nLabelHeight = height;
    return stock;
}

} // namespace

CZelvaneDoc::CZelvaneDoc()
{
    m_stockDisc = ReadStock(theSettings.m_strDiscStock, 11800, 11800);
    m_stockFrontInside = ReadStock(theSettings.m_strFrontInsideStock, 12100, 12000);
    m_stockBack = ReadStock(theSettings.m_strBackStock, 15100, 11800);
    for (int i = 0; i < 4; ++i) {
        m_pages[i].m_nWidth = StockOfPage(i).m_nLabelWidth;
        m_pages[i].m_nHeight = StockOfPage(i).m_nLabelHeight;
    }
}

BOOL CZelvaneDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    m_pCurPage = &m_pages[0];
    return TRUE;
}

const CLabelStock& CZelvaneDoc::StockOfPage(int page) const
{
    if (page == 0)
        return m_stockDisc;
    // Pages 1 and 2 share one stock.
    return page == 3 ? m_stockBack : m_stockFrontInside;
}

BEGIN_MESSAGE_MAP(CZelvaneView, CScrollView)
ON_MESSAGE(WM_SELECT_PAGE, OnSelectPage)
END_MESSAGE_MAP()

void CZelvaneView::OnInitialUpdate()
{
    SetScrollSizes(MM_TEXT, CSize(700, 700));
}

void CZelvaneView::OnDraw(CDC* dc)
{
    CZelvaneDoc* doc = GetDocument();
    if (!doc)
        return;
    // The page, four pixels to the millimetre, on a grey desk.
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(
        CRect(0, 0, std::max(client.right, 700), std::max(client.bottom, 700)), RGB(128, 128, 128));
    const CCoverPage& page = *doc->m_pCurPage;
    CRect paper(20, 20, 20 + page.m_nWidth * 4 / 100, 20 + page.m_nHeight * 4 / 100);
    if (doc->CurrentPageIndex() == 0) {
        CBrush white(RGB(255, 255, 255));
        CBrush* old = dc->SelectObject(&white);
        dc->Ellipse(&paper);
        CRect hole = paper;
        // A disc of 11800 is 472 pixels wide; taking 206 off each side leaves a 60-pixel hole, 15
        // mm.
        hole.DeflateRect(paper.Width() * 7 / 16, paper.Height() * 7 / 16);
        CBrush grey(RGB(128, 128, 128));
        dc->SelectObject(&grey);
        dc->Ellipse(&hole);
        // The first brush goes back before the two local ones are destroyed.
        dc->SelectObject(old);
    } else {
        dc->FillSolidRect(&paper, RGB(255, 255, 255));
    }
}

LRESULT CZelvaneView::OnSelectPage(WPARAM page, LPARAM)
{
    CZelvaneDoc* doc = GetDocument();
    // WPARAM is unsigned, so this one test bounds the index at both ends.
    if (doc && page < 4) {
        doc->m_pCurPage = &doc->m_pages[page];
        Invalidate();
    }
    return 0;
}
