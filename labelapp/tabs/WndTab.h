#pragma once
// The page tab strip under the view: owner-drawn tabs with slanted sides in the manner of sheet
// tabs, the selected one a trapezoid in the window colour. Labels, count and selection are the
// splitter's.
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/Window.h"
#include "platform/win/wintypes.h"

class CsplitterTabWnd;

class CwndTab : public CWnd
{
    DECLARE_DYNCREATE(CwndTab)
public:
    CwndTab();
    ~CwndTab() override;

    enum : DWORD { ownsFont = 0x10000 };
    static constexpr int kTabHeight = 15;

    CsplitterTabWnd* m_pSplitter = nullptr;
    DWORD m_nFlags = 0;
    int m_nTabHeight = kTabHeight;
    int m_nLeftMargin = 20;
    int m_nTextMargin = 20;
    int m_bWidthsDirty = 1;
    CDWordArray m_tabWidths;
    CFont* m_pFont = nullptr;

    // The slant of a tab's sides: half the height of its lower edge.
    int Slant() const { return (m_nTabHeight - 1) / 2; }
    // x of tab `index`'s upper-left corner, from the widths measured at the last paint.
    int TabLeft(int index) const;
    // The tab whose lower edge (one pixel wider on each side) spans x; -1 for none.
    int TabAt(int x) const;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void CreateTabFont();
    void ComputeTabWidths(CDC* dc);
    void DrawTabs(CDC* dc);
    void DrawSelectedTab(CDC* dc);

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    int TabWidth(int index) const { return (int)m_tabWidths.GetAt(index); }
    int TabCount() const { return (int)m_tabWidths.GetSize(); }
};
