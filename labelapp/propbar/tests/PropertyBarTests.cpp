// The object property bar: which dialog shows for which object, the position refresh, the
// shape dialog's edits with their undo steps, numbers that are not numbers, hidden dialogs
// and objects that went away before a posted notice arrived.
#include "labelapp/propbar/ObjPropertyBar.h"
#include "labelapp/propbar/ShapePropDlg.h"
#include "labelapp/propbar/tests/PropbarTesting.h"
#include "platform/win/MessageBox.h"
#include "resources/zelvane/resource.h"

#include <gtest/gtest.h>

using namespace propbar_test;
using gui_test::pump;

namespace
{

class PropertyBarTest : public BarTest
{
protected:
    // The page counts y downwards as negative numbers. The rectangle { 100, -200, 1100, -900 }
    // gives x 100, y -200, width 1000 and height -700, and the dialog shows 100, 200, 1000 and
    // 700. The two colours are the fill and then the border, and later checks compare against
    // them.
    CShape* addShape(const RECT& r)
    {
        return add(new CShape(r, CShape::ellipse, RGB(1, 2, 3), RGB(4, 5, 6)));
    }
    bool visible(int dialog) { return bar.Dialog(dialog)->IsWindowVisible(); }
};

} // namespace

TEST_F(PropertyBarTest, ShowsTheDialogOfTheObjectsClass)
{
    // Before the first SetObject the bar shows nothing at all, not even the no-object dialog; that
    // one appears only once SetObject(nullptr) is called.
    for (int i = 0; i < CObjPropertyBar::kDialogs; ++i)
        EXPECT_FALSE(visible(i)) << i;

    bar.SetObject(nullptr);
    EXPECT_TRUE(visible(CObjPropertyBar::kNoObject));
    EXPECT_EQ(text(CObjPropertyBar::kNoObject, IDC_NO_OBJECT_TEXT),
        CString("Please add or select object(s) in the working area"));
    // The no-object dialog is visible here, yet it does not count as the current dialog, so
    // callers must expect null while the bar shows it.
    EXPECT_EQ(bar.CurrentDialog(), nullptr);

    CShape* first = addShape({ 100, -200, 1100, -900 });
    CShape* second = addShape({ 50, -60, 250, -360 });
    bar.SetObject(first);
    EXPECT_FALSE(visible(CObjPropertyBar::kNoObject));
    EXPECT_TRUE(visible(CObjPropertyBar::kShape));
    EXPECT_TRUE(first->m_bSelected);
    EXPECT_EQ(text(CObjPropertyBar::kShape, IDC_PROP_X), CString("100"));
    EXPECT_EQ(text(CObjPropertyBar::kShape, IDC_PROP_Y), CString("200"));
    EXPECT_EQ(text(CObjPropertyBar::kShape, IDC_PROP_W), CString("1000"));
    EXPECT_EQ(text(CObjPropertyBar::kShape, IDC_PROP_H), CString("700"));
    auto* shapeDialog = static_cast<CShapePropDlg*>(bar.Dialog(CObjPropertyBar::kShape));
    EXPECT_EQ(shapeDialog->m_btnFill.GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(shapeDialog->m_btnBorder.GetColor(), RGB(4, 5, 6));
    EXPECT_EQ(text(CObjPropertyBar::kShape, IDC_PROP_SHAPE_TYPE), CString("ellipse"));

    // The same class again: the same dialog shows the second object.
    bar.SetObject(second);
    // Comparing pointers proves that the dialog was reused and refilled. The new values come from
    // { 50, -60, 250, -360 }: x is 50, and the height of -300 is shown as 300.
    EXPECT_EQ(bar.CurrentDialog(), shapeDialog);
    EXPECT_TRUE(visible(CObjPropertyBar::kShape));
    EXPECT_EQ(text(CObjPropertyBar::kShape, IDC_PROP_X), CString("50"));
    EXPECT_EQ(text(CObjPropertyBar::kShape, IDC_PROP_H), CString("300"));
    EXPECT_EQ(target.changes, 0) << "showing an object is no edit";

    // An object of another class: the bar is empty.
    CBaseObject other;
    // A non-null object of a class without a dialog differs from null: the no-object text must
    // stay hidden too, so the loop covers every index.
    bar.SetObject(&other);
    for (int i = 0; i < CObjPropertyBar::kDialogs; ++i)
        EXPECT_FALSE(visible(i)) << i;
    EXPECT_EQ(bar.CurrentDialog(), nullptr);
}

TEST_F(PropertyBarTest, UpdatePositionRefreshesOnlyThePositionEdits)
{
    CShape* shape = addShape({ 100, -200, 1100, -900 });
    bar.SetObject(shape);
    // The text is set without EN_KILLFOCUS, so 7 stays a value that is typed but not yet applied.
    // The object gets 9 below, which makes a full refresh visible as 9 where a position refresh
    // leaves 7.
    item(CObjPropertyBar::kShape, IDC_PROP_BORDER_WIDTH)->SetWindowText("7");
    shape->m_x = 300;
    shape->m_height = -50;
    shape->m_nBorderWidth = 9;
    bar.UpdatePosition(shape);
    EXPECT_EQ(text(CObjPropertyBar::kShape, IDC_PROP_X), CString("300"));
    EXPECT_EQ(text(CObjPropertyBar::kShape, IDC_PROP_H), CString("50"));
    EXPECT_EQ(text(CObjPropertyBar::kShape, IDC_PROP_BORDER_WIDTH), CString("7")) << "half-typed value kept";

    // With no object in the bar, a position update for the shape must be ignored: the hidden edit
    // still holds 300 and not the new 400.
    bar.SetObject(nullptr);
    shape->m_x = 400;
    bar.UpdatePosition(shape);
    EXPECT_EQ(text(CObjPropertyBar::kShape, IDC_PROP_X), CString("300"));
}

TEST_F(PropertyBarTest, ShapeEditsLandInTheObjectWithOneUndoStepEach)
{
    CShape* shape = addShape({ 100, -200, 1100, -900 });
    bar.SetObject(shape);
    auto* dialog = static_cast<CShapePropDlg*>(bar.Dialog(CObjPropertyBar::kShape));

    // Each enter() sends one EN_KILLFOCUS, which must give exactly one change and one redraw,
    // hence five of each after five edits.
    enter(CObjPropertyBar::kShape, IDC_PROP_X, "150");
    enter(CObjPropertyBar::kShape, IDC_PROP_Y, "250");
    enter(CObjPropertyBar::kShape, IDC_PROP_W, "2000");
    enter(CObjPropertyBar::kShape, IDC_PROP_H, "800");
    enter(CObjPropertyBar::kShape, IDC_PROP_BORDER_WIDTH, "4");
    // CRect serves here as a holder of four numbers, not as a rectangle. Y and H are typed as 250
    // and 800 and stored as -250 and -800.
    EXPECT_EQ(CRect(shape->m_x, shape->m_y, shape->m_width, shape->m_height), CRect(150, -250, 2000, -800));
    EXPECT_EQ(shape->m_nBorderWidth, 4);
    EXPECT_EQ(target.changes, 5);
    EXPECT_EQ(target.renders, 5);

    // SetCurSel does not notify the dialog by itself, so the CBN_SELCHANGE has to be sent
    // separately. Entry 3 of the list must match CShape::diamond.
    static_cast<CComboBox*>(item(CObjPropertyBar::kShape, IDC_PROP_SHAPE_TYPE))->SetCurSel(3);
    command(CObjPropertyBar::kShape, IDC_PROP_SHAPE_TYPE, CBN_SELCHANGE);
    EXPECT_EQ(shape->m_nType, CShape::diamond);

    // A colour button posts its notice instead of sending it, so the shape changes only once
    // pump() has run. The count then reaches 8: five edits, one shape type and two colours.
    dialog->m_btnFill.SetColor(RGB(200, 100, 50));
    dialog->m_btnBorder.SetColor(RGB(20, 10, 5));
    pump();
    EXPECT_EQ(shape->m_crFill, RGB(200, 100, 50));
    EXPECT_EQ(shape->m_crBorder, RGB(20, 10, 5));
    EXPECT_EQ(target.changes, 8);
}

TEST_F(PropertyBarTest, ANumberEditThatIsNotANumberKeepsTheValueWithoutAMessage)
{
    // Takes the place of real message boxes and records them, so the test can prove that none was
    // opened.
    platform::ScriptedMessageBoxes boxes;
    CShape* shape = addShape({ 100, -200, 1100, -900 });
    bar.SetObject(shape);
    // The text "12ab" must be refused as a whole and not read as 12. In each case the object keeps
    // 100 and the edit is put back to 100 as well.
    for (const char* typed : { "", "12ab", "   " }) {
        enter(CObjPropertyBar::kShape, IDC_PROP_X, typed);
        EXPECT_EQ(shape->m_x, 100) << typed;
        EXPECT_EQ(text(CObjPropertyBar::kShape, IDC_PROP_X), CString("100")) << typed;
    }
    EXPECT_TRUE(boxes.boxes().empty());
    // Values a document file could not hold again are bounded.
    enter(CObjPropertyBar::kShape, IDC_PROP_W, "999999999");
    EXPECT_EQ(shape->m_width, 500000);
}

TEST_F(PropertyBarTest, AHiddenDialogDoesNotWriteWhenItsEditLosesTheFocus)
{
    CShape* shape = addShape({ 100, -200, 1100, -900 });
    bar.SetObject(shape);
    // The dialog is hidden directly and the bar still has the shape as its object. It is therefore
    // the hiding, and not a missing object, that has to stop the write.
    bar.Dialog(CObjPropertyBar::kShape)->ShowWindow(SW_HIDE);
    enter(CObjPropertyBar::kShape, IDC_PROP_X, "999");
    EXPECT_EQ(shape->m_x, 100);
    EXPECT_EQ(target.changes, 0);
}

// Covers both orders in which an object can vanish between the posting of a colour notice and its
// arrival. The first shape stays on the page throughout, to show that the late notice does not
// land in another object either.
TEST_F(PropertyBarTest, ANoticeForAnObjectThatWentAwayWritesNothing)
{
    CShape* shape = addShape({ 100, -200, 1100, -900 });
    bar.SetObject(shape);
    auto* dialog = static_cast<CShapePropDlg*>(bar.Dialog(CObjPropertyBar::kShape));
    struct Case {
        const char* what;
        bool clearBar; // the view deselected it first
    };
    for (const Case& c :
        { Case { "deleted after deselection", true }, Case { "deleted while shown", false } }) {
        CShape* doomed = addShape({ 0, 0, 10, -10 });
        bar.SetObject(doomed);
        // The colour's notice is posted; the object goes before it arrives.
        dialog->m_btnFill.SetColor(RGB(9, 9, 9));
        if (c.clearBar)
            bar.SetObject(nullptr);
        // The object leaves the page's list before it is deleted, otherwise the list would keep a
        // dangling pointer. In the second case nobody calls SetObject(nullptr), so the notice
        // arrives although the bar was never told that the shape is gone.
        target.page.Detach(doomed);
        delete doomed;
        pump(); // ASan reports a write into the freed shape
        EXPECT_EQ(target.changes, 0) << c.what;
    }
    EXPECT_EQ(shape->m_crFill, RGB(1, 2, 3));
}
