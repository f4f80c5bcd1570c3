#pragma once
// The static text of the S/VCD burner's small dialogs: the default GUI font in a text colour
// over its own background brush, text changed by the owner, and optionally a flashing text
// or background on a timer, a cursor of its own and (made a link) a click that opens its
// text through the desktop.
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/controls/Static.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

class CLabelCtrl : public CStatic
{
public:
    enum FlashMode { FlashNone = 0, FlashText = 1, FlashBackground = 2 };

    CLabelCtrl();
    ~CLabelCtrl() override;

    // Replaces the window text; returns the control for chained calls.
    CLabelCtrl& SetText(const char* text);
    // A click opens the label's text only when it is made a link (off by default: the
    // burner's labels show engine and imager lines, not addresses).
    void MakeLink(BOOL link) { link_ = link; }
    BOOL IsLink() const { return link_; }

protected:
    afx_msg HBRUSH CtlColor(CDC* dc, UINT ctlColor);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    DECLARE_MESSAGE_MAP()

    // What the handlers use; a label variant that flashes or changes colours sets these.
    COLORREF textColor_;
    CBrush bkBrush_;
    CBrush flashBkBrush_;
    LOGFONT fontDesc_ {};
    CFont font_;
    CString flashText_;
    bool flashPhase_ = false;
    int flashMode_ = FlashNone;
    HCURSOR linkCursor_ = nullptr;
    BOOL link_ = FALSE;
};
