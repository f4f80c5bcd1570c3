/*
 * Shows playing time as a bar over a minute scale. SetValue stores the bar's length in pixels for
 * the current client width and OnPaint draws it before the ruler, so ticks and labels lie on top.
 */
#include "controls/DiscTimeRuler.h"

#include "controls/DiscScale.h"
#include "platform/mfc/gdi/WinGdi.h"

BEGIN_MESSAGE_MAP(CDiscTimeRuler, CButton)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CDiscTimeRuler::CDiscTimeRuler(const Scale& scale)
    : scale_(scale)
{
}

void CDiscTimeRuler::SetValue(int value)
{
    CRect client(0, 0, 0, 0);
    if (m_hWnd)
        GetClientRect(&client);
    // Widened so that a long list's product does not overflow an int.
    const long long tick = controls::ScaleTickWidth(client.Width());
    // The divisor is one tick's worth of units: 4440 seconds / 120 is tick 37, at 8 pixels a tick
    // 296, right on the 74-minute line.
    filledWidth_ = (int)(tick * value / scale_.divisor);
    if (m_hWnd)
        Invalidate(TRUE);
}

BOOL CDiscTimeRuler::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CDiscTimeRuler::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The control clears its own area, so a shorter list leaves nothing of the longer bar.
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    CRect bar(client.left + 2, client.top + 3, client.right, client.bottom - 18);
    if (filledWidth_ > bar.left)
        DrawFill(&dc, bar);
    DrawRuler(&dc);
}

void CDiscTimeRuler::DrawFill(CDC* dc, const CRect& bar)
{
    controls::DrawRampFill(dc, bar, scale_.fillStart, scale_.fillEnd, filledWidth_, 1);
}

void CDiscTimeRuler::DrawRuler(CDC* dc)
{
    CRect r;
    GetClientRect(&r);
    r.bottom -= 3;
    // Dotted lines at 74 and 80 minutes.
    controls::DrawScale(dc, r,
        { rulerColor_, 0, "%d min", 2, { { 37, RGB(255, 255, 0) }, { 40, RGB(255, 0, 0) } }, filledWidth_ });
}
