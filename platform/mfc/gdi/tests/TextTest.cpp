// Text: the pinned faces, measurement, TextOut alignment, DrawText layout flags.
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/tests/GdiTestUtil.h"

#include <QFontDatabase>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using gdi_test::Canvas;

namespace
{

// Measures and draws text, then compares the reported extents with the pixels that were inked.
// makeFont passes one angle as both escapement and orientation, so glyphs turn together with their
// line, and a negative height means character height. TextCanvas keeps such a font selected for
// its whole life, while tests that need another mapping mode select a font into a plain Canvas
// themselves. The tests in MM_HIMETRIC call useTestScreen first and resetScreenMetrics last,
// because their expected numbers depend on that screen's resolution and the setting outlives the
// canvas.
HFONT makeFont(int height, const char* face, int weight = FW_NORMAL, int escapement = 0)
{
    return CreateFont(height, 0, escapement, escapement, weight, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS,
        CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, face);
}

// A canvas with a font selected (deleted with it).
struct TextCanvas : Canvas {
    // The Canvas base is built before the body runs, so dc() is ready when the font is selected.
    TextCanvas(int w, int h, const char* face = "Arial", int height = -16, int escapement = 0)
        : Canvas(w, h)
        , font(makeFont(height, face, FW_NORMAL, escapement))
    {
        old = SelectObject(dc(), font);
        // A new context starts out OPAQUE. BackgroundIsFilledOnlyWhenOpaque depends on this switch
        // for its first drawing.
        SetBkMode(dc(), TRANSPARENT);
    }
    // This runs before the Canvas destructor, so the context still exists. The font is deselected
    // first, because deleting a selected object is put off until it leaves the context.
    ~TextCanvas()
    {
        SelectObject(dc(), old);
        DeleteObject(font);
    }
    SIZE extent(const char* s)
    {
        SIZE sz {};
        // The length is a count of bytes, not characters, which matters for the multi-byte strings
        // measured further down.
        GetTextExtentPoint32(dc(), s, int(std::strlen(s)), &sz);
        return sz;
    }
    // Rows that hold ink, grouped into lines of text.
    std::vector<QRect> lineBoxes()
    {
        QImage img = image();
        std::vector<QRect> lines;
        // Tells whether the previous row had ink. Ink on rows 3 to 12 and 18 to 27 gives two
        // boxes, since one blank row is enough to end a line. Text whose letters all leave the
        // same row empty, such as a lone "i" below its dot, would therefore count as two lines.
        bool inLine = false;
        for (int y = 0; y < img.height(); ++y) {
            QRect row;
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                    row |= QRect(x, y, 1, 1);
            if (!row.isEmpty()) {
                if (!inLine)
                    lines.push_back(row);
                else
                    lines.back() |= row;
            }
            inLine = !row.isEmpty();
        }
        return lines;
    }
    HFONT font;
    // The font that was in the context before, put back by the destructor.
    HGDIOBJ old;
};

} // namespace

TEST(Text, FacesArePinnedToMetricCompatibleFonts)
{
    struct Case {
        const char* face;
        int width; // "Hello" at 16 pixels, from the faces' advance widths
        const char* reported;
    };
    const Case cases[] = {
        { "Arial", 38, "Arial" }, { "MS Sans Serif", 38, "MS Sans Serif" },
        { "Times New Roman", 35, "Times New Roman" },
        { "Sevenet 7", 38, "Arial" }, // not a known face: the swiss default
    };
    // Equal widths do not mean equal names: "MS Sans Serif" measures like Arial but is reported
    // under the name asked for, while the unknown face is reported as Arial.
    for (const Case& c : cases) {
        TextCanvas canvas(10, 10, c.face);
        EXPECT_EQ(canvas.extent("Hello").cx, c.width) << c.face;
        char face[LF_FACESIZE] = {};
        GetTextFace(canvas.dc(), LF_FACESIZE, face);
        EXPECT_STREQ(face, c.reported);
    }
    TEXTMETRIC tm;
    TextCanvas arial(10, 10);
    GetTextMetrics(arial.dc(), &tm);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    // The font was made with height -16, so 16 is the character height, and whatever the cell has
    // beyond that is internal leading.
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 16);
    EXPECT_EQ(arial.extent("Hello").cy, tm.tmHeight);
    EXPECT_EQ(tm.tmAveCharWidth, 7); // the weighted average of Arial's lower case
}

TEST(Text, ExtentsInHimetricAreLogical)
{
    gdi_test::useTestScreen();
    Canvas canvas(10, 10);
    SetMapMode(canvas.dc(), MM_HIMETRIC);
    HFONT font = makeFont(-500, "Arial"); // 5 mm: 16 pixels on this screen
    SelectObject(canvas.dc(), font);
    SIZE sz;
    GetTextExtentPoint32(canvas.dc(), "Hello", 5, &sz);
    // 500 units cover 16 pixels, so one pixel is 31.25 units. 38 * 31.25 = 1187.5, which rounds to
    // 1188.
    EXPECT_EQ(sz.cx, 1188); // 38 pixels of 31.25
    // The font has to leave the context before it can really be deleted; a plain Canvas does not
    // do this by itself.
    SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
    mfc_internal::resetScreenMetrics();
}

TEST(Text, TextOutAlignsOnTheReferencePoint)
{
    TextCanvas canvas(200, 60);
    SetTextAlign(canvas.dc(), TA_CENTER | TA_BASELINE);
    TextOut(canvas.dc(), 100, 40, "Hello", 5);
    QRect ink = canvas.inkBox();
    // The tolerance is for the blank margins beside the outer letters: the extent is centred, not
    // the ink.
    EXPECT_NEAR(ink.center().x(), 100, 2);
    EXPECT_LE(ink.bottom(), 40); // "Hello" has no descenders
    EXPECT_GE(ink.bottom(), 38);

    TextCanvas updating(200, 30);
    SetTextAlign(updating.dc(), TA_UPDATECP);
    MoveToEx(updating.dc(), 10, 5, nullptr);
    // With TA_UPDATECP the 0, 0 passed here is ignored. Text starts at the current position (10,
    // 5), which then moves right by the 38 pixel extent to x 48 and keeps its y.
    TextOut(updating.dc(), 0, 0, "Hello", 5);
    POINT pos;
    GetCurrentPositionEx(updating.dc(), &pos);
    EXPECT_EQ(pos.x, 10 + 38);
    EXPECT_EQ(pos.y, 5);
}

TEST(Text, BackgroundIsFilledOnlyWhenOpaque)
{
    TextCanvas canvas(80, 30);
    SetBkColor(canvas.dc(), RGB(0, 0, 255));
    TextOut(canvas.dc(), 5, 5, "Hi", 2);
    EXPECT_EQ(canvas.count(RGB(0, 0, 255)), 0);
    SetBkMode(canvas.dc(), OPAQUE);
    TextOut(canvas.dc(), 5, 5, "Hi", 2);
    SIZE sz = canvas.extent("Hi");
    QRect blue;
    QImage img = canvas.image();
    // Only pure blue counts, so glyph pixels are skipped. The box around the rest still spans the
    // full text cell, as the glyphs do not cover any whole edge of it.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x)
            if (img.pixel(x, y) == qRgb(0, 0, 255))
                blue |= QRect(x, y, 1, 1);
    EXPECT_EQ(blue, QRect(5, 5, sz.cx, sz.cy));
}

TEST(Text, EscapementTurnsWithTheLogicalYAxis)
{
    // 900 on a y-down mapping and -900 on a y-up one both turn the text counter-clockwise on
    // the page: the same pixels, reading upwards from the reference point.
    gdi_test::useTestScreen();
    struct Case {
        int mapMode, height, escapement, x, y;
    };
    // Both rows name the same device point. At 31.25 units a pixel, 313 comes to 10 and 2813 to
    // 90, and the height of 500 comes to 16 pixels.
    const Case cases[] = { { MM_TEXT, -16, 900, 10, 90 }, { MM_HIMETRIC, -500, -900, 313, -2813 } };
    QImage pictures[2];
    for (int i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        Canvas canvas(60, 100);
        SetMapMode(canvas.dc(), c.mapMode);
        HFONT font = makeFont(c.height, "Arial", FW_NORMAL, c.escapement);
        HGDIOBJ old = SelectObject(canvas.dc(), font);
        SetBkMode(canvas.dc(), TRANSPARENT);
        TextOut(canvas.dc(), c.x, c.y, "Hello", 5);
        QRect ink = canvas.inkBox();
        EXPECT_GT(ink.height(), 30) << c.mapMode << canvas.art();
        EXPECT_GT(ink.height(), ink.width()) << c.mapMode;
        EXPECT_LE(ink.bottom(), 90) << c.mapMode; // reads upwards from the reference point
        EXPECT_GE(ink.left(), 10) << c.mapMode; // glyph tops lean right of it (top-left reference)
        pictures[i] = canvas.image();
        SelectObject(canvas.dc(), old);
        DeleteObject(font);
    }
    // The comparison is exact, so the two mappings have to agree on position and glyph shapes, not
    // just on direction.
    EXPECT_EQ(pictures[0], pictures[1]);
    // The positive turn on a y-up mapping goes the other way: clockwise, down from the point.
    Canvas canvas(60, 100);
    SetMapMode(canvas.dc(), MM_HIMETRIC);
    HFONT font = makeFont(-500, "Arial", FW_NORMAL, 900);
    HGDIOBJ old = SelectObject(canvas.dc(), font);
    SetBkMode(canvas.dc(), TRANSPARENT);
    // 1563 and 313 units come to the device point (50, 10). Turned clockwise, the text runs down
    // from there and its cell lies to the left, hence the limits on top and right.
    TextOut(canvas.dc(), 1563, -313, "Hello", 5);
    QRect ink = canvas.inkBox();
    EXPECT_GE(ink.top(), 10) << canvas.art();
    EXPECT_LE(ink.right(), 50);
    SelectObject(canvas.dc(), old);
    DeleteObject(font);
    mfc_internal::resetScreenMetrics();
}

TEST(DrawText, WrapsAtWordsAndCentresEachLine)
{
    const char* text = "Burn files to S/VCD disc now";
    TextCanvas canvas(120, 100);
    // The rectangle has the wrapping width but no height; DT_CALCRECT fills in the bottom.
    RECT calc { 0, 0, 120, 0 };
    int h = DrawText(canvas.dc(), text, -1, &calc, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    EXPECT_EQ(canvas.count(RGB(0, 0, 0)), 0); // measuring draws nothing
    // Height has to be a whole number of lines, which makes the division below exact.
    EXPECT_EQ(h % canvas.extent("X").cy, 0);
    int lines = h / canvas.extent("X").cy;
    EXPECT_GE(lines, 2);
    EXPECT_EQ(calc.left, 0);
    EXPECT_EQ(calc.top, 0);
    EXPECT_LE(calc.right, 120);
    EXPECT_EQ(calc.bottom, h);

    RECT box { 0, 0, 120, 100 };
    DrawText(canvas.dc(), text, -1, &box, DT_WORDBREAK | DT_CENTER);
    std::vector<QRect> boxes = canvas.lineBoxes();
    ASSERT_EQ(int(boxes.size()), lines) << canvas.art();
    for (const QRect& b : boxes) {
        // 119 is the last column of the 120 pixel box, so these are the blank columns on either
        // side. Centring makes them equal but for side bearings and rounding.
        int left = b.left(), right = 119 - b.right();
        EXPECT_NEAR(left, right, 3) << canvas.art();
    }
    // The first line is the longest run of words that fits.
    SIZE first = canvas.extent("Burn files to");
    SIZE more = canvas.extent("Burn files to S/VCD");
    EXPECT_LE(first.cx, 120);
    EXPECT_GT(more.cx, 120);
}

TEST(DrawText, SingleLineCentredBothWays)
{
    TextCanvas canvas(200, 60);
    RECT box { 0, 0, 200, 60 };
    int h = DrawText(canvas.dc(), "Morvell", -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    QRect ink = canvas.inkBox();
    EXPECT_NEAR(ink.center().x(), 100, 2);
    EXPECT_NEAR(ink.center().y(), 30, 4);
    int lineHeight = canvas.extent("X").cy;
    // With DT_VCENTER the result is measured from the top of the box, not the height of the text.
    // A line height of 18 would give (60 - 18) / 2 + 18 = 39.
    EXPECT_EQ(h, (60 - lineHeight) / 2 + lineHeight); // offset of the text's bottom

    // Starts empty and away from the origin, to show that measuring extends the rectangle from its
    // corner and leaves the left edge at 10.
    RECT calc { 10, 20, 10, 20 };
    DrawText(canvas.dc(), "Morvell", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(calc.right - calc.left, canvas.extent("Morvell").cx);
    EXPECT_EQ(calc.bottom - calc.top, lineHeight);
    EXPECT_EQ(calc.left, 10);
}

TEST(DrawText, LongWordsBreakOnlyForEditControls)
{
    TextCanvas canvas(10, 10);
    const char* word = "abcdefghijklmnopqrstuvwxyz";
    // Both start 50 wide. Without DT_EDITCONTROL the word stays on one line and the rectangle is
    // widened past 50; with it, the word is split and the width holds.
    RECT plain { 0, 0, 50, 0 }, edit { 0, 0, 50, 0 };
    DrawText(canvas.dc(), word, -1, &plain, DT_WORDBREAK | DT_CALCRECT);
    DrawText(canvas.dc(), word, -1, &edit, DT_WORDBREAK | DT_EDITCONTROL | DT_CALCRECT);
    int line = canvas.extent("X").cy;
    EXPECT_EQ(plain.bottom, line);
    EXPECT_GT(plain.right, 50);
    EXPECT_GT(edit.bottom, line);
    EXPECT_LE(edit.right, 50);
}

TEST(DrawText, EditControlLeavesOutAPartlyVisibleLastLine)
{
    TextCanvas canvas(60, 60);
    int line = canvas.extent("X").cy;
    // One and a half lines high: with a line of 18 the box ends at 27, while "two" would need rows
    // 18 to 35, so it is dropped whole rather than cut.
    RECT box { 0, 0, 60, line + line / 2 };
    DrawText(canvas.dc(), "one\ntwo", -1, &box, DT_EDITCONTROL);
    EXPECT_EQ(canvas.lineBoxes().size(), 1u);
}

TEST(DrawText, PrefixesTabsAndLineBreaks)
{
    TextCanvas canvas(10, 10);
    RECT r { 0, 0, 0, 0 };
    DrawText(canvas.dc(), "&File", -1, &r, DT_SINGLELINE | DT_CALCRECT);
    // A single ampersand is a prefix mark and adds no width. DT_NOPREFIX makes it an ordinary
    // character, and a doubled one stands for one printed ampersand.
    EXPECT_EQ(r.right, canvas.extent("File").cx);
    r = RECT {};
    DrawText(canvas.dc(), "&File", -1, &r, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(r.right, canvas.extent("&File").cx);
    r = RECT {};
    DrawText(canvas.dc(), "A&&B", -1, &r, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(r.right, canvas.extent("A&B").cx);

    TEXTMETRIC tm;
    GetTextMetrics(canvas.dc(), &tm);
    r = RECT {};
    DrawText(canvas.dc(), "a\tb", -1, &r, DT_SINGLELINE | DT_CALCRECT | DT_EXPANDTABS);
    // Default tab stops are eight average character widths apart. "a" ends before the first stop,
    // so "b" begins exactly there: 8 * 7 = 56 pixels in this font.
    EXPECT_EQ(r.right, 8 * tm.tmAveCharWidth + canvas.extent("b").cx);

    r = RECT {};
    int h = DrawText(canvas.dc(), "one\r\ntwo\nthree", -1, &r, DT_CALCRECT);
    // The "\r\n" pair is one break, giving three lines and not four. The width is that of the
    // longest line.
    EXPECT_EQ(h, 3 * tm.tmHeight);
    EXPECT_EQ(r.right, canvas.extent("three").cx);
}

TEST(DrawText, PathEllipsisKeepsTheFileName)
{
    TextCanvas canvas(10, 10);
    // This must be a writable array, since DT_MODIFYSTRING stores the shortened path back into it.
    // The checks below read that result.
    char path[] = "C:\\Program Files\\Kavora\\Morvell\\Morvell.ini";
    RECT r { 0, 0, 150, 40 };
    DrawText(canvas.dc(), path, -1, &r, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING);
    std::string shown = path;
    EXPECT_NE(shown.find("..."), std::string::npos) << shown;
    // 12 is the length of the file name with its leading backslash.
    EXPECT_EQ(shown.substr(shown.size() - 12), "\\Morvell.ini") << shown;
    EXPECT_EQ(shown.substr(0, 3), "C:\\") << shown;
    EXPECT_LE(canvas.extent(path).cx, 150);

    // A path that already fits has to come back untouched, without an ellipsis.
    char fits[] = "C:\\a.ini";
    DrawText(canvas.dc(), fits, -1, &r, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING);
    EXPECT_STREQ(fits, "C:\\a.ini");
}

TEST(DrawText, ClipsToTheRectangleUnlessNoClip)
{
    TextCanvas canvas(100, 30);
    // The right edge is exclusive, so 29 is the last column that may hold ink. The same rectangle
    // serves both calls, and only DT_NOCLIP lets the text run past it.
    RECT r { 10, 5, 30, 25 };
    DrawText(canvas.dc(), "Wide text here", -1, &r, DT_SINGLELINE);
    QRect ink = canvas.inkBox();
    EXPECT_GE(ink.left(), 10);
    EXPECT_LE(ink.right(), 29);
    TextCanvas free(100, 30);
    DrawText(free.dc(), "Wide text here", -1, &r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(free.inkBox().right(), 29);
}

TEST(DrawText, WorksInHimetricWithYUp)
{
    gdi_test::useTestScreen();
    {
        // The inner block destroys the canvas before the screen metrics are reset.
        Canvas canvas(96, 32);
        SetMapMode(canvas.dc(), MM_HIMETRIC);
        HFONT font = makeFont(-500, "Arial");
        HGDIOBJ old = SelectObject(canvas.dc(), font);
        SetBkMode(canvas.dc(), TRANSPARENT);
        RECT calc { 0, 0, 0, 0 };
        int h = DrawText(canvas.dc(), "Hello", -1, &calc, DT_SINGLELINE | DT_CALCRECT);
        EXPECT_EQ(calc.right, 1188);
        EXPECT_LT(calc.bottom, 0); // y runs up: the bottom is below the top
        // The returned height is positive even though the rectangle grows towards negative y.
        EXPECT_EQ(-calc.bottom, h);
        // 3000 / 31.25 = 96 and 1000 / 31.25 = 32 pixels, so the middle of the box is device point
        // (48, 16).
        RECT box { 0, 0, 3000, -1000 }; // 30 x 10 mm: the whole canvas
        DrawText(canvas.dc(), "Hello", -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        QRect ink = canvas.inkBox();
        EXPECT_NEAR(ink.center().x(), 48, 2);
        EXPECT_NEAR(ink.center().y(), 16, 4);
        SelectObject(canvas.dc(), old);
        DeleteObject(font);
    }
    mfc_internal::resetScreenMetrics();
}

TEST(DrawText, RightAlignment)
{
    TextCanvas canvas(100, 20);
    RECT box { 0, 0, 100, 20 };
    DrawText(canvas.dc(), "Hello", -1, &box, DT_SINGLELINE | DT_RIGHT);
    QRect ink = canvas.inkBox();
    // Column 99 is the last one in the box; the slack allows for the blank margin after the "o".
    EXPECT_GE(ink.right(), 96);
    EXPECT_LE(ink.right(), 99);
    EXPECT_NEAR(ink.left(), 100 - 38, 2);
}

TEST(Text, WorkerThreadsMeasureAndDrawAlike)
{
    // Captures nothing and builds its own canvas and font, so the two runs share no GDI objects.
    // Results come back through the pointers, which the caller must not read before join.
    auto render = [](SIZE* extent, QImage* out) {
        TextCanvas canvas(120, 40);
        *extent = canvas.extent("Thumbnail 01");
        RECT r { 0, 0, 120, 40 };
        DrawText(canvas.dc(), "Thumbnail 01", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        *out = canvas.image();
    };
    SIZE here {}, there {};
    QImage a, b;
    render(&here, &a);
    std::thread worker(render, &there, &b);
    worker.join();
    EXPECT_EQ(here.cx, there.cx);
    EXPECT_EQ(here.cy, there.cy);
    EXPECT_EQ(a, b);
}

namespace
{
// An installed face with Japanese and Chinese glyphs (scripts/setup installs one), or "".
std::string cjkFace()
{
    const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
    // Takes the first family listed for both scripts. The name is measured in UTF-8 bytes and must
    // be shorter than LF_FACESIZE, so that its terminating zero fits too.
    for (const QString& family : QFontDatabase::families(QFontDatabase::SimplifiedChinese))
        if (japanese.contains(family) && family.toUtf8().size() < LF_FACESIZE)
            return family.toStdString();
    return std::string();
}

// The ink of one string drawn at (4, 4) in a face, cut to its bounding box.
QImage ink(const char* face, const char* text, SIZE* extent = nullptr)
{
    TextCanvas canvas(400, 60, face, -32);
    if (extent)
        *extent = canvas.extent(text);
    TextOut(canvas.dc(), 4, 4, text, int(std::strlen(text)));
    // Cutting to the ink compares glyph shapes alone. A shift in position would go unnoticed here,
    // so callers that care about advances compare the extents as well.
    return canvas.image().copy(canvas.inkBox());
}
} // namespace

TEST(Text, CharactersTheFaceLacksComeFromAnInstalledFaceThatHasThem)
{
    const std::string cjk = cjkFace();
    if (cjk.empty())
        GTEST_SKIP() << "no Japanese and Chinese face installed (scripts/setup installs one)";
    // Japanese and Chinese in Arial: each character as the CJK face draws it, not as the
    // empty box of a glyph Arial lacks, and as wide.
    const char* boxed = "\xF3\xB0\x80\x81"; // a private character no face draws
    // Serves as the reference for a missing glyph; a character drawn the same way was not found in
    // any face.
    const QImage box = ink("Arial", boxed);
    for (const char* text : { "\xE6\x97\xA5", "\xE8\xAA\x9E", "\xE4\xB8\xAD", "\xE3\x81\x82" }) {
        SIZE inArial {}, inCjk {};
        const QImage drawn = ink("Arial", text, &inArial);
        EXPECT_EQ(drawn, ink(cjk.c_str(), text, &inCjk)) << text;
        EXPECT_NE(drawn, box) << text;
        EXPECT_EQ(inArial.cx, inCjk.cx) << text;
    }
    // Mixed with Latin: the Latin letters keep Arial's glyphs and advances.
    auto canvasOf = [](const char* text, SIZE* extent) {
        TextCanvas canvas(400, 60, "Arial", -32);
        *extent = canvas.extent(text);
        TextOut(canvas.dc(), 4, 4, text, int(std::strlen(text)));
        return canvas.image();
    };
    SIZE latin {}, mixed {}, cjkOnly {};
    const QImage tokyo = canvasOf("Tokyo ", &latin);
    canvasOf("\xE6\x9D\xB1\xE4\xBA\xAC", &cjkOnly);
    const QImage both = canvasOf("Tokyo \xE6\x9D\xB1\xE4\xBA\xAC", &mixed);
    // The widths simply add up, so changing faces in the middle of a string brings no extra gap or
    // overlap.
    EXPECT_EQ(mixed.cx, latin.cx + cjkOnly.cx);
    // The line height stays Arial's, even with characters from another face in the line.
    EXPECT_EQ(mixed.cy, latin.cy);
    // Compares from the left edge up to two pixels before the end of "Tokyo ", where 4 is the x
    // the text starts at. The margin keeps the edge of the next glyph out of the comparison.
    EXPECT_EQ(both.copy(0, 0, 4 + latin.cx - 2, 60), tokyo.copy(0, 0, 4 + latin.cx - 2, 60));
}
