// Tab strips: tabs with labels, images and data, selection by program without notices and by
// the user with TCN_SELCHANGING (which may refuse) and TCN_SELCHANGE, hit tests.
#include "platform/mfc/internal/ImageLists_p.h"
#include "testing/gui/GuiSupport.h"

#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace gui_test;

namespace
{

constexpr UINT kTabs = 122;

class CTabHost : public CWnd
{
public:
    CTabCtrl tabs;
    std::vector<std::string> log;
    int refuse = -1;
    afx_msg void OnChanging(NMHDR*, LRESULT* result)
    {
        log.push_back("changing from " + std::to_string(tabs.GetCurSel()));
        *result = refuse >= 0;
    }
    afx_msg void OnChange(NMHDR*, LRESULT*)
    {
        log.push_back("change to " + std::to_string(tabs.GetCurSel()));
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTabHost, CWnd)
ON_NOTIFY(TCN_SELCHANGING, kTabs, OnChanging)
ON_NOTIFY(TCN_SELCHANGE, kTabs, OnChange)
END_MESSAGE_MAP()

TEST(TabControl, TabsSelectionNoticesAndHits)
{
    CTabHost host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Tab host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
        400, 200, nullptr, nullptr));
    ASSERT_TRUE(host.tabs.Create(WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 390, 27), &host, kTabs));
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 1));
    images.SetImageCount(2);
    EXPECT_EQ(host.tabs.SetImageList(&images), nullptr);
    EXPECT_EQ(host.tabs.GetImageList()->GetSafeHandle(), images.GetSafeHandle());
    EXPECT_EQ(host.tabs.GetCurSel(), -1);
    EXPECT_EQ(host.tabs.InsertItem(0, "Layouts", 0), 0);
    EXPECT_EQ(host.tabs.InsertItem(1, "Backgrounds", 1), 1);
    EXPECT_EQ(host.tabs.InsertItem(1, "Stamps", 1), 1);
    EXPECT_EQ(host.tabs.InsertItem(9, "Last"), 3); // past the end: appended
    EXPECT_EQ(host.tabs.GetItemCount(), 4);
    EXPECT_EQ(host.tabs.GetCurSel(), 0);

    char text[32];
    TCITEM item {};
    item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ASSERT_TRUE(host.tabs.GetItem(2, &item));
    EXPECT_STREQ(text, "Backgrounds");
    EXPECT_EQ(item.iImage, 1);
    item.mask = TCIF_PARAM;
    item.lParam = 77;
    ASSERT_TRUE(host.tabs.SetItem(2, &item));
    item.lParam = 0;
    ASSERT_TRUE(host.tabs.GetItem(2, &item));
    EXPECT_EQ(item.lParam, 77);

    EXPECT_EQ(host.tabs.SetCurSel(1), 0);
    EXPECT_TRUE(host.log.empty()); // the program's selection is not announced
    pump();

    // The user clicks tab 2.
    CRect r;
    ASSERT_TRUE(host.tabs.GetItemRect(2, &r));
    TCHITTESTINFO hit { { r.CenterPoint().x, r.CenterPoint().y }, 0 };
    EXPECT_EQ(host.tabs.HitTest(&hit), 2);
    EXPECT_TRUE(hit.flags & TCHT_ONITEM);
    TCHITTESTINFO miss { { 389, 26 }, 0 };
    EXPECT_EQ(host.tabs.HitTest(&miss), -1);
    QWidget* bar = widget(&host.tabs);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(r.CenterPoint().x, r.CenterPoint().y));
    EXPECT_EQ(host.tabs.GetCurSel(), 2);
    EXPECT_EQ(host.log, (std::vector<std::string> { "changing from 1", "change to 2" }));

    host.log.clear();
    host.refuse = 1;
    ASSERT_TRUE(host.tabs.GetItemRect(0, &r));
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(r.CenterPoint().x, r.CenterPoint().y));
    EXPECT_EQ(host.tabs.GetCurSel(), 2);
    EXPECT_EQ(qobject_cast<QTabBar*>(bar)->currentIndex(), 2);
    EXPECT_EQ(host.log, (std::vector<std::string> { "changing from 2" }));

    EXPECT_TRUE(host.tabs.DeleteItem(0));
    EXPECT_EQ(host.tabs.GetCurSel(), 1); // the selection moves with its tab
    EXPECT_TRUE(host.tabs.DeleteItem(1));
    EXPECT_EQ(host.tabs.GetCurSel(), -1);
    EXPECT_FALSE(host.tabs.DeleteItem(5));
    EXPECT_TRUE(host.tabs.DeleteAllItems());
    EXPECT_EQ(host.tabs.GetItemCount(), 0);
    host.DestroyWindow();
}

} // namespace

namespace
{

// Image lists as a thumbnail list fills them: a count of blank cells first, each replaced by
// a finished picture (with its mask) later.
TEST(ImageList, BlankCellsReplacedByBitmapsWithMasks)
{
    CImageList list;
    ASSERT_TRUE(list.Create(4, 2, ILC_COLOR24 | ILC_MASK, 0, 1));
    EXPECT_EQ(CImageList::FromHandle(list.GetSafeHandle()), &list);
    ASSERT_TRUE(list.SetImageCount(3));
    EXPECT_EQ(list.GetImageCount(), 3);
    auto* o = mfc_internal::imageListObject(list.GetSafeHandle());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->images[2].pixel(3, 1), 0u); // blank cells are transparent

    // A red picture whose mask leaves its left half transparent (white mask bits).
    const uint32_t red[8]
        = { 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000 };
    const uint8_t maskBits[4] = { 0xC0, 0, 0xC0, 0 }; // 1-bit rows, word aligned
    CBitmap picture, mask;
    ASSERT_TRUE(picture.CreateBitmap(4, 2, 1, 32, red));
    ASSERT_TRUE(mask.CreateBitmap(4, 2, 1, 1, maskBits));
    ASSERT_TRUE(list.Replace(1, &picture, &mask));
    EXPECT_EQ(qAlpha(o->images[1].pixel(0, 0)), 0);
    EXPECT_EQ(o->images[1].pixel(3, 1), qRgb(255, 0, 0));
    EXPECT_FALSE(list.Replace(3, &picture, &mask)); // past the count
    EXPECT_EQ(list.GetImageCount(), 3);
}

} // namespace
