#pragma once
// A small document program over the frame layer, for tests and screenshots (not a product):
// a document of text lines in a scrolling view, a menu bar with update handlers, two tool
// bars, a status bar with a clock pane and two resizable bars whose sizes live in an INI file.
#include "platform/mfc/afx.h"

class CDemoDoc : public CDocument
{
    DECLARE_DYNCREATE(CDemoDoc)
public:
    CStringArray m_lines;
    void DeleteContents() override { m_lines.RemoveAll(); }
    void Serialize(CArchive& ar) override;
    afx_msg void OnAddLine();
    DECLARE_MESSAGE_MAP()
};

class CDemoView : public CScrollView
{
    DECLARE_DYNCREATE(CDemoView)
public:
    CDemoDoc* GetDocument() const { return static_cast<CDemoDoc*>(m_pDocument); }
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    void OnDraw(CDC* dc) override;
    enum { lineHeight = 18 };
};

class CDemoFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CDemoFrame)
public:
    CToolBar m_wndToolBar, m_wndToolBar2;
    CStatusBar m_wndStatusBar;
    CSizingControlBar m_wndGallery, m_wndProps;
    // The INI file of the resizable bars' sizes.
    static CString IniPath();

    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnClose();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnToggle(UINT id);
    afx_msg void OnUpdateToggle(CCmdUI* ui);
    afx_msg void OnUpdateClock(CCmdUI* ui);
    afx_msg void OnUpdateLines(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    CControlBar* barFor(UINT id);
};

class CDemoApp : public CWinApp
{
public:
    ~CDemoApp() override;
    BOOL InitInstance() override;
    HANDLE m_hInstanceMutex = nullptr;
    DECLARE_MESSAGE_MAP()
};
