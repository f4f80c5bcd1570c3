// Tree views: expansion asked of the parent before it happens (with its veto), expanded-once
// items, collapse-reset, and selection changes asked first.
#include "testing/gui/GuiSupport.h"

#include <QTreeWidget>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace gui_test;

namespace
{

// Drives a tree control inside a host window and checks which notices the parent gets, in what
// order, and what a refusal does. The host's handlers write expansion and selection notices to a
// log and refuse the item whose lParam equals a veto field. Those numbers are 1 to 3 for the
// folders and 100 plus the folder's number for a child added on opening. The fixture builds the
// window, tree and folders and then empties the log, so a test sees only its own notices. Tests
// act either through the control's calls or directly on the Qt items, as a user would.
constexpr UINT kTree = 78;

class CTreeHost : public CWnd
{
public:
    CTreeCtrl tree;
    std::vector<std::string> log;
    // -1 matches no item's number, so nothing is refused until a test sets one of these.
    LPARAM vetoExpand = -1, vetoSelect = -1;

    // The child is added before the veto is compared, so a refused folder has been filled too. A
    // nonzero result refuses the change.
    afx_msg void OnExpanding(NMHDR* nm, LRESULT* result)
    {
        auto* tv = reinterpret_cast<NMTREEVIEW*>(nm);
        HTREEITEM h = tv->itemNew.hItem;
        // What the parent sees: the item as it is before the change.
        bool expanded = tree.GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED;
        log.push_back(std::string(tv->action == TVE_EXPAND ? "expanding " : "collapsing ")
            + std::to_string(tv->itemNew.lParam) + (expanded ? " open" : " shut"));
        // Filled when first opened.
        if (tv->action == TVE_EXPAND && !tree.GetChildItem(h))
            tree.InsertItem(
                TVIF_TEXT | TVIF_PARAM, "child", 0, 0, 0, 0, 100 + tv->itemNew.lParam, h, TVI_LAST);
        *result = tv->itemNew.lParam == vetoExpand;
    }
    // The action is not logged, so closing a folder is recorded as "expanded" as well.
    afx_msg void OnExpanded(NMHDR* nm, LRESULT*)
    {
        auto* tv = reinterpret_cast<NMTREEVIEW*>(nm);
        log.push_back("expanded " + std::to_string(tv->itemNew.lParam));
    }
    // With nothing selected before, the old item's number is 0, which gives "changing 0>1".
    afx_msg void OnSelChanging(NMHDR* nm, LRESULT* result)
    {
        auto* tv = reinterpret_cast<NMTREEVIEW*>(nm);
        log.push_back(
            "changing " + std::to_string(tv->itemOld.lParam) + ">" + std::to_string(tv->itemNew.lParam));
        *result = tv->itemNew.lParam == vetoSelect;
    }
    afx_msg void OnSelChanged(NMHDR* nm, LRESULT*)
    {
        auto* tv = reinterpret_cast<NMTREEVIEW*>(nm);
        log.push_back("changed " + std::to_string(tv->itemNew.lParam));
    }
    // A deleted item's data arrives in itemOld. It goes to a list of its own, so the log
    // comparisons are not disturbed.
    afx_msg void OnDeleteItem(NMHDR* nm, LRESULT*)
    {
        deleted.push_back(reinterpret_cast<NMTREEVIEW*>(nm)->itemOld.lParam);
    }
    std::vector<LPARAM> deleted;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTreeHost, CWnd)
ON_NOTIFY(TVN_ITEMEXPANDING, kTree, OnExpanding)
ON_NOTIFY(TVN_ITEMEXPANDED, kTree, OnExpanded)
ON_NOTIFY(TVN_SELCHANGING, kTree, OnSelChanging)
ON_NOTIFY(TVN_SELCHANGED, kTree, OnSelChanged)
ON_NOTIFY(TVN_DELETEITEM, kTree, OnDeleteItem)
END_MESSAGE_MAP()

class TreeViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Tree host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
            10, 10, 300, 300, nullptr, nullptr));
        ASSERT_TRUE(host.tree.Create(
            TVS_HASBUTTONS | TVS_LINESATROOT | WS_VISIBLE | WS_CHILD, CRect(0, 0, 250, 250), &host, kTree));
        for (LPARAM p = 1; p <= 3; ++p) {
            TVINSERTSTRUCT ins {};
            ins.hParent = TVI_ROOT;
            ins.hInsertAfter = TVI_LAST;
            // TVIF_CHILDREN with cChildren at 1 declares children that do not exist yet;
            // OnExpanding adds one on the first opening.
            ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
            ins.item.pszText = const_cast<LPSTR>("folder");
            ins.item.lParam = p;
            ins.item.cChildren = 1;
            items.push_back(host.tree.InsertItem(&ins));
        }
        // Pending events run first, so notices from the setup are in the log before it is cleared.
        pump();
        host.log.clear();
    }
    void TearDown() override { host.DestroyWindow(); }
    // Relies on the control's item handle being the address of its QTreeWidgetItem; the tests that
    // act as the user depend on this.
    QTreeWidgetItem* qtItem(HTREEITEM h) { return reinterpret_cast<QTreeWidgetItem*>(h); }
    CTreeHost host;
    // In insertion order, so items[0] is the folder numbered 1.
    std::vector<HTREEITEM> items;
};

TEST_F(TreeViewTest, TheUsersExpansionIsAskedBeforeItHappensAndMayBeVetoed)
{
    // As a click on the button does it: Qt expands, the parent hears of it first.
    qtItem(items[0])->setExpanded(true);
    EXPECT_EQ(host.log, (std::vector<std::string> { "expanding 1 shut", "expanded 1" }));
    EXPECT_TRUE(host.tree.GetItemState(items[0], TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_TRUE(host.tree.GetItemState(items[0], TVIS_EXPANDEDONCE) & TVIS_EXPANDEDONCE);
    EXPECT_EQ(host.tree.GetItemText(host.tree.GetChildItem(items[0])), "child");

    host.log.clear();
    qtItem(items[0])->setExpanded(false);
    EXPECT_EQ(host.log, (std::vector<std::string> { "collapsing 1 open", "expanded 1" }));

    host.log.clear();
    host.vetoExpand = 2;
    qtItem(items[1])->setExpanded(true);
    EXPECT_EQ(host.log, (std::vector<std::string> { "expanding 2 shut" }));
    EXPECT_FALSE(qtItem(items[1])->isExpanded());
    EXPECT_FALSE(host.tree.GetItemState(items[1], TVIS_EXPANDEDONCE));
    // Folder 2 was never expanded, so the program's call asks the parent too and meets the same
    // veto.
    EXPECT_FALSE(host.tree.Expand(items[1], TVE_EXPAND));
}

TEST_F(TreeViewTest, ExpandMessagesNotifyUntilTheItemWasExpandedOnceAndCollapseResetStartsAgain)
{
    EXPECT_TRUE(host.tree.Expand(items[2], TVE_EXPAND));
    EXPECT_TRUE(host.tree.Expand(items[2], TVE_COLLAPSE));
    EXPECT_TRUE(host.tree.Expand(items[2], TVE_TOGGLE));
    // Three calls leave one pair of notices: the first marks the item as expanded once, after
    // which the collapse and the toggle are silent.
    EXPECT_EQ(host.log, (std::vector<std::string> { "expanding 3 shut", "expanded 3" }));
    EXPECT_TRUE(qtItem(items[2])->isExpanded());

    host.log.clear();
    // The reset deletes the children and clears the expanded-once mark, so the next expand
    // notifies again and the handler finds no child and adds one.
    EXPECT_TRUE(host.tree.Expand(items[2], TVE_COLLAPSE | TVE_COLLAPSERESET));
    EXPECT_EQ(host.tree.GetChildItem(items[2]), nullptr);
    EXPECT_FALSE(host.tree.GetItemState(items[2], TVIS_EXPANDEDONCE));
    EXPECT_TRUE(host.tree.Expand(items[2], TVE_EXPAND));
    EXPECT_EQ(host.log, (std::vector<std::string> { "expanding 3 shut", "expanded 3" }));
    EXPECT_NE(host.tree.GetChildItem(items[2]), nullptr); // filled again
}

TEST_F(TreeViewTest, DestroyingTheTreeTellsTheParentOfEveryItem)
{
    host.tree.Expand(items[0], TVE_EXPAND); // a child, 101
    host.tree.DestroyWindow();
    // Sorted so that the test does not depend on the order in which items are deleted.
    std::sort(host.deleted.begin(), host.deleted.end());
    EXPECT_EQ(host.deleted, (std::vector<LPARAM> { 1, 2, 3, 101 }));
}

TEST_F(TreeViewTest, SelectionChangesAreAskedFirstAndMayBeRefused)
{
    EXPECT_TRUE(host.tree.SelectItem(items[0]));
    host.vetoSelect = 2;
    EXPECT_FALSE(host.tree.SelectItem(items[1]));
    EXPECT_EQ(host.tree.GetSelectedItem(), items[0]);
    // The user's click on the refused item.
    auto* t = qobject_cast<QTreeWidget*>(widget(&host.tree));
    t->setCurrentItem(qtItem(items[1]));
    EXPECT_EQ(host.tree.GetSelectedItem(), items[0]);
    // Qt's own current item must go back too, not only the control's answer.
    EXPECT_EQ(t->currentItem(), qtItem(items[0]));
    t->setCurrentItem(qtItem(items[2]));
    EXPECT_EQ(host.tree.GetSelectedItem(), items[2]);
    // "changing 1>2" appears twice, once for SelectItem and once for the user's attempt; neither
    // is followed by a "changed".
    EXPECT_EQ(host.log,
        (std::vector<std::string> {
            "changing 0>1", "changed 1", "changing 1>2", "changing 1>2", "changing 1>3", "changed 3" }));
}

} // namespace
