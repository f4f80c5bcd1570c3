// What an editable report list needs: its header's columns, scrolling by pixels, its own scroll
// bars reported as WM_VSCROLL and WM_HSCROLL, child edits placed exactly over sub-items, and
// the columns' alignment in the header and the cells.
#include "testing/gui/GuiSupport.h"

#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace gui_test;

namespace
{

class CEditableList : public CListCtrl
{
public:
    std::vector<std::string> scrolls;
    afx_msg void OnVScroll(UINT code, UINT, CScrollBar*) { scrolls.push_back("v " + std::to_string(code)); }
    afx_msg void OnHScroll(UINT code, UINT, CScrollBar*) { scrolls.push_back("h " + std::to_string(code)); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CEditableList, CListCtrl)
ON_WM_VSCROLL()
ON_WM_HSCROLL()
END_MESSAGE_MAP()

bool createHost(CWnd& host)
{
    return host.CreateEx(0, AfxRegisterWndClass(0), "Report host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
        400, 300, nullptr, nullptr);
}

TEST(ReportEdit, HeaderScrollingAndChildEditsOverSubItems)
{
    CWnd host;
    ASSERT_TRUE(createHost(host));
    CEditableList list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | WS_BORDER | LVS_REPORT, CRect(5, 5, 300, 200), &host, 7));
    const char* columns[] = { "Track", "Title", "Artist" };
    for (int c = 0; c < 3; ++c)
        list.InsertColumn(c, columns[c], LVCFMT_LEFT, 120);
    for (int i = 0; i < 40; ++i) {
        list.InsertItem(i, std::to_string(i + 1).c_str());
        list.SetItemText(i, 1, ("Song " + std::to_string(i + 1)).c_str());
    }
    pump();

    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(list.GetHeaderCtrl(), header); // one header
    EXPECT_EQ(header->GetItemCount(), 3);
    CRect h1;
    ASSERT_TRUE(header->GetItemRect(1, &h1));
    EXPECT_EQ(h1.Width(), 120);
    CRect top;
    ASSERT_TRUE(list.GetItemRect(0, &top, LVIR_BOUNDS));
    EXPECT_EQ(h1.bottom, top.top); // rows start below the header
    EXPECT_FALSE(header->GetItemRect(3, &h1));

    EXPECT_TRUE(list.Scroll(CSize(0, top.Height() * 5)));
    EXPECT_EQ(list.GetTopIndex(), 5);
    EXPECT_TRUE(list.Scroll(CSize(0, -top.Height())));
    EXPECT_EQ(list.GetTopIndex(), 4);

    auto* t = qobject_cast<QTreeWidget*>(widget(&list));
    t->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    t->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    t->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(list.scrolls, (std::vector<std::string> { "v 1", "v 2", "h 1" }));

    // An edit over row 6, column 1 covers exactly that cell.
    CRect cell;
    ASSERT_TRUE(list.GetSubItemRect(6, 1, LVIR_BOUNDS, cell));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, cell, &list, 1));
    pump();
    QWidget* e = widget(&edit);
    QRect onScreen(e->mapToGlobal(QPoint(0, 0)), e->size());
    QRect item = t->visualRect(t->model()->index(6, 1));
    QRect itemOnScreen(t->viewport()->mapToGlobal(item.topLeft()), item.size());
    EXPECT_EQ(onScreen, itemOnScreen);

    // Each column reports the alignment it was given.
    list.InsertColumn(3, "Time", LVCFMT_CENTER, 60);
    list.InsertColumn(4, "Size", LVCFMT_RIGHT, 60);
    for (int c : { 0, 3, 4 }) {
        LVCOLUMN column {};
        column.mask = LVCF_FMT;
        ASSERT_TRUE(list.GetColumn(c, &column));
        EXPECT_EQ(column.fmt, c == 0 ? LVCFMT_LEFT : c == 3 ? LVCFMT_CENTER : LVCFMT_RIGHT) << c;
    }
    // Cells show their text with their column's alignment.
    list.SetItemText(0, 3, "3:10");
    list.SetItemText(0, 4, "12");
    EXPECT_TRUE(t->topLevelItem(0)->textAlignment(3) & Qt::AlignHCenter);
    EXPECT_TRUE(t->topLevelItem(0)->textAlignment(4) & Qt::AlignRight);
    EXPECT_FALSE(t->topLevelItem(0)->textAlignment(1) & (Qt::AlignHCenter | Qt::AlignRight));
    host.DestroyWindow();
}

TEST(ReportEdit, SelectedRowsOfAGridListShowTheHighlight)
{
    CWnd host;
    ASSERT_TRUE(createHost(host));
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(5, 5, 280, 150), &host, 7));
    list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 200);
    list.InsertItem(0, "a");
    list.InsertItem(1, "b");
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    pump();

    auto* t = qobject_cast<QTreeWidget*>(widget(&list));
    const QImage picture = t->viewport()->grab().toImage();
    auto colourAt = [&](int row) {
        const QRect r = t->visualRect(t->model()->index(row, 0));
        return picture.pixelColor(r.right() - 20, r.center().y());
    };
    EXPECT_EQ(colourAt(1), t->palette().color(QPalette::Active, QPalette::Highlight));
    EXPECT_NE(colourAt(0), t->palette().color(QPalette::Active, QPalette::Highlight));
    host.DestroyWindow();
}

} // namespace

// A parent that lists its rows again when a label edit ends, as a folder list does.
class CRelistingHost : public CWnd
{
public:
    CListCtrl list;
    afx_msg void OnEndLabelEdit(NMHDR*, LRESULT* result)
    {
        list.DeleteAllItems();
        list.InsertItem(0, "renamed");
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRelistingHost, CWnd)
ON_NOTIFY(LVN_ENDLABELEDIT, 8, OnEndLabelEdit)
END_MESSAGE_MAP()

TEST(ReportEdit, EnterEndsTheEditWithTheFocusBackInTheListAlsoWhenTheRowsWereListedAgain)
{
    CRelistingHost host;
    ASSERT_TRUE(createHost(host));
    ASSERT_TRUE(host.list.Create(WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(5, 5, 300, 150), &host, 8));
    host.list.InsertColumn(0, "Name", LVCFMT_LEFT, 200);
    host.list.InsertItem(0, "NEW");
    CEdit next; // the control after the list, where a lost focus would land
    ASSERT_TRUE(next.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(5, 160, 200, 180), &host, 9));
    host.SetForegroundWindow();
    host.list.SetFocus();
    pump();
    host.list.EditLabel(0); // the label editor is no window of its own here
    pump();
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(widget(&host.list)->isAncestorOf(editor));
    QTest::keyClick(editor, Qt::Key_M);
    QTest::keyClick(editor, Qt::Key_Return);
    pump();
    EXPECT_EQ(host.list.GetItemText(0, 0), "renamed");
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == widget(&host.list) || widget(&host.list)->isAncestorOf(focus));
    EXPECT_EQ(::GetFocus(), host.list.m_hWnd);

    host.DestroyWindow();
}

// A parent that writes down each end of a label edit ("(none)" for a cancelled one) and then
// lists its rows again, as a folder list does.
class CEndRecordingHost : public CWnd
{
public:
    CListCtrl list;
    std::vector<std::string> ends;
    afx_msg void OnEndLabelEdit(NMHDR* header, LRESULT* result)
    {
        const auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
        ends.push_back(info->item.pszText ? info->item.pszText : "(none)");
        list.DeleteAllItems();
        list.InsertItem(0, "A");
        list.InsertItem(1, "B");
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CEndRecordingHost, CWnd)
ON_NOTIFY(LVN_ENDLABELEDIT, 8, OnEndLabelEdit)
END_MESSAGE_MAP()

TEST(ReportEdit, AnEditEndedWithTheLabelAsItWasOrByEscIsToldAndLaterClicksAreNoEndOfIt)
{
    CEndRecordingHost host;
    ASSERT_TRUE(createHost(host));
    ASSERT_TRUE(host.list.Create(WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(5, 5, 300, 150), &host, 8));
    host.list.InsertColumn(0, "Name", LVCFMT_LEFT, 200);
    host.list.InsertItem(0, "A");
    host.list.InsertItem(1, "B");
    host.SetForegroundWindow();
    host.list.SetFocus();
    pump();
    auto* view = qobject_cast<QTreeWidget*>(widget(&host.list));
    ASSERT_NE(view, nullptr);
    auto clickRow = [&](int row) {
        const QRect r = view->visualItemRect(view->topLevelItem(row));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        pump();
    };
    const struct {
        Qt::Key key;
        const char* told;
    } cases[] = { { Qt::Key_Return, "A" }, { Qt::Key_Escape, "(none)" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        host.ends.clear();
        host.list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        host.list.EditLabel(0);
        pump();
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(view->isAncestorOf(editor));
        QTest::keyClick(editor, c.key); // the label left as it was
        pump();
        EXPECT_EQ(host.ends, std::vector<std::string> { c.told });
        // Selection clicks change the rows' states, which is no end of an edit (before, the
        // edit still ran: the first state change ended it and the relisting parent freed the
        // row being reported).
        clickRow(1);
        clickRow(0);
        EXPECT_EQ(host.ends, std::vector<std::string> { c.told });
        EXPECT_EQ(host.list.GetItemCount(), 2);
        EXPECT_EQ(host.list.GetItemText(0, 0), "A");
    }
    host.DestroyWindow();
}
