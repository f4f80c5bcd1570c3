#pragma once
// CMiniFrameWnd: the small frame of a floating bar, a tool window owned by the frame. It has
// no window-manager decoration: its caption strip with the bar's title and a close box, and
// for a sizing bar its resizing border, are its own, so dragging the caption docks the bar and
// a double click on it docks it back under any window manager.
#include "platform/mfc/wnd/Wnd.h"

class CControlBar;
class CFrameWnd;

class CMiniFrameWnd : public CWnd
{
    DECLARE_DYNAMIC(CMiniFrameWnd)
public:
    BOOL CreateFor(CControlBar* bar, CFrameWnd* owner, CPoint at);
    // Sizes the window around the bar's floating size.
    void RecalcSize();
    // The parts of the window, in client coordinates.
    CRect CaptionRect() const;
    CRect CloseBoxRect() const;
    CRect BarRect() const;
    // What lies at `client`: HTCAPTION, HTCLOSE, a resizing edge (HTLEFT ... HTBOTTOMRIGHT) or
    // HTCLIENT.
    UINT HitTest(CPoint client) const;

    enum { captionHeight = 15, borderWidth = 3 };

    void PostNcDestroy() override;
    afx_msg void OnClose();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg LRESULT OnNcHitTest(CPoint screen);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* wnd);
    // The caption moves the bar to a side or elsewhere; a double click docks it back.
    afx_msg void OnNcLButtonDown(UINT hitTest, CPoint point);
    afx_msg LRESULT OnNcLButtonDblClk(WPARAM hitTest, LPARAM point);
    CControlBar* m_pBar = nullptr;

private:
    bool resizable() const;
    void invalidateCloseBox();
    // A press on the close box or a resizing edge being followed.
    UINT m_nTracking = HTNOWHERE;
    CPoint m_ptStart;
    CRect m_rectStart;
    DECLARE_MESSAGE_MAP()
};
