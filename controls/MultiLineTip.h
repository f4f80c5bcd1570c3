/*
 * Declares a tip window whose owner feeds it mouse messages through RelayEvent, and which keeps
 * its text, colours, margins and hot rectangle in the object itself. Two timer ids and three
 * delays set its timing; the delays start at 500 ms to show, 100 ms to reshow and 8000 ms to hide.
 * Callers may hide the tip, while showing it is left to the class and its heirs.
 */
#pragma once
// A tip window (class "multi_tip") that comes up after the pointer rested in a rectangle and
// hides itself after a while.
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/Messages.h"
#include "platform/win/wintypes.h"

class CMultiLineTip : public CWnd
{
public:
    // SetDelay and GetDelay take the kind as a plain int, so the compiler does not turn away other
    // values.
    enum DelayKind { DelayReshow = 1, DelayHide = 2, DelayShow = 3 };
    static constexpr UINT_PTR kShowTimer = 1;
    static constexpr UINT_PTR kHideTimer = 4;
    static constexpr size_t kTextSize = 1024;

    CMultiLineTip();
    ~CMultiLineTip() override;

    BOOL Create(CWnd* owner);
    // Refused while the tip waits to hide; keeps at most 1023 characters.
    BOOL SetTip(const RECT& hot, LPCTSTR text);
    void SetTipText(LPCTSTR text);
    // Points into the tip's own buffer, so it is valid only while the tip object lives.
    LPCTSTR GetTipText() const { return tipText_; }
    // Empties the rectangle only; a running timer or a shown tip stays as it is.
    void ClearHotRect() { hotRect_.SetRectEmpty(); }
    void SetAllDelays(UINT ms);
    void SetDelay(int kind, UINT ms);
    UINT GetDelay(int kind) const;
    void SetTextColor(COLORREF c) { textColor_ = c; }
    void SetBackColor(COLORREF c) { backColor_ = c; }
    COLORREF GetTextColor() const { return textColor_; }
    COLORREF GetBackColor() const { return backColor_; }
    void SetMargins(const RECT& r) { margins_ = r; }
    CRect GetMargins() const { return margins_; }
    BOOL IsPending() const { return pending_; }
    BOOL IsShown() const { return shown_; }
    // The owner passes the mouse messages of its window.
    void RelayEvent(const MSG* msg);
    void Hide();

protected:
    void Show();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnPaint();
    afx_msg void OnCommand152();
    DECLARE_MESSAGE_MAP()

private:
    CWnd* owner_ = nullptr;
    BOOL pending_ = FALSE;
    UINT hideDelay_ = 8000;
    UINT reshowDelay_ = 100;
    UINT showDelay_ = 500;
    BOOL hideTimerOn_ = FALSE;
    COLORREF backColor_;
    COLORREF textColor_;
    char tipText_[kTextSize] = {};
    CRect margins_ { 0, 0, 0, 0 };
    CRect hotRect_ { 0, 0, 0, 0 };
    int screenCx_ = 0, screenCy_ = 0;
    BOOL shown_ = FALSE;
    CFont tipFont_;
    bool havePoint_ = false;
    CPoint lastPoint_;
    HWND lastWindow_ = nullptr;
};
