// The view's gesture and page geometry on their own.
#include "labelapp/view/ViewGeometry.h"
#include "labelapp/view/ViewGesture.h"

#include <gtest/gtest.h>

// Exercises the view's two helpers with plain numbers, without a window or document. One fits
// margins around a page and uses them to turn surface points into page pixels, so the margins have
// to be fitted before converting. The other holds the state of a mouse gesture: a hover sets the
// drag mode, a press acts on it, and a release or an early end clears it.
TEST(ViewGeometry, APageSmallerThanTheClientIsCentredElseItKeepsTheMargin)
{
    // The spare room plus 20 is halved, and a result below 20 is raised to 20: (620 - 400 + 20) /
    // 2 = 120, but (620 - 1000 + 20) / 2 = -180 gives 20.
    struct Case {
        CSize page, client;
        int x, y;
    } cases[] = {
        { { 400, 300 }, { 620, 400 }, 120, 60 }, // centred both ways
        { { 600, 380 }, { 620, 400 }, 20, 20 }, // less than a margin to spare: the margin
        { { 599, 379 }, { 620, 400 }, 20, 20 }, // (620 - 599 + 20) / 2 rounds down to the margin
        { { 1000, 300 }, { 620, 400 }, 20, 60 }, // wider than the client
        { { 0, 0 }, { 0, 0 }, 20, 20 }, // no client yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.page.cx << "x" << c.page.cy);
        CViewGeometry g;
        g.FitMargins(c.page, c.client);
        EXPECT_EQ(g.MarginX(), c.x);
        EXPECT_EQ(g.MarginY(), c.y);
    }
}

TEST(ViewGeometry, ClientSurfaceAndPagePixels)
{
    CViewGeometry g;
    g.FitMargins({ 400, 300 }, { 620, 400 });
    const CPoint surface = CViewGeometry::ClientToSurface({ 5, 7 }, { 100, 30 });
    EXPECT_EQ(surface, CPoint(105, 37));
    // A point in the margin gives negative page pixels instead of being clamped: 105 - 120 and 37
    // - 60.
    EXPECT_EQ(g.SurfaceToPagePixel(surface), CPoint(-15, -23));
    EXPECT_EQ(g.SurfaceToPagePixels(CRect(120, 60, 130, 70)), CRect(0, 0, 10, 10));
    // Reset puts both margins back to 20, hence 105 - 20 = 85 and 37 - 20 = 17.
    g.ResetMargins();
    EXPECT_EQ(g.SurfaceToPagePixel(surface), CPoint(85, 17));
}

TEST(ViewGesture, ABandFromPressToReleaseAndAnEndBeforeTheRelease)
{
    CViewGesture g;
    EXPECT_FALSE(g.ButtonDown());
    EXPECT_EQ(g.DragMode(), CViewGesture::dragIdle);
    // The first point becomes the anchor, the second the position that the next move is compared
    // with.
    g.Press({ 120, 80 }, { 20, 30 });
    g.StartBand();
    EXPECT_TRUE(g.RubberBand());
    EXPECT_EQ(g.Anchor(), CPoint(120, 80));
    EXPECT_FALSE(g.MoveTo({ 20, 30 })); // where the press was
    EXPECT_TRUE(g.MoveTo({ 40, 50 }));
    EXPECT_EQ(g.LastMove(), CPoint(40, 50));
    EXPECT_TRUE(g.Release());
    EXPECT_FALSE(g.RubberBand());
    EXPECT_FALSE(g.Release()); // a second release finds no gesture

    int object = 0;
    // Serves only as a non-null identity; reading through it as an object would be invalid.
    auto* handleOwner = reinterpret_cast<CBaseObject*>(&object);
    // The hovered handle makes the following press a resize, without a Start call.
    g.Hover(3, handleOwner);
    g.Press({ 0, 0 }, { 0, 0 });
    EXPECT_TRUE(g.Resizing());
    EXPECT_FALSE(g.Moving());
    g.End(); // e.g. the object is deleted under the drag
    EXPECT_FALSE(g.ButtonDown());
    EXPECT_FALSE(g.Resizing());
    EXPECT_EQ(g.DragObject(), nullptr);
    EXPECT_EQ(g.DragMode(), CViewGesture::dragIdle);
    EXPECT_FALSE(g.Release());

    g.Press({ 0, 0 }, { 0, 0 });
    g.StartMove();
    EXPECT_TRUE(g.Moving());
    EXPECT_FALSE(g.Resizing()); // moving is not a handle
}

TEST(ViewGesture, TheCursorIsTheToolsElseTheDragModes)
{
    // Mode 0 is a handle with its own cursor, not the idle state.
    struct Case {
        int tool, mode, cursor;
    } cases[] = {
        { CViewGesture::toolSelect, CViewGesture::dragIdle, 0 },
        { CViewGesture::toolSelect, CViewGesture::dragMove, 131 },
        { CViewGesture::toolSelect, 0, 135 },
        { CViewGesture::toolSelect, 3, 132 },
        { CViewGesture::toolSelect, CViewGesture::dragCorner, 204 },
        { CViewGesture::toolRectangle, CViewGesture::dragMove, 104 },
        { CViewGesture::toolImage, CViewGesture::dragIdle, 154 },
        { CViewGesture::toolCirText, 1, 133 }, // a tool without a cursor of its own
        { CViewGesture::toolSelect, -1, 0 },
        { CViewGesture::toolSelect, 11, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tool << "/" << c.mode);
        CViewGesture g;
        g.SetTool(c.tool);
        g.Hover(c.mode, nullptr);
        EXPECT_EQ(g.CursorId(), c.cursor);
    }
}
