// Clicks on a report-view list whose parent rebuilds the rows while it answers one of them.
#include "testing/gui/GuiSupport.h"

#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace gui_test;

namespace
{

std::vector<std::string> g_clicks;

class CRebuildingHost : public CWnd
{
public:
    CListCtrl list;

    void fill(int rows)
    {
        list.DeleteAllItems();
        for (int i = 0; i < rows; ++i) {
            list.InsertItem(i, ("row" + std::to_string(i)).c_str());
            list.SetItemData(i, (DWORD_PTR)(100 + i));
        }
    }
    void note(const char* what, NMHDR* nm)
    {
        auto* a = reinterpret_cast<NMITEMACTIVATE*>(nm);
        g_clicks.push_back(
            std::string(what) + " " + std::to_string(a->iItem) + " " + std::to_string(a->lParam));
    }
    afx_msg void OnClick(NMHDR* nm, LRESULT*) { note("click", nm); }
    // Like a folder list opening a folder: every row goes and one new row comes.
    afx_msg void OnDblClk(NMHDR* nm, LRESULT*)
    {
        note("dblclk", nm);
        fill(1);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRebuildingHost, CWnd)
ON_NOTIFY(NM_CLICK, 5, OnClick)
ON_NOTIFY(NM_DBLCLK, 5, OnDblClk)
END_MESSAGE_MAP()

} // namespace

TEST(ReportClicks, ClickAfterTheRowsWereRebuiltReportsWhatIsUnderThePointerNow)
{
    g_clicks.clear();
    CRebuildingHost host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
        360, 260, nullptr, nullptr));
    ASSERT_TRUE(host.list.Create(WS_VISIBLE | LVS_REPORT, CRect(5, 5, 300, 200), &host, 5));
    host.list.InsertColumn(0, "Name", LVCFMT_LEFT, 200);
    host.fill(4);
    pump();

    CRect r;
    ASSERT_TRUE(host.list.GetItemRect(2, &r, LVIR_BOUNDS));
    QWidget* vp = widget(&host.list)->findChildren<QWidget*>("qt_scrollarea_viewport").value(0);
    ASSERT_NE(vp, nullptr);
    const QPoint at = vp->mapFrom(widget(&host.list), QPoint(r.CenterPoint().x, r.CenterPoint().y));

    // The double click and the release after it are answered after Qt's events: the release's
    // answer comes when the double click's has already replaced the row it was made on.
    auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), vp->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    pumpUntil([] { return g_clicks.size() >= 3; });
    pump();
    ASSERT_GE(g_clicks.size(), 3u);
    EXPECT_EQ(g_clicks[1], "dblclk 2 102");
    EXPECT_EQ(g_clicks.back(), "click -1 0"); // row 2 is gone: nothing is under the pointer
    EXPECT_EQ(host.list.GetItemCount(), 1);
    host.DestroyWindow();
}
