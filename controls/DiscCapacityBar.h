#pragma once
// How much of a data disc the layout fills, on a megabyte scale: a colour ramp up to the
// used size, a tick every 20 MB, a label every 200 MB, dotted lines at 650 and 700 MB and a
// red "full" line at the loaded disc's capacity.
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/controls/Button.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/win/Window.h"
#include "platform/win/wintypes.h"

class CDiscCapacityBar : public CButton
{
public:
    CDiscCapacityBar() = default;
    ~CDiscCapacityBar() override = default;

    void SetUsage(float usedMB, float capacityMB);
    int GetUsedWidth() const { return usedWidth_; }
    int GetCapacityX() const { return capacityX_; }

protected:
    void DrawScale(CDC* dc);
    void DrawCapacityLine(CDC* dc);

    afx_msg void OnPaint();
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    COLORREF rulerColor_ = RGB(7, 7, 9);
    int usedWidth_ = 0;
    COLORREF fillStart_ = RGB(0x32, 0x00, 0xFE);
    COLORREF fillEnd_ = RGB(0x31, 0x42, 0xEB);
    int capacityX_ = 0;
};
