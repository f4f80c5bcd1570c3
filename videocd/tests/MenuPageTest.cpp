// Menu page geometry of the menu-still step.
#include "videocd/dormant/MenuPage.h"
#include "platform/win/wintypes.h"
#include "videocd/dialogs/VqCDRDlg.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

std::vector<std::pair<int, int>> cells(const MenuPageLayout& l)
{
    std::vector<std::pair<int, int>> c;
    for (int i = 0; i < l.entries; ++i)
        c.push_back({ l.cells[i].x, l.cells[i].y });
    return c;
}

TEST(MenuPage, FiveMoviesOnNtscPages)
{
    EXPECT_EQ(MenuPageCount(5), 2);
    MenuPageLayout p0 = CVqCDRDlg::LayoutMenuPage(0, 5, kMenuPageWidth, kMenuPageHeightNtsc);
    EXPECT_EQ(
        cells(p0), (std::vector<std::pair<int, int>> { { 37, 40 }, { 194, 40 }, { 37, 140 }, { 194, 140 } }));
    MenuPageLayout p1 = CVqCDRDlg::LayoutMenuPage(1, 5, kMenuPageWidth, kMenuPageHeightNtsc);
    EXPECT_EQ(cells(p1), (std::vector<std::pair<int, int>> { { 116, 90 } }));
    for (const MenuPageLayout* p : { &p0, &p1 }) {
        EXPECT_TRUE(p->arrows);
        EXPECT_EQ(p->rightArrow.x, 277);
        EXPECT_EQ(p->leftArrow.x, 202);
    }
    EXPECT_EQ(p0.rightArrow.y, 205);
    EXPECT_EQ(p1.rightArrow.y, 200);
    EXPECT_EQ(p1.leftArrow.y, 200);
}

TEST(MenuPage, OtherCounts)
{
    // Six movies in PAL: the second page holds two cells on one row.
    MenuPageLayout six = CVqCDRDlg::LayoutMenuPage(1, 6, kMenuPageWidth, kMenuPageHeightPal);
    EXPECT_EQ(cells(six), (std::vector<std::pair<int, int>> { { 37, 114 }, { 194, 114 } }));
    // PAL full page and a last page of three.
    MenuPageLayout seven = CVqCDRDlg::LayoutMenuPage(1, 7, kMenuPageWidth, kMenuPageHeightPal);
    EXPECT_EQ(cells(seven), (std::vector<std::pair<int, int>> { { 37, 56 }, { 194, 56 }, { 37, 172 } }));
    // One page of four: no arrows.
    MenuPageLayout four = CVqCDRDlg::LayoutMenuPage(0, 4, kMenuPageWidth, kMenuPageHeightNtsc);
    EXPECT_EQ(four.entries, 4);
    EXPECT_FALSE(four.arrows);
    // A single movie sits in the middle.
    MenuPageLayout one = CVqCDRDlg::LayoutMenuPage(0, 1, kMenuPageWidth, kMenuPageHeightPal);
    EXPECT_EQ(cells(one), (std::vector<std::pair<int, int>> { { 116, 114 } }));
}

} // namespace
