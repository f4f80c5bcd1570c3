// Text boxes: placeholders expanded only while drawing, word wrapping inside the box, and
// turned boxes.
#include "labeldoc/objects/Text.h"
#include "labeldoc/objects/RotatedText.h"
#include "labeldoc/objects/TextFont.h"
#include "labeldoc/objects/TrackFieldSource.h"
#include "labeldoc/objects/tests/ObjectTesting.h"

#include <algorithm>

using TextTest = ObjectTest;

namespace
{
class Titles : public CTrackFieldSource
{
public:
    void ExpandTrackFields(CString& text) const override
    {
        if (text == "<title01>")
            text = title;
    }
    CString title = "WWWWWWWWWWWWWWWWWWWW";
};
} // namespace

TEST_F(TextTest, PlaceholdersAreExpandedForDrawingOnly)
{
    Titles titles;
    SetTrackFieldSource(&titles);
    CText text(RECT { 0, 0, 10000, -2000 }, 0, "<title01>");
    auto dc = surface(120, 60);
    text.Draw(dc.get(), 0, 0);
    const int wide = ink(*dc);
    titles.title = "W";
    dc->Fill(RGB(255, 255, 255));
    text.Draw(dc.get(), 0, 0);
    EXPECT_GT(wide, 4 * ink(*dc));
    EXPECT_STREQ((LPCTSTR)text.m_strText, "<title01>");
    SetTrackFieldSource(nullptr);
}

TEST_F(TextTest, TextWrapsInsideItsBoxAndDropsAPartLine)
{
    auto dc = surface(200, 200);
    // Two lines of 24-pixel text fit in 55 pixels; the third would be cut and is left out.
    CText text(RECT { 1000, -1000, 5000, -1550 }, 0, "word word word word word word word word word word");
    text.Draw(dc.get(), 0, 0);
    EXPECT_GT(ink(*dc, 100, 100, 500, 155), 100);
    EXPECT_EQ(ink(*dc, 0, 155, 200, 200), 0);
    EXPECT_EQ(ink(*dc, 0, 0, 200, 100), 0);
    EXPECT_EQ(text.m_lf.lfHeight, 240); // 24 pixels of the reference
}

TEST_F(TextTest, LinesBreakBetweenWordsAtLineBreaksAndInsideLongWords)
{
    auto dc = surface(100, 100);
    dc->SetMapMode(MM_TEXT);
    CFont font;
    LOGFONT lf = DefaultTextFont();
    lf.lfHeight = 20;
    font.CreateFontIndirect(&lf);
    dc->SelectObject(&font);
    const int w = dc->GetTextExtent("abc abc", 7).cx;
    EXPECT_EQ(WrapLines(dc.get(), "abc abc abc", w), (std::vector<std::string> { "abc abc", "abc" }));
    EXPECT_EQ(WrapLines(dc.get(), "a\r\nb\n\nc", w), (std::vector<std::string> { "a", "b", "", "c" }));
    const std::vector<std::string> broken = WrapLines(dc.get(), "abcabcabcabc", w);
    ASSERT_GE(broken.size(), 2u);
    EXPECT_EQ(broken[0] + broken[1] + (broken.size() > 2 ? broken[2] : ""), "abcabcabcabc");
    dc->SelectStockObject(SYSTEM_FONT);
}

TEST_F(TextTest, HitTestsCoverTheWholeBoxAtTheZoom)
{
    g_fZoom = 2.0f;
    CText text(RECT { 1000, -1000, 2000, -2000 }, 0, "x");
    EXPECT_TRUE(text.HitTest(3900, -3900));
    EXPECT_FALSE(text.HitTest(1900, -1900));
    EXPECT_TRUE(text.IntersectsRect(RECT { 1500, -1500, 1600, -1600 }));
}

TEST_F(TextTest, TurnedTextRunsTheWayOfItsTurn)
{
    // A short line set at the turned box's left edge: the half of the box that holds the ink
    // shows where the line starts. Turns are counter-clockwise, so at 90 degrees the line
    // starts at the bottom and reads upward.
    struct Case {
        int rotation;
        bool upright; // the line runs up or down
        int startX, startY; // -1 left/top half, 1 right/bottom half, 0 either
    };
    const Case cases[] = {
        { 0, false, -1, 0 },
        { 90, true, 0, 1 },
        { 180, false, 1, 0 },
        { 270, true, 0, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        auto dc = surface(160, 160);
        CText text(RECT { 0, 0, 1600, -1600 }, 0, "WWWWiiii");
        text.m_lf.lfHeight = 120;
        text.m_nRotation = c.rotation;
        text.m_nAlign = DT_LEFT; // the line starts at the turned box's left edge
        text.Draw(dc.get(), 0, 0);
        const int left = ink(*dc, 0, 0, 80, 160), right = ink(*dc, 80, 0, 160, 160);
        const int top = ink(*dc, 0, 0, 160, 80), bottom = ink(*dc, 0, 80, 160, 160);
        ASSERT_GT(left + right, 0);
        // A line across its turn: ink spread along the line's direction.
        int minX = 160, maxX = -1, minY = 160, maxY = -1;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 160; ++x)
                if (ink(*dc, x, y, x + 1, y + 1)) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        if (c.upright) {
            EXPECT_GT(maxY - minY, 2 * (maxX - minX));
        } else {
            EXPECT_GT(maxX - minX, 2 * (maxY - minY));
        }
        if (c.startX) {
            EXPECT_GT(c.startX < 0 ? left : right, 2 * (c.startX < 0 ? right : left));
        }
        if (c.startY) {
            EXPECT_GT(c.startY < 0 ? top : bottom, 2 * (c.startY < 0 ? bottom : top));
        }
    }
}
