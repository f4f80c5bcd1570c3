/*
 * Supplies cached pens and paints the owner-drawn custom-colour button with them. The pens are
 * created on first use and shared for the life of the program, so callers may select them but must
 * not delete them.
 */
#include "labelapp/propbar/PaletteDrawing.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/gdi/WinGdi.h"

namespace palette_drawing
{

HPEN DarkShadowPen()
{
    static HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DDKSHADOW));
    return pen;
}

HPEN WhitePen()
{
    static HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    return pen;
}

HPEN BlackPen()
{
    static HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    return pen;
}

void DrawCustomButton(const DRAWITEMSTRUCT* dis)
{
    HDC dc = dis->hDC;
    RECT r = dis->rcItem;
    FillRect(dc, &r, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
    // An exact comparison: one more state bit besides these two makes the button draw raised.
    const bool sunken = dis->itemState == (ODS_SELECTED | ODS_FOCUS);
    HGDIOBJ oldPen = SelectObject(dc, sunken ? BlackPen() : WhitePen());
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, sunken ? WhitePen() : BlackPen());
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);

    const int shift = sunken ? 1 : 0;
    const COLORREF fills[3] = { RGB(255, 0, 0), RGB(0, 255, 0), RGB(255, 255, 0) };
    SelectObject(dc, DarkShadowPen());
    for (int i = 0; i < 3; ++i) {
        // The squares start 3, 5 and 7 pixels in and are 5 wide, so each overlaps the one before;
        // pressed, they start at 4, 6 and 8.
        const int x = r.left + 3 + 2 * i + shift, y = r.top + 3 + 2 * i + shift;
        HBRUSH brush = CreateSolidBrush(fills[i]);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        Rectangle(dc, x, y, x + 5, y + 5);
        // The brush must be out of the context before it can be deleted.
        SelectObject(dc, oldBrush);
        DeleteObject(brush);
    }
    SelectObject(dc, oldPen);
}

} // namespace palette_drawing
