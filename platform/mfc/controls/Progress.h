/*
 * Wraps a progress bar window in a class whose methods each send one or two PBM_* messages and
 * hold no state of their own, so the range, position and step live with the control and a window
 * must exist before they are used.
 */
#pragma once
// CProgressCtrl: progress bars (the "msctls_progress32" class).
#include "platform/mfc/wnd/Wnd.h"

class CProgressCtrl : public CWnd
{
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    CProgressCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::CreateEx(0, PROGRESS_CLASS, nullptr, style | WS_CHILD, rect, parent, id);
    }
    // Both limits travel as 16-bit halves of one parameter; ranges beyond -32768 to 32767 need
    // SetRange32().
    void SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
    void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, (WPARAM)lower, upper); }
    void GetRange(int& lower, int& upper) const
    {
        lower = (int)SendMessage(PBM_GETRANGE, TRUE);
        upper = (int)SendMessage(PBM_GETRANGE, FALSE);
    }
    int GetPos() const { return (int)SendMessage(PBM_GETPOS); }
    int SetPos(int pos) { return (int)SendMessage(PBM_SETPOS, (WPARAM)pos); }
    int OffsetPos(int pos) { return (int)SendMessage(PBM_DELTAPOS, (WPARAM)pos); }
    int SetStep(int step) { return (int)SendMessage(PBM_SETSTEP, (WPARAM)step); }
    int StepIt() { return (int)SendMessage(PBM_STEPIT); }
    COLORREF SetBarColor(COLORREF c) { return (COLORREF)SendMessage(PBM_SETBARCOLOR, 0, (LPARAM)c); }
    COLORREF SetBkColor(COLORREF c) { return (COLORREF)SendMessage(PBM_SETBKCOLOR, 0, (LPARAM)c); }
};
