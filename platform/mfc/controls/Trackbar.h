/*
 * Sets and reads a trackbar's range and position through TBM_* messages, keeping no copy itself.
 */
#pragma once
// CSliderCtrl: trackbars (the "msctls_trackbar32" class).
#include "platform/mfc/wnd/Wnd.h"

class CSliderCtrl : public CWnd
{
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    CSliderCtrl() = default;
    void SetRange(int minPos, int maxPos, BOOL redraw = FALSE)
    {
        // Both ends share one LPARAM, 16 bits each: 0 to 100 travels as 0x00640000, so larger
        // values don't fit.
        SendMessage(TBM_SETRANGE, (WPARAM)redraw, MAKELPARAM(minPos, maxPos));
    }
    int GetRangeMin() const { return (int)SendMessage(TBM_GETRANGEMIN); }
    int GetRangeMax() const { return (int)SendMessage(TBM_GETRANGEMAX); }
    int GetPos() const { return (int)SendMessage(TBM_GETPOS); }
    void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
};
