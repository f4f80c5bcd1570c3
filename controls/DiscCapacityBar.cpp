/*
 * Draws disc usage over a megabyte scale. SetUsage turns both sizes into pixel positions and asks
 * for a repaint; OnPaint then clears the face and lays down the fill, the scale and the capacity
 * line in that order, so the lines and labels stay on top of the fill. The positions are not
 * recomputed on a resize: SetUsage has to be called again.
 */
#include "controls/DiscCapacityBar.h"

#include "controls/DiscScale.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/gdi/WinGdi.h"

BEGIN_MESSAGE_MAP(CDiscCapacityBar, CButton)
ON_WM_PAINT()
ON_WM_CREATE()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CDiscCapacityBar::SetUsage(float usedMB, float capacityMB)
{
    CRect client(0, 0, 0, 0);
    if (m_hWnd)
        GetClientRect(&client);
    const long double tick = controls::ScaleTickWidth(client.Width());
    // A tick stands for 20 MB, hence 0.05: in a client 400 wide a tick is 8 pixels and 700 MB
    // falls at 280.
    usedWidth_ = (int)(tick * usedMB * 0.05);
    capacityX_ = (int)(tick * capacityMB * 0.05);
    if (m_hWnd)
        Invalidate(TRUE);
}

int CDiscCapacityBar::OnCreate(LPCREATESTRUCT cs)
{
    return CButton::OnCreate(cs) == -1 ? -1 : 0;
}

BOOL CDiscCapacityBar::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CDiscCapacityBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The whole face first: the earlier fill and "full" mark must not stay under a new one.
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    CRect bar(client.left + 2, client.top + 3, client.right - 5, client.bottom - 16);
    if (usedWidth_ > bar.left)
        controls::DrawRampFill(&dc, bar, fillStart_, fillEnd_, usedWidth_, 2);
    DrawScale(&dc);
    DrawCapacityLine(&dc);
}

void CDiscCapacityBar::DrawScale(CDC* dc)
{
    CRect r;
    GetClientRect(&r);
    r.bottom -= 3;
    // Dotted lines at 650 MB (half a tick early) and 700 MB.
    controls::DrawScale(
        dc, r, { rulerColor_, 1, "%d MB", 20, { { 33, RGB(0, 0, 255), true }, { 35, RGB(255, 0, 255) } } });
}

void CDiscCapacityBar::DrawCapacityLine(CDC* dc)
{
    CRect r;
    GetClientRect(&r);
    r.bottom -= 3;
    const int w = r.Width();
    CPen dotted(PS_DOT, 1, RGB(255, 0, 0));
    CPen* old = dc->SelectObject(&dotted);
    dc->MoveTo(capacityX_, r.top);
    dc->LineTo(capacityX_, r.bottom);

    CFont font;
    controls::CreateScaleFont(font, 10);
    CFont* oldFont = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    const COLORREF oldText = dc->SetTextColor(RGB(255, 0, 0));
    const CSize extent = dc->GetTextExtent("full");
    int left = capacityX_;
    // A line at or past the right edge gets its word moved left, to end one pixel inside the
    // width.
    if (capacityX_ + 1 > w)
        left = w - extent.cx - 1;
    // A capacity of 0 gets no word.
    if (left > 0)
        dc->TextOut(left, r.bottom - (4 * extent.cy) / 5 - 15, "full");
    dc->SetTextColor(oldText);
    dc->SelectObject(oldFont);
    dc->SelectObject(old);
}
