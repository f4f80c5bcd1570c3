// Text boxes: placeholders expanded only while drawing, word wrapping inside the box, and
// turned boxes.
#include "labeldoc/objects/Text.h"
#include "labeldoc/objects/TextFont.h"
#include "labeldoc/objects/TextLayout.h"
#include "labeldoc/objects/TrackFieldSource.h"
#include "labeldoc/objects/tests/ObjectTesting.h"

#include <algorithm>
#include <cmath>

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
    LOGFONT lf = DefaultTextFont();
    lf.lfHeight = 500;
    auto linesOf = [&lf](const std::string& text, int width) {
        std::vector<std::string> lines;
        for (const TextLine& line : LayOutText(text, lf, width).lines)
            lines.push_back(line.text);
        return lines;
    };
    const TextLayout one = LayOutText("abc abc", lf, 100000);
    ASSERT_EQ(one.lines.size(), 1u);
    const int w = int(std::ceil(one.lines[0].width));
    EXPECT_EQ(linesOf("abc abc abc", w), (std::vector<std::string> { "abc abc", "abc" }));
    EXPECT_EQ(linesOf("a\r\nb\n\nc", w), (std::vector<std::string> { "a", "b", "", "c" }));
    const std::vector<std::string> broken = linesOf("abcabcabcabc", w);
    ASSERT_EQ(broken.size(), 2u);
    EXPECT_EQ(broken[0] + broken[1], "abcabcabcabc");
    // Stray bytes are characters of their own, shown as U+FFFD.
    EXPECT_EQ(linesOf("a\xC3", w), (std::vector<std::string> { "a\xEF\xBF\xBD" }));
    // Widths scale with the font's height, to well within a page unit a character.
    lf.lfHeight = 1000;
    EXPECT_NEAR(LayOutText("abc abc", lf, 100000).lines[0].width, 2 * one.lines[0].width, 7);
    EXPECT_NEAR(LayOutText("abc abc", lf, 100000).lineHeight, 2 * one.lineHeight, 1);
}

TEST_F(TextTest, TheScreenDrawsTheLaidOutLinesAtEveryZoom)
{
    // A 96-dpi screen, where whole-pixel glyphs at small sizes are wider or narrower than
    // the font's outlines: the lines are still those laid out in page units.
    useScreen(1280, 1024, 0, 0);
    const std::string words = "0:25 Intro and the first theme 0:25 Second theme of the whole 0:25 Coda "
                              "that ends it all 0:25 An Encore at the end of the road 0:25 Last item";
    CText text(RECT { 0, 0, 4000, -4000 }, 0, CString(words.c_str()));
    text.m_lf.lfHeight = 400;
    const TextLayout layout = LayOutText(words, text.m_lf, 4000);
    ASSERT_GE(layout.lines.size(), 4u);
    // Rows of pixels with ink, counted as bands separated by blank rows.
    auto inkBands = [](const CBackBufferDC& dc) {
        int bands = 0;
        bool inside = false;
        for (int y = 0; y < dc.m_info.bmiHeader.biHeight; ++y) {
            const bool inked = ink(dc, 0, y, -1, y + 1) > 0;
            bands += inked && !inside;
            inside = inked;
        }
        return bands;
    };
    for (float zoom : { 0.6f, 1.0f, 1.4f, 2.0f }) {
        SCOPED_TRACE(zoom);
        g_fZoom = zoom;
        auto dc = surface(850, 850);
        text.Draw(dc.get(), 0, 0);
        EXPECT_EQ(size_t(inkBands(*dc)), layout.lines.size());
    }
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
