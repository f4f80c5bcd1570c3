/*
 * Fills a button with its chosen colour inside a four-pixel button-face border; a new colour
 * repaints only an existing window.
 */
#include "labelapp/app/standin/ColorButton.h"

void CColorButton::SetColor(COLORREF color)
{
    m_color = color;
    if (m_hWnd)
        Invalidate();
}

void CColorButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    CDC* dc = CDC::FromHandle(item->hDC);
    CRect rect = item->rcItem;
    dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    rect.DeflateRect(4, 4);
    dc->FillSolidRect(&rect, m_color);
}
