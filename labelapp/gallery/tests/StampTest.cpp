// Stamps dragged from the gallery onto the page: the drop point, the objects they become and
// the undo steps they take.
#include "labelapp/gallery/Stamp.h"
#include "labelapp/gallery/tests/GalleryTesting.h"
#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/Numbers.h"
#include "labeldoc/objects/VectorImage.h"
#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxres.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/win/Messages.h"
#include "platform/win/wintypes.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{

TEST_F(GalleryBarTest, TheDropPointFollowsZoomAndMargins)
{
    struct Case {
        float zoom;
        int margin;
        CPoint surface, device;
    };
    const Case cases[] = {
        { 1.4f, 20, { 160, 160 }, { 99, 99 } }, // 160 / 1.4 -> 114, 114 - 20 / 1.4 = 99.71 -> 99
        { 1.0f, 20, { 160, 60 }, { 140, 40 } },
        { 2.0f, 25, { 25, 25 }, { 0, 0 } }, // 12 - 12.5 truncates toward zero
        { 0.6f, 20, { 100, 50 }, { 132, 49 } }, // 166 - 33.3, 83 - 33.3
    };
    for (const Case& c : cases) {
        CPoint expected = c.device;
        view()->BackBuffer().DPtoLP(&expected);
        EXPECT_EQ(StampDropPoint(view()->BackBuffer(), c.surface, c.zoom, c.margin, c.margin), expected)
            << c.zoom << " " << c.surface.x;
    }
    // Ten units a pixel on these screen metrics, y growing upwards.
    CPoint p(99, 99);
    view()->BackBuffer().DPtoLP(&p);
    EXPECT_EQ(p, CPoint(990, -990));
}

TEST_F(GalleryBarTest, MetafileStampsAreCutToThePage)
{
    const CCoverPage& pg = *page();
    // Larger than the page both ways: the page's size at the page's origin.
    std::unique_ptr<CBaseObject> huge(MakeStamp(fixture("huge.wmf").c_str(), POINT { 500, -500 }, pg));
    ASSERT_TRUE(dynamic_cast<CVectorImage*>(huge.get()));
    EXPECT_EQ(huge->m_width, pg.m_nWidth);
    EXPECT_EQ(huge->m_height, -pg.m_nHeight);
    EXPECT_EQ(CPoint(huge->m_x, huge->m_y), CPoint(0, 0));
    // Only too wide: cut across, its height and place kept.
    std::unique_ptr<CBaseObject> wide(MakeStamp(fixture("wide.wmf").c_str(), POINT { 500, -500 }, pg));
    ASSERT_TRUE(dynamic_cast<CVectorImage*>(wide.get()));
    EXPECT_EQ(wide->m_width, pg.m_nWidth);
    EXPECT_EQ(wide->m_height, -960);
    EXPECT_EQ(CPoint(wide->m_x, wide->m_y), CPoint(500, -500));
    // A picture becomes an image at the point; anything else nothing.
    std::unique_ptr<CBaseObject> dot(MakeStamp(fixture("dot.png").c_str(), POINT { 500, -500 }, pg));
    ASSERT_TRUE(dynamic_cast<CImage*>(dot.get()));
    EXPECT_EQ(CPoint(dot->m_x, dot->m_y), CPoint(500, -500));
    EXPECT_EQ(MakeStamp(fixture("make_fixtures.py").c_str(), POINT { 0, 0 }, pg), nullptr);
}

class StampDrop : public GalleryBarTest
{
public:
    void SetUp() override
    {
        GalleryBarTest::SetUp();
        // The bar keeps clear of the view's client point (160, 160).
        gallery().MoveWindow(0, 0, 100, 100);
        writeFile(stamps_.file("a.png"), picture("a.png"));
        writeFile(stamps_.file("b.png"), picture("b.png"));
        gallery().m_listStamps.LoadFolder(folderOf(stamps_).c_str());
        waitForList(gallery().m_listStamps, 2);
        for (int i = 0; i < 2; ++i)
            gallery().m_listStamps.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    }
    // A drag from the Stamps list released at a client point of the view.
    void dropAt(CPoint viewClient)
    {
        NMLISTVIEW nm {};
        nm.hdr = { gallery().m_listStamps.GetSafeHwnd(), CArtGalleryBar::kStampsId, LVN_BEGINDRAG };
        nm.iItem = 0;
        gallery().SendMessage(WM_NOTIFY, CArtGalleryBar::kStampsId, (LPARAM)&nm);
        EXPECT_TRUE(gallery().m_bDragging);
        CPoint p = viewClient;
        view()->ClientToScreen(&p);
        gallery().ScreenToClient(&p);
        gallery().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        EXPECT_FALSE(gallery().m_bDragging);
    }
    TempDir stamps_;
};

TEST_F(StampDrop, TwoStampsLandAtTheSamePointAsTwoUndoSteps)
{
    paint();
    const int steps = int(doc()->m_undo.GetCount());
    doc()->SetModifiedFlag(FALSE);
    dropAt(CPoint(160, 160));
    ASSERT_EQ(objectCount(), 2);
    CPoint at(99, 99);
    view()->BackBuffer().DPtoLP(&at);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(dynamic_cast<CImage*>(objectAt(i)));
        EXPECT_EQ(CPoint(objectAt(i)->m_x, objectAt(i)->m_y), at);
    }
    // The second is the one selected and shown.
    EXPECT_EQ(selectionCount(), 1);
    EXPECT_TRUE(objectAt(1)->m_bSelected);
    EXPECT_EQ(shownInBar(), objectAt(1));
    EXPECT_EQ(int(doc()->m_undo.GetCount()), steps + 2);
    EXPECT_TRUE(doc()->IsModified()); // closing offers to save them
    command(ID_EDIT_UNDO);
    EXPECT_EQ(objectCount(), 1);
}

TEST_F(StampDrop, ADropOutsideTheViewDoesNothing)
{
    const int steps = int(doc()->m_undo.GetCount());
    // On the bar itself.
    CPoint onBar(50, 50);
    gallery().ClientToScreen(&onBar);
    view()->ScreenToClient(&onBar);
    dropAt(onBar);
    EXPECT_EQ(objectCount(), 0);
    EXPECT_EQ(int(doc()->m_undo.GetCount()), steps);
    // A release without a drag passes by.
    gallery().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(300, 300));
    EXPECT_EQ(objectCount(), 0);
}

} // namespace

TEST_F(StampDrop, AScrolledPageTakesTheStampWhereItWasDropped)
{
    clientSize(300, 250); // smaller than the zoomed page
    for (int i = 0; i < 5; ++i)
        view()->SendMessage(WM_HSCROLL, SB_LINEDOWN); // one line right
    const CPoint surface = view()->ClientToSurface(CPoint(160, 160));
    ASSERT_GT(surface.x, 160);
    dropAt(CPoint(160, 160));
    ASSERT_EQ(objectCount(), 2);
    EXPECT_EQ(CPoint(objectAt(0)->m_x, objectAt(0)->m_y),
        StampDropPoint(view()->BackBuffer(), surface, g_fZoom, view()->Geometry().MarginX(),
            view()->Geometry().MarginY()));
}
