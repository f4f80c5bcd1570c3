// Handles: where they are hit, where the rounded rectangle's corner handle is offered, and
// how the outline's dashes and inverted squares land on the surface (only where it shows).
#include "labeldoc/objects/CirText.h"
#include "labeldoc/objects/Shape.h"
#include "labeldoc/objects/tests/ObjectTesting.h"

#include <set>
#include <string>
#include <utility>

using HandlesTest = ObjectTest;

TEST_F(HandlesTest, HandlesAreHitInHandleOrderOnSixBySixSquares)
{
    // Device box 100..300 x 100..200 pixels.
    CShape shape(RECT { 1000, -1000, 3000, -2000 }, CShape::rectangle, 0, 0);
    const struct {
        POINT at;
        int handle;
    } cases[] = { { { 100, 100 }, 0 }, { { 97, 97 }, 0 }, { { 102, 102 }, 0 }, { { 103, 103 }, -1 },
        { { 200, 100 }, 1 }, { { 300, 100 }, 2 }, { { 300, 150 }, 3 }, { { 302, 202 }, 4 },
        { { 200, 200 }, 5 }, { { 100, 200 }, 6 }, { { 96, 150 }, -1 }, { { 97, 150 }, 7 },
        { { 200, 150 }, -1 } };
    for (const auto& c : cases)
        EXPECT_EQ(shape.HitTestHandle(c.at), c.handle) << c.at.x << "," << c.at.y;
    // Handles of a tiny box overlap: the first in handle order wins.
    CShape tiny(RECT { 0, 0, 20, -20 }, CShape::rectangle, 0, 0);
    EXPECT_EQ(tiny.HitTestHandle(POINT { 1, 1 }), 0);
    EXPECT_EQ(tiny.HitTestHandle(POINT { 4, 1 }), 2);
}

TEST_F(HandlesTest, TheCornerHandleIsOfferedOnlyWhereItIsDrawn)
{
    CShape round(RECT { 1000, -1000, 3000, -2000 }, CShape::roundRect, 0, 0);
    // Top-right corner (300, 100), radii 50 x 50 pixels.
    ASSERT_TRUE(round.HasCornerHandle());
    EXPECT_EQ(round.CornerHandleCentre().x, 250);
    EXPECT_EQ(round.CornerHandleCentre().y, 150);
    EXPECT_EQ(round.HitTestHandle(POINT { 251, 151 }), 8);
    round.m_nCornerWidth = 3000; // wider than the box
    EXPECT_FALSE(round.HasCornerHandle());
    EXPECT_EQ(round.HitTestHandle(POINT { 251, 151 }), -1);
    CShape ellipse(RECT { 1000, -1000, 3000, -2000 }, CShape::ellipse, 0, 0);
    EXPECT_EQ(ellipse.HitTestHandle(POINT { 250, 150 }), -1);
    CCirText arc(POINT { 5000, -5000 }, 2000, 0, 0, "text", TRUE, FALSE);
    const RECT box = NormalRect(arc.DeviceBox(g_pRefDC));
    EXPECT_EQ(arc.HitTestHandle(POINT { box.left, box.top }), -1);
}

TEST_F(HandlesTest, OutlineDashesRunWithThePhaseAndHandlesAreInverted)
{
    auto dc = surface(60, 60);
    dc->SetMapMode(MM_TEXT);
    CShape shape(RECT { 100, -100, 500, -400 }, CShape::rectangle, 0, 0); // pixels 10..50 x 10..40
    const DWORD phases[] = { 0, 4, 0xFFFFFFF0u };
    for (DWORD phase : phases) {
        g_nAntsPhase = phase;
        dc->Fill(RGB(255, 255, 255));
        shape.DrawTracker(dc.get(), 0, 0, FALSE);
        for (int x = 11; x < 50; ++x) {
            const unsigned a = (unsigned(x) + 10u + phase) % 6u < 3 ? 0xFFFFFF : 0;
            const unsigned b = (unsigned(x) + 40u - phase) % 6u < 3 ? 0xFFFFFF : 0;
            ASSERT_EQ(pixel(*dc, x, 10), a) << "top " << x << " phase " << phase;
            ASSERT_EQ(pixel(*dc, x, 40), b) << "bottom " << x << " phase " << phase;
        }
        // The end points are not part of their edges: (50, 40) belongs to no edge.
        EXPECT_EQ(pixel(*dc, 50, 40), 0xFFFFFFu);
    }
    dc->Fill(RGB(255, 255, 255));
    shape.DrawTracker(dc.get(), 0, 0, TRUE);
    // Outside the box, the handle squares are inverted white.
    EXPECT_EQ(pixel(*dc, 8, 8), 0u);
    EXPECT_EQ(pixel(*dc, 7, 7), 0u);
    EXPECT_EQ(pixel(*dc, 6, 6), 0xFFFFFFu);
    EXPECT_EQ(pixel(*dc, 30, 8), 0u); // top middle
    EXPECT_EQ(pixel(*dc, 52, 42), 0u); // bottom right
    EXPECT_EQ(pixel(*dc, 53, 43), 0xFFFFFFu);
}

TEST_F(HandlesTest, AnOutlineFarLargerThanTheSurfaceDrawsItsVisibleDashes)
{
    // As wide as an object may be: pixels -25,000 .. 25,000 across, 10..40 down. Only what
    // falls on the surface is drawn, in the phase of the whole line.
    auto dc = surface(60, 60);
    dc->SetMapMode(MM_TEXT);
    CShape shape(RECT { -kMaxCoordinate / 2, -100, kMaxCoordinate / 2, -400 }, CShape::rectangle, 0, 0);
    g_nAntsPhase = 2;
    shape.DrawTracker(dc.get(), 0, 0, FALSE);
    for (int x = 0; x < 60; ++x) {
        ASSERT_EQ(pixel(*dc, x, 10), (unsigned(x) + 12u) % 6u < 3 ? 0xFFFFFFu : 0u) << "top " << x;
        ASSERT_EQ(pixel(*dc, x, 40), (unsigned(x) + 38u) % 6u < 3 ? 0xFFFFFFu : 0u) << "bottom " << x;
    }
    EXPECT_EQ(ink(*dc, 0, 11, 60, 40), 0);
}

namespace
{
using Points = std::set<std::pair<int, int>>;

void collect(int x, int y, void* data)
{
    static_cast<Points*>(data)->insert({ x, y });
}

Points walk(POINT from, POINT to)
{
    Points points;
    WalkLine(from.x, from.y, to.x, to.y, collect, &points);
    return points;
}

Points within(const Points& points, const RECT& box)
{
    Points in;
    for (const auto& p : points)
        if (p.first >= box.left && p.first < box.right && p.second >= box.top && p.second < box.bottom)
            in.insert(p);
    return in;
}

bool near(const std::pair<int, int>& p, const Points& points)
{
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (points.count({ p.first + dx, p.second + dy }))
                return true;
    return false;
}
} // namespace

TEST_F(HandlesTest, ClippedWalksKeepTheirPointsInsideTheBox)
{
    const RECT box { 0, 0, 50, 40 };
    const struct {
        POINT from, to;
        bool exact; // along an axis, or wholly inside: the very same points
    } cases[] = {
        { { -300, 10 }, { 300, 10 }, true },
        { { 300, 39 }, { -300, 39 }, true },
        { { 20, -500 }, { 20, 500 }, true },
        { { 49, 500 }, { 49, 0 }, true },
        { { 10, 5 }, { 10, -300 }, true },
        { { -300, 45 }, { 300, 45 }, true }, // below the box: nothing to draw
        { { 3, 4 }, { 45, 33 }, true },
        { { -200, -150 }, { 250, 190 }, false },
        { { 260, -70 }, { -90, 110 }, false },
        { { -10, 20 }, { 400, 25 }, false },
    };
    for (const auto& c : cases) {
        const Points all = walk(c.from, c.to);
        POINT from = c.from, to = c.to;
        const Points clipped = ClipWalk(from, to, box) ? walk(from, to) : Points();
        const Points want = within(all, box), got = within(clipped, box);
        const std::string line = std::to_string(c.from.x) + "," + std::to_string(c.from.y) + " -> "
            + std::to_string(c.to.x) + "," + std::to_string(c.to.y);
        EXPECT_LE(clipped.size(), 2u * (50 + 40) + 8) << line;
        if (c.exact) {
            EXPECT_EQ(got, want) << line;
            continue;
        }
        EXPECT_FALSE(want.empty()) << line;
        for (const auto& p : want)
            EXPECT_TRUE(near(p, got)) << line << " misses " << p.first << "," << p.second;
        for (const auto& p : got)
            EXPECT_TRUE(near(p, all)) << line << " strays to " << p.first << "," << p.second;
    }
}

// The outline written straight into a DIB section's bits is the one drawn pixel by pixel on
// any other surface: every phase, the circular text's radius, a clip rectangle.
TEST_F(HandlesTest, TheOutlineIsTheSameOnADibSectionAsOnAnyOtherSurface)
{
    CShape shape(RECT { 100, -100, 500, -400 }, CShape::rectangle, 0, 0);
    CCirText radius(POINT { 300, -250 }, 200, 40, 0, "text", TRUE, FALSE);
    HDC screenDc = ::GetDC(nullptr);
    CDC* screen = CDC::FromHandle(screenDc);
    const int w = 60, h = 60;
    struct Surface {
        CDC dc;
        CBitmap bitmap;
    } dib, plain;
    BITMAPINFO info {};
    info.bmiHeader = { sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0 };
    void* bits = nullptr;
    dib.dc.CreateCompatibleDC(screen);
    dib.bitmap.Attach(::CreateDIBSection(dib.dc.m_hDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    dib.dc.SelectObject(&dib.bitmap);
    plain.dc.CreateCompatibleDC(screen);
    plain.bitmap.CreateCompatibleBitmap(screen, w, h);
    plain.dc.SelectObject(&plain.bitmap);
    ASSERT_NE(bits, nullptr);
    for (bool clipped : { false, true }) {
        for (DWORD phase : { 0u, 1u, 5u, 0xFFFFFFFDu }) {
            g_nAntsPhase = phase;
            for (Surface* s : { &dib, &plain }) {
                s->dc.SelectClipRgn(nullptr);
                s->dc.FillSolidRect(0, 0, w, h, RGB(128, 128, 128));
                if (clipped)
                    s->dc.IntersectClipRect(15, 12, 44, 37);
                shape.DrawTracker(&s->dc, 0, 0, FALSE);
                radius.DrawTracker(&s->dc, 3, 2, FALSE);
            }
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(dib.dc.GetPixel(x, y), plain.dc.GetPixel(x, y))
                        << x << "," << y << " phase " << phase << (clipped ? " clipped" : "");
        }
    }
    ::ReleaseDC(nullptr, screenDc);
}
