// Rendering, zoom and scrolling: the zoom's steps, the page's place in the window, the
// surfaces sized for large windows and pages, the disc's ring, the grid and the spine lines.
#include "labelapp/view/ZoomStep.h"
#include "labelapp/view/tests/ViewTesting.h"
#include "labeldoc/objects/Numbers.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/win/Messages.h"
#include "platform/win/wintypes.h"
#include "resources/zelvane/resource.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace
{
// In the 0xRRGGBB order that surfacePixel returns. A COLORREF has red in its low byte, so RGB(255,
// 0, 0) itself would not compare equal to this.
constexpr unsigned kRed = 0xFF0000;

class Render : public ViewTest
{
protected:
    // Marks the back buffer, so a command that renders shows by wiping the mark.
    void markBackBuffer() { ::SetPixelV(view()->BackBuffer().m_hDC, 0, 0, RGB(1, 2, 3)); }
    bool backBufferMarked() { return ::GetPixel(view()->BackBuffer().m_hDC, 0, 0) == RGB(1, 2, 3); }
    // The background turns red only after the page switch, so RenderPage has to draw again with
    // the new colour, and paint must run before surfacePixel reads the result. Tests can then tell
    // page pixels (kRed) from hatch, lines and holes.
    void showPage(int index)
    {
        view()->SendMessage(WM_SELECT_PAGE, index);
        page()->m_crBackground = RGB(255, 0, 0);
        view()->RenderPage();
        paint();
    }
    int pageWidthPixels() const { return view()->PagePixelSize().cx; }
};
} // namespace

TEST_F(Render, ZoomStepsStayOnFifthsBetweenPointSixAndTwo)
{
    const struct {
        std::vector<UINT> commands;
        float zoom;
        // Whether the last command of the list draws the page again. At either end of the range a
        // further step leaves the zoom as it is and must not render.
        bool lastRendered;
    } cases[] = {
        { { ID_ZOOM_OUT, ID_ZOOM_OUT, ID_ZOOM_OUT, ID_ZOOM_OUT }, 0.6f, true },
        { { ID_ZOOM_OUT, ID_ZOOM_OUT, ID_ZOOM_OUT, ID_ZOOM_OUT, ID_ZOOM_OUT }, 0.6f, false },
        // The float path went below 0.6 here.
        { { ID_ZOOM_100, ID_ZOOM_OUT, ID_ZOOM_OUT }, 0.6f, true },
        { { ID_ZOOM_100, ID_ZOOM_OUT, ID_ZOOM_OUT, ID_ZOOM_OUT }, 0.6f, false },
        { { ID_ZOOM_IN, ID_ZOOM_IN, ID_ZOOM_IN }, 2.0f, true },
        { { ID_ZOOM_IN, ID_ZOOM_IN, ID_ZOOM_IN, ID_ZOOM_IN }, 2.0f, false },
        { { ID_ZOOM_OUT, ID_ZOOM_IN }, 1.4f, true },
        { { ID_ZOOM_100 }, 1.0f, true },
    };
    // The cases share one view, so the zoom left by the previous case has to be undone by commands
    // first.
    for (const auto& c : cases) {
        // Start from 1.4 each time.
        while (view()->ZoomStep() > kStartZoomStep)
            command(ID_ZOOM_OUT);
        while (view()->ZoomStep() < kStartZoomStep)
            command(ID_ZOOM_IN);
        for (size_t i = 0; i < c.commands.size(); ++i) {
            // Marked just before the last command, so rendering by the earlier ones has no say in
            // the result.
            if (i + 1 == c.commands.size())
                markBackBuffer();
            command(c.commands[i]);
        }
        // Compared exactly, not within a tolerance: a zoom built up by adding 0.2 repeatedly could
        // drift from the literal and fail here.
        EXPECT_EQ(g_fZoom, c.zoom) << c.commands.size() << " commands";
        EXPECT_EQ(backBufferMarked(), !c.lastRendered) << c.commands.size() << " commands";
    }
}

TEST_F(Render, ThePageIsCentredWhenTheWindowIsWider)
{
    command(ID_ZOOM_100);
    const int width = pageWidthPixels();
    ASSERT_EQ(width, page()->m_nWidth / 10);
    const int height = view()->PagePixelSize().cy;
    // Tall enough for no scroll bar to take its width.
    clientSize(width + 220, height + 100);
    // The three margins fit half the spare room plus 10 pixels: 220 / 2 + 10 = 120, 100 / 2 + 10 =
    // 60, and below 20 / 2 + 10 = 20.
    EXPECT_EQ(view()->Geometry().MarginX(), 120);
    EXPECT_EQ(view()->Geometry().MarginY(), 60);
    clientSize(width + 20, height + 100);
    EXPECT_EQ(view()->Geometry().MarginX(), 20);
}

TEST_F(Render, SurfacesCoverLargeWindowsAndLargePages)
{
    // A window beyond 1280 x 1024 shows the hatch to its far corner.
    clientSize(1900, 1060);
    showPage(1);
    EXPECT_GE(view()->WorkSize().cx, 1900);
    EXPECT_GE(view()->WorkSize().cy, 1060);
    EXPECT_NE(surfacePixel(1895, 1055), 0u);
    // The back page at zoom 2.0 is wider than 300 mm: its right edge is still drawn.
    command(ID_ZOOM_IN);
    // Three steps lead from 1.4 over 1.6 and 1.8 to 2.0.
    command(ID_ZOOM_IN);
    command(ID_ZOOM_IN);
    // The exports draw any page through the back buffer: it holds the largest while the
    // disc is shown.
    showPage(0);
    EXPECT_GE(view()->BackBuffer().m_logicalWidth, Zoomed(doc()->m_pages[3].m_nWidth));
    showPage(3);
    const int width = pageWidthPixels();
    ASSERT_GT(width, 3000);
    // The page covers the columns from MarginX to MarginX + width - 1, so this one lies just
    // inside its right edge.
    const int right = view()->Geometry().MarginX() + width - 2;
    EXPECT_EQ(surfacePixel(right, view()->Geometry().MarginY() + 10), kRed);
    // The work surface is addressed without the scroll offset, so the same column must still be
    // red after scrolling.
    view()->ScrollToPosition(CPoint(width - 1000, 0));
    paint();
    EXPECT_EQ(surfacePixel(right, view()->Geometry().MarginY() + 10), kRed);
}

TEST_F(Render, TheDiscShowsTheHatchThroughItsHole)
{
    command(ID_ZOOM_100);
    showPage(0);
    const int w = pageWidthPixels();
    // Half the width serves for both directions, as the disc is taken to be as high as it is wide.
    const int cx = view()->Geometry().MarginX() + w / 2, cy = view()->Geometry().MarginY() + w / 2;
    EXPECT_NE(surfacePixel(cx, cy), kRed);
    // A quarter of the width from the centre lies on the ring, while the page's corner in the next
    // check lies outside the disc.
    EXPECT_EQ(surfacePixel(cx + w / 4, cy), kRed);
    EXPECT_NE(surfacePixel(view()->Geometry().MarginX() + 5, view()->Geometry().MarginY() + 5), kRed);
}

TEST_F(Render, TheGridCoversThePageAtEveryZoom)
{
    doc()->m_bShowGrid = TRUE;
    // From 1.4, four steps out reach 0.6 and the fifth changes nothing; five steps in then lead
    // from 0.6 to 1.6. The two rounds therefore run at 0.6 and 1.6.
    for (UINT zoom : { ID_ZOOM_OUT, ID_ZOOM_IN }) {
        for (int i = 0; i < 5; ++i)
            command(zoom);
        showPage(1);
        // Grid lines are 500 document units apart, and a pixel is ten units at zoom 1: 500 * 0.6 /
        // 10 = 30 pixels, and 80 at zoom 1.6.
        const int step = int(500 * g_fZoom / 10);
        const CSize size = view()->PagePixelSize();
        const int mx = view()->Geometry().MarginX(), my = view()->Geometry().MarginY();
        // The integer division rounds down to the last line still on the page. With 725 pixels and
        // a step of 80, 724 / 80 gives 9, so the line is at offset 720.
        const int lastX = mx + (size.cx - 1) / step * step, lastY = my + (size.cy - 1) / step * step;
        SCOPED_TRACE(g_fZoom);
        EXPECT_EQ(surfacePixel(mx + step, my + step), 0u);
        EXPECT_EQ(surfacePixel(lastX, lastY), 0u);
        // The pixel right after a crossing is red only if the vertical line is one pixel wide, one
        // below the horizontal line's row being left out.
        EXPECT_EQ(surfacePixel(mx + step + 1, my + step), kRed);
        EXPECT_EQ(surfacePixel(mx, my), kRed);
    }
}

TEST_F(Render, SpineLinesKeepTheirDistanceAtEveryZoom)
{
    for (UINT zoom : { ID_ZOOM_OUT, ID_ZOOM_IN }) {
        for (int i = 0; i < 5; ++i)
            command(zoom);
        showPage(3);
        const int mx = view()->Geometry().MarginX(), y = view()->Geometry().MarginY() + 30;
        const int width = pageWidthPixels();
        SCOPED_TRACE(g_fZoom);
        // The distance is 80 window pixels from either edge at both zooms, so unlike the grid's
        // step it does not scale.
        EXPECT_EQ(surfacePixel(mx + 80, y), 0u);
        EXPECT_EQ(surfacePixel(mx + width - 80, y), 0u);
        EXPECT_EQ(surfacePixel(mx + 81, y), kRed);
    }
}

TEST_F(Render, SelectingTheCurrentPageAgainRefreshesTheBar)
{
    CBaseObject* shape = addShape(1000, -1000, 2000, 2000);
    // Put into the list directly, so the recorded calls come from the page message alone.
    page()->m_selection.AddTail(shape);
    bar().setCalls.clear();
    markBackBuffer();
    view()->SendMessage(WM_SELECT_PAGE, 0);
    ASSERT_EQ(bar().setCalls.size(), 2u);
    // The bar is first emptied and then given the shape again, so it cannot take the second call
    // for a repeat of what it already shows.
    EXPECT_EQ(bar().setCalls[0], nullptr);
    EXPECT_EQ(bar().setCalls[1], shape);
    EXPECT_FALSE(backBufferMarked());
}

// An idle view takes no timer; with a selection each step of the ants changes the window only
// along the outlines.
TEST_F(Render, TheAntsMarchOnlyOverASelectionAndRedrawOnlyItsOutline)
{
    // Runs the event loop for the given time, which lets real timers fire.
    auto pumpFor = [](int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    paint();
    DWORD phase = g_nAntsPhase;
    pumpFor(300);
    EXPECT_EQ(g_nAntsPhase, phase) << "ants without a selection";

    CBaseObject* shape = addShape(1000, -1000, 2000, 2000);
    view()->SelectObject(shape);
    paint();
    phase = g_nAntsPhase;
    QElapsedTimer clock;
    clock.start();
    // Waits for the first step instead of a fixed time, with five seconds as the limit on a slow
    // machine.
    while (g_nAntsPhase == phase && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_NE(g_nAntsPhase, phase) << "no ants over the selection";

    // Whatever else the window shows stays as it is while the outline marches.
    CRect client;
    view()->GetClientRect(&client);
    const COLORREF mark = RGB(255, 0, 255);
    {
        CClientDC window(view());
        // The colour goes on the window only, not on the work surface. Pixels that the next step
        // repaints take the surface's colour, and the others keep this one.
        window.FillSolidRect(client, mark);
    }
    view()->SendMessage(WM_TIMER, CZelvaneView::kAntsTimer);
    CClientDC window(view());
    const CPoint scroll = view()->GetDeviceScrollPosition();
    RECT edges[4];
    ASSERT_EQ(shape->TrackerRects(
                  &view()->WorkSurface(), view()->Geometry().MarginX(), view()->Geometry().MarginY(), edges),
        4);
    // TrackerRects fills the array with the top edge first and the left edge last.
    const CRect top = edges[0], left = edges[3];
    int outline = 0;
    // The rectangles are in surface coordinates, so the scroll position is taken off to find the
    // same pixel in the window.
    for (int x = top.left; x < top.right; ++x, ++outline)
        ASSERT_EQ(window.GetPixel(x - scroll.x, top.top - scroll.y),
            ::GetPixel(view()->WorkSurface().m_hDC, x, top.top))
            << "top edge at " << x;
    for (int y = left.top; y < left.bottom; ++y, ++outline)
        ASSERT_EQ(window.GetPixel(left.left - scroll.x, y - scroll.y),
            ::GetPixel(view()->WorkSurface().m_hDC, left.left, y))
            << "left edge at " << y;
    // Guards against empty edges, for which both loops would pass without comparing anything. At
    // zoom 1.4 an edge of 2000 units is about 280 pixels long.
    EXPECT_GT(outline, 100);
    const CPoint centre = CRect(top.left, top.top, top.right, left.bottom).CenterPoint();
    const CPoint inside(centre.x - scroll.x, centre.y - scroll.y);
    for (CPoint p : { inside, CPoint(2, 2), CPoint(client.right - 3, client.bottom - 3) })
        EXPECT_EQ(window.GetPixel(p), mark) << p.x << "," << p.y;

    // Without a selection the timer stops again.
    view()->DeselectAll();
    paint();
    // Gives a tick that is already due time to pass before the phase is read.
    pumpFor(100);
    phase = g_nAntsPhase;
    pumpFor(300);
    EXPECT_EQ(g_nAntsPhase, phase) << "ants after the selection went";
}

TEST_F(Render, TheAntsTimerMovesThePhaseWithoutRendering)
{
    CBaseObject* shape = addShape(1000, -1000, 2000, 2000);
    view()->SelectObject(shape);
    paint();
    const DWORD phase = g_nAntsPhase;
    markBackBuffer();
    view()->SendMessage(WM_TIMER, CZelvaneView::kAntsTimer);
    view()->SendMessage(WM_TIMER, CZelvaneView::kAntsTimer);
    // No events are pumped after the phase was read, so the two sent messages alone account for
    // the two steps.
    EXPECT_EQ(g_nAntsPhase, phase + 2);
    EXPECT_TRUE(backBufferMarked());
}
