// Circular text: where the box goes for a radius and angle, how drawing follows the box,
// and a box on the centre (no arc to lay the text on).
#include "labeldoc/objects/CirText.h"
#include "labeldoc/objects/tests/ObjectTesting.h"

#include <cmath>

using CirTextTest = ObjectTest;

TEST_F(CirTextTest, TheBoxCentreLiesOnTheCircleAtTheAngle)
{
    CCirText text(POINT { 6000, -6000 }, 5000, 0, 0, "your text here", TRUE, FALSE);
    // A new text's box (5363 x 1000) is centred 50 mm above the centre.
    EXPECT_EQ(text.m_x, 3318);
    EXPECT_EQ(text.m_y, -500);
    text.SetRadiusAngle(3000, 90); // to the left
    EXPECT_EQ(text.m_x + text.m_sizeText.cx / 2, 2999);
    EXPECT_NEAR(text.m_y - text.m_sizeText.cy / 2, -6000, 1); // cos 90 degrees is not quite 0
    text.SetRadiusAngle(3000, 10.4);
    EXPECT_EQ(text.m_dAngle, 11.0);
    EXPECT_EQ(text.m_dRadius, 3000.0);
}

TEST_F(CirTextTest, CharactersStandAcrossTheTopAndAreHitOnTheirBoxes)
{
    auto dc = surface(600, 600); // the circle: centre (300, 300) pixels, radius 200
    CCirText text(POINT { 3000, -3000 }, 2000, 0, 0, "WWWW  WWWW", TRUE, FALSE);
    text.GetTextExtent(text.m_lf.lfHeight, g_pRefDC);
    text.SetRadiusAngle(2000, 0);
    text.Draw(dc.get(), 0, 0);
    EXPECT_GT(ink(*dc, 0, 0, 600, 250), 500);
    EXPECT_EQ(ink(*dc, 0, 250, 600, 600), 0);
    // Characters on both sides of the centre line, none on it (the gap).
    EXPECT_GT(ink(*dc, 0, 0, 290, 250), 200);
    EXPECT_GT(ink(*dc, 310, 0, 600, 250), 200);
    EXPECT_EQ(ink(*dc, 297, 90, 303, 110), 0);
    // Hit on a character's box, missed at the centre and beyond the characters' outer edge.
    double x, y;
    Rotate(0, 2000, text.m_dSpan / 4, x, y);
    EXPECT_TRUE(text.HitTest(int(3000 + x), int(-3000 + y)));
    EXPECT_FALSE(text.HitTest(3000, -3000));
    EXPECT_FALSE(text.HitTest(int(3000 + x * 1.2), int(-3000 + y * 1.2)));
}

TEST_F(CirTextTest, InverseTextReadsAlongTheBottom)
{
    auto dc = surface(600, 600);
    CCirText text(POINT { 3000, -3000 }, 2000, 180, 0, "WWWW", TRUE, TRUE);
    text.GetTextExtent(text.m_lf.lfHeight, g_pRefDC);
    text.SetRadiusAngle(2000, 180);
    text.Draw(dc.get(), 0, 0);
    EXPECT_EQ(ink(*dc, 0, 0, 600, 350), 0);
    EXPECT_GT(ink(*dc, 0, 350, 600, 600), 200);
}

TEST_F(CirTextTest, ATextOnItsCentreOrWithoutWidthLaysNothingOut)
{
    for (const char* s : { "centre", "" }) {
        auto dc = surface(1200, 1200);
        CCirText text(POINT { 6000, -6000 }, 0, 0, 0, s, TRUE, FALSE);
        text.m_sizeText = SIZE { 0, 0 };
        text.SetRadiusAngle(0, 0);
        text.Draw(dc.get(), 0, 0);
        // Drawing measured the text again; put its box centre on the circle centre.
        text.m_x = 6000 - text.m_sizeText.cx / 2;
        text.m_y = -6000 + text.m_sizeText.cy / 2;
        dc->Fill(RGB(255, 255, 255));
        text.Draw(dc.get(), 0, 0);
        EXPECT_EQ(ink(*dc), 0) << s;
        EXPECT_FALSE(text.HitTest(6000, -6000)) << s;
        EXPECT_FALSE(text.IntersectsRect(RECT { 0, 0, 12000, -12000 })) << s;
        for (double v :
            { text.m_dSpan, text.m_dAngle, text.m_dRadiusZoomed, text.m_cornerX[0], text.m_cornerY[2] })
            EXPECT_TRUE(std::isfinite(v)) << s;
        text.DrawTracker(dc.get(), 0, 0, TRUE);
    }
}

TEST_F(CirTextTest, StraightTextIsHitOnItsTurnedBox)
{
    CCirText text(POINT { 6000, -6000 }, 4000, 90, 0, "your text here", FALSE, FALSE);
    text.GetTextExtent(text.m_lf.lfHeight, g_pRefDC);
    text.SetRadiusAngle(4000, 90);
    // Turned by 90 degrees left of the centre: the box stands upright there.
    const int cx = 6000 - 4000, cy = -6000;
    EXPECT_TRUE(text.HitTest(cx, cy + text.m_sizeText.cx / 2 - 50));
    EXPECT_FALSE(text.HitTest(cx + text.m_sizeText.cx / 2 - 50, cy));
    EXPECT_TRUE(text.IntersectsRect(RECT { cx - 10, cy + 10, cx + 10, cy - 10 }));
}

TEST_F(CirTextTest, ZoomScalesTheExtent)
{
    CCirText text(POINT { 6000, -6000 }, 4000, 0, 0, "your text here", TRUE, FALSE);
    const SIZE one = text.GetTextExtent(text.m_lf.lfHeight, g_pRefDC);
    g_fZoom = 2.0f;
    const SIZE two = text.GetTextExtent(text.m_lf.lfHeight, g_pRefDC);
    EXPECT_NEAR(two.cx, 2 * one.cx, one.cx / 10);
    EXPECT_NEAR(two.cy, 2 * one.cy, one.cy / 10);
}
