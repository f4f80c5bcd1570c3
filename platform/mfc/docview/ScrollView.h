#pragma once
// CScrollView: a view larger than its window, scrolled with the window's own scroll bars, the
// wheel and ScrollToPosition; the paint DC is shifted by the scroll position.
#include "platform/mfc/docview/View.h"

class CScrollView : public CView
{
    DECLARE_DYNAMIC(CScrollView)
public:
    CScrollView() = default;

    static const SIZE sizeDefault;

    // The total size in logical units of `mapMode`; page and line steps default to a tenth of
    // the total and a tenth of the page.
    void SetScrollSizes(
        int mapMode, SIZE total, const SIZE& page = sizeDefault, const SIZE& line = sizeDefault);
    CPoint GetScrollPosition() const; // logical units
    CPoint GetDeviceScrollPosition() const; // pixels
    void ScrollToPosition(POINT logical);
    CSize GetTotalSize() const { return m_totalLog; }
    void GetDeviceScrollSizes(int& mapMode, SIZE& total, SIZE& page, SIZE& line) const;
    int GetMapMode() const { return m_nMapMode; }

    void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
    // Scrolls by a scroll-bar code (low byte horizontal, high byte vertical, 0xFF for none).
    virtual BOOL OnScroll(UINT scrollCode, UINT pos, BOOL doScroll = TRUE);
    virtual BOOL OnScrollBy(CSize size, BOOL doScroll = TRUE);

    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);

protected:
    void UpdateBars();

    int m_nMapMode = 0; // 0 until SetScrollSizes
    CSize m_totalLog, m_totalDev, m_pageDev, m_lineDev;
    bool m_bInsideUpdate = false;

    DECLARE_MESSAGE_MAP()
};
