#pragma once
// The label designer's client window: a static splitter of two rows, the editing view above and
// the page tab strip (CwndTab) below. A tab does not switch views: the splitter sends the one
// view WM_SELECT_PAGE with the tab's index.
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/docview/View.h"
#include "platform/mfc/frame/SplitterWnd.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/Messages.h"
#include "platform/win/wintypes.h"

// The page selection the tab strip sends the view: the tab (page) index in wParam, 0 in lParam.
#define WM_SELECT_PAGE (WM_USER + 1500)

class CwndTab;

class CsplitterTabWnd : public CSplitterWnd
{
    DECLARE_DYNCREATE(CsplitterTabWnd)
public:
    CsplitterTabWnd();
    ~CsplitterTabWnd() override;

    // Appends a tab standing for a page of `viewClass`; returns the number of tabs.
    int AddTab(CRuntimeClass* viewClass, LPCTSTR label);
    // The view of the first tab's class above the strip.
    BOOL Create(CWnd* parent, CCreateContext* context);
    // Sends the view the page of the tab (synchronously), then repaints the strip.
    void SelectTab(int index);
    // The strip 15 pixels high at the bottom, the view above it.
    void RecalcLayout() override;

    int m_nCurTab = 0;
    CwndTab* m_pTabWnd = nullptr;
    CPtrArray m_viewClasses;
    CStringArray m_tabLabels;

protected:
    // No split cursor and no dragging.
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
};
