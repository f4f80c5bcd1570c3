/*
 * Lays out menu pages by arithmetic alone, four movies to a page. A last page with one or two
 * movies centres them; one with three keeps the full grid.
 */
#include "videocd/dormant/MenuPage.h"
#include "videocd/dialogs/VqCDRDlg.h"

int MenuPageCount(int movieCount)
{
    // Rounds up: 5 movies give 8 / 4 = 2 pages, and 0 give none.
    return (movieCount + 3) / 4;
}

MenuPageLayout CVqCDRDlg::LayoutMenuPage(int page, int n, int w, int h)
{
    MenuPageLayout l;
    const int pages = MenuPageCount(n);
    const bool last = page == pages - 1;
    l.entries = last && n % 4 != 0 ? n % 4 : 4;

    int x1, x2, y1, y2;
    if (last && n % 4 == 1) {
        x1 = x2 = (w - 120) / 2;
        y1 = y2 = (h - 60) / 2;
    } else if (last && n % 4 == 2) {
        x1 = (w - 240) / 3;
        x2 = 2 * x1 + 120;
        y1 = y2 = (h - 60) / 2;
    } else {
        // At width 352, x1 is 112 / 3 = 37 and x2 is 194.
        x1 = (w - 240) / 3;
        x2 = 2 * x1 + 120;
        y1 = (h - 120) / 3;
        y2 = 2 * y1 + 60;
    }
    const POINT cells[4] = { { x1, y1 }, { x2, y1 }, { x1, y2 }, { x2, y2 } };
    for (int i = 0; i < 4; ++i)
        l.cells[i] = cells[i];

    l.arrows = pages > 1;
    const int d = last && l.entries < 4 ? 5 : 0;
    l.rightArrow = { w - 75, h - d - 35 };
    l.leftArrow = { w - 150, h - d - 35 };
    return l;
}
