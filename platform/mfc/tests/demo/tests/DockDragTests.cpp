// Bars of the frame demo dragged with the mouse: between sides, out to float and back, the
// outline, Control and Escape, the sides a bar may take, double clicks, and the state saved.
#include "platform/mfc/bars/MiniFrameWnd.h"
#include "platform/mfc/tests/demo/framedemo_res.h"
#include "platform/mfc/tests/demo/tests/DemoFixture.h"

#include <QGuiApplication>
#include <QScreen>
#include <vector>

namespace
{

// Drives the demo's bars with synthetic mouse messages and checks where they end up, without a
// real pointer. A drag starts with a button press sent to the bar or to its floating frame; later
// moves and the release go to whichever window holds the capture, with screen points turned into
// that window's coordinates. Tests read the running drag through CDockContext::Active(), which is
// null once the drag is over. Rectangles are compared in screen coordinates and have to be
// measured again after each docking, since docking shifts the neighbouring bars and the view.
class DockDrag : public Demo
{
protected:
    void SetUp() override
    {
        Demo::SetUp();
        start();
        frame()->ShowWindow(SW_SHOW);
        QCoreApplication::processEvents();
    }
    static CRect screenRect(CWnd* w)
    {
        CRect r;
        w->GetWindowRect(&r);
        return r;
    }
    // The frame's client area on the screen.
    CRect client()
    {
        CRect r;
        frame()->GetClientRect(&r);
        frame()->ClientToScreen(&r);
        return r;
    }
    CRect viewRect() { return screenRect(frame()->GetDlgItem(CFrameWnd::AFX_IDW_PANE_FIRST_ID)); }
    // The mouse message `msg` at `screen` to the window holding the capture.
    static void toCapture(UINT msg, CPoint screen, UINT keys)
    {
        // A press must have come first: without a capture the assertion fails and nothing is sent.
        CWnd* capture = CWnd::GetCapture();
        ASSERT_NE(capture, nullptr);
        capture->ScreenToClient(&screen);
        capture->SendMessage(msg, keys, MAKELPARAM(screen.x, screen.y));
    }
    // Presses `bar` at `handle` (client), moves through `path` (screen) and releases at its end.
    void drag(CControlBar& bar, CPoint handle, const std::vector<CPoint>& path, UINT keys = 0)
    {
        // The handle is in the bar's client coordinates but the path is in screen coordinates. The
        // path needs at least one point, as the release happens at its last.
        bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(handle.x, handle.y));
        for (CPoint p : path)
            toCapture(WM_MOUSEMOVE, p, MK_LBUTTON | keys);
        // The release carries no MK_LBUTTON, since the button is already up by then.
        toCapture(WM_LBUTTONUP, path.back(), keys);
    }
    const CPoint gripper { 3, 3 }; // a toolbar's gripper, across or along
    const CPoint title { 40, 6 }; // a sizing bar's title strip
};

TEST_F(DockDrag, ReleasingOverASideDocksThereOrFloatsWhereNoSideTakesIt)
{
    // Each case names a pointer target and the expected side separately, because Control or a
    // forbidden side makes the bar float even though the pointer is at an edge.
    CDemoFrame* f = frame();
    struct Case {
        const char* what;
        CControlBar* bar;
        CPoint handle;
        DWORD towards; // the frame's edge the pointer goes to, 0 for the view's middle
        UINT keys;
        DWORD expected; // 0: floating
    } cases[] = {
        { "toolbar right to left", &f->m_wndToolBar2, gripper, CBRS_ALIGN_LEFT, 0, CBRS_ALIGN_LEFT },
        { "toolbar right to bottom", &f->m_wndToolBar2, gripper, CBRS_ALIGN_BOTTOM, 0, CBRS_ALIGN_BOTTOM },
        { "sizing bar left to right", &f->m_wndGallery, title, CBRS_ALIGN_RIGHT, 0, CBRS_ALIGN_RIGHT },
        { "toolbar to the view floats", &f->m_wndToolBar2, gripper, 0, 0, 0 },
        { "Control keeps it floating", &f->m_wndToolBar2, gripper, CBRS_ALIGN_LEFT, MK_CONTROL, 0 },
        { "top-only toolbar refuses left", &f->m_wndToolBar, gripper, CBRS_ALIGN_LEFT, 0, 0 },
        { "top-only toolbar refuses bottom", &f->m_wndToolBar, gripper, CBRS_ALIGN_BOTTOM, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier case may have left a bar elsewhere or floating, so the same starting layout
        // is set up for each one.
        f->DockControlBar(&f->m_wndToolBar, AFX_IDW_DOCKBAR_TOP);
        f->DockControlBar(&f->m_wndToolBar2, AFX_IDW_DOCKBAR_RIGHT);
        f->DockControlBar(&f->m_wndGallery, AFX_IDW_DOCKBAR_LEFT);
        CRect area = client(), view = viewRect();
        CPoint mid = view.CenterPoint();
        // Targets lie 3 pixels inside the client area's edge: with area.left at 30 the pointer
        // goes to x = 33.
        CPoint target = c.towards == CBRS_ALIGN_LEFT ? CPoint(area.left + 3, mid.y)
            : c.towards == CBRS_ALIGN_RIGHT          ? CPoint(area.right - 3, mid.y)
            : c.towards == CBRS_ALIGN_BOTTOM         ? CPoint(mid.x, area.bottom - 3)
                                                     : mid;
        // Taken before the press, while the bar is still in its starting place.
        CPoint start = screenRect(c.bar).TopLeft() + c.handle;
        c.bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | c.keys, MAKELPARAM(c.handle.x, c.handle.y));
        // A short move comes before the jump to the target, so the outline has to follow the
        // pointer from one place to another.
        toCapture(WM_MOUSEMOVE, start + CPoint(30, 30), MK_LBUTTON | c.keys);
        toCapture(WM_MOUSEMOVE, target, MK_LBUTTON | c.keys);
        // The outline follows the pointer, thin over a side the bar takes, thick otherwise.
        CDockContext* drag = CDockContext::Active();
        ASSERT_NE(drag, nullptr);
        EXPECT_TRUE(drag->IsDragging());
        EXPECT_TRUE(drag->OutlineRect().PtInRect(target));
        // The thickness follows the expected result, not the pointer: with Control held at the
        // left edge the outline is still thick.
        EXPECT_EQ(drag->OutlineThickness(),
            c.expected ? (int)CDockContext::thinOutline : (int)CDockContext::thickOutline);
        // Copied before the release, which ends the drag; the floating case below compares the
        // window with it.
        CRect outline = drag->OutlineRect();
        toCapture(WM_LBUTTONUP, target, c.keys);
        EXPECT_EQ(CDockContext::Active(), nullptr);
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
        QCoreApplication::processEvents();
        if (c.expected) {
            EXPECT_FALSE(c.bar->IsFloating());
            EXPECT_EQ(c.bar->m_dwDockedSide, c.expected);
            // Against the frame's edge: the outermost bar of its side.
            CRect r = screenRect(c.bar);
            // The gap between the bar and the frame's edge on its side. Any other bar further out
            // would make it greater than 0.
            int edge = c.expected == CBRS_ALIGN_LEFT ? r.left - area.left
                : c.expected == CBRS_ALIGN_RIGHT     ? area.right - r.right
                                                     : area.bottom - r.bottom;
            EXPECT_EQ(edge, 0);
            EXPECT_FALSE(viewRect().IntersectRect(viewRect(), r)); // the view made room
        } else {
            ASSERT_TRUE(c.bar->IsFloating());
            // The floating window opens with its corner where the outline's corner was at the
            // release.
            EXPECT_EQ(screenRect(c.bar->m_pMiniFrame).TopLeft(), outline.TopLeft());
            EXPECT_TRUE(c.bar->IsVisible());
        }
    }
}

TEST_F(DockDrag, ABarDroppedAmongASidesBarsTakesThePlaceItWasDroppedAt)
{
    CDemoFrame* f = frame();
    // Over the outer half of the gallery: outside it; over its inner half: between it and the view.
    CRect gallery = screenRect(&f->m_wndGallery);
    // The second toolbar starts on the right, where the frame docks it when created; 20 pixels in
    // from the gallery's left edge is its outer half.
    drag(f->m_wndToolBar2, gripper, { CPoint(gallery.left + 20, gallery.CenterPoint().y) });
    ASSERT_EQ(f->m_wndToolBar2.m_dwDockedSide, (DWORD)CBRS_ALIGN_LEFT);
    CRect bar = screenRect(&f->m_wndToolBar2);
    // Measured again, because the toolbar now sits outside the gallery and has pushed it to the
    // right.
    gallery = screenRect(&f->m_wndGallery);
    EXPECT_EQ(bar.left, client().left);
    EXPECT_EQ(gallery.left, bar.right);

    // Same bar, now dropped 20 pixels short of the gallery's inner edge, so the order from the
    // frame's edge becomes gallery, toolbar, view.
    drag(f->m_wndToolBar2, gripper, { CPoint(gallery.right - 20, gallery.CenterPoint().y) });
    bar = screenRect(&f->m_wndToolBar2);
    gallery = screenRect(&f->m_wndGallery);
    EXPECT_EQ(gallery.left, client().left);
    EXPECT_EQ(bar.left, gallery.right);
    EXPECT_EQ(viewRect().left, bar.right);
}

TEST_F(DockDrag, EscapeOrTheRightButtonCancelsAndAClickIsNoDrag)
{
    CDemoFrame* f = frame();
    CToolBar& bar = f->m_wndToolBar2;
    CRect before = screenRect(&bar);
    CPoint left(client().left + 3, viewRect().CenterPoint().y);
    // Way 0 cancels with Escape, way 1 with the right button, and way 2 presses and releases
    // without moving.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(gripper.x, gripper.y));
        if (way < 2)
            toCapture(WM_MOUSEMOVE, left, MK_LBUTTON);
        if (way == 0) {
            // Escape reaches the drag wherever the focus is: here the view's key route.
            MSG key { f->GetDlgItem(CFrameWnd::AFX_IDW_PANE_FIRST_ID)->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1, 0,
                {} };
            // TRUE means the key was consumed, so the view does not get the Escape as well.
            EXPECT_TRUE(app.PreTranslateMessage(&key));
        } else if (way == 1) {
            toCapture(WM_RBUTTONDOWN, left, MK_LBUTTON | MK_RBUTTON);
        }
        // A cancel ends the context at once, while a plain press keeps it active until the button
        // comes up.
        EXPECT_EQ(CDockContext::Active(), way == 2 ? bar.m_pDockContext : nullptr);
        // A user still lets go of the button after a cancel. With the capture gone that release
        // goes to the bar itself, and it must not dock or move anything.
        if (CWnd::GetCapture())
            toCapture(WM_LBUTTONUP, way == 2 ? before.TopLeft() + gripper : left, 0);
        else
            bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(gripper.x, gripper.y));
        EXPECT_EQ(CDockContext::Active(), nullptr);
        EXPECT_FALSE(bar.IsFloating());
        EXPECT_EQ(bar.m_dwDockedSide, (DWORD)CBRS_ALIGN_RIGHT);
        // The whole rectangle is compared, so a shift within the same side would fail too.
        EXPECT_EQ(screenRect(&bar), before);
    }
    // Control pressed during the drag turns a docking drop into a floating one.
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(gripper.x, gripper.y));
    toCapture(WM_MOUSEMOVE, left, MK_LBUTTON);
    EXPECT_EQ(CDockContext::Active()->OutlineThickness(), (int)CDockContext::thinOutline);
    // The key alone must change the outline, with no mouse move after it.
    bar.SendMessage(WM_KEYDOWN, VK_CONTROL, 1);
    EXPECT_EQ(CDockContext::Active()->OutlineThickness(), (int)CDockContext::thickOutline);
    toCapture(WM_LBUTTONUP, left, MK_CONTROL);
    EXPECT_TRUE(bar.IsFloating());
}

TEST_F(DockDrag, AFloatingBarsCaptionDragsItToASide)
{
    CDemoFrame* f = frame();
    CToolBar& bar = f->m_wndToolBar2;
    f->FloatControlBar(&bar, CPoint(300, 250));
    ASSERT_TRUE(bar.IsFloating());
    CMiniFrameWnd* mini = bar.m_pMiniFrame;
    // The grip is 10 pixels right of and 2 below the window's corner.
    CPoint caption = screenRect(mini).TopLeft() + CPoint(10, 2);
    // Non-client mouse messages carry screen coordinates, so the point is passed unconverted,
    // unlike in the presses on a docked bar.
    mini->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(caption.x, caption.y));
    CPoint bottom(viewRect().CenterPoint().x, client().bottom - 3);
    toCapture(WM_MOUSEMOVE, bottom, MK_LBUTTON);
    EXPECT_EQ(CDockContext::Active()->OutlineThickness(), (int)CDockContext::thinOutline);
    toCapture(WM_LBUTTONUP, bottom, 0);
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_EQ(bar.m_dwDockedSide, (DWORD)CBRS_ALIGN_BOTTOM);
    // Docking has to take the bar out of its floating window and give it back to the frame.
    EXPECT_EQ(bar.GetParent(), f);
    CRect r = screenRect(&bar);
    // The toolbar stood upright on the right side; along the bottom it must lie flat.
    EXPECT_GT(r.Width(), r.Height());

    // A bar no side takes only moves.
    CSizingControlBar& props = f->m_wndProps;
    // The frame creates this bar floating and allows it no side.
    ASSERT_TRUE(props.IsFloating());
    caption = screenRect(props.m_pMiniFrame).TopLeft() + CPoint(10, 2);
    props.m_pMiniFrame->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(caption.x, caption.y));
    CPoint top(viewRect().CenterPoint().x, client().top + 3);
    toCapture(WM_MOUSEMOVE, top, MK_LBUTTON);
    toCapture(WM_LBUTTONUP, top, 0);
    EXPECT_TRUE(props.IsFloating());
    // The grip offset is kept: with the pointer released at (400, 60) the window's corner is at
    // (390, 58).
    EXPECT_EQ(screenRect(props.m_pMiniFrame).TopLeft(), top - CSize(10, 2));
}

TEST_F(DockDrag, DoubleClicksFloatAtTheLastPlaceAndDockOnTheLastSide)
{
    CDemoFrame* f = frame();
    struct Case {
        CControlBar* bar;
        CPoint handle;
        DWORD side;
    } cases[]
        = { { &f->m_wndToolBar2, gripper, CBRS_ALIGN_RIGHT }, { &f->m_wndGallery, title, CBRS_ALIGN_LEFT } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        // Floating and then docking gives the bar both a last floating place and a last side for
        // the double clicks to return to.
        f->FloatControlBar(c.bar, CPoint(260, 240));
        f->DockControlBar(c.bar, CFrameWnd::DockBarIdFor(c.side));
        ASSERT_FALSE(c.bar->IsFloating());
        c.bar->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(c.handle.x, c.handle.y));
        ASSERT_TRUE(c.bar->IsFloating());
        EXPECT_EQ(screenRect(c.bar->m_pMiniFrame).TopLeft(), CPoint(260, 240));
        // The hit code says it is the caption; the position is left at 0.
        c.bar->m_pMiniFrame->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
        EXPECT_FALSE(c.bar->IsFloating());
        EXPECT_EQ(c.bar->m_dwDockedSide, c.side);
    }
    // Elsewhere on the bar a double click is the bar's own.
    CRect r;
    // The middle of the first button is clear of the gripper, so the bar must stay docked.
    f->m_wndToolBar2.GetItemRect(0, &r);
    f->m_wndToolBar2.SendMessage(
        WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y));
    EXPECT_FALSE(f->m_wndToolBar2.IsFloating());
}

TEST_F(DockDrag, TheSidesOrderAndFloatingPlacesComeBackFromTheSavedState)
{
    CDemoFrame* f = frame();
    CRect gallery = screenRect(&f->m_wndGallery);
    // Builds a layout unlike the starting one: the toolbar outermost on the left and the gallery
    // floating over the view.
    drag(f->m_wndToolBar2, gripper, { CPoint(gallery.left + 20, gallery.CenterPoint().y) });
    drag(f->m_wndGallery, title, { viewRect().CenterPoint() });
    ASSERT_TRUE(f->m_wndGallery.IsFloating());
    CPoint floated = screenRect(f->m_wndGallery.m_pMiniFrame).TopLeft();
    CRect bar2 = screenRect(&f->m_wndToolBar2);
    f->SaveBarState("barstate");

    // Both bars are moved away after the save, so the checks can pass only if loading puts them
    // back.
    f->DockControlBar(&f->m_wndGallery, AFX_IDW_DOCKBAR_LEFT);
    f->DockControlBar(&f->m_wndToolBar2, AFX_IDW_DOCKBAR_RIGHT);
    f->LoadBarState("barstate");
    EXPECT_EQ(f->m_wndToolBar2.m_dwDockedSide, (DWORD)CBRS_ALIGN_LEFT);
    EXPECT_EQ(screenRect(&f->m_wndToolBar2), bar2);
    ASSERT_TRUE(f->m_wndGallery.IsFloating());
    EXPECT_EQ(screenRect(f->m_wndGallery.m_pMiniFrame).TopLeft(), floated);

    // A floating place saved off every screen (another screen arrangement) comes back on one.
    f->FloatControlBar(&f->m_wndGallery, CPoint(5000, 300));
    // Floating a bar by call accepts a place off the screen; the correction is expected when the
    // state is loaded.
    ASSERT_EQ(screenRect(f->m_wndGallery.m_pMiniFrame).left, 5000);
    f->SaveBarState("barstate");
    f->DockControlBar(&f->m_wndGallery, AFX_IDW_DOCKBAR_LEFT);
    f->LoadBarState("barstate");
    ASSERT_TRUE(f->m_wndGallery.IsFloating());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const CRect back = screenRect(f->m_wndGallery.m_pMiniFrame);
    // Built from corner and size because a QRect's right and bottom are the last pixels inside,
    // one less than in a CRect.
    EXPECT_TRUE(screen.contains(QRect(back.left, back.top, back.Width(), back.Height()))) << back.left;
    // Only the horizontal place was off the screen, so the top must not change.
    EXPECT_EQ(back.top, 300);
    // One the screen still shows enough of to take by its caption stays where it was.
    f->FloatControlBar(&f->m_wndGallery, CPoint(screen.right() - 100, 200));
    f->SaveBarState("barstate");
    f->DockControlBar(&f->m_wndGallery, AFX_IDW_DOCKBAR_LEFT);
    f->LoadBarState("barstate");
    EXPECT_EQ(screenRect(f->m_wndGallery.m_pMiniFrame).TopLeft(), CPoint(screen.right() - 100, 200));

    // Two bars on one side keep their order.
    f->DockControlBar(&f->m_wndGallery, AFX_IDW_DOCKBAR_LEFT, CRect(client().TopLeft(), CSize(4, 4)));
    EXPECT_EQ(screenRect(&f->m_wndGallery).left, client().left);
    f->SaveBarState("barstate");
    // Docking the toolbar at the client area's corner puts it outside the gallery, the reverse of
    // the saved order.
    f->DockControlBar(&f->m_wndToolBar2, AFX_IDW_DOCKBAR_LEFT, CRect(client().TopLeft(), CSize(4, 4)));
    ASSERT_EQ(screenRect(&f->m_wndToolBar2).left, client().left);
    f->LoadBarState("barstate");
    EXPECT_EQ(screenRect(&f->m_wndGallery).left, client().left);
    // After loading, the gallery is outermost again and the toolbar begins exactly where it ends.
    EXPECT_EQ(screenRect(&f->m_wndToolBar2).left, screenRect(&f->m_wndGallery).right);
}

} // namespace
