// Owner-drawn combo boxes: items measured (once for fixed heights, per item for variable ones)
// and drawn by the control's own DrawItem through reflection, in the list and in the selection
// field; items without strings keep their data; the drop-down width.
#include "testing/gui/GuiSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace gui_test;

namespace
{

// Tests owner-drawn combo boxes with a CComboBox subclass that records the id of each item it is
// asked to measure and one line of text for each item it is asked to draw. The fixture supplies
// the visible host window in which a test creates its combo. The tests fill the combo, grab the Qt
// widget or its list view to force painting, and then compare the records with what they expect.
// Drawing appends to the same record each time, so it is cleared before each paint under test.
class CFontCombo : public CComboBox
{
public:
    std::vector<UINT> measured;
    std::vector<std::string> drawn;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override
    {
        measured.push_back(mis->itemID);
        // The height depends on the id, so a wrong item shows up as a wrong number: id 0 gives 20,
        // id 2 gives 24.
        mis->itemHeight = 20 + 2 * mis->itemID;
    }
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        CDC* dc = CDC::FromHandle(dis->hDC);
        CRect r(dis->rcItem);
        dc->FillSolidRect(&r, (dis->itemState & ODS_SELECTED) ? RGB(0, 0, 255) : RGB(0, 255, 0));
        CString text;
        // The unsigned id of an empty selection turns into -1 through the cast and has no text to
        // fetch. Without CBS_HASSTRINGS an item holds a bare value, so text stays empty.
        if ((int)dis->itemID >= 0 && (GetStyle() & CBS_HASSTRINGS))
            GetLBText((int)dis->itemID, text);
        drawn.push_back(std::to_string((int)dis->itemID) + " " + std::string(text) + " "
            + std::to_string(r.Height()) + ((dis->itemState & ODS_COMBOBOXEDIT) ? " field" : "")
            + ((dis->itemState & ODS_SELECTED) ? " selected" : ""));
    }
};

class ComboOwnerDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Combo host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
            10, 10, 300, 300, nullptr, nullptr));
    }
    void TearDown() override { host.DestroyWindow(); }
    CWnd host;
};

TEST_F(ComboOwnerDrawTest, VariableItemsAreMeasuredEachAndDrawnInTheListAndTheField)
{
    CFontCombo combo;
    ASSERT_TRUE(
        combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS | CBS_SORT,
            CRect(10, 10, 200, 200), &host, 9));
    combo.AddString("Times");
    combo.AddString("Arial");
    combo.AddString("Courier");
    // CBS_SORT orders the items Arial, Courier, Times, whatever the order of the AddString calls.
    EXPECT_EQ(combo.GetItemHeight(0), 20);
    EXPECT_EQ(combo.GetItemHeight(2), 24);
    EXPECT_EQ(combo.GetItemHeight(2), 24); // asked once per item
    // Item 1 is missing because nobody has asked for its height yet.
    EXPECT_EQ(combo.measured, (std::vector<UINT> { 0, 2 }));
    combo.SetCurSel(1);
    EXPECT_EQ(combo.SetDroppedWidth(260), 260);
    EXPECT_EQ(combo.GetDroppedWidth(), 260);

    combo.drawn.clear();
    QWidget* w = widget(&combo);
    w->grab(); // paints it
    ASSERT_FALSE(combo.drawn.empty());
    EXPECT_EQ(combo.drawn.back().substr(0, 10), "1 Courier ");
    EXPECT_NE(combo.drawn.back().find(" field"), std::string::npos);

    combo.drawn.clear();
    combo.ShowDropDown(TRUE);
    auto* view = qobject_cast<QComboBox*>(w)->view();
    ASSERT_TRUE(pumpUntil([&] { return view->isVisible(); }));
    EXPECT_EQ(view->sizeHintForRow(2), 24);
    EXPECT_GE(view->width(), 260);
    // Opening the list may already have drawn rows; emptying the record leaves just those of the
    // grab below.
    combo.drawn.clear();
    QImage shot = view->viewport()->grab().toImage();
    auto has = [&](const std::string& s) {
        return std::find(combo.drawn.begin(), combo.drawn.end(), s) != combo.drawn.end();
    };
    EXPECT_TRUE(has("0 Arial 20"));
    EXPECT_TRUE(has("1 Courier 22 selected"));
    EXPECT_TRUE(has("2 Times 24"));
    // What DrawItem painted is what the list shows.
    QRect row = view->visualRect(view->model()->index(1, 0));
    // DrawItem fills the row and writes no text, so the centre pixel is the plain blue of a
    // selected row.
    EXPECT_EQ(shot.pixelColor(row.center()), QColor(0, 0, 255));
    combo.ShowDropDown(FALSE);
}

TEST_F(ComboOwnerDrawTest, FixedItemsWithoutStringsKeepTheirDataAndOneHeight)
{
    CFontCombo combo;
    ASSERT_TRUE(
        combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, CRect(10, 10, 200, 200), &host, 9));
    // Without CBS_HASSTRINGS the pointer argument is itself the item's data and is not read as
    // text, so a number can be passed.
    EXPECT_EQ(combo.AddString(reinterpret_cast<LPCTSTR>(0x1234)), 0);
    EXPECT_EQ(combo.AddString(reinterpret_cast<LPCTSTR>(0x99)), 1);
    EXPECT_EQ(combo.GetItemData(0), 0x1234u);
    EXPECT_EQ(combo.GetItemData(1), 0x99u);
    EXPECT_EQ(combo.GetItemHeight(0), 20);
    EXPECT_EQ(combo.GetItemHeight(1), 20);
    // With a fixed height one measurement serves both items, so item 1 is also 20 high and not 22.
    EXPECT_EQ(combo.measured.size(), 1u);
    // No selection: the field is drawn as item -1.
    combo.drawn.clear();
    widget(&combo)->grab(); // paints it
    ASSERT_FALSE(combo.drawn.empty());
    EXPECT_EQ(combo.drawn.back().substr(0, 3), "-1 ");
}

} // namespace
