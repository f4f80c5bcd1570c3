// The disc capacity bar on a 400-pixel control, the shared tick width and the ramp fill.
#include "controls/DiscCapacityBar.h"
#include "controls/DiscScale.h"
#include "controls/tests/TestDialog.h"

using namespace controls_test;

namespace
{

const COLORREF kRuler = RGB(7, 7, 9);

// Text is smoothed: a red glyph pixel is mostly red.
bool reddish(COLORREF c)
{
    return GetRValue(c) > 150 && GetGValue(c) < 110 && GetBValue(c) < 110;
}

bool columnHas(CWnd* w, int x, int top, int bottom, COLORREF c)
{
    for (int y = top; y < bottom; ++y)
        if (pixel(w, x, y) == c)
            return true;
    return false;
}

class CapacityTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        ASSERT_TRUE(bar.SubclassDlgItem(IDC_CAPACITY, &dlg));
        bar.MoveWindow(0, 0, 400, 40, FALSE);
    }
    void TearDown() override
    {
        bar.UnsubclassWindow();
        DialogFixture::TearDown();
    }
    CDiscCapacityBar bar;
};

} // namespace

TEST(DiscScale, TickWidthIsTheCeilingOfAFiftieth)
{
    const std::pair<int, int> cases[] = { { 400, 8 }, { 401, 9 }, { 50, 1 }, { 51, 2 }, { 101, 3 }, { 1, 1 },
        { 100, 2 }, { 1000, 20 }, { 363 * 3 / 2, 11 } };
    for (auto [width, tick] : cases)
        EXPECT_EQ(controls::ScaleTickWidth(width), tick) << width;
    for (int w = 1; w <= 4000; ++w)
        ASSERT_EQ(controls::ScaleTickWidth(w), (w + 49) / 50) << w;
}

TEST_F(CapacityTest, UsageOnA400PixelBar)
{
    bar.SetUsage(100, 650);
    EXPECT_EQ(bar.GetUsedWidth(), 40);
    EXPECT_EQ(bar.GetCapacityX(), 260);
    bar.SetUsage(100, 500);
    repaint(&bar);
    const int base = 40 - 3; // client bottom raised by 3
    // Ticks every 8 pixels: long ones every 80 with their labels.
    EXPECT_EQ(pixel(&bar, 8, base - 1), kRuler);
    EXPECT_EQ(pixel(&bar, 8, base - 7), kRuler);
    EXPECT_NE(pixel(&bar, 8, base - 8), kRuler);
    EXPECT_EQ(pixel(&bar, 80, base - 14), kRuler);
    EXPECT_EQ(pixel(&bar, 320, base - 14), kRuler);
    EXPECT_EQ(pixel(&bar, 200, base), kRuler); // base line
    // 650 MB in blue at 260, 700 MB in magenta at 280, the disc's 500 MB in red at 200.
    EXPECT_TRUE(columnHas(&bar, 260, 0, base, RGB(0, 0, 255)));
    EXPECT_TRUE(columnHas(&bar, 280, 0, base, RGB(255, 0, 255)));
    EXPECT_TRUE(columnHas(&bar, 200, 0, base - 16, RGB(255, 0, 0)));
    EXPECT_FALSE(columnHas(&bar, 264, 0, base, RGB(0, 0, 255)));

    // The used 40 pixels: the ramp's first colour, a light top line, the shadow 2 pixels
    // right of the end.
    EXPECT_EQ(pixel(&bar, 3, 5), RGB(0x32, 0x00, 0xFE));
    EXPECT_EQ(pixel(&bar, 3, 2), RGB(0xF5, 0xF5, 0xF5));
    EXPECT_EQ(pixel(&bar, 41, 10), ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(pixel(&bar, 43, 10), ::GetSysColor(COLOR_BTNFACE));
}

TEST_F(CapacityTest, EmptyUsageAndCapacityZero)
{
    bar.SetUsage(0, 0);
    EXPECT_EQ(bar.GetCapacityX(), 0);
    repaint(&bar);
    // Scale alone: no fill, no "full" text; the line sits at x = 0.
    for (int x = 1; x < 60; ++x)
        EXPECT_NE(pixel(&bar, x, 8), RGB(0x32, 0x00, 0xFE)) << x;
    EXPECT_TRUE(columnHas(&bar, 0, 0, 37, RGB(255, 0, 0)));
    int red = 0;
    for (int y = 0; y < 37; ++y)
        for (int x = 1; x < 40; ++x)
            red += reddish(pixel(&bar, x, y));
    EXPECT_EQ(red, 0);

    // Beyond the right edge: the "full" text is drawn right-aligned inside.
    bar.SetUsage(0, 2000);
    repaint(&bar);
    red = 0;
    for (int y = 0; y < 37; ++y)
        for (int x = 360; x < 399; ++x)
            red += reddish(pixel(&bar, x, y));
    EXPECT_GT(red, 0);
    for (int y = 0; y < 37; ++y)
        EXPECT_FALSE(reddish(pixel(&bar, 399, y)));
}

// A smaller layout or another disc leaves nothing of the earlier fill and "full" mark behind.
TEST_F(CapacityTest, ShrinkingUsageAndAMovedCapacityLeaveNoTrace)
{
    bar.SetUsage(300, 500); // fill to x = 120, "full" at x = 200
    repaint(&bar);
    ASSERT_NE(pixel(&bar, 100, 8), ::GetSysColor(COLOR_BTNFACE)); // filled
    ASSERT_TRUE(columnHas(&bar, 200, 0, 21, RGB(255, 0, 0)));
    bar.SetUsage(50, 300); // fill to x = 20, "full" at x = 120
    repaint(&bar);
    for (int x = 30; x < 118; ++x)
        EXPECT_EQ(pixel(&bar, x, 8), ::GetSysColor(COLOR_BTNFACE)) << x;
    int red = 0;
    for (int y = 0; y < 37; ++y)
        for (int x = 190; x < 240; ++x)
            red += reddish(pixel(&bar, x, y));
    EXPECT_EQ(red, 0);
    EXPECT_TRUE(columnHas(&bar, 120, 0, 21, RGB(255, 0, 0)));
}
