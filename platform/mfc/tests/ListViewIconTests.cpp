// List views in icon view: the grid of images with labels under them, hit testing, activation
// and the start of drags.
#include "testing/gui/GuiSupport.h"

#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <vector>

using namespace gui_test;

namespace
{

std::vector<std::string> g_notes;

class CIconHost : public CWnd
{
public:
    void note(const char* what, NMHDR* nm)
    {
        auto* lv = reinterpret_cast<NMITEMACTIVATE*>(nm);
        g_notes.push_back(std::string(what) + " " + std::to_string(lv->iItem));
    }
    afx_msg void OnClick(NMHDR* nm, LRESULT*) { note("click", nm); }
    afx_msg void OnDblClk(NMHDR* nm, LRESULT*) { note("dblclk", nm); }
    afx_msg void OnActivate(NMHDR* nm, LRESULT*) { note("activate", nm); }
    afx_msg void OnBeginDrag(NMHDR* nm, LRESULT*)
    {
        auto* lv = reinterpret_cast<NMLISTVIEW*>(nm);
        g_notes.push_back("drag " + std::to_string(lv->iItem) + " data " + std::to_string(lv->lParam));
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CIconHost, CWnd)
ON_NOTIFY(NM_CLICK, 9, OnClick)
ON_NOTIFY(NM_DBLCLK, 9, OnDblClk)
ON_NOTIFY(LVN_ITEMACTIVATE, 9, OnActivate)
ON_NOTIFY(LVN_BEGINDRAG, 9, OnBeginDrag)
END_MESSAGE_MAP()

const int kCell = 40;

// A solid image of the list's cell size.
void putColour(CImageList& images, int index, uint32_t rgb)
{
    std::vector<uint32_t> bits(kCell * kCell, rgb);
    CBitmap b;
    ASSERT_TRUE(b.CreateBitmap(kCell, kCell, 1, 32, bits.data()));
    ASSERT_TRUE(images.Replace(index, &b, nullptr));
}

class IconListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_notes.clear();
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
            400, 400, nullptr, nullptr));
        ASSERT_TRUE(list.Create(
            LVS_ICON | LVS_AUTOARRANGE | LVS_SINGLESEL | WS_VISIBLE, CRect(0, 0, 260, 300), &host, 9));
        ASSERT_TRUE(images.Create(kCell, kCell, ILC_COLOR32, 0, 1));
        ASSERT_TRUE(images.SetImageCount(7));
        for (int i = 0; i < 7; ++i)
            putColour(images, i, 0x100000u * (uint32_t)(i + 1) + 0x40);
        list.SetImageList(&images, LVSIL_NORMAL);
        for (int i = 0; i < 7; ++i) {
            list.InsertItem(i, ("pic" + std::to_string(i)).c_str(), i);
            list.SetItemData(i, (DWORD_PTR)(100 + i));
        }
        pump();
    }
    void TearDown() override
    {
        list.DestroyWindow();
        host.DestroyWindow();
    }
    QWidget* viewport() { return widget(&list)->findChildren<QWidget*>("qt_scrollarea_viewport").value(0); }
    QPoint centreOf(int item, UINT code)
    {
        CRect r;
        EXPECT_TRUE(list.GetItemRect(item, &r, code));
        return viewport()->mapFrom(widget(&list), QPoint(r.CenterPoint().x, r.CenterPoint().y));
    }
    CIconHost host;
    CListCtrl list;
    CImageList images;
};

} // namespace

TEST_F(IconListTest, ItemsFillRowsWithLabelsUnderTheirImages)
{
    CRect icon0, icon1, label0;
    ASSERT_TRUE(list.GetItemRect(0, &icon0, LVIR_ICON));
    ASSERT_TRUE(list.GetItemRect(1, &icon1, LVIR_ICON));
    ASSERT_TRUE(list.GetItemRect(0, &label0, LVIR_LABEL));
    EXPECT_EQ(icon0.Width(), kCell);
    EXPECT_EQ(icon0.Height(), kCell);
    EXPECT_EQ(icon1.top, icon0.top); // side by side
    EXPECT_GT(icon1.left, icon0.right);
    EXPECT_GE(label0.top, icon0.bottom); // the label is under the image
    EXPECT_LE(label0.left, icon0.left);
    EXPECT_GE(label0.right, icon0.right);

    // The row wraps at the list's width; the last item of the first row and the first of the next.
    int perRow = 0;
    for (int i = 0; i < 7; ++i) {
        CRect r;
        list.GetItemRect(i, &r, LVIR_ICON);
        if (r.top == icon0.top)
            perRow = i + 1;
    }
    ASSERT_GT(perRow, 1);
    ASSERT_LT(perRow, 7);
    CRect below;
    list.GetItemRect(perRow, &below, LVIR_ICON);
    EXPECT_EQ(below.left, icon0.left);
    EXPECT_GT(below.top, label0.bottom);

    // Every image is drawn from the normal list into its place; a replaced cell shows after a redraw.
    QImage shot = widget(&list)->grab().toImage();
    for (int i : { 0, 1, perRow }) {
        CRect r;
        list.GetItemRect(i, &r, LVIR_ICON);
        EXPECT_EQ(
            shot.pixel(r.CenterPoint().x, r.CenterPoint().y) & 0xFFFFFF, 0x100000u * (uint32_t)(i + 1) + 0x40)
            << "item " << i;
    }
    putColour(images, 1, 0x00FF00);
    list.RedrawItems(1, 1);
    shot = widget(&list)->grab().toImage();
    EXPECT_EQ(shot.pixel(icon1.CenterPoint().x, icon1.CenterPoint().y) & 0xFFFFFF, 0x00FF00u);

    // Hits: the image and the label answer, the margin between cells does not.
    EXPECT_EQ(list.HitTest(icon1.CenterPoint()), 1);
    EXPECT_EQ(list.HitTest(CPoint(icon0.right + 2, icon0.top)), -1);
    EXPECT_EQ(list.HitTest(CPoint(250, 290)), -1); // past the last item
}

TEST_F(IconListTest, ClicksActivateAndDragsBegin)
{
    QWidget* vp = viewport();
    ASSERT_NE(vp, nullptr);

    // Without one-click activation a double click activates.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, centreOf(2, LVIR_ICON));
    ASSERT_TRUE(pumpUntil([] { return !g_notes.empty(); }));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    QTest::mouseDClick(vp, Qt::LeftButton, Qt::NoModifier, centreOf(3, LVIR_LABEL));
    ASSERT_TRUE(pumpUntil([] { return g_notes.size() >= 3; }));
    EXPECT_EQ(g_notes, (std::vector<std::string> { "click 2", "dblclk 3", "activate 3" }));

    g_notes.clear();
    list.SetExtendedStyle(LVS_EX_ONECLICKACTIVATE);
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, centreOf(0, LVIR_ICON));
    ASSERT_TRUE(pumpUntil([] { return g_notes.size() >= 2; }));
    EXPECT_EQ(g_notes, (std::vector<std::string> { "click 0", "activate 0" }));

    // Pressing on an item and moving past the drag distance begins a drag, once.
    g_notes.clear();
    QPoint from = centreOf(4, LVIR_ICON);
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 3; ++step) {
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(step * 10, 0)),
            vp->mapToGlobal(QPointF(from)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
    }
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, from + QPoint(30, 0));
    pump();
    std::vector<std::string> drags;
    for (const auto& n : g_notes)
        if (n.rfind("drag", 0) == 0)
            drags.push_back(n);
    EXPECT_EQ(drags, (std::vector<std::string> { "drag 4 data 104" }));
}

TEST_F(IconListTest, SwitchingToReportKeepsRows)
{
    CRect before;
    ASSERT_TRUE(list.GetItemRect(1, &before, LVIR_ICON));
    list.ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 120);
    CRect r0, r1;
    ASSERT_TRUE(list.GetItemRect(0, &r0, LVIR_BOUNDS));
    ASSERT_TRUE(list.GetItemRect(1, &r1, LVIR_BOUNDS));
    EXPECT_EQ(r1.left, r0.left); // one item a row again
    EXPECT_EQ(r1.top, r0.bottom);
    EXPECT_EQ(list.HitTest(r1.CenterPoint()), 1);
}

TEST_F(IconListTest, RowsShowTheSmallImagesSetWhileInIconView)
{
    // A small list given in icon view reaches the items' rows; leaving icon view gives the
    // rows the small images' size again, not the grid's.
    CImageList small;
    ASSERT_TRUE(small.Create(16, 16, ILC_COLOR32, 0, 1));
    ASSERT_TRUE(small.SetImageCount(7));
    for (int i = 0; i < 7; ++i) {
        std::vector<uint32_t> bits(16 * 16, 0x30 + 0x10u * (uint32_t)i);
        CBitmap b;
        ASSERT_TRUE(b.CreateBitmap(16, 16, 1, 32, bits.data()));
        ASSERT_TRUE(small.Replace(i, &b, nullptr));
    }
    list.SetImageList(&small, LVSIL_SMALL);
    list.ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 120);
    pump();
    auto* tree = qobject_cast<QTreeWidget*>(widget(&list));
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->iconSize(), QSize(16, 16));
    for (int i : { 0, 3 }) {
        QImage icon = tree->topLevelItem(i)->icon(0).pixmap(16, 16).toImage();
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.pixel(8, 8) & 0xFFFFFF, 0x30 + 0x10u * (uint32_t)i) << "item " << i;
    }
    // Giving the grid a new normal list leaves the rows' images alone.
    list.SetImageList(&images, LVSIL_NORMAL);
    EXPECT_EQ(tree->iconSize(), QSize(16, 16));
    EXPECT_EQ(tree->topLevelItem(0)->icon(0).pixmap(16, 16).toImage().pixel(8, 8) & 0xFFFFFF, 0x30u);
}
