/*
 * Draws the parts that the two disc scales have in common. ScaleTickWidth sets the grid that both
 * the ruler here and the value positions of the calling controls are built on, so a change to it
 * moves them together. DrawScale walks the ticks and hands each tenth one to DrawScaleLabel. The
 * drawing functions put the device context's old pen or font back before their own is destroyed.
 */
#include "controls/DiscScale.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/gdi/WinGdi.h"

#include <algorithm>
#include <cstdlib>

namespace controls
{

int ScaleTickWidth(int clientWidth)
{
    // The single-precision 0.02 multiplied exactly: 400 gives 8, 401 gives 9.
    return 1 + (int)((double)clientWidth * (double)0.02f);
}

void DrawRampFill(CDC* dc, const CRect& bar, COLORREF start, COLORREF end, int filledWidth, int shadowDx)
{
    const int r0 = GetRValue(start), g0 = GetGValue(start), b0 = GetBValue(start);
    const int dr = GetRValue(end) - r0, dg = GetGValue(end) - g0, db = GetBValue(end) - b0;
    // Equal colours still make one stripe.
    const int steps = std::max({ std::abs(dr), std::abs(dg), std::abs(db), 1 });
    // The ramp is laid over the whole bar, so a larger fill uncovers more colours and does not
    // stretch it.
    const float length = (float)bar.right / (float)steps;
    const float incR = (float)dr / (float)steps, incG = (float)dg / (float)steps,
                incB = (float)db / (float)steps;
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    CPen highlight(PS_SOLID, 1, RGB(0xF5, 0xF5, 0xF5));
    CPen* oldPen = dc->SelectObject(&highlight);
    for (int i = 0; i < steps; ++i) {
        CRect stripe(
            (int)((float)i * length) + 1, bar.top, (int)((float)(i + 1) * length) + 1, bar.bottom + 1);
        // The shade goes first: the stripes painted over it leave it visible along the bottom and
        // at the right end.
        CRect shade(stripe.left, stripe.top, filledWidth, stripe.bottom);
        shade.OffsetRect(shadowDx, 1);
        if (shade.right > shade.left)
            dc->FillSolidRect(&shade, shadow);
        dc->MoveTo(stripe.left + 1, stripe.top - 1);
        dc->LineTo(stripe.right, stripe.top - 1);
        const COLORREF colour = RGB((int)((float)r0 + (float)i * incR) & 0xFF,
            (int)((float)g0 + (float)i * incG) & 0xFF, (int)((float)b0 + (float)i * incB) & 0xFF);
        // Kept before the clipping, since it decides whether this stripe was the last.
        const int right = stripe.right;
        if (stripe.right > filledWidth)
            stripe.right = filledWidth;
        if (stripe.right > stripe.left)
            dc->FillSolidRect(&stripe, colour);
        if (right > filledWidth)
            break;
    }
    dc->SelectObject(oldPen);
}

void CreateScaleFont(CFont& font, int height)
{
    font.CreateFont(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS,
        CLIP_TT_ALWAYS, PROOF_QUALITY, VARIABLE_PITCH | FF_ROMAN, "Times New Roman");
}

void DrawScaleLabel(CDC* dc, const char* text, int x, int width, int bottom, int height)
{
    CFont font;
    CreateScaleFont(font, height);
    CFont* old = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    const CSize extent = dc->GetTextExtent(text);
    // With width 400, a label 40 wide at x 390 would end at 410, so it starts at 359.
    int left = x - extent.cx / 2;
    if (x + extent.cx / 2 > width)
        left = width - extent.cx - 1;
    left = std::max(left, 1);
    dc->TextOut(left, bottom - (4 * extent.cy) / 5 - 15, text);
    dc->SelectObject(old);
}

void DrawScale(CDC* dc, const CRect& area, const ScaleLook& look)
{
    CPen ruler(PS_SOLID, look.penWidth, look.rulerColour);
    CPen* old = dc->SelectObject(&ruler);
    const COLORREF text = dc->GetTextColor();
    const int w = area.Width();
    const int t = ScaleTickWidth(w);
    // Ticks count from x 0, so area has to start there. A client 51 wide has ticks 2 apart, 0 to
    // 25, and a mark at 33 is not reached.
    for (int b = 0; b * t < w; ++b) {
        const int x = b * t;
        dc->SelectObject(&ruler);
        if (b % 10) {
            dc->MoveTo(x, area.bottom);
            dc->LineTo(x, area.bottom - 8);
        } else {
            dc->MoveTo(x, area.bottom);
            dc->LineTo(x, area.bottom - 15);
            CString label;
            label.Format(look.labelFormat, look.unitsPerTick * b);
            // A label over the bar is written in white, so the bar does not hide it.
            dc->SetTextColor(x < look.lightLabelsBefore ? RGB(255, 255, 255) : text);
            DrawScaleLabel(dc, label, x, w, area.bottom);
        }
        for (const ScaleMark& mark : look.marks) {
            if (b != mark.tick)
                continue;
            CPen dotted(PS_DOT, 1, mark.colour);
            dc->SelectObject(&dotted);
            const int at = mark.halfTickBack ? x - t / 2 : x;
            dc->MoveTo(at, area.top);
            dc->LineTo(at, area.bottom);
            // dotted ends with this block and must not still be selected then.
            dc->SelectObject(&ruler);
        }
    }
    dc->MoveTo(area.left, area.bottom);
    dc->LineTo(area.right, area.bottom);
    dc->SelectObject(old);
    dc->SetTextColor(text);
}

} // namespace controls
