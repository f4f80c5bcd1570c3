/*
 * Draws a bar with a ruler in minutes over it, on a button that does its own painting. SetValue
 * turns a value into a width in pixels and keeps it in filledWidth_; OnPaint then clears the area,
 * draws the bar and lays the ruler on top. That width also decides which labels are written in
 * white.
 */
#include "videocd/controls/DiscTimeRuler.h"

#include "controls/DiscScale.h"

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
    const long long tick = controls::ScaleTickWidth(client.Width());
    // Multiplied in 64 bits before the division, so fractions of a tick count: with a tick of 10,
    // a divisor of 120 and a value of 600 the bar is 50 pixels wide.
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
    CPen ruler(PS_SOLID, 0, rulerColor_);
    CPen* old = dc->SelectObject(&ruler);
    const COLORREF text = dc->GetTextColor();
    const int w = r.Width();
    const int t = controls::ScaleTickWidth(w);
    for (int b = 0; b * t < w; ++b) {
        const int x = b * t;
        dc->SelectObject(&ruler);
        if (b % 10) {
            dc->MoveTo(x, r.bottom);
            dc->LineTo(x, r.bottom - 8);
        } else {
            dc->MoveTo(x, r.bottom);
            dc->LineTo(x, r.bottom - 15);
            CString label;
            label.Format("%d min", 2 * b);
            // A label over the bar is written in white, so the bar does not hide it.
            dc->SetTextColor(x < filledWidth_ ? RGB(255, 255, 255) : text);
            controls::DrawScaleLabel(dc, label, x, w, r.bottom);
        }
        // By the labels a tick is 2 minutes, so 37 marks 74 minutes (yellow) and 40 marks 80
        // (red).
        if (b == 37 || b == 40) {
            CPen dotted(PS_DOT, 1, b == 37 ? RGB(255, 255, 0) : RGB(255, 0, 0));
            dc->SelectObject(&dotted);
            dc->MoveTo(x, r.top);
            dc->LineTo(x, r.bottom);
            // The dotted pen must be out of the context before its destructor runs at the end of
            // this block.
            dc->SelectObject(&ruler);
        }
    }
    dc->MoveTo(r.left, r.bottom);
    dc->LineTo(r.right, r.bottom);
    dc->SelectObject(old);
    dc->SetTextColor(text);
}
