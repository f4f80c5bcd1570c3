#pragma once
// Stand-ins for the label document and its editing view until the real ones join the
// program: four pages sized by three label stocks, a current page, and a view that shows the
// current page and takes the page-selection message. Only what the frame reads is here.
#include "platform/mfc/afx.h"

#define WM_SELECT_PAGE (WM_USER + 1500)

class CLabelStock
{
public:
    CString m_strName;
    int m_nLabelWidth = 0; // hundredths of a millimetre
    int m_nLabelHeight = 0;
};

class CCoverPage
{
public:
    int m_nWidth = 0;
    int m_nHeight = 0;
};

class CZelvaneDoc : public CDocument
{
    DECLARE_DYNCREATE(CZelvaneDoc)
public:
    CZelvaneDoc();
    BOOL OnNewDocument() override;

    CCoverPage m_pages[4];
    CLabelStock m_stockDisc, m_stockFrontInside, m_stockBack;
    CCoverPage* m_pCurPage = &m_pages[0];

    int CurrentPageIndex() const { return (int)(m_pCurPage - m_pages); }
    // The stock whose labels the page shows: disc, front and inside, back.
    const CLabelStock& StockOfPage(int page) const;
};

class CZelvaneView : public CScrollView
{
    DECLARE_DYNCREATE(CZelvaneView)
public:
    CZelvaneDoc* GetDocument() const { return static_cast<CZelvaneDoc*>(m_pDocument); }
    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;
    afx_msg LRESULT OnSelectPage(WPARAM page, LPARAM);
    DECLARE_MESSAGE_MAP()
};
