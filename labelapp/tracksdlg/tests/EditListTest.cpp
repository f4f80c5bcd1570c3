// The cell editor of the track list: where each key takes it, what it stores, and that it
// never opens over a row the list does not have. Under AddressSanitizer the editor's
// self-deletion from its own key handlers is checked on every path.
#include "labelapp/tracksdlg/tests/DialogFixture.h"

#include <QAbstractScrollArea>

#include <optional>

using namespace tracks_test;

namespace
{

// Drives the in-place cell editor of the track list with real keys, clicks and messages and checks
// the cell it ends on and the text the list then holds. The tests fill the document first and open
// the dialog after, since the rows are made from the document. An editor is opened over a cell,
// the event queue is pumped, text is typed, and a key, a click, a scroll or a loss of focus then
// moves or ends the editor. Any of these may destroy the editor, so the tests ask for the current
// one again instead of keeping an old pointer.
class EditList : public DialogTest
{
protected:
    // Row i gets texts numbered i + 1: the first is "artist 1", "title 1", "0:01". The play time
    // is "0:0" plus the number, so it stays well formed up to nine rows. Zero rows opens the
    // dialog on an empty list.
    void OpenWithRows(int rows)
    {
        for (int i = 0; i < rows; ++i) {
            const std::string n = std::to_string(i + 1);
            AddTrack(("artist " + n).c_str(), ("title " + n).c_str(), ("0:0" + n).c_str());
        }
        Open();
    }
};

// Both indexes count from zero, so { 0, 3 } is Play Time of the first row.
struct Cell {
    int row, column;
    bool operator==(const Cell&) const = default;
};

// Lets a failed EXPECT_EQ print the two cells as "(1, 2)" instead of raw bytes. It has to stay in
// the namespace of Cell, where the test library's lookup finds it.
std::ostream& operator<<(std::ostream& os, const Cell& c)
{
    return os << "(" << c.row << ", " << c.column << ")";
}

constexpr Cell kNone { -1, -1 };

// Row moves are not symmetric at the ends of the list: Up, Control+Home and Page Down stay on the
// cell when there is nowhere to go, while Down, Enter and Tab end the editor after the last row or
// cell. Tab wraps from column 3 to column 0 of the next row, and Shift+Tab from column 0 to column
// 3 of the row before.
TEST_F(EditList, EachKeyMovesTheEditorOrEndsItAndTheTextIsKept)
{
    struct Case {
        const char* what;
        Cell from;
        Qt::Key key;
        int held; // 0: none
        Cell to; // kNone: no editor left, the list has the focus
    } cases[] = {
        { "Down", { 0, 1 }, Qt::Key_Down, 0, { 1, 1 } },
        { "Down on the last row", { 2, 1 }, Qt::Key_Down, {}, kNone },
        { "Up", { 2, 2 }, Qt::Key_Up, 0, { 1, 2 } },
        { "Up on the first row", { 0, 2 }, Qt::Key_Up, 0, { 0, 2 } },
        { "Enter", { 0, 2 }, Qt::Key_Return, 0, { 1, 0 } },
        { "Enter on the last row", { 2, 2 }, Qt::Key_Return, {}, kNone },
        { "Tab", { 1, 1 }, Qt::Key_Tab, 0, { 1, 2 } },
        { "Tab from Play Time", { 0, 3 }, Qt::Key_Tab, 0, { 1, 0 } },
        { "Tab from the last cell", { 2, 3 }, Qt::Key_Tab, {}, kNone },
        { "Shift+Tab", { 1, 2 }, Qt::Key_Tab, VK_SHIFT, { 1, 1 } },
        { "Shift+Tab from #", { 1, 0 }, Qt::Key_Tab, VK_SHIFT, { 0, 3 } },
        { "Shift+Tab from the first cell", { 0, 0 }, Qt::Key_Tab, VK_SHIFT, { 0, 0 } },
        { "Control+End", { 0, 1 }, Qt::Key_End, VK_CONTROL, { 2, 1 } },
        { "Control+Home", { 2, 3 }, Qt::Key_Home, VK_CONTROL, { 0, 3 } },
        { "Page Down", { 0, 2 }, Qt::Key_PageDown, 0, { 2, 2 } },
        { "Control+Home on the first row", { 0, 1 }, Qt::Key_Home, VK_CONTROL, { 0, 1 } },
        { "Page Down on the last row", { 2, 2 }, Qt::Key_PageDown, 0, { 2, 2 } },
        { "Escape", { 1, 2 }, Qt::Key_Escape, {}, kNone },
        { "Escape on the last cell", { 2, 3 }, Qt::Key_Escape, {}, kNone },
    };
    OpenWithRows(3);
    // Taken before any typing: it gives the text Escape must bring back and the texts restored
    // after each case.
    const std::vector<Row> before = Rows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(dlg->m_list.EditSubLabel(c.from.row, c.from.column), nullptr);
        pump();
        Type("typed");
        {
            // Holds Shift or Control down only around the key press; leaving the block ends the
            // hold before the checks and the next case.
            std::optional<mfc_testing::HoldKeys> keys;
            if (c.held)
                keys.emplace(std::initializer_list<int> { c.held });
            Press(c.key);
        }
        // Fetched afresh, because the key may have destroyed the editor that was opened above.
        CInPlaceEdit* edit = Editor();
        const Cell at = edit ? Cell { edit->m_nItem, edit->m_nSubItem } : kNone;
        EXPECT_EQ(at, c.to);
        if (!edit) {
            EXPECT_EQ(CWnd::GetFocus(), &dlg->m_list);
        }
        EXPECT_TRUE(dlg->IsWindowVisible()); // neither Enter nor Escape closed the dialog

        dlg->m_list.SetFocus(); // ends any editor left
        pump();
        EXPECT_EQ(Editor(), nullptr);
        // Read only once the editor has ended. In a case such as Up on the first row the editor is
        // still over the cell typed in, so its text counts as stored only after the focus has left
        // it.
        const std::string cell = std::string(dlg->m_list.GetItemText(c.from.row, c.from.column));
        if (c.key == Qt::Key_Escape)
            EXPECT_EQ(cell, before[c.from.row][c.from.column]);
        else
            EXPECT_EQ(cell, "typed");
        // The cases share one list, so all twelve cells go back to their first texts; otherwise
        // "typed" left by one case could pass for the result of the next.
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 4; ++col)
                dlg->m_list.SetItemText(r, col, before[r][col].c_str());
    }
}

TEST_F(EditList, TheEditorOpensOnlyOverCellsTheListHas)
{
    OpenWithRows(0);
    EXPECT_EQ(dlg->m_list.EditSubLabel(0, 0), nullptr); // empty list
    EXPECT_EQ(dlg->m_list.EditSubLabel(-1, 0), nullptr);
    // With one row the valid cells are row 0, columns 0 to 3, so the two calls below each go one
    // past an end.
    dlg->AddTrackRow(CTrackInfo());
    EXPECT_EQ(dlg->m_list.EditSubLabel(1, 0), nullptr);
    EXPECT_EQ(dlg->m_list.EditSubLabel(0, 4), nullptr);
    EXPECT_EQ(Editor(), nullptr);

    // Over a cell: exactly its column, inset as the list draws its text.
    CInPlaceEdit* edit = dlg->m_list.EditSubLabel(0, 2);
    ASSERT_NE(edit, nullptr);
    pump();
    CRect cell, rect;
    ASSERT_TRUE(dlg->m_list.GetSubItemRect(0, 2, LVIR_BOUNDS, cell));
    // Window rectangles are in screen coordinates and cell bounds in the list's, so the editor's
    // is converted before they are compared.
    edit->GetWindowRect(&rect);
    dlg->m_list.ScreenToClient(&rect);
    EXPECT_EQ(rect.left, cell.left + 4);
    // The title column is 200 pixels wide, which leaves an editor of 197.
    EXPECT_EQ(rect.Width(), 200 - 3);
    // ES_LEFT is zero and cannot be tested as a bit; left alignment shows as neither of the other
    // two being set.
    EXPECT_EQ(edit->GetStyle() & (ES_CENTER | ES_RIGHT), 0u);
    dlg->m_list.SetFocus();
    pump();
    edit = dlg->m_list.EditSubLabel(0, 3); // "Play Time" is centred
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetStyle() & ES_CENTER, (DWORD)ES_CENTER);
}

TEST_F(EditList, TypingThroughTheListWithTabAndEnterFillsEveryCell)
{
    OpenWithRows(4);
    ASSERT_NE(dlg->m_list.EditSubLabel(0, 1), nullptr);
    pump();
    // For r = 0 the editor starts in column 1: "a0", Tab, "t0", Tab, "9:00", then Enter moves to
    // column 0 of row 1 and one more Tab reaches its artist. Enter on row 3 has no next row and
    // ends the editor.
    for (int r = 0; r < 4; ++r) {
        const std::string n = std::to_string(r);
        Type(("a" + n).c_str());
        Press(Qt::Key_Tab);
        Type(("t" + n).c_str());
        Press(Qt::Key_Tab);
        Type(("9:0" + n).c_str());
        Press(Qt::Key_Return);
        if (r < 3) {
            ASSERT_NE(Editor(), nullptr);
            EXPECT_EQ(Editor()->m_nSubItem, 0);
            Press(Qt::Key_Tab); // past "#"
        }
    }
    EXPECT_EQ(Editor(), nullptr);
    // The first column still reads 1 to 4: tabbing across "#" without typing stores the number
    // unchanged.
    EXPECT_EQ(Rows(),
        (std::vector<Row> { { "1", "a0", "t0", "9:00" }, { "2", "a1", "t1", "9:01" },
            { "3", "a2", "t2", "9:02" }, { "4", "a3", "t3", "9:03" } }));
}

TEST_F(EditList, AClickOpensTheEditorOnTheCellAndAnotherClickStoresIt)
{
    OpenWithRows(3);
    auto* view = qobject_cast<QAbstractScrollArea*>(mfc_testing::widgetOf(dlg->m_list.m_hWnd));
    ASSERT_NE(view, nullptr);
    // An ASSERT inside the lambda leaves only the lambda, not the test; the checks on Editor()
    // after a click catch a click that never happened.
    auto click = [&](int row, int column) {
        CRect cell;
        ASSERT_TRUE(dlg->m_list.GetSubItemRect(row, column, LVIR_BOUNDS, cell));
        // Column 0's sub-item bounds are the whole row's: aim at its left end.
        const QPoint inList(column == 0 ? cell.left + 10 : cell.CenterPoint().x, cell.CenterPoint().y);
        // The mouse event goes to the viewport, whose origin need not be that of the list, so the
        // point is mapped from one to the other.
        QTest::mouseClick(
            view->viewport(), Qt::LeftButton, Qt::NoModifier, view->viewport()->mapFrom(view, inList));
        pump();
    };
    click(1, 2);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Cell(Editor()->m_nItem, Editor()->m_nSubItem), (Cell { 1, 2 }));
    Type("clicked");
    click(2, 0); // "#" opens an editor too
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Cell(Editor()->m_nItem, Editor()->m_nSubItem), (Cell { 2, 0 }));
    // Read while the second editor is open over another row: the second click alone must have
    // stored the first text.
    EXPECT_EQ(std::string(dlg->m_list.GetItemText(1, 2)), "clicked");
}

TEST_F(EditList, TheEditorWidensForItsTextWithinTheList)
{
    OpenWithRows(2);
    CInPlaceEdit* edit = dlg->m_list.EditSubLabel(0, 0); // "#", 30 pixels
    ASSERT_NE(edit, nullptr);
    pump();
    // Asks for the editor on each call and gives its bounds in the list's coordinates, so they
    // compare directly with the client area.
    auto rectOf = [&] {
        CRect rect;
        Editor()->GetWindowRect(&rect);
        dlg->m_list.ScreenToClient(&rect);
        return rect;
    };
    const CRect start = rectOf();
    // The column's 30 pixels less the same 3 as for the wider title column.
    EXPECT_EQ(start.Width(), 27);
    Type("twenty-two characters");
    EXPECT_GT(rectOf().Width(), 60);
    // It grows to the right only; the left edge stays on the cell.
    EXPECT_EQ(rectOf().left, start.left);
    Type(std::string(100, 'w').c_str());
    CRect client;
    dlg->m_list.GetClientRect(&client);
    // A hundred wide letters need more room than the list has, so the right edge stops at that of
    // the client area.
    EXPECT_EQ(rectOf().right, client.right);
}

TEST_F(EditList, ScrollingTheListEndsTheEditorWithItsText)
{
    OpenWithRows(2);
    ASSERT_NE(dlg->m_list.EditSubLabel(1, 1), nullptr);
    pump();
    Type("scrolled");
    // Sent straight to the list, with no click that would take the focus away, so the scrolling
    // itself has to end the editor.
    dlg->m_list.SendMessage(WM_VSCROLL, SB_LINEDOWN);
    pump();
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(std::string(dlg->m_list.GetItemText(1, 1)), "scrolled");
}

} // namespace
