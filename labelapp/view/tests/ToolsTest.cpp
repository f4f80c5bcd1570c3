// Tools and gestures with a scripted mouse and keys at zoom 1 (one pixel is ten document
// units, the page's corner at client pixel 20, 20): creating, selecting, moving, resizing,
// nudging, and gestures cut short by commands that delete or replace objects.
#include "labelapp/view/tests/ViewTesting.h"
#include "labeldoc/objects/CirText.h"
#include "labeldoc/objects/Shape.h"
#include "labeldoc/objects/Text.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/mfctesting.h"
#include "platform/win/Messages.h"
#include "platform/win/wintypes.h"
#include "resources/zelvane/resource.h"

namespace
{
class Tools : public ViewTest
{
public:
    // The base class opens the document at zoom 1.4, so the zoom changes after it. cx and cy have
    // the margin of 20 built in, which is why it is asserted before a test runs.
    void SetUp() override
    {
        ViewTest::SetUp();
        command(ID_ZOOM_100);
        ASSERT_EQ(view()->Geometry().MarginX(), 20);
        ASSERT_EQ(view()->Geometry().MarginY(), 20);
    }
    // The client pixel of a document point.
    static int cx(int x) { return 20 + x / 10; }
    // Document y grows upwards and pixels grow downwards, hence the minus: -1000 becomes 20 + 100
    // = 120.
    static int cy(int y) { return 20 - y / 10; }
    // The undo list of a fresh document already has one entry, which is no step.
    int undoSteps() const { return int(doc()->m_undo.GetCount()) - 1; }
};
} // namespace

TEST_F(Tools, DrawingToolsCreateTheirObjectsByDragging)
{
    const struct {
        UINT command;
        const char* cls;
        // Not compared for text, so -1 only fills the place.
        int shapeType;
    } cases[] = {
        { ID_TOOL_RECTANGLE, "CShape", CShape::rectangle },
        { ID_TOOL_ROUNDRECT, "CShape", CShape::roundRect },
        { ID_TOOL_ELLIPSE, "CShape", CShape::ellipse },
        { ID_TOOL_DIAMOND, "CShape", CShape::diamond },
        { ID_TOOL_TEXT, "CText", -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        // Objects pile up over the cases, so each one is checked against the count before it.
        const int before = objectCount();
        command(c.command);
        EXPECT_EQ(checked(c.command), 1);
        drag(100, 100, 200, 150);
        ASSERT_EQ(objectCount(), before + 1);
        CBaseObject* object = objectAt(before);
        EXPECT_STREQ(object->GetRuntimeClass()->m_lpszClassName, c.cls);
        // Client pixel 100 is (100 - 20) * 10 = 800 units from the page's corner. The 100 by 50
        // pixels of the drag make 1000 by 500 units, and the height is negative because the box
        // extends downwards from m_y.
        EXPECT_EQ(object->m_x, 800);
        EXPECT_EQ(object->m_y, -800);
        EXPECT_EQ(object->m_width, 1000);
        EXPECT_EQ(object->m_height, -500);
        if (auto* shape = dynamic_cast<CShape*>(object)) {
            EXPECT_EQ(shape->m_nType, c.shapeType);
            EXPECT_EQ(shape->m_crFill, RGB(0xC0, 0xC0, 0xC0));
            EXPECT_EQ(shape->m_crBorder, RGB(0, 0, 0));
        } else {
            EXPECT_STREQ(static_cast<CText*>(object)->m_strText, "your text here");
        }
        // Only the new object is selected and shown; the tool goes back to select.
        EXPECT_EQ(selectionCount(), 1);
        EXPECT_EQ(bar().shown, object);
        EXPECT_EQ(view()->Gesture().CurrentTool(), CZelvaneView::toolSelect);
        EXPECT_EQ(checked(ID_TOOL_SELECT), 1);
        // One step for each created object, however many mouse messages the drag took.
        EXPECT_EQ(undoSteps(), before + 1);
        EXPECT_TRUE(doc()->IsModified());
    }
}

TEST_F(Tools, AClickWithADrawingToolCreatesNothingAndKeepsTheTool)
{
    CBaseObject* shape = addShape(1000, -1000, 2000, 2000);
    command(ID_TOOL_ELLIPSE);
    move(cx(2000), cy(-2000), false);
    // Press and release on the same pixel give no box to create. The press still selects the shape
    // under it, as the check of m_bSelected shows.
    down(cx(2000), cy(-2000));
    up(cx(2000), cy(-2000));
    EXPECT_EQ(objectCount(), 1);
    EXPECT_EQ(view()->Gesture().CurrentTool(), CZelvaneView::toolEllipse);
    EXPECT_TRUE(shape->m_bSelected);
    // The right button gives the select tool back.
    view()->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
    EXPECT_EQ(view()->Gesture().CurrentTool(), CZelvaneView::toolSelect);
}

TEST_F(Tools, CircularTextComesAtOnceAtThePageCentre)
{
    command(ID_TOOL_CIRCULAR_TEXT);
    ASSERT_EQ(objectCount(), 1);
    auto* text = dynamic_cast<CCirText*>(objectAt(0));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->m_ptCentre.x, page()->m_nWidth / 2);
    // Negative, because the page lies below the origin at its top left corner.
    EXPECT_EQ(text->m_ptCentre.y, -(page()->m_nHeight / 2));
    EXPECT_DOUBLE_EQ(text->m_dRadius, 5000.0);
    EXPECT_EQ(bar().shown, text);
    EXPECT_EQ(view()->Gesture().CurrentTool(), CZelvaneView::toolSelect);
    EXPECT_EQ(undoSteps(), 1);
}

TEST_F(Tools, MovingTheSelectionFollowsTheMouseAndTheGrid)
{
    const struct {
        bool grid;
        int dx, dy; // pixels
        int x, y;
    } cases[] = {
        { false, 50, 30, 1500, -1300 },
        // x would be 1260 and y -740: the grid takes them to 1000 and -500.
        { true, 26, -26, 1000, -500 },
    };
    for (const auto& c : cases) {
        // The flag that shows the grid also turns snapping on.
        doc()->m_bShowGrid = c.grid;
        CBaseObject* shape = addShape(1000, -1000, 2000, 2000);
        const int steps = undoSteps();
        // The move without a button comes first, as on a real desktop: what lies under the pointer
        // decides the drag mode before the press.
        move(cx(2000), cy(-2000), false);
        down(cx(2000), cy(-2000));
        EXPECT_EQ(view()->Gesture().DragMode(), CZelvaneView::dragMove);
        move(cx(2000) + c.dx, cy(-2000) + c.dy);
        EXPECT_EQ(shape->m_x, c.x);
        EXPECT_EQ(shape->m_y, c.y);
        // Checked before the button is released, so the bar has to follow during the drag.
        EXPECT_EQ(bar().positionCalls.back(), shape);
        up(cx(2000) + c.dx, cy(-2000) + c.dy);
        EXPECT_EQ(view()->Gesture().DragMode(), CZelvaneView::dragIdle);
        EXPECT_EQ(undoSteps(), steps + 1);
        // The shape is gone after this, and the next case starts on an empty page.
        newDocument();
    }
}

TEST_F(Tools, ALockedObjectStaysWhileTheOthersMove)
{
    CBaseObject* a = addShape(1000, -1000, 1000, 1000);
    CBaseObject* locked = addShape(3000, -1000, 1000, 1000);
    locked->m_bLocked = TRUE;
    {
        // Shift counts as held until the end of this block, so the drag that follows runs without
        // it.
        mfc_testing::HoldKeys shift({ VK_LSHIFT });
        for (CBaseObject* o : { a, locked }) {
            move(cx(o->m_x + 500), cy(o->m_y - 500), false);
            down(cx(o->m_x + 500), cy(o->m_y - 500));
            up(cx(o->m_x + 500), cy(o->m_y - 500));
        }
    }
    ASSERT_EQ(selectionCount(), 2);
    move(cx(1500), cy(-1500), false);
    // A press without Shift on a selected object keeps the whole selection, so the locked object
    // takes part in the gesture and has to be passed over.
    down(cx(1500), cy(-1500));
    move(cx(1500) + 10, cy(-1500));
    up(cx(1500) + 10, cy(-1500));
    // Ten pixels are 100 units. The arrow key below then adds one pixel, which makes 1110.
    EXPECT_EQ(a->m_x, 1100);
    EXPECT_EQ(locked->m_x, 3000);
    // The keys leave it too, but the bar hears of it.
    bar().positionCalls.clear();
    key(VK_RIGHT);
    EXPECT_EQ(a->m_x, 1110);
    EXPECT_EQ(locked->m_x, 3000);
    // One call for each selected object, the locked one included.
    EXPECT_EQ(bar().positionCalls.size(), 2u);
}

TEST_F(Tools, ShiftClicksAddToTheSelection)
{
    CBaseObject* objects[3] = { addShape(1000, -1000, 500, 500), addShape(2000, -1000, 500, 500),
        addShape(3000, -1000, 500, 500) };
    {
        mfc_testing::HoldKeys shift({ VK_LSHIFT });
        for (CBaseObject* o : objects) {
            down(cx(o->m_x + 250), cy(o->m_y - 250));
            up(cx(o->m_x + 250), cy(o->m_y - 250));
        }
    }
    EXPECT_EQ(selectionCount(), 3);
    // Without Shift a click selects one.
    move(cx(1250), cy(-1250), false);
    // Press and release without movement bring the group down to the object clicked. When the
    // mouse moves in between, the group stays together, as the test with the locked object relies
    // on.
    down(cx(1250), cy(-1250));
    up(cx(1250), cy(-1250));
    EXPECT_EQ(selectionCount(), 1);
}

TEST_F(Tools, EmptySpaceShowsTheBackgroundInTheBar)
{
    CBaseObject* shape = addShape(1000, -1000, 500, 500);
    CBaseObject* background = addShape(0, 0, 100, 100);
    doc()->SetBackgroundImage(background);
    down(cx(1250), cy(-1250));
    up(cx(1250), cy(-1250));
    EXPECT_EQ(bar().shown, shape);
    down(cx(5000), cy(-5000));
    up(cx(5000), cy(-5000));
    EXPECT_EQ(selectionCount(), 0);
    EXPECT_FALSE(shape->m_bSelected);
    // With nothing selected the bar falls back to the page's background object instead of being
    // emptied.
    EXPECT_EQ(bar().shown, background);
}

TEST_F(Tools, TheRubberBandSelectsWhatItTouches)
{
    CBaseObject* a = addShape(1000, -1000, 500, 500);
    // Starts at pixel 220, beyond the first band's end at 140 but inside the second, which ends at
    // 240. Both bands cover only part of what they select, and both start on empty space, as a
    // press on an object would move it.
    CBaseObject* b = addShape(2000, -1000, 500, 500);
    // Touching one: it is shown.
    drag(cx(800), cy(-800), cx(1200), cy(-1200));
    EXPECT_EQ(selectionCount(), 1);
    EXPECT_EQ(bar().shown, a);
    // Touching two: nothing is shown; the topmost comes first.
    drag(cx(800), cy(-800), cx(2200), cy(-1200));
    ASSERT_EQ(selectionCount(), 2);
    // Objects added later lie on top, so b comes before a.
    EXPECT_EQ(page()->m_selection.GetHead(), b);
    EXPECT_EQ(bar().shown, nullptr);
}

TEST_F(Tools, AScrollDuringTheBandKeepsItsStart)
{
    CBaseObject* a = addShape(1000, -1000, 500, 500);
    // A second object far down the page, which the band must not catch after the scroll.
    addShape(1000, -6000, 500, 500);
    move(cx(800), cy(-800), false);
    down(cx(800), cy(-800));
    // The wheel scrolls by a page while the button is held.
    view()->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_LBUTTON, WORD(-120)), 0);
    const int scrolled = view()->GetDeviceScrollPosition().y;
    // If nothing scrolled, the rest would pass without testing the band's start.
    ASSERT_GT(scrolled, 0);
    // After the scroll the same document point lies that many pixels higher in the window. The
    // band's start must move with the page too, or it would no longer span from -800 to -1200.
    move(cx(1200), cy(-1200) - scrolled);
    up(cx(1200), cy(-1200) - scrolled);
    ASSERT_EQ(selectionCount(), 1);
    EXPECT_EQ(page()->m_selection.GetHead(), a);
}

TEST_F(Tools, ResizingStopsBeforeTheSizeReachesZero)
{
    const struct {
        // Also the drag mode that hovering over the handle sets: 1 is the top, 3 the right, 5 the
        // bottom and 7 the left.
        int handle;
        int hx, hy; // document point of the handle
        int dx, dy; // pixels
    } cases[] = {
        { 1, 2000, -1000, 0, 300 }, // top handle below the bottom edge
        { 7, 1000, -2000, 300, 0 }, // left handle past the right edge
        { 5, 2000, -3000, 0, -300 }, // bottom handle above the top edge
        { 3, 3000, -2000, -300, 0 }, // right handle past the left edge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handle);
        CBaseObject* shape = addShape(1000, -1000, 2000, 2000);
        view()->SelectObject(shape);
        move(cx(c.hx), cy(c.hy), false);
        ASSERT_EQ(view()->Gesture().DragMode(), c.handle);
        down(cx(c.hx), cy(c.hy));
        // Moves in 30 steps of ten pixels, as a mouse would. The shape is 200 pixels across, so
        // the pointer meets the opposite edge at step 20 and ends 100 pixels past it.
        for (int step = 1; step <= 30; ++step)
            move(cx(c.hx) + c.dx * step / 30, cy(c.hy) + c.dy * step / 30);
        EXPECT_GE(shape->m_width, 2);
        // Heights are negative, so at most -2 means at least two units high without turning over.
        EXPECT_LE(shape->m_height, -2);
        // The opposite edge stays.
        if (c.handle == 1) {
            EXPECT_EQ(shape->Bottom(), -3000);
        }
        if (c.handle == 7) {
            EXPECT_EQ(shape->Right(), 3000);
        }
        if (c.handle == 5) {
            EXPECT_EQ(shape->m_y, -1000);
        }
        if (c.handle == 3) {
            EXPECT_EQ(shape->m_x, 1000);
        }
        up(cx(c.hx) + c.dx, cy(c.hy) + c.dy);
        // Clears the page, so the next case finds only its own shape under the pointer.
        view()->DeleteSelected();
    }
}

TEST_F(Tools, TheCornerHandleSetsTheRadii)
{
    auto* shape = new CShape(CRect(1000, -1000, 5000, -5000), CShape::roundRect, 0, 0);
    doc()->AddObject(shape);
    view()->SelectObject(shape);
    const POINT handle = shape->CornerHandleCentre();
    // The handle's centre is in pixels from the page's corner, so the margin of 20 is added by
    // hand.
    move(handle.x + 20, handle.y + 20, false);
    ASSERT_EQ(view()->Gesture().DragMode(), CZelvaneView::dragCorner);
    down(handle.x + 20, handle.y + 20);
    move(cx(4000), cy(-2000));
    // The radii are the pointer's distance from the top right corner at 5000, -1000: 5000 - 4000 =
    // 1000 across, and -2000 + 1000 = -1000 down, negative like a height.
    EXPECT_EQ(shape->m_nCornerWidth, 1000);
    EXPECT_EQ(shape->m_nCornerHeight, -1000);
    // Beyond the centre the radii stop at half the box.
    move(cx(1000), cy(-5000));
    // The pointer is 4000 units from the corner both ways, but half of the 4000 wide box is 2000.
    EXPECT_EQ(shape->m_nCornerWidth, 2000);
    EXPECT_EQ(shape->m_nCornerHeight, -2000);
    up(cx(1000), cy(-5000));
}

TEST_F(Tools, ArrowKeysNudgeAndLeaveOneStep)
{
    CBaseObject* shape = addShape(1000, -1000, 500, 500);
    view()->SelectObject(shape);
    const int steps = undoSteps();
    for (int i = 0; i < 5; ++i)
        key(VK_RIGHT);
    key(VK_UP);
    // Releasing the key closes the undo step, so the six presses before it count as one.
    keyUp(VK_UP);
    EXPECT_EQ(shape->m_x, 1050);
    EXPECT_EQ(shape->m_y, -990);
    {
        mfc_testing::HoldKeys ctrl({ VK_LCONTROL });
        key(VK_DOWN);
    }
    keyUp(VK_DOWN);
    // With Ctrl a press moves 500 units instead of 10: -990 - 500 = -1490.
    EXPECT_EQ(shape->m_y, -1490);
    // Seven presses, but only two releases.
    EXPECT_EQ(undoSteps(), steps + 2);
    // Tab selects the next object; Delete deletes the selection.
    CBaseObject* other = addShape(3000, -1000, 500, 500);
    key(VK_TAB);
    EXPECT_EQ(page()->m_selection.GetHead(), other);
    key(VK_DELETE);
    EXPECT_EQ(objectCount(), 1);
    EXPECT_EQ(bar().shown, nullptr);
}

TEST_F(Tools, CancelledImageImportChangesNothing)
{
    command(ID_TOOL_IMAGE);
    // Scripts one dialog that returns no files, which stands for Cancel. It must be set before the
    // press, as the click opens the dialog.
    mfc_testing::scriptFileDialogs({ {} });
    down(100, 100);
    up(100, 100);
    ASSERT_EQ(mfc_testing::fileDialogCalls().size(), 1u);
    EXPECT_EQ(mfc_testing::fileDialogCalls()[0].title, "Import Image Files");
    EXPECT_EQ(undoSteps(), 0);
    EXPECT_FALSE(doc()->IsModified());
    // Unlike a click with a drawing tool, a cancelled import gives up its tool.
    EXPECT_EQ(view()->Gesture().CurrentTool(), CZelvaneView::toolSelect);
}

// A gesture cut short by something that deletes or replaces the objects under it: the next
// mouse messages touch nothing that is gone (ASan would report it).
TEST_F(Tools, GesturesEndWhenTheirObjectsGo)
{
    const struct {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing and get the fixture as an
        // argument.
        void (*interrupt)(Tools&);
    } cases[] = {
        { "Delete key", [](Tools& t) { t.key(VK_DELETE); } },
        { "page switch", [](Tools& t) { t.view()->SendMessage(WM_SELECT_PAGE, 1); } },
        { "new document", [](Tools& t) { t.newDocument(); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool resize : { false, true }) {
            // The interruptions leave another page or an emptied one behind, so each round starts
            // on a new document.
            newDocument();
            CBaseObject* shape = addShape(1000, -1000, 2000, 2000);
            view()->SelectObject(shape);
            // A move from the middle or a resize from the top handle.
            const int x = cx(2000), y = resize ? cy(-1000) : cy(-2000);
            move(x, y, false);
            down(x, y);
            // The gesture is truly under way when it is interrupted. The shape pointer must not be
            // used after the interruption, as the object may be deleted.
            move(x + 5, y + 5);
            c.interrupt(*this);
            EXPECT_EQ(view()->Gesture().DragMode(), CZelvaneView::dragIdle);
            EXPECT_EQ(view()->Gesture().DragObject(), nullptr);
            // Still reports the button as held, as a real mouse would after the interruption. The
            // view must ignore it rather than take up the old drag.
            move(x + 20, y + 20);
            up(x + 20, y + 20);
            EXPECT_FALSE(view()->Gesture().ButtonDown());
        }
    }
}
