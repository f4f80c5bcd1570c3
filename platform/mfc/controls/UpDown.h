/*
 * Wraps an up-down window by turning each call after Create into a UDM_* message, so range,
 * position and buddy live in the window and not in this object.
 */
#pragma once
// CSpinButtonCtrl: up-down controls (the "msctls_updown32" class).
#include "platform/mfc/wnd/Wnd.h"

class CSpinButtonCtrl : public CWnd
{
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    CSpinButtonCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::CreateEx(0, UPDOWN_CLASS, nullptr, style | WS_CHILD, rect, parent, id);
    }
    // The upper bound goes in the low word and the lower bound in the high word, as UDM_SETRANGE
    // expects.
    void SetRange(short lower, short upper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(upper, lower)); }
    void SetRange32(int lower, int upper) { SendMessage(UDM_SETRANGE32, (WPARAM)lower, upper); }
    void GetRange(int& lower, int& upper) const
    {
        SendMessage(UDM_GETRANGE32, (WPARAM)&lower, (LPARAM)&upper);
    }
    // Returns the previous position; pos travels as 16 bits.
    int SetPos(int pos) { return (int)SendMessage(UDM_SETPOS, 0, MAKELPARAM(pos, 0)); }
    int GetPos() const { return (int)SendMessage(UDM_GETPOS); }
    CWnd* SetBuddy(CWnd* buddy)
    {
        return FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, (WPARAM)buddy->GetSafeHwnd())));
    }
    CWnd* GetBuddy() const { return FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY))); }
};
