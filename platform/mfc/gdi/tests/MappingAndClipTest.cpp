// Mapping modes with fixed device metrics, and clipping.
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/tests/GdiTestUtil.h"

#include <gtest/gtest.h>

using gdi_test::Canvas;

namespace
{

// Fixes the screen metrics for each mapping test and resets them afterwards, because they are
// shared by the whole process and would otherwise leak into later tests.
class Mapping : public ::testing::Test
{
protected:
    void SetUp() override { gdi_test::useTestScreen(); }
    void TearDown() override { mfc_internal::resetScreenMetrics(); }
};

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

} // namespace

// A screen of 320 mm for 1024 pixels: 32 pixels per centimetre, y up.
TEST_F(Mapping, HimetricFollowsThePhysicalSize)
{
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 320);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 768);
    SetMapMode(dc, MM_HIMETRIC);
    POINT pts[] = { { 32000, -24000 }, { 1000, -1000 }, { 100, -100 }, { -1000, 1000 } };
    // One unit is 0.01 mm, so x is scaled by 1024 / 32000 = 0.032: 1000 becomes 32. The y axis
    // points up, so the sign of y flips and -24000 becomes 768.
    LPtoDP(dc, pts, 4);
    EXPECT_EQ(pts[0].x, 1024);
    EXPECT_EQ(pts[0].y, 768);
    EXPECT_EQ(pts[1].x, 32);
    EXPECT_EQ(pts[1].y, 32);
    EXPECT_EQ(pts[2].x, 3); // 3.2 rounds down
    EXPECT_EQ(pts[3].y, -32);
    POINT back { 1, 1 };
    DPtoLP(dc, &back, 1);
    EXPECT_EQ(back.x, 31); // 31.25
    EXPECT_EQ(back.y, -31);
    DeleteDC(dc);
}

TEST_F(Mapping, BackBufferSizeConversions)
{
    // The label view's buffer: 300 x 240 mm in hundredths of a millimetre.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SetMapMode(MM_HIMETRIC);
    // At 0.032 pixels per unit, 30000 becomes 960 and 24000 becomes 768.
    CSize size(30000, 24000);
    dc.HIMETRICtoDP(&size);
    EXPECT_EQ(size, CSize(960, 768));
    CSize lp(30000, 24000);
    dc.LPtoDP(&lp);
    EXPECT_EQ(lp, CSize(960, 768)); // absolute extents: sizes stay positive
    dc.DPtoLP(&lp);
    EXPECT_EQ(lp, CSize(30000, 24000));
    // Outside the constrained modes HIMETRIC goes through the logical inch.
    dc.SetMapMode(MM_TEXT);
    CSize inch(2540, 2540);
    dc.HIMETRICtoDP(&inch);
    EXPECT_EQ(inch, CSize(96, 96));
    dc.DPtoHIMETRIC(&inch);
    EXPECT_EQ(inch, CSize(2540, 2540));
}

TEST_F(Mapping, AnisotropicAndIsotropicExtents)
{
    HDC dc = CreateCompatibleDC(nullptr);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 10, 10, nullptr);
    SetWindowExtEx(dc, 100, 100, nullptr);
    SetViewportOrgEx(dc, 5, 200, nullptr);
    // A negative extent turns the y axis around: 100 logical units map to 50 pixels upwards.
    SetViewportExtEx(dc, 200, -50, nullptr);
    POINT p { 60, 30 };
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 105); // (60-10)*2 + 5
    EXPECT_EQ(p.y, 190); // (30-10)*-0.5 + 200
    DPtoLP(dc, &p, 1);
    EXPECT_EQ(p.x, 60);
    EXPECT_EQ(p.y, 30);
    // Fixed modes ignore extents.
    SetMapMode(dc, MM_TEXT);
    // The call leaves the extent at the 1 that MM_TEXT fixes.
    SetWindowExtEx(dc, 7, 7, nullptr);
    SIZE ext;
    GetWindowExtEx(dc, &ext);
    EXPECT_EQ(ext.cx, 1);
    // Isotropic keeps logical units square: the larger scale gives way.
    SetMapMode(dc, MM_ISOTROPIC);
    // The window extent is set before the viewport extent, because the isotropic adjustment is
    // made against it. The scales are 400 / 100 = 4 and 200 / 100 = 2, so the x extent shrinks to
    // 200 to match the smaller one.
    SetWindowExtEx(dc, 100, 100, nullptr);
    SetViewportExtEx(dc, 400, 200, nullptr);
    GetViewportExtEx(dc, &ext);
    EXPECT_EQ(ext.cx, 200);
    EXPECT_EQ(ext.cy, 200);
    DeleteDC(dc);
}

TEST_F(Mapping, ShapesAndPensInHimetric)
{
    Canvas canvas(40, 40);
    SetMapMode(canvas.dc(), MM_HIMETRIC);
    SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    Rectangle(canvas.dc(), 0, 0, 1000, -1000); // 1 cm: 32 pixels
    // 1000 units are 32 pixels, and a rectangle drawn without a pen ends one pixel earlier, which
    // leaves 31.
    EXPECT_EQ(canvas.inkBox(), QRect(0, 0, 31, 31)) << canvas.art();

    // A pen 50 hundredths of a millimetre wide is 1.6 pixels: two.
    Canvas line(40, 40);
    SetMapMode(line.dc(), MM_HIMETRIC);
    HPEN pen = CreatePen(PS_SOLID, 50, kBlack);
    SelectObject(line.dc(), pen);
    MoveToEx(line.dc(), 0, -500, nullptr);
    LineTo(line.dc(), 1000, -500);
    EXPECT_EQ(line.inkBox().height(), 2) << line.art();
    SelectObject(line.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

TEST_F(Mapping, BlitBetweenMetricDcsKeepsThePictureUpright)
{
    Canvas src(32, 32), dst(32, 32);
    SetPixel(src.dc(), 0, 0, RGB(255, 0, 0)); // top-left
    SetMapMode(src.dc(), MM_HIMETRIC);
    SetMapMode(dst.dc(), MM_HIMETRIC);
    // With y pointing up, the height must be negative to reach down the canvas: -1000 covers rows
    // 0 to 31. The red pixel staying at the top shows that the two flipped axes cancel out.
    BitBlt(dst.dc(), 0, 0, 1000, -1000, src.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(dst.at(0, 0), RGB(255, 0, 0));
}

TEST(Clip, RegionLimitsAFill)
{
    Canvas canvas(20, 20);
    HRGN rgn = CreateEllipticRgn(4, 4, 16, 16);
    SelectClipRgn(canvas.dc(), rgn);
    DeleteObject(rgn); // the DC keeps a copy
    RECT all { 0, 0, 20, 20 };
    FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(canvas.inkBox(), QRect(QPoint(4, 4), QPoint(15, 15))) << canvas.art();
    EXPECT_EQ(canvas.at(4, 4), kWhite); // corner of the box, outside the ellipse
    EXPECT_EQ(canvas.at(10, 10), kBlack);
    SelectClipRgn(canvas.dc(), nullptr);
    FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Once the clip is removed the same fill covers all 20 x 20 = 400 pixels.
    EXPECT_EQ(canvas.count(kBlack), 400);
}

TEST(Clip, RegionsAreInDeviceUnitsAndRectanglesInLogicalUnits)
{
    Canvas canvas(20, 20);
    SetWindowOrgEx(canvas.dc(), -5, 0, nullptr); // logical 0 is device 5
    HRGN rgn = CreateRectRgn(0, 0, 10, 10);
    // The region stays at device 0 to 9 despite the moved origin. Intersected with device columns
    // 5 to 7 it leaves those columns and rows 0 to 9.
    SelectClipRgn(canvas.dc(), rgn);
    DeleteObject(rgn);
    IntersectClipRect(canvas.dc(), 0, 0, 3, 20); // device 5..7
    RECT all { -10, 0, 20, 20 };
    FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(canvas.inkBox(), QRect(QPoint(5, 0), QPoint(7, 9))) << canvas.art();
    RECT box;
    // The clip box comes back in logical units: device 5 to 8 minus the offset of 5 is 0 to 3,
    // with the right edge exclusive.
    EXPECT_EQ(GetClipBox(canvas.dc(), &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 3);
    EXPECT_EQ(box.bottom, 10);
    // Cutting rows 0 to 4 off the full width leaves one rectangle, rows 5 to 9, so the region is
    // still simple. Row 2 is now hidden and row 7 visible.
    EXPECT_EQ(ExcludeClipRect(canvas.dc(), 0, 0, 3, 5), SIMPLEREGION);
    EXPECT_FALSE(PtVisible(canvas.dc(), 1, 2));
    EXPECT_TRUE(PtVisible(canvas.dc(), 1, 7));
}

TEST(Clip, SaveAndRestoreBringBackObjectsAttributesAndClip)
{
    Canvas canvas(10, 10);
    HDC dc = canvas.dc();
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    int level = SaveDC(dc);
    EXPECT_EQ(level, 1);
    SelectObject(dc, red);
    SetTextColor(dc, RGB(1, 2, 3));
    SetMapMode(dc, MM_HIMETRIC);
    IntersectClipRect(dc, 0, 0, 100, -100);
    EXPECT_EQ(SaveDC(dc), 2);
    // A positive number names a saved level, while -1 means the most recent one. Going back to
    // level 1 empties the stack, so the later call with -1 fails.
    EXPECT_TRUE(RestoreDC(dc, 1)); // drops level 2 too
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    // GetClipRgn copies into an existing region, so one has to be made first. It returns 0 when
    // the DC has no clip region, as it had none at the time of the first save.
    HRGN probe = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(GetClipRgn(dc, probe), 0);
    DeleteObject(probe);
    EXPECT_FALSE(RestoreDC(dc, -1)); // nothing left
    // The restore put the black pen back, so the red one is no longer selected and can be deleted.
    DeleteObject(red);
}
