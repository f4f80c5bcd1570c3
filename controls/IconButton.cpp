// The icon button: its look and behaviour, tooltip, sounds, drop-down menu and messages.
#include "controls/IconButton.h"
#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/gdi/WinGdi.h"

#include <algorithm>
#include <cstring>

namespace
{

// Turns mouse, focus, menu and style messages into stored button state, and asks for a repaint
// when the look changes; the painting code reads that state later. Hover starts in OnMouseMove and
// ends in CancelHover, which several handlers share. A click toggles, opens the menu or opens the
// link, in that order of precedence. The setters also work before the window exists, but
// CaptureBackground needs both a window and an earlier SetTransparent, and the tooltip style
// counts only until the tip is created.
constexpr UINT kToolId = 1;
constexpr DWORD kBalloonStyle = 0x40;

} // namespace

BEGIN_MESSAGE_MAP(CIconButton, CButton)
ON_WM_SETCURSOR()
ON_WM_KILLFOCUS()
ON_WM_MOUSEMOVE()
ON_WM_SYSCOLORCHANGE()
ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
ON_WM_ACTIVATE()
ON_WM_ENABLE()
ON_WM_CANCELMODE()
ON_WM_GETDLGCODE()
ON_WM_CTLCOLOR_REFLECT()
ON_WM_MENUCHAR()
ON_WM_MEASUREITEM()
ON_MESSAGE(BM_SETSTYLE, OnSetStyle)
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
ON_MESSAGE(BM_SETCHECK, OnSetCheck)
ON_MESSAGE(BM_GETCHECK, OnGetCheck)
END_MESSAGE_MAP()

CIconButton::CIconButton(const controls::IconButtonConfig& config)
    : config_(config)
{
    ResetStateColors(FALSE);
}

// The button owns its cursor, menu and background cache, so they are released here together with
// the images.
CIconButton::~CIconButton()
{
    freeImages();
    if (hoverCursor_)
        ::DestroyCursor(hoverCursor_);
    menu_.DestroyMenu();
    dropBackgroundCache();
}

// ------------------------------------------------------------------ look and behaviour

void CIconButton::repaintIf(BOOL repaint)
{
    // Setters may run before the window is created; the new value then simply shows in the first
    // paint.
    if (repaint && m_hWnd)
        Invalidate(TRUE);
}

DWORD CIconButton::SetFlatLook(BOOL flat, BOOL repaint)
{
    flat_ = flat;
    repaintIf(repaint);
    return IB_OK;
}

// PlaceImage reads the value: 0 puts the image left of the caption, 1 above it, 2 right of it. 3
// leaves both rectangles alone, so the caption is drawn over the image.
DWORD CIconButton::SetContentAlign(BYTE align, BOOL repaint)
{
    if (align > 3)
        return IB_BAD_ALIGN;
    align_ = align;
    repaintIf(repaint);
    return IB_OK;
}

// Sets how far image and caption move while the button is held down: one pixel right and down for
// style 0, two pixels straight down for style 1. Toggle buttons ignore the shift.
DWORD CIconButton::SetPressedShift(BYTE style, BOOL repaint)
{
    switch (style) {
    case 0:
        pressShiftX_ = 1;
        pressShiftY_ = 1;
        break;
    case 1:
        pressShiftX_ = 0;
        pressShiftY_ = 2;
        break;
    default:
        return IB_BAD_PRESS_STYLE;
    }
    repaintIf(repaint);
    return IB_OK;
}

DWORD CIconButton::SetToggleState(BOOL checked, BOOL repaint)
{
    // Outside toggle mode the call changes nothing and still reports IB_OK.
    if (toggleMode_) {
        checked_ = checked != 0;
        repaintIf(repaint);
    }
    return IB_OK;
}

DWORD CIconButton::ResetStateColors(BOOL repaint)
{
    // Colours lie in pairs, the background at 0, 2 and 4 and its text colour one higher, so the
    // step is two.
    for (int i = 0; i < 6; i += 2) {
        stateColors_[i] = ::GetSysColor(COLOR_BTNFACE);
        stateColors_[i + 1] = ::GetSysColor(COLOR_BTNTEXT);
    }
    repaintIf(repaint);
    return IB_OK;
}

DWORD CIconButton::SetStateColor(BYTE index, COLORREF color, BOOL repaint)
{
    if (index > 5)
        return IB_BAD_COLOR_INDEX;
    stateColors_[index] = color;
    repaintIf(repaint);
    return IB_OK;
}

DWORD CIconButton::GetStateColor(BYTE index, COLORREF* out) const
{
    if (index > 5)
        return IB_BAD_COLOR_INDEX;
    if (!out)
        return IB_BAD_PARAMETER;
    *out = stateColors_[index];
    return IB_OK;
}

// Lightens or darkens a colour by adding the same amount to each channel. The amount is cut to
// what the tightest channel allows, which keeps the differences between channels. From RGB(200,
// 100, 50), an offset of 80 is cut to 55 and gives (255, 155, 105); -80 is cut to -50 and gives
// (150, 50, 0).
DWORD CIconButton::ShiftStateColor(BYTE index, short offset, BOOL repaint)
{
    if (index > 5)
        return IB_BAD_COLOR_INDEX;
    if (offset < -255 || offset > 255)
        return IB_BAD_PARAMETER;
    COLORREF c = stateColors_[index];
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    int shift = offset;
    if (offset > 0)
        shift = std::min({ (int)offset, 255 - r, 255 - g, 255 - b });
    else if (offset < 0)
        shift = std::max({ (int)offset, -r, -g, -b });
    stateColors_[index] = RGB(r + shift, g + shift, b + shift);
    repaintIf(repaint);
    return IB_OK;
}

DWORD CIconButton::SetHoverWhenInactive(BOOL on)
{
    hoverWhenInactive_ = on;
    return IB_OK;
}

DWORD CIconButton::SetHoverCursor(UINT cursorId, BOOL repaint)
{
    // The old cursor goes before the new one is loaded, so after IB_LOAD_FAILED the button has no
    // cursor of its own and OnSetCursor falls back to the base class. Id 0 asks for just that.
    if (hoverCursor_) {
        ::DestroyCursor(hoverCursor_);
        hoverCursor_ = nullptr;
    }
    if (cursorId == 0) {
        repaintIf(repaint);
        return IB_OK;
    }
    hoverCursor_ = static_cast<HCURSOR>(
        ::LoadImage(AfxGetResourceHandle(), MAKEINTRESOURCE(cursorId), IMAGE_CURSOR, 0, 0, 0));
    repaintIf(repaint);
    return hoverCursor_ ? IB_OK : IB_LOAD_FAILED;
}

DWORD CIconButton::SetDrawBorder(BOOL on, BOOL repaint)
{
    drawBorder_ = on;
    repaintIf(repaint);
    return IB_OK;
}

DWORD CIconButton::SetFlatFocusRect(BOOL on, BOOL repaint)
{
    flatFocusRect_ = on;
    repaintIf(repaint);
    return IB_OK;
}

// Can be called at any time, even with nothing cached. The null cacheDC_ it leaves behind makes
// the next transparent paint capture the parent again.
void CIconButton::dropBackgroundCache()
{
    // GDI does not delete a bitmap that is still selected into a device context, so the old one is
    // put back first.
    if (cacheDC_ && cacheOldBitmap_)
        cacheDC_->SelectObject(cacheOldBitmap_);
    cacheOldBitmap_ = nullptr;
    delete cacheBitmap_;
    cacheBitmap_ = nullptr;
    delete cacheDC_;
    cacheDC_ = nullptr;
}

DWORD CIconButton::SetTransparent()
{
    transparent_ = TRUE;
    dropBackgroundCache();
    return IB_OK;
}

// Fills the cache from a context the caller supplies instead of the parent's own. The source must
// use the parent's client coordinates: a button at (120, 40) in its parent copies from (120, 40)
// to (0, 0).
DWORD CIconButton::CaptureBackground(CDC* source)
{
    if (!transparent_ || !source || !m_hWnd)
        return IB_BAD_PARAMETER;
    dropBackgroundCache();
    CRect client;
    GetClientRect(&client);
    CRect place;
    GetWindowRect(&place);
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&place);
    cacheDC_ = new CDC;
    cacheBitmap_ = new CBitmap;
    cacheDC_->CreateCompatibleDC(source);
    cacheBitmap_->CreateCompatibleBitmap(source, client.Width(), client.Height());
    cacheOldBitmap_ = cacheDC_->SelectObject(cacheBitmap_);
    cacheDC_->BitBlt(0, 0, client.Width(), client.Height(), source, place.left, place.top, SRCCOPY);
    return IB_OK;
}

DWORD CIconButton::SetLinkUrl(LPCTSTR url)
{
    // Clearing the whole buffer and copying one byte less than its size keeps the text terminated.
    // A null address leaves it empty, which OnClicked takes as no link.
    std::memset(url_, 0, sizeof url_);
    if (url)
        std::strncpy(url_, url, sizeof url_ - 1);
    return IB_OK;
}

// ------------------------------------------------------------------ tooltip

void CIconButton::EnsureToolTip()
{
    // PreTranslateMessage calls this for each message, so an existing tip has to return at once.
    if (toolTip_.GetSafeHwnd() || !m_hWnd)
        return;
    // The tip belongs to the button, or to the desktop where the program wants it there.
    CWnd* owner = this;
    if (config_.tipOnDesktop)
        if (CWnd* desktop = CWnd::GetDesktopWindow())
            owner = desktop;
    // If the tip can't be created with the desktop as owner, the button itself is tried.
    if (!toolTip_.Create(owner, toolTipStyle_) && owner != this)
        toolTip_.Create(this, toolTipStyle_);
    if (!toolTip_.GetSafeHwnd())
        return;
    // The tip stays inactive until SetToolTipText gives it a text. A maximum width lets long texts
    // wrap onto several lines.
    toolTip_.Activate(FALSE);
    toolTip_.SetMaxTipWidth(400);
}

void CIconButton::SetToolTipText(LPCTSTR text, BOOL activate)
{
    // Null keeps the present text and activation; it does not remove the tip.
    if (!text)
        return;
    EnsureToolTip();
    if (!toolTip_.GetSafeHwnd())
        return;
    // The button registers itself once as the tip's single tool; later calls only replace the text
    // under the same id.
    if (toolTip_.GetToolCount() == 0) {
        CRect client;
        GetClientRect(&client);
        toolTip_.AddTool(this, text, &client, kToolId);
    }
    toolTip_.UpdateTipText(text, this, kToolId);
    toolTip_.Activate(activate);
}

void CIconButton::SetToolTipTextId(UINT stringId, BOOL activate)
{
    CString text;
    if (text.LoadString(stringId) && !text.IsEmpty())
        SetToolTipText(text, activate);
}

LRESULT CIconButton::EnableToolTip(BOOL activate)
{
    if (!toolTip_.GetSafeHwnd() || toolTip_.GetToolCount() == 0)
        return 0;
    return toolTip_.SendMessage(TTM_ACTIVATE, (WPARAM)activate);
}

// The style is read when the tip is created, so call this before the first message or
// SetToolTipText does that.
DWORD CIconButton::UseBalloonToolTip()
{
    toolTipStyle_ |= kBalloonStyle;
    return IB_OK;
}

// ------------------------------------------------------------------ sound, url and menu

DWORD CIconButton::SetButtonSound(LPCTSTR sound, HMODULE module, BOOL onClick, BOOL async)
{
    // Record 0 is played on entering hover, record 1 on a click. The record is reset first, so a
    // null sound switches it off.
    Sound& s = sounds_[onClick ? 1 : 0];
    s = Sound {};
    if (!sound)
        return IB_OK;
    if (!module && !IS_INTRESOURCE(sound)) {
        std::strncpy(s.name, sound, sizeof s.name - 1);
        // Points into the same record, so a Sound must not be copied to another place without
        // setting this pointer again.
        s.sound = s.name;
        s.playFlags = SND_FILENAME;
    } else {
        // Only the pointer is kept here, so a resource name passed as a string must stay valid as
        // long as the sound can play.
        s.sound = sound;
        s.module = module;
        s.playFlags = SND_RESOURCE;
    }
    // A missing sound stays silent instead of playing the system default, and a busy device is not
    // waited for.
    s.playFlags |= SND_NODEFAULT | SND_NOWAIT | (async ? SND_ASYNC : 0);
    return IB_OK;
}

void CIconButton::playSound(int record)
{
    const Sound& s = sounds_[record];
    if (s.sound)
        ::PlaySound(s.sound, s.module, s.playFlags);
}

DWORD CIconButton::AttachDropDownMenu(UINT menuId, HWND owner, BOOL menuStyle, UINT toolbarId, int iconCx,
    int iconCy, COLORREF iconBackground, BOOL repaint)
{
    // Any earlier menu goes first; with menuId 0 that is all that happens, and a failed load
    // leaves the button without a menu.
    if (menu_.m_hMenu) {
        menu_.DestroyMenu();
        menuOwner_ = nullptr;
        menuShown_ = FALSE;
    }
    if (menuId) {
        // These modes are set on the BCMenu class, not on menu_, so they don't belong to this
        // button alone.
        BCMenu::SetMenuDrawMode(menuStyle);
        BCMenu::SetSelectDisableMode(menuStyle);
        if (!menu_.LoadMenu(menuId))
            return IB_LOAD_FAILED;
        if (toolbarId) {
            BCMenu::SetBitmapBackground(iconBackground);
            BCMenu::SetIconSize(iconCx, iconCy);
            if (!menu_.LoadToolbar(toolbarId)) {
                menu_.DestroyMenu();
                return IB_LOAD_FAILED;
            }
        }
        menuOwner_ = owner;
    }
    repaintIf(repaint);
    return IB_OK;
}

// The window gets the message just before the menu opens, with the popup's CMenu pointer as WPARAM
// and `value` as LPARAM. A null window turns this off.
DWORD CIconButton::SetMenuNotify(HWND window, UINT message, LPARAM value)
{
    menuNotify_ = MenuNotify { window, message, value };
    return IB_OK;
}

// ------------------------------------------------------------------ window set-up

void CIconButton::PreSubclassWindow()
{
    if (config_.readsStyle) {
        // The style has to be read before ModifyStyle replaces the button type with BS_OWNERDRAW;
        // afterwards toggleMode_ and isDefault_ are what remains of it.
        DWORD style = GetStyle();
        if (style & 0x0002)
            toggleMode_ = TRUE;
        if ((style & 0x1F) == BS_DEFPUSHBUTTON)
            isDefault_ = TRUE;
        ModifyStyle(0x1F, BS_OWNERDRAW, SWP_FRAMECHANGED);
    }
    CButton::PreSubclassWindow();
}

BOOL CIconButton::PreTranslateMessage(MSG* msg)
{
    // The tip sees mouse activity only through these relayed messages.
    EnsureToolTip();
    if (toolTip_.GetSafeHwnd())
        toolTip_.RelayEvent(msg);
    // A double click acts as two clicks.
    if (msg->message == WM_LBUTTONDBLCLK)
        msg->message = WM_LBUTTONDOWN;
    return CButton::PreTranslateMessage(msg);
}

// ------------------------------------------------------------------ messages

BOOL CIconButton::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (hoverCursor_) {
        ::SetCursor(hoverCursor_);
        // TRUE ends the handling, so the default arrow does not replace the cursor again.
        return TRUE;
    }
    return CButton::OnSetCursor(wnd, hitTest, message);
}

void CIconButton::OnKillFocus(CWnd* newWnd)
{
    CButton::OnKillFocus(newWnd);
    CancelHover();
}

void CIconButton::OnMouseMove(UINT flags, CPoint point)
{
    CButton::OnMouseMove(flags, point);
    CPoint screen = point;
    ClientToScreen(&screen);
    CWnd* under = CWnd::WindowFromPoint(screen);

    // A drag that enters the button does not hover it.
    if ((flags & MK_LBUTTON) && !hovered_)
        return;
    if (!flat_)
        return;
    // GetActiveWindow is null when no window of this thread is active.
    bool active = hoverWhenInactive_ || CWnd::GetActiveWindow() != nullptr;
    // The window under the pointer is checked because a pressed button captures the mouse and also
    // gets moves from outside itself; those fall through to CancelHover.
    if (under && under->m_hWnd == m_hWnd && active) {
        // Further moves inside stop here, so the sound plays once per entry.
        if (hovered_)
            return;
        hovered_ = TRUE;
        Invalidate();
        playSound(0);
        // A leave request is used up by the one WM_MOUSELEAVE it yields, so it is made anew on
        // each entry.
        TRACKMOUSEEVENT tme {};
        tme.cbSize = sizeof tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        ::_TrackMouseEvent(&tme);
        return;
    }
    CancelHover();
}

void CIconButton::CancelHover()
{
    if (flat_ && hovered_) {
        hovered_ = FALSE;
        if (m_hWnd)
            Invalidate(TRUE);
    }
}

void CIconButton::OnSysColorChange()
{
    CButton::OnSysColorChange();
    // The cached parent pixels still show the old scheme. The reset also replaces colours set
    // through SetStateColor, so a program using its own must set them again.
    dropBackgroundCache();
    ResetStateColors(TRUE);
}

// Returning FALSE from the reflected notification lets the parent receive BN_CLICKED too.
BOOL CIconButton::OnClicked()
{
    SetFocus();
    playSound(1);
    if (toggleMode_) {
        checked_ = !checked_;
        Invalidate();
    } else if (menu_.m_hMenu) {
        CRect rect;
        GetWindowRect(&rect);
        // TrackPopupMenu returns only once the menu closes, so the pressed look is painted before
        // it through menuShown_ and UpdateWindow.
        menuShown_ = TRUE;
        Invalidate();
        UpdateWindow();
        CMenu* popup = menu_.GetSubMenu(0);
        if (popup) {
            // Sent, not posted, so the receiver can still change the popup before it appears.
            if (menuNotify_.window)
                ::SendMessage(menuNotify_.window, menuNotify_.message, reinterpret_cast<WPARAM>(popup),
                    menuNotify_.value);
            CPoint at(rect.left, rect.bottom);
            if (config_.menuAtPointer)
                ::GetCursorPos(&at);
            // TPM_RETURNCMD hands the choice back here, 0 if the menu was dismissed; it is then
            // posted to the menu's owner as an ordinary menu command.
            UINT chosen = (UINT)popup->TrackPopupMenu(
                TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, this);
            menuShown_ = FALSE;
            Invalidate();
            if (chosen && menuOwner_)
                ::PostMessage(menuOwner_, WM_COMMAND, MAKEWPARAM(LOWORD(chosen), 0), 0);
        } else {
            menuShown_ = FALSE;
            Invalidate();
        }
    } else if (url_[0]) {
        ::ShellExecute(nullptr, "open", url_, nullptr, nullptr, SW_SHOWMAXIMIZED);
    }
    return FALSE;
}

void CIconButton::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CButton::OnActivate(state, other, minimized);
    if (state == WA_INACTIVE)
        CancelHover();
}

void CIconButton::OnEnable(BOOL enable)
{
    CButton::OnEnable(enable);
    if (!enable) {
        if (CWnd* parent = GetParent()) {
            // A disabled window can't take keystrokes, so focus moves on. The search may come back
            // to this very button; the parent gets the focus then.
            CWnd* next = parent->GetNextDlgTabItem(this, FALSE);
            if (next && next->m_hWnd != m_hWnd)
                next->SetFocus();
            else
                parent->SetFocus();
        }
        CancelHover();
    }
}

void CIconButton::OnCancelMode()
{
    CButton::OnCancelMode();
    CancelHover();
}

// The window's type is always owner-drawn, so the default state comes from isDefault_. The dialog
// manager uses the answer to move the default button, and reports the move through BM_SETSTYLE.
UINT CIconButton::OnGetDlgCode()
{
    UINT code = CButton::OnGetDlgCode();
    code &= ~(UINT)(DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
    return code | (isDefault_ ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

HBRUSH CIconButton::CtlColor(CDC*, UINT)
{
    // A hollow brush leaves the background to DrawItem. It is a stock object and needs no
    // deleting.
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

LRESULT CIconButton::OnMenuChar(UINT ch, UINT flags, CMenu* menu)
{
    if (menu && BCMenu::IsMenu(menu->m_hMenu))
        return BCMenu::FindKeyboardShortcut(ch, flags, menu);
    return CButton::OnMenuChar(ch, flags, menu);
}

void CIconButton::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis)
{
    // The popup is tracked with this button as its window, so its owner-drawn items are measured
    // here.
    if (mis && mis->CtlType == ODT_MENU && menu_.m_hMenu && BCMenu::IsMenu(menu_.m_hMenu)) {
        menu_.MeasureItem(mis);
        return;
    }
    CButton::OnMeasureItem(id, mis);
}

// Notes whether the button becomes the default one, then forces the type bits to 0x0B
// (BS_OWNERDRAW): clearing 0x14 and setting 0x0B gives that value for any type, such as 0x01 for a
// default button.
LRESULT CIconButton::OnSetStyle(WPARAM wParam, LPARAM lParam)
{
    UINT type = (UINT)wParam & 0x1F;
    if (type == BS_DEFPUSHBUTTON)
        isDefault_ = TRUE;
    else if (type == BS_PUSHBUTTON)
        isDefault_ = FALSE;
    // The button stays owner-drawn.
    return DefWindowProc(BM_SETSTYLE, (wParam & ~(WPARAM)0x14) | 0x0B, lParam);
}

LRESULT CIconButton::OnMouseLeave(WPARAM, LPARAM)
{
    CancelHover();
    return 0;
}

LRESULT CIconButton::OnSetCheck(WPARAM wParam, LPARAM)
{
    // The third state counts as checked, since only two are stored.
    SetToggleState(wParam == BST_CHECKED || wParam == BST_INDETERMINATE, TRUE);
    return 0;
}

LRESULT CIconButton::OnGetCheck(WPARAM, LPARAM)
{
    return checked_;
}
