// The edit commands with their update rules: z-order, alignment, backgrounds, grid, lock,
// undo and redo through the view, the label stock; every edit of saved state is one undo
// step and sets the modified flag.
#include "labelapp/view/tests/ViewTesting.h"
#include "labeldoc/objects/CirText.h"
#include "labeldoc/objects/Shape.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxres.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/mfctesting.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/wintypes.h"
#include "resources/zelvane/resource.h"

#include <QCoreApplication>

namespace
{
class Commands : public ViewTest
{
public:
    void SetUp() override
    {
        ViewTest::SetUp();
        command(ID_ZOOM_100);
    }
    int undoSteps() const { return int(doc()->m_undo.GetCount()) - 1; }
    static std::string box(const RECT& r)
    {
        return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "x"
            + std::to_string(r.bottom);
    }
    static std::string box(const CBaseObject* o)
    {
        return box(RECT { o->m_x, o->m_y, o->m_width, o->m_height });
    }
    void select(std::initializer_list<CBaseObject*> objects)
    {
        view()->DeselectAll();
        for (CBaseObject* o : objects)
            view()->SelectObject(o);
    }
};
} // namespace

TEST_F(Commands, UpdateRulesFollowTheSelection)
{
    CBaseObject* a = addShape(1000, -1000, 500, 500);
    CBaseObject* b = addShape(2000, -1000, 500, 500);
    const UINT one[] = { ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_DELETE, ID_CENTER_VERTICAL, ID_CENTER_HORIZONTAL,
        ID_LOCK_UNLOCK };
    const UINT two[] = { ID_ALIGN_LEFT, ID_ALIGN_RIGHT, ID_ALIGN_TOP, ID_ALIGN_BOTTOM, ID_SAME_WIDTH,
        ID_SAME_HEIGHT, ID_SAME_SIZE };
    for (int selected = 0; selected <= 2; ++selected) {
        SCOPED_TRACE(selected);
        view()->DeselectAll();
        if (selected > 0)
            view()->SelectObject(a);
        if (selected > 1)
            view()->SelectObject(b);
        for (UINT id : one)
            EXPECT_EQ(enabled(id), selected > 0) << id;
        for (UINT id : two)
            EXPECT_EQ(enabled(id), selected > 1) << id;
        // A shape is no picture: it cannot become the background.
        EXPECT_FALSE(enabled(ID_SET_BACKGROUND_IMAGE));
    }
    // Lock: checked as the one object's flag, indeterminate for more.
    select({ a });
    a->m_bLocked = TRUE;
    EXPECT_EQ(checked(ID_LOCK_UNLOCK), 1);
    select({ a, b });
    EXPECT_EQ(checked(ID_LOCK_UNLOCK), 2);
    // Always on: colour, z-order, select next, dialogs.
    for (UINT id : { ID_SET_BACKGROUND_COLOR, ID_BRING_TO_FRONT, ID_SEND_TO_BACK, ID_NEXT_IN_ORDER,
             ID_PREVIOUS_IN_ORDER, ID_SELECT_NEXT_OBJECT, ID_TOOL_IMAGE_BROWSER, ID_EDIT_TRACKS,
             ID_CHANGE_LABEL_STOCK, ID_SHOW_GRID })
        EXPECT_TRUE(enabled(id)) << id;
    EXPECT_FALSE(enabled(ID_REMOVE_BACKGROUND_IMAGE));
    doc()->SetBackgroundImage(addShape(0, 0, 10, 10));
    EXPECT_TRUE(enabled(ID_REMOVE_BACKGROUND_IMAGE));
    EXPECT_EQ(checked(ID_SHOW_GRID), 0);
    command(ID_SHOW_GRID);
    EXPECT_EQ(checked(ID_SHOW_GRID), 1);
}

TEST_F(Commands, ZOrderMovesTheShownObject)
{
    const struct {
        UINT id;
        const char* order; // after the command, bottom to top; b is shown
    } cases[] = {
        { ID_BRING_TO_FRONT, "acb" },
        { ID_SEND_TO_BACK, "bac" },
        { ID_NEXT_IN_ORDER, "acb" },
        { ID_PREVIOUS_IN_ORDER, "bac" },
    };
    for (const auto& c : cases) {
        newDocument();
        CBaseObject* objects[3] = { addShape(1000, -1000, 500, 500), addShape(2000, -1000, 500, 500),
            addShape(3000, -1000, 500, 500) };
        select({ objects[1] });
        const int steps = undoSteps();
        command(c.id);
        std::string order;
        for (int i = 0; i < 3; ++i)
            order += char('a' + (std::find(objects, objects + 3, objectAt(i)) - objects));
        EXPECT_EQ(order, c.order) << c.id;
        EXPECT_EQ(undoSteps(), steps + 1);
        // Again at the end of the list: nothing moves, a step all the same.
        command(c.id);
        command(c.id);
        EXPECT_EQ(undoSteps(), steps + 3);
    }
}

TEST_F(Commands, AlignmentUsesTheObjectsOwnExtremes)
{
    const struct {
        UINT id;
        RECT a, b; // x, y, width, height
        RECT wantA, wantB;
    } cases[] = {
        { ID_ALIGN_LEFT, { 12000, -1000, 500, -500 }, { 12500, -2000, 700, -500 },
            { 12000, -1000, 500, -500 }, { 12000, -2000, 700, -500 } },
        { ID_ALIGN_RIGHT, { 1000, -1000, 500, -500 }, { 2000, -2000, 700, -500 }, { 2200, -1000, 500, -500 },
            { 2000, -2000, 700, -500 } },
        { ID_ALIGN_TOP, { 1000, -1000, 500, -500 }, { 2000, -3000, 500, -500 }, { 1000, -3000, 500, -500 },
            { 2000, -3000, 500, -500 } },
        { ID_ALIGN_BOTTOM, { 1000, -1000, 500, -500 }, { 2000, -3000, 500, -800 }, { 1000, -1000, 500, -500 },
            { 2000, -700, 500, -800 } },
        { ID_SAME_HEIGHT, { 1000, -1000, 500, -2000 }, { 2000, -1000, 500, -5000 },
            { 1000, -1000, 500, -2000 }, { 2000, -1000, 500, -2000 } },
        { ID_SAME_WIDTH, { 1000, -1000, 500, -2000 }, { 2000, -1000, 900, -5000 },
            { 1000, -1000, 900, -2000 }, { 2000, -1000, 900, -5000 } },
        { ID_SAME_SIZE, { 1000, -1000, 500, -2000 }, { 2000, -1000, 900, -5000 }, { 1000, -1000, 900, -2000 },
            { 2000, -1000, 900, -2000 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        newDocument();
        CBaseObject* a = addShape(c.a.left, c.a.top, c.a.right, -c.a.bottom);
        CBaseObject* b = addShape(c.b.left, c.b.top, c.b.right, -c.b.bottom);
        // A circular text takes no part.
        auto* circular = new CCirText(CPoint(6000, -6000), 5000.0, 0.0, 0, "round", TRUE, FALSE);
        doc()->AddObject(circular);
        const int cx = circular->m_x, cy = circular->m_y;
        select({ a, b, circular });
        const int steps = undoSteps();
        command(c.id);
        EXPECT_EQ(box(a), box(c.wantA));
        EXPECT_EQ(box(b), box(c.wantB));
        EXPECT_EQ(circular->m_x, cx);
        EXPECT_EQ(circular->m_y, cy);
        // Positions are saved state: one step and the modified flag.
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_TRUE(doc()->IsModified());
    }
}

TEST_F(Commands, CentringUsesThePageAndTellsTheBar)
{
    CBaseObject* a = addShape(1000, -1000, 501, 301);
    select({ a });
    bar().positionCalls.clear();
    command(ID_CENTER_HORIZONTAL);
    command(ID_CENTER_VERTICAL);
    EXPECT_EQ(a->m_x, page()->m_nWidth / 2 - 501 / 2);
    EXPECT_EQ(a->m_y, -(page()->m_nHeight / 2) - (-301) / 2);
    EXPECT_EQ(bar().positionCalls.size(), 2u);
    EXPECT_EQ(undoSteps(), 2);
}

TEST_F(Commands, LockAndColourAreStepsToo)
{
    CBaseObject* a = addShape(1000, -1000, 500, 500);
    select({ a });
    view()->OnDocumentChanged();
    command(ID_LOCK_UNLOCK);
    EXPECT_TRUE(a->m_bLocked);
    EXPECT_EQ(undoSteps(), 2);
    EXPECT_TRUE(doc()->IsModified());
    doc()->SetModifiedFlag(FALSE);
    mfc_testing::scriptColorDialogs({ RGB(10, 20, 30), std::nullopt });
    command(ID_SET_BACKGROUND_COLOR);
    EXPECT_EQ(page()->m_crBackground, RGB(10, 20, 30));
    EXPECT_EQ(undoSteps(), 3);
    EXPECT_TRUE(doc()->IsModified());
    ASSERT_FALSE(mfc_testing::colorDialogCalls().empty());
    EXPECT_EQ(mfc_testing::colorDialogCalls()[0].initial, RGB(0, 0, 0));
    // Cancelled: nothing changes.
    command(ID_SET_BACKGROUND_COLOR);
    EXPECT_EQ(undoSteps(), 3);
    command(ID_EDIT_UNDO);
    EXPECT_EQ(page()->m_crBackground, RGB(255, 255, 255));
    EXPECT_TRUE(objectAt(0)->m_bLocked);
    command(ID_EDIT_UNDO);
    EXPECT_FALSE(static_cast<CBaseObject*>(page()->m_objects.GetHead())->m_bLocked);
}

TEST_F(Commands, RemovingTheBackgroundIsUndone)
{
    CBaseObject* background = addShape(0, 0, 100, 100);
    doc()->SetBackgroundImage(background);
    doc()->CheckPointForProperty();
    bar().SetObject(background);
    command(ID_REMOVE_BACKGROUND_IMAGE);
    EXPECT_EQ(page()->m_pBackground, nullptr);
    EXPECT_EQ(bar().shown, nullptr);
    EXPECT_TRUE(doc()->IsModified());
    command(ID_EDIT_UNDO);
    ASSERT_NE(page()->m_pBackground, nullptr);
    EXPECT_EQ(page()->m_pBackground->m_width, 100);
}

TEST_F(Commands, OnlyAPictureBecomesTheBackground)
{
    CBaseObject* shape = addShape(1000, -1000, 500, 500);
    select({ shape });
    // A posted command or a stale toolbar state reaches the handler all the same.
    view()->SendMessage(WM_COMMAND, ID_SET_BACKGROUND_IMAGE);
    EXPECT_EQ(page()->m_pBackground, nullptr);
    EXPECT_EQ(objectCount(), 1);
    EXPECT_EQ(undoSteps(), 0);
}

TEST_F(Commands, UndoAndRedoShowTheRestoredSelection)
{
    CBaseObject* a = addShape(1000, -1000, 500, 500);
    select({ a });
    view()->OnDocumentChanged();
    EXPECT_TRUE(enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(enabled(ID_EDIT_REDO));
    a->m_x = 3000;
    view()->OnDocumentChanged();
    bar().setCalls.clear();
    command(ID_EDIT_UNDO);
    ASSERT_EQ(objectCount(), 1);
    CBaseObject* restored = objectAt(0);
    EXPECT_EQ(restored->m_x, 1000);
    // The bar lets go of the object that went, then shows the first selected object of the
    // restored state.
    ASSERT_GE(bar().setCalls.size(), 2u);
    EXPECT_EQ(bar().setCalls.front(), nullptr);
    EXPECT_EQ(bar().setCalls.back(), restored);
    EXPECT_TRUE(enabled(ID_EDIT_REDO));
    command(ID_EDIT_REDO);
    EXPECT_EQ(objectAt(0)->m_x, 3000);
    // Undo with only the first checkpoint left changes nothing.
    newDocument();
    addShape(1000, -1000, 500, 500);
    command(ID_EDIT_UNDO);
    EXPECT_EQ(objectCount(), 1);
}

TEST_F(Commands, SelectAllAndSelectNext)
{
    CBaseObject* a = addShape(1000, -1000, 500, 500);
    CBaseObject* b = addShape(2000, -1000, 500, 500);
    command(ID_SELECT_ALL);
    EXPECT_EQ(selectionCount(), 2);
    // Objects moved as far off the page as a document allows are selected too, at any zoom,
    // and Align then takes them in.
    CBaseObject* far[] = { addShape(-490000, 490000, 500, 500), addShape(490000, -490000, 500, 500),
        addShape(-490000, -490000, 500, 500) };
    for (UINT zoom : { ID_ZOOM_IN, ID_ZOOM_100, ID_ZOOM_OUT }) {
        command(zoom);
        command(ID_SELECT_ALL);
        EXPECT_EQ(selectionCount(), 5) << zoom;
        for (CBaseObject* object : far)
            EXPECT_TRUE(object->m_bSelected) << zoom;
    }
    command(ID_ALIGN_LEFT);
    for (CBaseObject* object : { a, b, far[0], far[1], far[2] })
        EXPECT_EQ(object->m_x, -490000);
    select({ a });
    for (CBaseObject* object : far) {
        page()->m_objects.RemoveAt(page()->m_objects.Find(object));
        delete object;
    }
    command(ID_SELECT_NEXT_OBJECT);
    ASSERT_EQ(selectionCount(), 1);
    EXPECT_EQ(page()->m_selection.GetHead(), b);
    // From the topmost it goes round to the bottom one.
    command(ID_SELECT_NEXT_OBJECT);
    EXPECT_EQ(page()->m_selection.GetHead(), a);
}

TEST_F(Commands, ChangingTheStockResizesPagesAndIsOneStep)
{
    CBaseObject* a = addShape(1000, -1000, 500, 500);
    CBaseObject* background = addShape(0, 0, 100, 100);
    doc()->SetBackgroundImage(background);
    const int width = page()->m_nWidth;
    const CSize scrolled = view()->GetTotalSize();
    const CString oldPath = doc()->m_stockDisc.m_strPath;
    // The dialog's choice: another disc stock.
    doc()->m_stockDisc.m_strPath = "disc/two labels, full face (A4).ini";
    view()->ApplyLabelStocks();
    const CSize changed = view()->GetTotalSize();
    ASSERT_NE(changed, scrolled);
    EXPECT_EQ(page()->m_nWidth, 11700);
    ASSERT_NE(width, 11700);
    EXPECT_EQ(background->m_width, page()->m_nWidth);
    EXPECT_EQ(background->m_height, -page()->m_nHeight);
    EXPECT_EQ(a->m_x, 1000);
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_TRUE(doc()->IsModified());
    // Undo reads the old stock again and sizes the page from it.
    command(ID_EDIT_UNDO);
    EXPECT_EQ(page()->m_nWidth, width);
    EXPECT_EQ(doc()->m_stockDisc.m_strPath, oldPath);
    // The view is laid out for the page as it is now, both ways.
    EXPECT_EQ(view()->GetTotalSize(), scrolled);
    command(ID_EDIT_REDO);
    EXPECT_EQ(page()->m_nWidth, 11700);
    EXPECT_EQ(view()->GetTotalSize(), changed);
}

// Commands that delete or replace objects during a drag end the gesture first.
TEST_F(Commands, CommandsEndTheGestureTheyInterrupt)
{
    for (UINT id : { ID_EDIT_UNDO, ID_EDIT_REDO, ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_DELETE }) {
        SCOPED_TRACE(id);
        newDocument();
        CBaseObject* shape = addShape(1000, -1000, 2000, 2000);
        view()->OnDocumentChanged();
        select({ shape });
        view()->OnDocumentChanged();
        command(ID_EDIT_COPY);
        if (id == ID_EDIT_REDO) {
            command(ID_EDIT_UNDO);
            shape = objectAt(0);
            select({ shape });
        }
        move(220, 120, false); // the top handle
        down(220, 120);
        move(225, 140);
        command(id);
        EXPECT_EQ(view()->Gesture().DragObject(), nullptr);
        EXPECT_EQ(view()->Gesture().DragMode(), CZelvaneView::dragIdle);
        move(230, 160);
        up(230, 160);
    }
}

TEST_F(Commands, TheContextMenuSendsItsCommandsToTheView)
{
    CBaseObject* a = addShape(1000, -1000, 500, 500);
    select({ a });
    command(ID_TOOL_RECTANGLE);
    // The right button gives the select tool back before the menu opens.
    view()->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(50, 50));
    EXPECT_EQ(view()->Gesture().CurrentTool(), CZelvaneView::toolSelect);
    mfc_testing::scriptMenuChoices({ ID_EDIT_DELETE });
    // From the keyboard: position -1, -1.
    view()->SendMessage(WM_CONTEXTMENU, (WPARAM)view()->m_hWnd, MAKELPARAM(-1, -1));
    QCoreApplication::processEvents();
    EXPECT_EQ(objectCount(), 0);
    EXPECT_EQ(undoSteps(), 1);
}
