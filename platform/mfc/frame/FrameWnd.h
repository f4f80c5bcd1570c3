#pragma once
// CFrameWnd: the main window of a document program. It loads its menu, accelerators, icon
// and title from one resource id, makes its view from a creation context, lays out its bars
// around the view, routes commands view -> document -> frame -> application, and asks to
// save the document before it closes.
#include "platform/mfc/bars/ControlBar.h"
#include "platform/mfc/docview/View.h"

class CDocument;
class CControlBar;

#define FWS_ADDTOTITLE 0x00008000L
#define FWS_PREFIXTITLE 0x00004000L
#define FWS_SNAPTOBARS 0x00002000L
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)
#define WM_SETMESSAGESTRING 0x0362

class CFrameWnd : public CWnd
{
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    static const CRect rectDefault;

    BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style = WS_OVERLAPPEDWINDOW,
        const RECT& rect = rectDefault, CWnd* parent = nullptr, LPCTSTR menuName = nullptr, DWORD exStyle = 0,
        CCreateContext* context = nullptr);
    // Menu, accelerators, icon and title ("<title>\n..." string) of `idResource`.
    virtual BOOL LoadFrame(UINT idResource, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
        CWnd* parent = nullptr, CCreateContext* context = nullptr);
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST_ID);
    // Lays the bars along the edges and the view (pane id 0xE900) in what is left.
    virtual void RecalcLayout(BOOL notify = TRUE);
    virtual void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    virtual void OnUpdateFrameTitle(BOOL addToTitle);

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    CFrameWnd* GetActiveFrame() { return this; }
    // Shows the frame (restored when minimised) and brings it to the front.
    virtual void ActivateFrame(int cmdShow = -1);
    void SetMessageText(LPCTSTR text);
    void SetMessageText(UINT id);
    // The message pane's text while the pointer or a menu is on nothing ("Ready").
    virtual void GetMessageString(UINT id, CString& message) const;
    HACCEL GetDefaultAccelerator() const { return m_hAccelTable; }
    const CString& GetTitle() const { return m_strTitle; }
    void SetTitle(LPCTSTR title) { m_strTitle = title; }

    // Bars (frame/Docking.cpp). Docked bars go along the frame's sides (top, then bottom, left,
    // right, each in the order they were made); floating ones live in small owned windows.
    void EnableDocking(DWORD dockStyle);
    // `dockBarId` is AFX_IDW_DOCKBAR_TOP/BOTTOM/LEFT/RIGHT, or 0 for the bar's own side. With
    // `rect` (screen), the bar takes its place among the side's bars by the rectangle's middle.
    void DockControlBar(CControlBar* bar, UINT dockBarId = 0, LPCRECT rect = nullptr);
    // AFX_IDW_DOCKBAR_* of a side (CBRS_ALIGN_*), and back (0 for none).
    static UINT DockBarIdFor(DWORD side);
    static DWORD SideOfDockBar(UINT dockBarId);
    void FloatControlBar(CControlBar* bar, CPoint point, DWORD style = CBRS_ALIGN_TOP);
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    CControlBar* GetControlBar(UINT id);
    void AddControlBar(CControlBar* bar);
    void RemoveControlBar(CControlBar* bar);
    // Which bars are visible and where, in the application's profile under `profileName`.
    void SaveBarState(LPCTSTR profileName) const;
    void LoadBarState(LPCTSTR profileName);
    afx_msg BOOL OnBarCheck(UINT id);
    afx_msg void OnUpdateControlBarMenu(CCmdUI* cmdUI);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    afx_msg void OnMenuSelect(UINT itemId, UINT flags, HMENU menu);

    enum { AFX_IDW_PANE_FIRST_ID = 0xE900 };

protected:
    // Places the bars inside `client` and leaves in it the room for the view.
    virtual void RepositionBars(CRect& client);
    // Moves `bar` in the list of bars to where `middle` (screen) falls among `side`'s bars.
    void placeAmongSide(CControlBar* bar, DWORD side, CPoint middle);
    // Shows a text in the message pane.
    virtual void ShowMessageText(const CString& text);
    bool m_bAddToTitle = false;

public:
    CString m_strTitle;
    HACCEL m_hAccelTable = nullptr;
    HMENU m_hMenuDefault = nullptr;
    UINT m_nIDHelp = 0;
    BOOL m_bAutoMenuEnable = TRUE;
    CView* m_pViewActive = nullptr;
    CPtrList m_listControlBars;
    DWORD m_dwDockStyle = 0;
    // Set to true when the frame object is deleted with its window.
    bool* m_pNotifyDeleted = nullptr;

    DECLARE_MESSAGE_MAP()
};
