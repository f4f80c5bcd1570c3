#pragma once
// Playing time of a disc list on a minute scale: a colour ramp grows from the left edge
// to the current length over a ruler with a tick every 2 minutes, a label every 20 minutes
// and dotted lines at 74 and 80 minutes.
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/controls/Button.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/win/wintypes.h"

class CDiscTimeRuler : public CButton
{
public:
    // How a program counts its value: the units per 2-minute tick and the ramp's colours.
    struct Scale {
        int divisor;
        COLORREF fillStart;
        COLORREF fillEnd;
    };
    // The S/VCD burner: seconds.
    static constexpr Scale kSeconds { 120, RGB(0x02, 0x18, 0xF5), RGB(0x31, 0x42, 0xEB) };
    // The audio-CD burner: CD frames of 1/75 second.
    static constexpr Scale kFrames { 9000, RGB(0x32, 0x00, 0xFE), RGB(0x70, 0xA4, 0xF9) };

    explicit CDiscTimeRuler(const Scale& scale = kSeconds);
    ~CDiscTimeRuler() override = default;

    // The list's total in the program's unit; nothing clamps it. The control paints its whole
    // area, so a lower value needs nothing of the parent.
    void SetValue(int value);
    int GetFilledWidth() const { return filledWidth_; }

protected:
    void DrawFill(CDC* dc, const CRect& bar);
    void DrawRuler(CDC* dc);

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    COLORREF rulerColor_ = RGB(7, 7, 9);
    int filledWidth_ = 0;
    Scale scale_;
};
