// The shaded progress bar: its shades, its strokes, its caption in each program, empty
// ranges and the animation; the status-bar bar without a status bar.
#include "controls/ShadedProgress.h"
#include "controls/tests/TestConfig.h"
#include "controls/tests/TestDialog.h"

#include <cmath>

using namespace controls_test;

namespace
{

// Paints the shaded progress bar into a dialog's control and reads back single pixels, so
// positions, strokes and shades are checked by their visible result. The fixture's helpers build
// on one another: a bar takes over the control at a fixed size, then gets a known colour and
// range, then a position and a repaint. Expected stroke colours come from the bar's own shades,
// which the first test pins to literal values. A bar that took over the control is released from
// it at the end of the test body, while the dialog still exists.
class ProgressTest : public DialogFixture
{
protected:
    // The fixed size makes the tests' pixel coordinates independent of the dialog's layout. A
    // failed ASSERT_TRUE leaves only this helper; the calling test goes on.
    void attach(CShadedProgressCtrl& bar, int width = 200, int height = 20)
    {
        ASSERT_TRUE(bar.SubclassDlgItem(IDC_PROGRESS, &dlg));
        bar.MoveWindow(0, 0, width, height, FALSE);
    }
    // Attached in the test colour over the range 0..100.
    void attachColoured(CShadedProgressCtrl& bar, int width = 200, int height = 20)
    {
        attach(bar, width, height);
        bar.SetBarColor(RGB(240, 100, 20));
        bar.SetRange32(0, 100);
    }
    static void paintAt(CShadedProgressCtrl& bar, int pos)
    {
        bar.SetPos(pos);
        repaint(&bar);
    }
};

} // namespace

TEST(ShadedProgress, ShadesOfTheBaseColour)
{
    // A channel that would leave 0..255 keeps its value instead of being clamped: 240 + 51 = 291,
    // so red stays 240. Likewise below, 20 - 51 is negative, so blue stays 20.
    EXPECT_EQ(LightenColor(RGB(240, 100, 20), 51), RGB(240, 151, 71));
    EXPECT_EQ(DarkenColor(RGB(240, 100, 20), 51), RGB(189, 49, 20));
    EXPECT_EQ(LightenColor(RGB(204, 205, 0), 51), RGB(255, 205, 51)); // 204 + 51 = 255 still fits
    EXPECT_EQ(DarkenColor(RGB(51, 50, 255), 51), RGB(0, 50, 204));

    CShadedProgressCtrl bar;
    EXPECT_EQ(bar.GetBarColor(), ::GetSysColor(COLOR_HIGHLIGHT));
    bar.SetBarColor(RGB(240, 100, 20));
    const CShadedProgressCtrl::Shades& s = bar.GetShades();
    EXPECT_EQ(s.light, RGB(240, 151, 71));
    EXPECT_EQ(s.lighter, RGB(240, 202, 122));
    EXPECT_EQ(s.lightest, RGB(240, 253, 173));
    EXPECT_EQ(s.dark, RGB(189, 49, 20));
    // Two steps of 51, not one of 102: green goes from 100 to 49 and then stays, where a single
    // step of 102 would have left it at 100.
    EXPECT_EQ(s.darker, RGB(138, 49, 20));
    EXPECT_EQ(s.shadow, ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(s.darkShadow, ::GetSysColor(COLOR_3DDKSHADOW));
    // Half way from the shadow to the dark shadow, rounded down.
    const COLORREF sh = s.shadow, dk = s.darkShadow;
    // The difference is negative where the dark shadow is the darker one, and integer division
    // would then round up: from 160 to 105, floor(-27.5) gives 132, truncation 133.
    auto mid = [](int a, int b) { return a + (int)std::floor((b - a) / 2.0); };
    EXPECT_EQ(s.midShadow,
        RGB(mid(GetRValue(sh), GetRValue(dk)), mid(GetGValue(sh), GetGValue(dk)),
            mid(GetBValue(sh), GetBValue(dk))));
}

TEST_F(ProgressTest, CaptionTextOfEachProgram)
{
    struct Case {
        controls::ProgressConfig config;
        const char* word;
        int lower, upper, pos;
        const char* text;
    };
    // The share counts from the lower bound and is cut off, not rounded: 199 in 0..200 is 99.5 and
    // shows 99%, 15 in 10..20 shows 50%.
    const Case cases[] = {
        { controls_test::kWordProgress, "Burning", 0, 100, 37, "Burning... 37%" },
        { controls_test::kWordProgress, "Erasing", 0, 200, 199, "Erasing... 99%" },
        { controls_test::kWordProgress, "", 0, 100, 0, "... 0%" },
        { controls_test::kNumberProgress, "ignored", 0, 100, 37, "37%" },
        { controls_test::kNumberProgress, "", 10, 20, 15, "50%" },
        { controls_test::kBurningProgress, "ignored", 0, 100, 100, "Burning... 100%" },
        // An empty range is an empty bar at 0 %, not a division by zero.
        { controls_test::kWordProgress, "Burning", 5, 5, 5, "Burning... 0%" },
        { controls_test::kNumberProgress, "", 7, 7, 7, "0%" },
        // Multiplied before dividing: no share that floating point puts a hair below.
        { controls_test::kNumberProgress, "", 0, 100, 53, "53%" },
        { controls_test::kNumberProgress, "", 0, 100, 59, "59%" },
        { controls_test::kNumberProgress, "", 0, 1000, 570, "57%" },
        { controls_test::kNumberProgress, "", -100, 0, -47, "53%" },
    };
    for (const Case& k : cases) {
        CShadedProgressCtrl bar(k.config);
        ASSERT_TRUE(bar.SubclassDlgItem(IDC_PROGRESS, &dlg));
        bar.caption = k.word;
        // The range goes first, because a progress control holds its position within the current
        // range, and 199 or 570 lies outside the default 0..100.
        bar.SetRange32(k.lower, k.upper);
        bar.SetPos(k.pos);
        EXPECT_STREQ(bar.CaptionText(), k.text);
        repaint(&bar); // paints without trouble
        // The next case attaches a new object to the same control, so this one has to let go
        // first.
        bar.UnsubclassWindow();
    }
}

TEST_F(ProgressTest, ShadedStrokesOfAHalfBar)
{
    CShadedProgressCtrl bar;
    attachColoured(bar);
    // 25 of 100 on 200 pixels fills 200 * 25 / 100 = 50 columns, 0 to 49.
    paintAt(bar, 25);
    const CShadedProgressCtrl::Shades& s = bar.GetShades();
    // B = (0, 0, 50, 20), clear of the centred caption.
    EXPECT_EQ(pixel(&bar, 10, 0), s.dark);
    // Going down, the shades climb from dark to lightest and fall back. The lower edge has one
    // stroke more, darker in row 19, which shifts its other strokes up a row.
    EXPECT_EQ(pixel(&bar, 10, 1), s.base);
    EXPECT_EQ(pixel(&bar, 10, 2), s.light);
    EXPECT_EQ(pixel(&bar, 10, 3), s.lighter);
    EXPECT_EQ(pixel(&bar, 10, 8), s.lightest);
    EXPECT_EQ(pixel(&bar, 10, 15), s.lighter);
    EXPECT_EQ(pixel(&bar, 10, 16), s.light);
    EXPECT_EQ(pixel(&bar, 10, 17), s.base);
    EXPECT_EQ(pixel(&bar, 10, 18), s.dark);
    EXPECT_EQ(pixel(&bar, 10, 19), s.darker);
    EXPECT_EQ(pixel(&bar, 0, 10), s.base); // left edge
    EXPECT_EQ(pixel(&bar, 49, 10), s.darker); // right end
    // The shadow lies outside the filled part: columns 50 and 51, with the background again from
    // 52.
    EXPECT_EQ(pixel(&bar, 50, 10), s.midShadow);
    EXPECT_EQ(pixel(&bar, 51, 10), s.shadow);
    EXPECT_EQ(pixel(&bar, 52, 10), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(pixel(&bar, 150, 3), ::GetSysColor(COLOR_BTNFACE));

    // At the lower bound nothing of the bar is drawn.
    paintAt(bar, 0);
    // At position 25 the pixel at x = 10 held the base shade, so this also catches remains of the
    // earlier painting.
    for (int x : { 0, 1, 10, 50 })
        EXPECT_EQ(pixel(&bar, x, 1), ::GetSysColor(COLOR_BTNFACE)) << x;
    bar.UnsubclassWindow();
}

TEST_F(ProgressTest, BarEndsAtTheExactShareOfTheWidth)
{
    CShadedProgressCtrl bar;
    attachColoured(bar, 100);
    // One pixel per position: at 29 the last filled column is 28 and the shadow starts at 29. In
    // floating point 0.29 * 100 falls just below 29, and cutting that off would end the bar a
    // column early.
    for (int pos : { 29, 53, 57, 59 }) {
        paintAt(bar, pos);
        EXPECT_EQ(pixel(&bar, pos - 1, 2), bar.GetShades().darker) << pos;
        EXPECT_EQ(pixel(&bar, pos, 2), bar.GetShades().midShadow) << pos;
    }
    bar.UnsubclassWindow();
}

TEST_F(ProgressTest, VerticalBarIsClosedAtItsTop)
{
    CShadedProgressCtrl bar;
    attachColoured(bar, 20, 100);
    bar.ModifyStyle(0, PBS_VERTICAL);
    // A vertical bar fills from the bottom: 80 of 100 pixels puts its top at row 100 - 80 = 20.
    paintAt(bar, 80);
    const CShadedProgressCtrl::Shades& s = bar.GetShades();
    // B = (0, 20, 20, 100), its top clear of the centred caption: the first base stroke
    // runs up the left edge and along the top.
    EXPECT_EQ(pixel(&bar, 10, 20), s.base);
    // Strokes run lengthwise here, so the middle column shows the lightest shade directly below
    // the closing line.
    EXPECT_EQ(pixel(&bar, 10, 21), s.lightest);
    EXPECT_EQ(pixel(&bar, 10, 19), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(pixel(&bar, 10, 99), s.darker); // bottom edge
    bar.UnsubclassWindow();
}

TEST_F(ProgressTest, AnimationIgnoresThePositionButNotTheCaption)
{
    CShadedProgressCtrl bar;
    attachColoured(bar);
    bar.caption = "Burning";
    bar.SetPos(0);
    bar.SetAnimate(TRUE);
    EXPECT_TRUE(bar.GetAnimate());
    repaint(&bar);
    // Stripes cover the whole width although the position is 0.
    int striped = 0;
    for (int x = 120; x < 200; ++x)
        striped += pixel(&bar, x, 2) != ::GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(striped, 80);
    EXPECT_STREQ(bar.CaptionText(), "Burning... 0%");
    bar.SetAnimate(FALSE);
    // With the animation off the position counts again, and at 0 the bar is empty.
    repaint(&bar);
    EXPECT_EQ(pixel(&bar, 150, 2), ::GetSysColor(COLOR_BTNFACE));
    bar.UnsubclassWindow();
}

TEST(ProgressBar, WithoutAStatusBarNothingHappens)
{
    // Creation by name works only for a class registered with MFC's runtime class information; the
    // caller owns the object and deletes it.
    CObject* made = CRuntimeClass::CreateObject("CProgressBar");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CProgressCtrl)));
    delete made;

    CProgressBar bar;
    // Create fails without a status bar, so the calls below run on an object that has no window
    // and must still return their fallback values.
    EXPECT_FALSE(bar.Create("Copying", 50, 100, TRUE, 0));
    EXPECT_EQ(bar.SetFillColor(RGB(1, 2, 3)), CLR_DEFAULT);
    EXPECT_EQ(bar.SetBackColor(RGB(1, 2, 3)), CLR_DEFAULT);
    EXPECT_FALSE(bar.SetRange(0, 10, 1));
    EXPECT_EQ(bar.SetPos(5), 0);
    EXPECT_EQ(bar.StepIt(), 0);
}
