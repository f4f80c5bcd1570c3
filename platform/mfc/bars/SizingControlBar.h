#pragma once
// CSizingControlBar: a docking bar the user resizes by dragging its inner edge, with a title
// strip, whose docked (horizontal, vertical) and floating sizes are kept in the "SCBar-<id>"
// section of an INI file.
#include "platform/mfc/bars/ControlBar.h"

class CSizingControlBar : public CControlBar
{
    DECLARE_DYNAMIC(CSizingControlBar)
public:
    CSizingControlBar();

    // Sizes 435 x 60 docked along the top or bottom, 250 x 500 along a side, 500 x 200 floating.
    virtual BOOL Create(LPCTSTR title, CWnd* parent, UINT id, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP);
    // All three sizes `sizeDefault`; `hasGripper` draws the title strip.
    virtual BOOL Create(LPCTSTR title, CWnd* parent, CSize sizeDefault, BOOL hasGripper, UINT id,
        DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP);

    // The three sizes from or to the bar's section of the INI file at `iniPath`; missing keys
    // keep the current sizes.
    virtual void LoadState(LPCTSTR iniPath);
    virtual BOOL SaveState(LPCTSTR iniPath);
    // Every sizing bar of the frame.
    static void GlobalLoadState(CFrameWnd* frame, LPCTSTR iniPath);
    static BOOL GlobalSaveState(CFrameWnd* frame, LPCTSTR iniPath);

    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
    CSize CalcDynamicLayout(int length, DWORD mode) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);

    CSize m_szHorz, m_szVert, m_szFloat;
    BOOL m_bHasGripper = TRUE;

    // Height of the title strip and width of the edge that resizes.
    enum { gripperHeight = 14, edgeWidth = 5 };

protected:
    // The edge that resizes the bar where it is docked, in client coordinates (empty floating).
    CRect sizingEdge() const;
    // The title strip, while docked.
    CRect dragHandle() const override;
    bool m_bTracking = false;
    CPoint m_trackStart;
    CSize m_trackSize;

    DECLARE_MESSAGE_MAP()
};
