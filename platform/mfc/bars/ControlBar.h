#pragma once
// CControlBar: a bar along an edge of its frame (docked) or in a small window of its own
// (floating); the frame lays docked bars out around its view. Bars update their buttons and
// panes through the frame's command route when the program is idle.
#include "platform/mfc/wnd/Wnd.h"

class CFrameWnd;
class CMiniFrameWnd;
class CDockContext;

#ifndef WM_NCLBUTTONDBLCLK
#define WM_NCLBUTTONDBLCLK 0x00A3
#endif

// Bar styles (the bar's own, apart from the window styles).
#define CBRS_FLOATING 0x0001L
#define CBRS_SIZE_FIXED 0x0002L
#define CBRS_SIZE_DYNAMIC 0x0004L
#define CBRS_HIDE_INPLACE 0x0008L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_FLOAT_MULTI 0x0040L
#define CBRS_BORDER_3D 0x0080L
#define CBRS_BORDER_LEFT 0x0100L
#define CBRS_BORDER_TOP 0x0200L
#define CBRS_BORDER_RIGHT 0x0400L
#define CBRS_BORDER_BOTTOM 0x0800L
#define CBRS_BORDER_ANY 0x0F00L
#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_ALIGN_ANY 0xF000L
#define CBRS_ORIENT_HORZ (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
#define CBRS_GRIPPER 0x00400000L
#define CBRS_ALL 0x0040FFFFL
#define CBRS_NOALIGN 0x00000000L
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)

class CControlBar : public CWnd
{
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar() = default;
    ~CControlBar() override;

    DWORD GetBarStyle() const { return m_dwStyle; }
    virtual void SetBarStyle(DWORD style);
    // The sides the bar may dock on (CBRS_ALIGN_*), 0 for none.
    void EnableDocking(DWORD dockStyle);
    BOOL IsFloating() const { return m_pMiniFrame != nullptr; }
    BOOL IsVisible() const;
    CFrameWnd* GetDockingFrame() const;
    // The bar's size: along its frame's side when `stretch`, else its own; across when `horz`.
    virtual CSize CalcFixedLayout(BOOL stretch, BOOL horz);
    virtual CSize CalcDynamicLayout(int length, DWORD mode);
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) = 0;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;

    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    // Pressing the drag handle starts moving the bar (bars/DockContext.h).
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
    afx_msg void OnCaptureChanged(CWnd* wnd);

    // The bar's mover, made on first use.
    CDockContext* GetDockContext();

    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    CFrameWnd* m_pDockSite = nullptr;
    // The side the bar is docked on (CBRS_ALIGN_*), 0 while floating or not docked.
    DWORD m_dwDockedSide = 0;
    CMiniFrameWnd* m_pMiniFrame = nullptr;
    CDockContext* m_pDockContext = nullptr;
    // The side the bar last docked on and the place it last floated at (screen).
    DWORD m_dwLastDockSide = 0;
    CPoint m_ptLastFloat;
    bool m_bFloatedBefore = false;
    BOOL m_bAutoDelete = FALSE;
    CRect m_rectBorders;

protected:
    // The bar's own window style and bar style from the one style word of Create.
    static DWORD windowStyle(DWORD style) { return style & ~CBRS_ALL; }
    // Where the user takes the bar to move it (client coordinates): its gripper or title strip.
    virtual CRect dragHandle() const { return CRect(0, 0, 0, 0); }
    void setUpBar(CWnd* parent, DWORD style);

    DECLARE_MESSAGE_MAP()
};
