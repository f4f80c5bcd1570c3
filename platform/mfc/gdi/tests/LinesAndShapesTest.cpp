// Lines, outlines and filled shapes, checked on pixels.
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/tests/GdiTestUtil.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

using gdi_test::Canvas;

namespace
{
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);
} // namespace

// Each line must paint its start, leave its end white and still move the current position to that
// end, so that joined segments share no pixel.
TEST(Lines, EndPointIsNotDrawn)
{
    struct Case {
        POINT a, b;
    };
    const Case cases[] = {
        { { 1, 1 }, { 8, 1 } }, // right
        { { 8, 2 }, { 1, 2 } }, // left
        { { 3, 0 }, { 3, 9 } }, // down
        { { 1, 1 }, { 7, 7 } }, // diagonal
        { { 9, 1 }, { 2, 5 } }, // shallow, leftwards
    };
    for (const Case& c : cases) {
        Canvas canvas(12, 12);
        MoveToEx(canvas.dc(), c.a.x, c.a.y, nullptr);
        LineTo(canvas.dc(), c.b.x, c.b.y);
        // A line paints one pixel for each step along its longer axis. From (9, 1) to (2, 5) that
        // is max(7, 4) = 7 pixels, with the end left out.
        int steps = std::max(std::abs(c.b.x - c.a.x), std::abs(c.b.y - c.a.y));
        EXPECT_EQ(canvas.at(c.a.x, c.a.y), kBlack) << canvas.art();
        EXPECT_EQ(canvas.at(c.b.x, c.b.y), kWhite) << canvas.art();
        EXPECT_EQ(canvas.count(kBlack), steps) << canvas.art();
        POINT pos;
        GetCurrentPositionEx(canvas.dc(), &pos);
        EXPECT_EQ(pos.x, c.b.x);
        EXPECT_EQ(pos.y, c.b.y);
    }
}

TEST(Lines, ClosedPolylineDrawsEveryCornerOnceSoXorLeavesNoGaps)
{
    Canvas canvas(10, 10);
    SetROP2(canvas.dc(), R2_XORPEN);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(canvas.dc(), pen);
    POINT square[] = { { 1, 1 }, { 6, 1 }, { 6, 6 }, { 1, 6 }, { 1, 1 } };
    // Each side paints its start but not its end, and the next side begins there. Four sides of 5
    // steps give 20 pixels, each inverted once, and the closing corner is the start of the first
    // side.
    Polyline(canvas.dc(), square, 5);
    // White XOR white is black: a corner drawn twice would show white again.
    EXPECT_EQ(canvas.count(kBlack), 20) << canvas.art();
    for (POINT p : square)
        EXPECT_EQ(canvas.at(p.x, p.y), kBlack);
    SelectObject(canvas.dc(), old);
    DeleteObject(pen);
}

// R2_NOT inverts whatever is beneath, so the same drawing made twice must cancel out exactly, even
// where the shapes cross. This holds only if each call touches the same pixels both times.
TEST(Lines, NotTwiceRestoresThePixels)
{
    Canvas canvas(40, 30, RGB(10, 200, 90));
    // A busy background: stripes of two colours.
    HBRUSH stripe = CreateSolidBrush(RGB(240, 30, 120));
    for (int x = 0; x < 40; x += 3) {
        RECT r { x, 0, x + 1, 30 };
        FillRect(canvas.dc(), &r, stripe);
    }
    DeleteObject(stripe);
    const QImage before = canvas.image();
    SetROP2(canvas.dc(), R2_NOT);
    // The null brush keeps the insides out of it; only outlines are inverted.
    SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
    auto draw = [&] {
        Rectangle(canvas.dc(), 2, 2, 30, 20);
        Ellipse(canvas.dc(), 5, 5, 35, 28);
        MoveToEx(canvas.dc(), 0, 29, nullptr);
        LineTo(canvas.dc(), 39, 0);
    };
    draw();
    // Without this check the test would also pass if nothing were drawn at all.
    EXPECT_NE(canvas.image(), before);
    draw();
    EXPECT_EQ(canvas.image(), before);
}

TEST(Lines, StyledPenPaintsGapsWithTheBackgroundOnlyWhenOpaque)
{
    for (int mode : { OPAQUE, TRANSPARENT }) {
        Canvas canvas(16, 3);
        // Width 0 gives a pen one pixel wide under any mapping mode.
        HPEN pen = CreatePen(PS_DOT, 0, kRed);
        SelectObject(canvas.dc(), pen);
        SetBkMode(canvas.dc(), mode);
        SetBkColor(canvas.dc(), RGB(0, 0, 255));
        MoveToEx(canvas.dc(), 0, 1, nullptr);
        LineTo(canvas.dc(), 12, 1);
        // Three on, three off.
        for (int x = 0; x < 12; ++x) {
            // Columns 0 to 2 and 6 to 8 are pen, 3 to 5 and 9 to 11 are gap. The line ends at 12,
            // which is not drawn, so exactly two periods are checked.
            bool on = (x / 3) % 2 == 0;
            COLORREF gap = mode == OPAQUE ? RGB(0, 0, 255) : kWhite;
            EXPECT_EQ(canvas.at(x, 1), on ? kRed : gap) << "x=" << x << " mode=" << mode;
        }
        // A pen must not be deleted while a DC still has it selected, so a stock pen takes its
        // place first.
        SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

TEST(Lines, WidePenIsCentredOnTheLine)
{
    Canvas canvas(20, 20);
    HPEN pen = CreatePen(PS_SOLID, 5, kBlack);
    SelectObject(canvas.dc(), pen);
    MoveToEx(canvas.dc(), 5, 10, nullptr);
    LineTo(canvas.dc(), 15, 10);
    // Five pixels centred on row 10 cover rows 8 to 12, two on either side; rows 7 and 13 must
    // stay white.
    for (int y = 8; y <= 12; ++y)
        EXPECT_EQ(canvas.at(10, y), kBlack) << canvas.art();
    EXPECT_EQ(canvas.at(10, 7), kWhite);
    EXPECT_EQ(canvas.at(10, 13), kWhite);
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

TEST(Shapes, RectangleCoversLeftTopButNotRightBottom)
{
    Canvas canvas(12, 12);
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(canvas.dc(), red);
    Rectangle(canvas.dc(), 2, 3, 8, 9);
    // The right and bottom edges passed in, 8 and 9, are exclusive, so the last painted pixel is
    // (7, 8). A QRect built from two points includes both. The one-pixel outline lies inside that
    // box, which leaves 3 to 6 by 4 to 7 for the brush.
    EXPECT_EQ(canvas.inkBox(), QRect(QPoint(2, 3), QPoint(7, 8))) << canvas.art();
    EXPECT_EQ(canvas.at(2, 3), kBlack); // outline
    EXPECT_EQ(canvas.at(7, 8), kBlack);
    EXPECT_EQ(canvas.at(3, 4), kRed); // inside
    EXPECT_EQ(canvas.at(6, 7), kRed);

    // Without a pen the filled area ends one pixel earlier on the right and bottom.
    Canvas bare(12, 12);
    SelectObject(bare.dc(), red);
    SelectObject(bare.dc(), GetStockObject(NULL_PEN));
    Rectangle(bare.dc(), 2, 3, 8, 9);
    EXPECT_EQ(bare.inkBox(), QRect(QPoint(2, 3), QPoint(6, 7))) << bare.art();
    // The red brush is still selected in both DCs and has to leave each of them before it is
    // deleted.
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    SelectObject(bare.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(Shapes, EllipseAndRoundRectStayInsideTheirBox)
{
    for (int shape = 0; shape < 2; ++shape) {
        Canvas canvas(30, 24);
        SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
        if (shape == 0)
            Ellipse(canvas.dc(), 3, 2, 25, 20);
        else
            RoundRect(canvas.dc(), 3, 2, 25, 20, 8, 8);
        // The box 3, 2, 25, 20 has exclusive right and bottom edges, so the ink must reach column
        // 24 and row 19 and go no further.
        EXPECT_EQ(canvas.inkBox(), QRect(QPoint(3, 2), QPoint(24, 19))) << canvas.art();
        // Rounded corners leave the box corners alone.
        EXPECT_EQ(canvas.at(3, 2), kWhite);
        EXPECT_EQ(canvas.at(14, 11), kBlack);
    }
}

TEST(Shapes, PolygonFillRules)
{
    // A five-pointed star: its centre is outside with ALTERNATE, inside with WINDING.
    POINT star[] = { { 20, 2 }, { 31, 36 }, { 2, 14 }, { 38, 14 }, { 9, 36 } };
    for (int mode : { ALTERNATE, WINDING }) {
        Canvas canvas(40, 40);
        SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
        // Without a pen only the fill rule decides the colour of the probed pixels.
        SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
        SetPolyFillMode(canvas.dc(), mode);
        Polygon(canvas.dc(), star, 5);
        // The outline runs around the centre twice. An even count is outside for ALTERNATE, while
        // any count other than zero is inside for WINDING.
        EXPECT_EQ(canvas.at(20, 20), mode == WINDING ? kBlack : kWhite) << canvas.art();
        // The top point is enclosed just once, so both rules fill it.
        EXPECT_EQ(canvas.at(20, 8), kBlack);
    }
}

TEST(Shapes, HatchBrushFollowsTheBrushOrigin)
{
    Canvas a(16, 16), b(16, 16);
    HBRUSH hatch = CreateHatchBrush(HS_VERTICAL, kBlack);
    RECT r { 0, 0, 16, 16 };
    FillRect(a.dc(), &r, hatch);
    SetBrushOrgEx(b.dc(), 3, 0, nullptr);
    FillRect(b.dc(), &r, hatch);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(a.at(x, 5), b.at((x + 3) % 16, 5)) << "x=" << x;
    // One line in eight columns, the rest in the background colour.
    EXPECT_EQ(a.count(kBlack), 2 * 16);
    DeleteObject(hatch);
}

TEST(Shapes, ArcFromAndToTheSamePointIsAWholeEllipse)
{
    Canvas arc(30, 30), ellipse(30, 30);
    // The last four numbers are the start and end points; equal ones give the full outline, not an
    // empty arc.
    Arc(arc.dc(), 2, 2, 28, 28, 2, 15, 2, 15);
    SelectObject(ellipse.dc(), GetStockObject(NULL_BRUSH));
    Ellipse(ellipse.dc(), 2, 2, 28, 28);
    EXPECT_EQ(arc.inkBox(), ellipse.inkBox());
    // A quarter arc counter-clockwise from 3 o'clock to 12 o'clock: top right only.
    Canvas quarter(30, 30);
    // The start (28, 15) lies right of the centre and the end (15, 2) above it. The limits below
    // allow one pixel around the centre at 15.
    Arc(quarter.dc(), 2, 2, 28, 28, 28, 15, 15, 2);
    QRect box = quarter.inkBox();
    EXPECT_GE(box.left(), 14) << quarter.art();
    EXPECT_LE(box.bottom(), 16) << quarter.art();
}

TEST(Shapes, PixelsAndGradients)
{
    Canvas canvas(10, 4);
    EXPECT_EQ(SetPixel(canvas.dc(), 1, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(canvas.dc(), 1, 1), RGB(1, 2, 3));
    // The canvas is 10 pixels wide, so column 10 is the first one outside it.
    EXPECT_EQ(GetPixel(canvas.dc(), 10, 1), CLR_INVALID);

    // Vertex colours have 16 bits per channel with the visible value in the high byte, so 0xFF00
    // is 255. Column 5 of 10 gets half of that, 127.5, cut to 127.
    TRIVERTEX v[2] = { { 0, 0, 0, 0, 0, 0 }, { 10, 4, 0xFF00, 0xFF00, 0xFF00, 0 } };
    GRADIENT_RECT gr { 0, 1 };
    GradientFill(canvas.dc(), v, 2, &gr, 1, GRADIENT_FILL_RECT_H);
    EXPECT_EQ(canvas.at(0, 2), RGB(0, 0, 0));
    EXPECT_EQ(canvas.at(5, 2), RGB(127, 127, 127));
    EXPECT_LT(GetRValue(canvas.at(4, 0)), GetRValue(canvas.at(9, 0)));
    EXPECT_EQ(canvas.at(5, 0), canvas.at(5, 3)); // horizontal ramp: columns are uniform
}

TEST(Lines, LineDdaVisitsWhatLineToDrawsWithoutTheEnd)
{
    struct Case {
        POINT a, b;
    };
    const Case cases[] = {
        { { 1, 1 }, { 10, 1 } }, { { 10, 2 }, { 1, 2 } }, { { 3, 0 }, { 3, 11 } }, { { 1, 1 }, { 9, 9 } },
        { { 11, 1 }, { 2, 6 } }, { { 2, 10 }, { 5, 0 } }, { { 4, 4 }, { 4, 4 } }, // empty line
    };
    for (const Case& c : cases) {
        std::vector<POINT> points;
        // The lambda captures nothing, so it converts to a plain function pointer; the vector
        // travels through the LPARAM instead.
        auto collect = [](int x, int y, LPARAM data) {
            reinterpret_cast<std::vector<POINT>*>(data)->push_back(POINT { x, y });
        };
        ASSERT_TRUE(LineDDA(c.a.x, c.a.y, c.b.x, c.b.y, collect, LPARAM(&points)));
        // The same count as for LineTo: (2, 10) to (5, 0) gives max(3, 10) = 10 points. Equal end
        // points give none, yet the call still succeeds.
        const size_t expected = size_t(std::max(std::abs(c.b.x - c.a.x), std::abs(c.b.y - c.a.y)));
        ASSERT_EQ(points.size(), expected) << c.a.x << "," << c.a.y;
        Canvas drawn(12, 12), marked(12, 12);
        MoveToEx(drawn.dc(), c.a.x, c.a.y, nullptr);
        LineTo(drawn.dc(), c.b.x, c.b.y);
        for (const POINT& p : points)
            SetPixel(marked.dc(), p.x, p.y, kBlack);
        // Comparing the pictures as text checks every pixel and prints both when they differ.
        EXPECT_EQ(marked.art(), drawn.art()) << c.a.x << "," << c.a.y;
        if (!points.empty()) {
            EXPECT_EQ(points.front().x, c.a.x);
            EXPECT_EQ(points.front().y, c.a.y);
        }
    }
    // A null callback makes the call fail.
    EXPECT_FALSE(LineDDA(0, 0, 5, 5, nullptr, 0));
}
