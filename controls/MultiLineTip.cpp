/*
 * Shows a tip for one hot rectangle, driven by the mouse messages passed to RelayEvent. A move
 * inside the rectangle starts the show timer; when that fires, the tip appears and the hide timer
 * starts. A click, leaving the rectangle or the hide timer puts it away. pending_ links these
 * steps: it is set once the show timer has fired and keeps the tip from starting again until the
 * pointer leaves. Create must come first, since relayed messages are ignored without a window.
 */
#include "controls/MultiLineTip.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
constexpr const char* kTipClass = "multi_tip";

void registerTipClass()
{
    WNDCLASS wc {};
    // The class is registered once per process; later tips find it and return here.
    if (::GetClassInfo(nullptr, kTipClass, &wc))
        return;
    // The window layer's default procedure, taken from one of its own classes.
    WNDCLASS base {};
    ::GetClassInfo(nullptr, AfxRegisterWndClass(CS_DBLCLKS), &base);
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = base.lpfnWndProc;
    wc.cbWndExtra = 11;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>((uintptr_t)(COLOR_WINDOW + 1));
    wc.lpszClassName = kTipClass;
    ::RegisterClass(&wc);
}

void copyTip(char* out, LPCTSTR text)
{
    // Bounded and always terminated.
    std::strncpy(out, text ? text : "", CMultiLineTip::kTextSize - 1);
    out[CMultiLineTip::kTextSize - 1] = '\0';
}
} // namespace

BEGIN_MESSAGE_MAP(CMultiLineTip, CWnd)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_COMMAND(152, OnCommand152)
END_MESSAGE_MAP()

CMultiLineTip::CMultiLineTip()
    : backColor_(::GetSysColor(COLOR_INFOBK))
    , textColor_(::GetSysColor(COLOR_INFOTEXT))
    , screenCx_(::GetSystemMetrics(SM_CXSCREEN))
    , screenCy_(::GetSystemMetrics(SM_CYSCREEN))
{
    registerTipClass();
}

CMultiLineTip::~CMultiLineTip()
{
    // Destroyed here, while the object is still a CMultiLineTip, so that OnDestroy runs and stops
    // the timers.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CMultiLineTip::Create(CWnd* owner)
{
    if (!owner)
        return FALSE;
    owner_ = owner;
    if (!CWnd::CreateEx(0, kTipClass, "", WS_CHILD, CRect(0, 0, 0, 0), owner, 0))
        return FALSE;
    backColor_ = RGB(255, 255, 200);
    textColor_ = RGB(0, 0, 0);
    margins_ = CRect(5, 5, 5, 5);
    // Empties the font object first, so that Create can be called again after the window is gone.
    tipFont_.DeleteObject();
    tipFont_.CreateFont(16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial");
    return TRUE;
}

BOOL CMultiLineTip::SetTip(const RECT& hot, LPCTSTR text)
{
    // Refused from the moment the show timer fires until the pointer leaves, so the text and
    // rectangle do not change under a tip on display. `hot` is in screen coordinates, as the
    // points it is tested against are.
    if (pending_)
        return FALSE;
    copyTip(tipText_, text);
    hotRect_ = hot;
    return TRUE;
}

void CMultiLineTip::SetTipText(LPCTSTR text)
{
    // Works while a tip is pending too, but neither resizes nor repaints: a visible tip changes at
    // its next paint.
    copyTip(tipText_, text);
}

void CMultiLineTip::SetAllDelays(UINT ms)
{
    hideDelay_ = reshowDelay_ = showDelay_ = ms;
}

void CMultiLineTip::SetDelay(int kind, UINT ms)
{
    switch (kind) {
    case DelayReshow:
        reshowDelay_ = ms;
        break;
    case DelayHide:
        hideDelay_ = ms;
        break;
    case DelayShow:
        showDelay_ = ms;
        break;
    default:
        break;
    }
}

UINT CMultiLineTip::GetDelay(int kind) const
{
    switch (kind) {
    case DelayReshow:
        return reshowDelay_;
    case DelayHide:
        return hideDelay_;
    case DelayShow:
        return showDelay_;
    default:
        return 0;
    }
}

void CMultiLineTip::RelayEvent(const MSG* msg)
{
    if (!msg || !owner_ || !m_hWnd)
        return;
    // A message for any window but the owner counts as leaving the hot rectangle.
    if (msg->hwnd != owner_->m_hWnd) {
        Hide();
        pending_ = FALSE;
        return;
    }
    // The casts keep negative coordinates, which occur while the mouse is captured: a low word of
    // 0xFFF6 is -10, not 65526.
    CPoint point((short)LOWORD(msg->lParam), (short)HIWORD(msg->lParam));
    owner_->ClientToScreen(&point);
    switch (msg->message) {
    case WM_MOUSEMOVE:
        // Windows may send a move although the pointer stands still; acting on it would restart
        // the delay.
        if (havePoint_ && point == lastPoint_)
            break;
        if (!hotRect_.PtInRect(point)) {
            Hide();
            pending_ = FALSE;
        } else if (!pending_) {
            // Each real move restarts the timer, so the tip appears only after the pointer has
            // rested for showDelay_.
            KillTimer(kShowTimer);
            SetTimer(kShowTimer, showDelay_, nullptr);
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        // pending_ stays as it is, so a tip dismissed by a click does not return until the pointer
        // has left the rectangle.
        Hide();
        break;
    case WM_MOUSELEAVE:
        Hide();
        pending_ = FALSE;
        break;
    default:
        break;
    }
    // WM_MOUSELEAVE carries no position, so its point is not remembered.
    if (msg->message != WM_MOUSELEAVE) {
        lastPoint_ = point;
        havePoint_ = true;
    }
}

void CMultiLineTip::Hide()
{
    if (!m_hWnd)
        return;
    if (pending_)
        KillTimer(kShowTimer);
    if (IsWindowVisible()) {
        if (shown_) {
            ShowWindow(SW_HIDE);
            shown_ = FALSE;
        }
        KillTimer(kHideTimer);
        hideTimerOn_ = FALSE;
    }
}

void CMultiLineTip::Show()
{
    int width = 0, height = 0;
    {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(&tipFont_);
        std::string text = tipText_;
        size_t start = 0;
        while (true) {
            size_t end = text.find('\n', start);
            bool last = end == std::string::npos;
            std::string line = text.substr(start, last ? std::string::npos : end - start);
            if (last) {
                // The last line is measured without its final character, and only when it
                // has more than one.
                if (line.size() > 1) {
                    CSize s = dc.GetTextExtent(line.c_str(), (int)line.size() - 1);
                    width = std::max(width, (int)s.cx);
                    height += s.cy;
                }
                break;
            }
            CSize s = dc.GetTextExtent(line.c_str(), (int)line.size());
            width = std::max(width, (int)s.cx);
            height += s.cy;
            // A text ending in a newline leaves an empty last line, which adds nothing to the
            // size.
            start = end + 1;
        }
        dc.SelectObject(old);
    }
    // With margins of 5 this adds 15 pixels: text 100 wide makes a window 115 wide.
    width += margins_.left + margins_.right + 5;
    height += margins_.top + margins_.bottom + 5;

    CPoint at;
    ::GetCursorPos(&at);
    at.y += ::GetSystemMetrics(SM_CYCURSOR) / 2;
    // The lower limit is applied last, so a tip wider than the screen starts at 0. On a 1920 wide
    // screen a tip of 115 starts at 1805 at most.
    at.x = std::max(0, std::min(at.x, (LONG)(screenCx_ - width)));
    at.y = std::max(0, std::min(at.y, (LONG)(screenCy_ - height)));
    if (owner_)
        owner_->ScreenToClient(&at);
    SetWindowPos(nullptr, at.x, at.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    if (!shown_) {
        ShowWindow(SW_SHOWNOACTIVATE);
        shown_ = TRUE;
    }
    CenterWindow(owner_);
    Invalidate();
}

void CMultiLineTip::OnTimer(UINT_PTR id)
{
    if (id == kShowTimer) {
        CPoint p;
        ::GetCursorPos(&p);
        // The pointer may have moved away without a relayed message, so its position is checked
        // again.
        if (hotRect_.PtInRect(p))
            Show();
        // Windows timers repeat until killed; this one must fire once.
        KillTimer(kShowTimer);
        pending_ = TRUE;
        SetTimer(kHideTimer, hideDelay_, nullptr);
        hideTimerOn_ = TRUE;
    } else if (id == kHideTimer) {
        Hide();
    }
    CWnd::OnTimer(id);
}

void CMultiLineTip::OnDestroy()
{
    KillTimer(kShowTimer);
    KillTimer(kHideTimer);
    CWnd::OnDestroy();
}

BOOL CMultiLineTip::OnEraseBkgnd(CDC*)
{
    // Claims the erase as done: OnPaint fills the whole client area, and erasing first would
    // flicker.
    return TRUE;
}

void CMultiLineTip::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, backColor_);
    dc.Draw3dRect(&client, RGB(255, 255, 255), RGB(0, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(textColor_);
    CFont* old = dc.SelectObject(&tipFont_);
    dc.DrawText(tipText_, -1, &client, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    // Deselects tipFont_, which must not be in use by a context when it is deleted.
    dc.SelectObject(old);
}

void CMultiLineTip::OnCommand152()
{
}
