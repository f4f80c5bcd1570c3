#pragma once
// The label designer's main frame: three toolbars, the status bar with page information,
// date and time, the art gallery and object property bars, the Help menu's Tip of the Day.
#include "labelapp/gallery/ArtGalleryBar.h"
#include "labelapp/propbar/ObjPropertyBar.h"
#include "labelapp/tabs/SplitterTabWnd.h"
#include "labelapp/view/PropertyBarLink.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxext.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/bars/ControlBar.h"
#include "platform/mfc/bars/StatusBar.h"
#include "platform/mfc/bars/ToolBar.h"
#include "platform/mfc/controls/ImageList.h"
#include "platform/mfc/docview/View.h"
#include "platform/mfc/frame/FrameWnd.h"
#include "platform/mfc/menus/Menu.h"
#include "platform/mfc/wnd/CmdTarget.h"
#include "platform/win/Window.h"
#include "platform/win/wintypes.h"

class CMainFrame : public CFrameWnd, public CPropertyBarHost
{
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();

    // The view reaches the object property bar here.
    CObjPropertyBarLink* GetObjPropertyBar() override { return &m_wndObjPropertyBar; }

    int m_nDatePane = -1;
    int m_nTimePane = -1;
    CObjPropertyBar m_wndObjPropertyBar;
    CArtGalleryBar m_wndArtGallery;
    // The client area: the view above the page tabs.
    CsplitterTabWnd m_wndSplitter;
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CToolBar m_wndObjectBar;
    CToolBar m_wndAlignBar;
    struct PaneInfo {
        UINT id = 0;
        UINT style = 0;
        int width = -1; // -1: nothing saved
    } m_menuPaneInfo;
    int m_bMenuSelected = 0;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
    BOOL SetClockIndicators();
    // Text of the page-information pane: the stock name and the page size in whole millimetres.
    static CString PageInfoText(const CString& stockName, int width, int height);

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnInitMenu(CMenu* menu);
    afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    afx_msg void OnMenuSelect(UINT itemId, UINT flags, HMENU menu);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnViewPropertyBar();
    afx_msg void OnViewObjectBar();
    afx_msg void OnViewTemplateWindow();
    afx_msg void OnViewAlignBar();
    afx_msg void OnUpdateViewPropertyBar(CCmdUI* ui);
    afx_msg void OnUpdateViewObjectBar(CCmdUI* ui);
    afx_msg void OnUpdateViewTemplateWindow(CCmdUI* ui);
    afx_msg void OnUpdateViewAlignBar(CCmdUI* ui);
    afx_msg void OnSettings();
    afx_msg void OnUpdatePageInfo(CCmdUI* ui);
    afx_msg void OnUpdateDate(CCmdUI* ui);
    afx_msg void OnUpdateTime(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    void ToggleBar(CControlBar& bar);
    void SetPaneTextSized(CCmdUI* ui, const CString& text);
    void ClampBarSizes();
    CImageList m_imagesNormal, m_imagesDisabled;
    HMENU m_hHelpPopup = nullptr; // the Help popup that carries the tip item
};
