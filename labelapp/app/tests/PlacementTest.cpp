// Saved window rectangles and bar sizes that are put back, and those that give way.
#include "labelapp/app/Placement.h"
#include "labelapp/app/MainFrame.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/gdi/Geometry.h"

#include <climits>
#include <gtest/gtest.h>

namespace
{

// Feeds saved window places, bar sizes and page measurements to the functions that turn them into
// usable rectangles, sizes and text. Each check passes its screen and values directly, so no
// window is opened and the tests share no state or order.
TEST(PlacementTest, SavedRectanglesAreKeptOnlyWhenTheWindowStaysUsableOnTheScreen)
{
    const CRect screen(0, 0, 1280, 1024);
    const CRect fallback(30, 30, 780, 530);
    struct Case {
        const char* what;
        // Position and size go in, but the expected rectangle holds edges: left 100 with width 900
        // gives right 1000.
        int left, top, width, height;
        CRect expected;
    } cases[] = {
        { "defaults", 30, 30, 750, 500, fallback },
        { "a saved place", 100, 80, 900, 700, CRect(100, 80, 1000, 780) },
        { "partly off the right edge", 1100, 10, 800, 600, CRect(1100, 10, 1900, 610) },
        { "zero size", 30, 30, 0, 0, fallback },
        { "negative size", 30, 30, -750, 500, fallback },
        { "too small", 30, 30, 100, 80, fallback },
        { "huge", 0, 0, INT_MAX, INT_MAX, fallback },
        { "minimised position", -32000, -32000, 160, 28, fallback },
        { "off to the left", -2000, 30, 750, 500, fallback },
        { "above the screen", 30, -400, 750, 500, fallback },
        { "below the screen", 30, 1020, 750, 500, fallback },
        { "near the integer limit", INT_MAX - 10, 30, 750, 500, fallback },
    };
    // EXPECT_EQ lets the loop go on after a mismatch, and the streamed name tells which case
    // failed.
    for (const Case& c : cases)
        EXPECT_EQ(zelvane::StartWindowRect(c.left, c.top, c.width, c.height, screen), c.expected) << c.what;
}

TEST(PlacementTest, BarSizesStayBetweenAFewPixelsAndTheScreen)
{
    const CRect screen(0, 0, 1280, 1024);
    EXPECT_EQ(zelvane::ClampBarSize(CSize(250, 500), screen), CSize(250, 500));
    // Each dimension is raised to 24 on its own, so zero and negative sizes end alike.
    EXPECT_EQ(zelvane::ClampBarSize(CSize(0, -5), screen), CSize(24, 24));
    EXPECT_EQ(zelvane::ClampBarSize(CSize(99999, INT_MAX), screen), CSize(1280, 1024));
}

TEST(PageInfoTest, StockNameAndSizeInWholeMillimetres)
{
    EXPECT_EQ(CMainFrame::PageInfoText("Plain Paper (A4)", 12000, 12000),
        CString("Plain Paper (A4) - (120,120)mm"));
    // Hundredths are cut, not rounded: 12099 gives 120, and 450 gives 4, padded to 04.
    EXPECT_EQ(CMainFrame::PageInfoText("unknow", 450, 12099), CString("unknow - (04,120)mm"));
}

} // namespace
