// Splitter bars: the drag limits, the repositioned neighbours and message 2074.
#include "controls/Splitters.h"
#include "controls/tests/TestDialog.h"

using namespace controls_test;

namespace
{

class SplitterTest : public DialogFixture
{
protected:
    CRect place(int id) { return gui_test::clientRectOf(&dlg, id); }
    // A drag of the bar: the click at `at` inside it, moves to `to`, release there.
    void drag(CWnd* bar, CPoint at, CPoint to, UINT end = WM_LBUTTONUP)
    {
        bar->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        bar->PostMessage(end, 0, MAKELPARAM(to.x, to.y));
        bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        gui_test::pump();
    }
    std::vector<std::pair<WPARAM, LPARAM>>& moves()
    {
        dlg.customMessage = WM_SPLITTER_MOVED;
        return dlg.custom;
    }
};

} // namespace

TEST_F(SplitterTest, VerticalDragMovesTheBarAndItsNeighbours)
{
    auto& sent = moves();
    CVertSplitter split;
    ASSERT_TRUE(split.BindToControl(&dlg, IDC_SPLIT_V));
    EXPECT_TRUE(split.GetStyle() & SS_NOTIFY);
    split.AddLeftControl(IDC_LEFT);
    split.AddRightControl(IDC_RIGHT);
    const CRect bar = place(IDC_SPLIT_V), left = place(IDC_LEFT), right = place(IDC_RIGHT);

    // The limits: every neighbour keeps 10 pixels.
    CRect limits;
    ASSERT_TRUE(split.GetDragLimits(&limits, 1));
    CRect screenBar, screenLeft, screenRight;
    split.GetWindowRect(&screenBar);
    dlg.GetDlgItem(IDC_LEFT)->GetWindowRect(&screenLeft);
    dlg.GetDlgItem(IDC_RIGHT)->GetWindowRect(&screenRight);
    EXPECT_EQ(limits.left, 1 + screenLeft.left + 10);
    EXPECT_EQ(limits.right, screenBar.left + 1 + (screenRight.right - 10) - screenBar.right + 1);
    EXPECT_EQ(limits.top, screenBar.top);
    EXPECT_EQ(limits.bottom, screenBar.bottom);

    // A click without movement changes nothing.
    drag(&split, CPoint(1, 5), CPoint(1, 5));
    EXPECT_EQ(place(IDC_SPLIT_V), bar);
    EXPECT_TRUE(sent.empty());

    // A move of 15 pixels: the bar follows, the neighbours meet it one pixel away.
    drag(&split, CPoint(1, 5), CPoint(16, 5));
    CRect moved = place(IDC_SPLIT_V);
    EXPECT_EQ(moved, CRect(bar.left + 15, bar.top, bar.right + 15, bar.bottom));
    EXPECT_EQ(place(IDC_LEFT), CRect(left.left, left.top, moved.left - 1, left.bottom));
    EXPECT_EQ(place(IDC_RIGHT), CRect(moved.right + 1, right.top, right.right, right.bottom));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ((int)sent[0].first, 15);
    EXPECT_EQ(sent[0].second, IDC_SPLIT_V);

    // Far to the right: held where the right list keeps its 10 pixels. Escape ends the drag
    // like a release.
    drag(&split, CPoint(1, 5), CPoint(1000, 5));
    moved = place(IDC_SPLIT_V);
    EXPECT_EQ(moved.right, right.right - 10);
    EXPECT_EQ(place(IDC_RIGHT).left, moved.right + 1);
    ASSERT_EQ(sent.size(), 2u);

    split.PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-1000, 5));
    split.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    split.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 5));
    gui_test::pump();
    EXPECT_EQ(place(IDC_SPLIT_V).left, left.left + 10);
    EXPECT_EQ(sent.size(), 3u);
    split.Unbind();
}

TEST_F(SplitterTest, HorizontalBarAndBarsWithoutRoom)
{
    auto& sent = moves();
    CHorzSplitter split;
    ASSERT_TRUE(split.BindToControl(&dlg, IDC_SPLIT_H));
    split.AddTopControl(IDC_TOP);
    split.AddBottomControl(IDC_BOTTOM);
    const CRect bar = place(IDC_SPLIT_H), top = place(IDC_TOP), bottom = place(IDC_BOTTOM);
    drag(&split, CPoint(5, 1), CPoint(5, -6), WM_RBUTTONDOWN);
    const CRect moved = place(IDC_SPLIT_H);
    EXPECT_EQ(moved, CRect(bar.left, bar.top - 7, bar.right, bar.bottom - 7));
    EXPECT_EQ(place(IDC_TOP), CRect(top.left, top.top, top.right, moved.top - 1));
    EXPECT_EQ(place(IDC_BOTTOM), CRect(bottom.left, moved.bottom + 1, bottom.right, bottom.bottom));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ((int)sent[0].first, -7);

    // Margins the neighbours cannot leave: no drag at all.
    split.SetMargins(200, 200);
    CRect limits;
    EXPECT_FALSE(split.GetDragLimits(&limits, 1));
    drag(&split, CPoint(5, 1), CPoint(5, 20));
    EXPECT_EQ(place(IDC_SPLIT_H), moved);
    EXPECT_EQ(sent.size(), 1u);
    split.Unbind();
}
