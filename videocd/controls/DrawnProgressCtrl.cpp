/*
 * Paints a progress bar in place of the standard control, which still holds the range and the
 * position. The position messages are offered to SetPosition first and go on to the standard
 * control when it declines; OnPaint reads the result back, turns it into pixels along the bar's
 * length and draws background, bar and caption in that order. Colour messages are kept here and
 * repaint at once, while the brush setters only store, so their caller has to invalidate the
 * control.
 */
#include "videocd/controls/DrawnProgressCtrl.h"

#include "controls/BufferedDC.h"
#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/gdi/WinGdi.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CDrawnProgressCtrl, CProgressCtrl)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_MESSAGE(PBM_SETBARCOLOR, OnSetBarColor)
ON_MESSAGE(CCM_SETBKCOLOR, OnSetBkColor)
ON_MESSAGE(PBM_SETSTEP, OnSetStep)
ON_MESSAGE(PBM_SETPOS, OnSetPos)
ON_MESSAGE(PBM_DELTAPOS, OnDeltaPos)
ON_MESSAGE(PBM_STEPIT, OnStepIt)
END_MESSAGE_MAP()

CDrawnProgressCtrl::CDrawnProgressCtrl()
    : barColors_ { ::GetSysColor(COLOR_HIGHLIGHT), ::GetSysColor(COLOR_HIGHLIGHT) }
    , bkColor_(::GetSysColor(COLOR_BTNFACE))
{
}

CDrawnProgressCtrl::~CDrawnProgressCtrl()
{
    delete barBrush_;
    delete bkBrush_;
}

void CDrawnProgressCtrl::SetBarBrush(CBrush* brush)
{
    // The control deletes its brushes, so a caller passes one made with new, gives it up, and must
    // not pass the brush already held: it would be deleted here and then kept.
    delete barBrush_;
    barBrush_ = brush;
}

void CDrawnProgressCtrl::SetBackgroundBrush(CBrush* brush)
{
    delete bkBrush_;
    bkBrush_ = brush;
}

BOOL CDrawnProgressCtrl::OnEraseBkgnd(CDC*)
{
    // OnPaint fills the whole client area through the buffer, so erasing here as well would only
    // add flicker.
    return TRUE;
}

LRESULT CDrawnProgressCtrl::OnSetBarColor(WPARAM wParam, LPARAM lParam)
{
    barColors_[0] = (COLORREF)lParam;
    // A zero wParam means no second colour: both ends take lParam and the ramp becomes a plain
    // bar.
    barColors_[1] = wParam ? (COLORREF)wParam : (COLORREF)lParam;
    Invalidate();
    return CLR_DEFAULT;
}

LRESULT CDrawnProgressCtrl::OnSetBkColor(WPARAM, LPARAM lParam)
{
    bkColor_ = (COLORREF)lParam;
    Invalidate();
    return CLR_DEFAULT;
}

LRESULT CDrawnProgressCtrl::OnSetStep(WPARAM wParam, LPARAM)
{
    // Kept for OnStepIt to hand to SetPosition, and also passed on, because the standard control
    // steps by its own copy when SetPosition declines.
    step_ = (int)wParam;
    return Default();
}

LRESULT CDrawnProgressCtrl::OnSetPos(WPARAM wParam, LPARAM)
{
    int previous = 0;
    return SetPosition(&previous, (int)wParam, FALSE) ? previous : Default();
}

LRESULT CDrawnProgressCtrl::OnDeltaPos(WPARAM wParam, LPARAM)
{
    int previous = 0;
    return SetPosition(&previous, (int)wParam, TRUE) ? previous : Default();
}

LRESULT CDrawnProgressCtrl::OnStepIt(WPARAM, LPARAM)
{
    int previous = 0;
    return SetPosition(&previous, step_, TRUE) ? previous : Default();
}

// Declines everything, so the three position handlers fall through to Default(). An override that
// returns TRUE supplies the message's answer in *previous.
BOOL CDrawnProgressCtrl::SetPosition(int*, int, BOOL)
{
    return FALSE;
}

void CDrawnProgressCtrl::OnPaint()
{
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    const int pos = GetPos();
    int lower = 0, upper = 0;
    GetRange(lower, upper);
    {
        CBufferedDC dc(&paint);
        if (bkBrush_)
            dc.FillRect(&client, bkBrush_);
        else
            dc.FillSolidRect(&client, bkColor_);
        CRect area(client.left + border_.left, client.top + border_.top, client.right - border_.right,
            client.bottom - border_.bottom);
        // A position outside the range (or an empty range) shows the background only.
        if (upper == lower || pos < std::min(lower, upper) || pos > std::max(lower, upper))
            return;
        const DWORD style = GetStyle();
        const bool vertical = (style & PBS_VERTICAL) != 0;
        const long long length = vertical ? area.Height() : area.Width();
        const long long span = (long long)upper - lower;
        // Works for an inverted range too, as both differences change sign: over 200 pixels,
        // position 25 of 0 to 100 gives 50, and so does position 75 of 100 to 0 (200 * -25 /
        // -100).
        const int end = (int)(length * ((long long)pos - lower) / span);
        const int start = (style & PBS_FROM_BASE) ? (int)(length * ((long long)basePos_ - lower) / span) : 0;
        const Extent full { 0, 0, (LONG)length, 0 };
        const Extent bar { start, 0, end, 0 };
        const DrawContext ctx { &dc, style, area };
        if (barBrush_) {
            CRect r = area;
            if (!vertical) {
                // The reversed bar is the mirror image: in an area 100 wide, start 20 and end 50
                // cover 50 to 79 instead of 20 to 49.
                r.left = (style & PBS_REVERSE) ? area.left + area.Width() - end : area.left + start;
                r.right = r.left + (end - start);
            } else {
                r.top = (style & PBS_REVERSE) ? area.top + start : area.top + area.Height() - end;
                r.bottom = r.top + (end - start);
            }
            dc.FillRect(&r, barBrush_);
        } else {
            DrawBar(ctx, (style & PBS_RAMP_ON_BAR) ? bar : full, bar);
        }
        DrawCaption(ctx, full, bar);
    }
}

void CDrawnProgressCtrl::DrawBar(const DrawContext& ctx, const Extent& ramp, const Extent& bar)
{
    const bool vertical = (ctx.style & PBS_VERTICAL) != 0;
    const bool reverse = (ctx.style & PBS_REVERSE) != 0;
    // One less than the length, so that the last pixel gets the second colour in full; at least 1,
    // because mix divides by it.
    const int span = std::max(1, (int)(ramp.right - ramp.left - 1));
    const COLORREF a = barColors_[0], b = barColors_[1];
    auto mix = [span](int from, int to, int step) { return from + (to - from) * step / span; };
    for (int p = std::min(bar.left, bar.right); p < std::max(bar.left, bar.right); ++p) {
        // The clamp keeps pixels outside the ramp at the nearest end colour, so no channel leaves
        // the range between the two colours.
        const int step = std::clamp(p - (int)ramp.left, 0, span);
        const COLORREF c = RGB(mix(GetRValue(a), GetRValue(b), step), mix(GetGValue(a), GetGValue(b), step),
            mix(GetBValue(a), GetBValue(b), step));
        CRect line = ctx.area;
        if (!vertical) {
            line.left = reverse ? ctx.area.right - 1 - p : ctx.area.left + p;
            line.right = line.left + 1;
        } else {
            line.top = reverse ? ctx.area.top + p : ctx.area.bottom - 1 - p;
            line.bottom = line.top + 1;
        }
        ctx.dc->FillSolidRect(&line, c);
    }
}

void CDrawnProgressCtrl::DrawCaption(const DrawContext& ctx, const Extent& full, const Extent& bar)
{
    const int length = std::max(1, (int)(full.right - full.left));
    CString text;
    // Taken from the drawn pixels, not from the position: a bar from 20 to 50 in a length of 100
    // reads 30%. The length is at least 1, so an empty area does not divide by zero.
    text.Format("%d%%", (int)((bar.right - bar.left) * 100LL / length));
    CRect r = ctx.area;
    ctx.dc->SetBkMode(TRANSPARENT);
    HGDIOBJ old = ::SelectObject(ctx.dc->m_hDC, ::GetStockObject(DEFAULT_GUI_FONT));
    ctx.dc->DrawText(text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(ctx.dc->m_hDC, old);
}
