// The rectangles one step of the ants copies to the window: every outline pixel inside them,
// few of them however many outlines, and no more than a band's rows around sparse outlines.
#include "labelapp/view/AntsBands.h"

#include <gtest/gtest.h>
#include <random>

namespace
{

// The four one-pixel edges of an outline from (l, t) to (r, b), as the objects give them.
void addOutline(std::vector<CRect>& rects, int l, int t, int r, int b)
{
    rects.push_back(CRect(l, t, r + 1, t + 1));
    rects.push_back(CRect(r, t, r + 1, b + 1));
    rects.push_back(CRect(l, b, r + 1, b + 1));
    rects.push_back(CRect(l, t, l + 1, b + 1));
}

long long areaOf(const std::vector<CRect>& rects)
{
    long long area = 0;
    for (const CRect& r : rects)
        area += (long long)r.Width() * r.Height();
    return area;
}

void expectCovered(const std::vector<CRect>& given, const std::vector<CRect>& cover)
{
    for (const CRect& g : given)
        for (int y = g.top; y < g.bottom; ++y)
            for (int x = g.left; x < g.right; ++x) {
                bool inside = false;
                for (const CRect& c : cover)
                    inside = inside || c.PtInRect(CPoint(x, y));
                ASSERT_TRUE(inside) << x << "," << y;
            }
}

} // namespace

TEST(AntsBands, ManyOutlinesSpreadOverThePageGiveFewRectangles)
{
    // 400 outlines of many sizes over a page of 900 x 900 pixels, overlapping, as a label
    // zoomed in shows them: 1,600 edges, which copied one by one cost the window a
    // rectangle each.
    std::mt19937 random(91);
    std::vector<CRect> edges;
    for (int i = 0; i < 400; ++i) {
        const int w = 20 + int(random() % 280), h = 20 + int(random() % 200);
        const int l = int(random() % (900 - w)), t = int(random() % (900 - h));
        addOutline(edges, l, t, l + w, t + h);
    }
    const std::vector<CRect> cover = CoverInBands(edges);
    EXPECT_LE(cover.size(), 96u);
    expectCovered(edges, cover);
    // Never more than the area the outlines span.
    CRect bounds(0, 0, 0, 0);
    for (const CRect& e : edges)
        bounds.UnionRect(bounds, e);
    for (const CRect& c : cover) {
        CRect inside;
        EXPECT_TRUE(inside.IntersectRect(c, bounds) && inside == c);
    }
    EXPECT_LE(areaOf(cover), (long long)bounds.Width() * bounds.Height());
}

TEST(AntsBands, SparseOutlinesKeepTheirInsidesOut)
{
    // Two large outlines apart: their insides stay out, each side edge is one rectangle
    // again, and the copies take no more than a band's rows along each edge.
    std::vector<CRect> edges;
    addOutline(edges, 10, 10, 400, 300);
    addOutline(edges, 600, 500, 900, 800);
    const std::vector<CRect> cover = CoverInBands(edges, 32, 48);
    expectCovered(edges, cover);
    for (CPoint inside : { CPoint(200, 150), CPoint(750, 650) })
        for (const CRect& c : cover)
            EXPECT_FALSE(c.PtInRect(inside)) << inside.x << "," << inside.y;
    // Between the bands of its top and bottom edges, a side edge is one rectangle.
    int sides = 0;
    for (const CRect& c : cover)
        if (c.Width() == 1 && (c.left == 10 || c.left == 400) && c.Height() > 291 - 2 * 32)
            ++sides;
    EXPECT_EQ(sides, 2);
    EXPECT_LE(areaOf(cover), 2LL * 32 * (391 + 301) + 2 * 291 + 2 * 301 + 4096);
}

TEST(AntsBands, TheLimitHoldsAndEmptyRectanglesAreLeftOut)
{
    // Outlines in a checkerboard far apart: the gap grows until the limit holds.
    std::vector<CRect> edges;
    for (int row = 0; row < 20; ++row)
        for (int column = 0; column < 20; ++column)
            addOutline(edges, column * 200, row * 200, column * 200 + 5, row * 200 + 5);
    edges.push_back(CRect(50, 50, 50, 80)); // empty
    for (size_t limit : { size_t(96), size_t(10) }) {
        const std::vector<CRect> cover = CoverInBands(edges, 32, 48, limit);
        EXPECT_LE(cover.size(), std::max<size_t>(limit, 4000 / 32 + 1)) << limit;
        expectCovered(edges, cover);
    }
    EXPECT_TRUE(CoverInBands({ CRect(5, 5, 5, 9), CRect(1, 1, 8, 1) }).empty());
}
