// Shapes: hit and rubber-band tests by type, outlines that vanish into the fill, and the
// drawing compared with ImageMagick's drawing of the same shapes.
#include "labeldoc/objects/Shape.h"
#include "labeldoc/buffers/DibBuffer.h"
#include "labeldoc/objects/Text.h"
#include "labeldoc/objects/tests/ObjectTesting.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using ShapeTest = ObjectTest;

TEST_F(ShapeTest, HitTestsFollowTheShapeOfEachType)
{
    g_fZoom = 1.4f;
    const RECT box { 1000, -1000, 3000, -3000 }; // zoomed: 1400..4200 x -1400..-4200
    const struct {
        int type;
        POINT at;
        bool hit;
    } cases[] = {
        { CShape::diamond, { 2800, -2800 }, true },
        { CShape::diamond, { 1500, -1500 }, false },
        { CShape::ellipse, { 2800, -2800 }, true },
        { CShape::ellipse, { 1450, -1450 }, false },
        { CShape::roundRect, { 1450, -1450 }, true },
        { CShape::rectangle, { 4150, -4150 }, true },
        { CShape::rectangle, { 4300, -2800 }, false },
        { 7, { 2800, -2800 }, false },
    };
    for (const auto& c : cases) {
        CShape shape(box, c.type, 0, 0);
        EXPECT_EQ(bool(shape.HitTest(c.at.x, c.at.y)), c.hit) << c.type << " " << c.at.x << "," << c.at.y;
    }
    // Rubber bands use the unzoomed box.
    CShape diamond(box, CShape::diamond, 0, 0);
    EXPECT_TRUE(diamond.IntersectsRect(RECT { 1900, -1900, 2100, -2100 }));
    EXPECT_FALSE(diamond.IntersectsRect(RECT { 1000, -1000, 1200, -1200 }));
    CShape unknown(box, 9, 0, 0);
    EXPECT_FALSE(unknown.IntersectsRect(RECT { 0, 0, 5000, -5000 }));
    auto dc = surface(60, 60);
    unknown.Draw(dc.get(), 0, 0);
    EXPECT_EQ(ink(*dc), 0);
}

// The hit and rubber-band tests answer as the shape's region does (the window layer's region
// of the box, the ellipse or the diamond's polygon) over small shapes of even and odd sizes,
// thin ones (two units) and ones given corner to corner the other way round; on the outline
// itself the region may round the other way, by one unit.
TEST_F(ShapeTest, HitAndBandTestsAnswerAsTheShapesRegion)
{
    g_fZoom = 1.0f;
    const RECT boxes[] = { { 100, -100, 160, -140 }, { 0, 0, 37, -23 }, { 20, -5, 22, -45 },
        { 70, -60, 10, -9 }, { -30, 30, -3, 2 }, { 5, -5, 64, -7 } };
    const int types[] = { CShape::rectangle, CShape::roundRect, CShape::ellipse, CShape::diamond };
    for (int type : types)
        for (const RECT& box : boxes) {
            CShape shape(box, type, 0, 0);
            const RECT whole { shape.m_x, shape.m_y, shape.Right(), shape.Bottom() };
            const RECT r = NormalRect(whole);
            CRgn region;
            if (type == CShape::ellipse) {
                region.CreateEllipticRgn(r.left, r.top, r.right, r.bottom);
            } else if (type == CShape::diamond) {
                POINT pts[4];
                DiamondPoints(whole, pts);
                region.CreatePolygonRgn(pts, 4, ALTERNATE);
            } else {
                region.CreateRectRgn(r.left, r.top, r.right, r.bottom);
            }
            auto in = [&](int x, int y) { return bool(region.PtInRegion(x, y)); };
            int inside = 0, differ = 0;
            for (int y = r.top - 2; y < r.bottom + 2; ++y)
                for (int x = r.left - 2; x < r.right + 2; ++x) {
                    const bool hit = shape.HitTest(x, y);
                    inside += hit;
                    const bool onOutline = in(x - 1, y) != in(x, y) || in(x + 1, y) != in(x, y)
                        || in(x, y - 1) != in(x, y) || in(x, y + 1) != in(x, y);
                    differ += hit != in(x, y) && !onOutline;
                }
            EXPECT_EQ(differ, 0) << type << " " << box.left << "," << box.top;
            EXPECT_GT(inside, 0) << type << " " << box.left << "," << box.top;
            for (int y = r.top - 3; y < r.bottom + 3; y += 2)
                for (int x = r.left - 3; x < r.right + 3; x += 3) {
                    const RECT band { x, y, x + 4, y + 3 }, inner { x + 1, y + 1, x + 3, y + 2 },
                        outer { x - 1, y - 1, x + 5, y + 4 };
                    const bool meets = shape.IntersectsRect(band);
                    EXPECT_TRUE(
                        (!region.RectInRegion(&inner) || meets) && (!meets || region.RectInRegion(&outer)))
                        << type << " " << box.left << "," << box.top << " band at " << x << "," << y;
                }
        }
}

TEST_F(ShapeTest, ABorderBelowOneDrawsInTheFillColour)
{
    auto dc = surface(60, 60);
    CShape shape(RECT { 100, -100, 500, -500 }, CShape::rectangle, RGB(0, 0, 255), RGB(255, 0, 0));
    shape.m_nBorderWidth = 0;
    shape.Draw(dc.get(), 0, 0);
    EXPECT_EQ(pixel(*dc, 10, 10), 0x0000FFu);
    EXPECT_EQ(pixel(*dc, 30, 30), 0x0000FFu);
    shape.m_nBorderWidth = 5;
    shape.Draw(dc.get(), 0, 0);
    EXPECT_EQ(pixel(*dc, 10, 10), 0xFF0000u);
    EXPECT_EQ(pixel(*dc, 12, 30), 0xFF0000u);
    EXPECT_EQ(pixel(*dc, 30, 30), 0x0000FFu);
}

TEST_F(ShapeTest, ZoomScalesTheShapeButNotItsBorderWidth)
{
    g_fZoom = 2.0f;
    auto dc = surface(400, 400);
    CShape shape(RECT { 500, -500, 1500, -1500 }, CShape::rectangle, RGB(0, 255, 0), RGB(0, 0, 0));
    shape.m_nBorderWidth = 3;
    shape.Draw(dc.get(), 0, 0);
    EXPECT_EQ(pixel(*dc, 200, 200), 0x00FF00u); // 100..300 pixels at zoom 2
    EXPECT_EQ(pixel(*dc, 290, 200), 0x00FF00u);
    EXPECT_EQ(pixel(*dc, 100, 200), 0u);
    EXPECT_EQ(pixel(*dc, 105, 200), 0x00FF00u); // three pixels of border, centred on the edge
}

namespace
{
// Differing pixels between our drawing and ImageMagick's, with a little colour tolerance.
long differingPixels(const std::string& ours, const std::string& draw, int w, int h)
{
    const std::string theirs = ours + ".reference.ppm";
    const std::string make = "/usr/bin/convert -size " + std::to_string(w) + "x" + std::to_string(h)
        + " xc:white +antialias -fill '#3366cc' -stroke black -strokewidth 1 -draw '" + draw + "' " + theirs;
    if (std::system(make.c_str()) != 0)
        return -1;
    const std::string cmd = "compare -metric AE -fuzz 5% " + ours + " " + theirs + " null: 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    long n = -1;
    if (p) {
        if (fscanf(p, "%ld", &n) != 1)
            n = -1;
        pclose(p);
    }
    return n;
}
} // namespace

TEST_F(ShapeTest, ShapesDrawAsImageMagickDrawsThem)
{
    const std::string folder = ::testing::TempDir();
    // Box 100..400 x 60..260 pixels: ImageMagick's shapes include their far edge, GDI's do not,
    // so an outline's worth of pixels may differ.
    const struct {
        int type;
        const char* draw;
        long tolerance;
    } cases[] = {
        { CShape::rectangle, "rectangle 100,60 399,259", 40 },
        { CShape::ellipse, "ellipse 249.5,159.5 149.5,99.5 0,360", 400 },
        { CShape::diamond, "polygon 250,60 400,160 250,260 100,160", 450 },
    };
    for (const auto& c : cases) {
        auto dc = surface(500, 320);
        CShape shape(RECT { 1000, -600, 4000, -2600 }, c.type, RGB(0x33, 0x66, 0xCC), RGB(0, 0, 0));
        shape.Draw(dc.get(), 0, 0);
        const std::string ours = folder + "shape" + std::to_string(c.type) + ".ppm";
        writePpm(*dc, ours);
        const long diff = differingPixels(ours, c.draw, 500, 320);
        EXPECT_GE(diff, 0) << c.draw;
        EXPECT_LE(diff, c.tolerance) << c.draw;
        // Against the drawn area (tens of thousands of pixels) that is a thin seam.
        EXPECT_GT(ink(*dc), 30000) << c.draw;
    }
}

TEST_F(ShapeTest, RenderingIntoABufferDrawsUnzoomedAtThePagePosition)
{
    g_fZoom = 2.0f;
    CDibBuffer buffer;
    ASSERT_TRUE(buffer.Create(60, 60));
    CShape shape(RECT { 100, -100, 500, -500 }, CShape::rectangle, RGB(0, 0, 255), RGB(0, 0, 255));
    shape.RenderToDib(&buffer, g_pRefDC);
    CText text(RECT { 0, -450, 600, -600 }, RGB(255, 0, 0), "MMMM");
    text.RenderToDib(&buffer, g_pRefDC);
    auto at = [&buffer](int x, int y) { return dibPixel(buffer, x, y); };
    EXPECT_EQ(at(30, 30), 0x0000FFu);
    EXPECT_EQ(at(12, 12), 0x0000FFu);
    EXPECT_EQ(at(55, 30), 0xFFFFFFu);
    int red = 0;
    for (int y = 45; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            red += at(x, y) != 0xFFFFFFu;
    EXPECT_GT(red, 20);
    EXPECT_EQ(g_fZoom, 2.0f);
}
