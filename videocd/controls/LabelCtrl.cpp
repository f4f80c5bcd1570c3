/*
 * Colours a static text through the reflected WM_CTLCOLOR message and swaps its text or its brush
 * on each timer tick. OnTimer flips flashPhase_, and CtlColor or the window text follows it; no
 * timer is started here, so flashing needs one from elsewhere. The brushes handed out by CtlColor
 * stay the label's own.
 */
#include "videocd/controls/LabelCtrl.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/WinUserDefs.h"

BEGIN_MESSAGE_MAP(CLabelCtrl, CStatic)
ON_WM_CTLCOLOR_REFLECT()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CLabelCtrl::CLabelCtrl()
    : textColor_(::GetSysColor(COLOR_WINDOWTEXT))
{
    bkBrush_.CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    flashBkBrush_.CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof fontDesc_, &fontDesc_);
    font_.CreateFontIndirect(&fontDesc_);
}

CLabelCtrl::~CLabelCtrl() = default;

CLabelCtrl& CLabelCtrl::SetText(const char* text)
{
    SetWindowText(text ? text : "");
    return *this;
}

HBRUSH CLabelCtrl::CtlColor(CDC* dc, UINT ctlColor)
{
    if (ctlColor == CTLCOLOR_STATIC) {
        dc->SelectObject(&font_);
        dc->SetTextColor(textColor_);
        dc->SetBkMode(TRANSPARENT);
    }
    // The phase starts false, so the flash brush shows from the start and the first tick brings
    // the normal one.
    if (flashMode_ == FlashBackground && !flashPhase_)
        return static_cast<HBRUSH>(flashBkBrush_.m_hObject);
    return static_cast<HBRUSH>(bkBrush_.m_hObject);
}

void CLabelCtrl::OnTimer(UINT_PTR id)
{
    flashPhase_ = !flashPhase_;
    if (flashMode_ == FlashText) {
        SetWindowText(flashPhase_ ? "" : (LPCTSTR)flashText_);
    } else if (flashMode_ == FlashBackground) {
        // Painting at once makes the control ask CtlColor for its brush again, which is where the
        // new phase shows.
        Invalidate(FALSE);
        UpdateWindow();
    }
    CStatic::OnTimer(id);
}

void CLabelCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    if (link_) {
        CString text;
        GetWindowText(text);
        ::ShellExecute(nullptr, "open", text, nullptr, nullptr, SW_SHOWNORMAL);
    }
    CStatic::OnLButtonDown(flags, point);
}

BOOL CLabelCtrl::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (linkCursor_) {
        ::SetCursor(linkCursor_);
        return TRUE;
    }
    return CStatic::OnSetCursor(wnd, hitTest, message);
}
