// Objects inserted from outside the view's tools (image browser, gallery stamps): each one an
// undo step of the whole document with only it selected, nothing recorded while the history
// is suspended, the document marked modified so that closing offers to save.
#include "labelapp/view/tests/ViewTesting.h"
#include "labeldoc/objects/Shape.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxres.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/gdi/WinGdi.h"
#include "platform/win/wintypes.h"
#include "resources/zelvane/resource.h"

namespace
{
class Inserts : public ViewTest
{
public:
    void SetUp() override
    {
        ViewTest::SetUp();
        command(ID_ZOOM_100);
    }
    int undoSteps() const { return int(doc()->m_undo.GetCount()) - 1; }
    static CBaseObject* shape(int x, int y)
    {
        return new CShape(CRect(x, y, x + 1000, y - 1000), CShape::rectangle, RGB(255, 0, 0), RGB(255, 0, 0));
    }
};
} // namespace

TEST_F(Inserts, EachInsertIsOneStepWithTheLastSelected)
{
    CBaseObject* earlier = addShape(3000, -3000, 500, 500);
    view()->SelectObject(earlier);
    doc()->SetModifiedFlag(FALSE);
    CBaseObject* inserted[3];
    for (int i = 0; i < 3; ++i) {
        inserted[i] = shape(500, -500);
        view()->InsertObject(inserted[i]);
        EXPECT_EQ(undoSteps(), i + 1);
        ASSERT_EQ(selectionCount(), 1);
        EXPECT_EQ(page()->m_selection.GetHead(), inserted[i]);
        EXPECT_EQ(bar().shown, inserted[i]);
    }
    EXPECT_EQ(objectCount(), 4);
    EXPECT_EQ(objectAt(3), inserted[2]);
    EXPECT_FALSE(earlier->m_bSelected);
    EXPECT_FALSE(inserted[0]->m_bSelected);
    EXPECT_TRUE(inserted[2]->m_bSelected);
    EXPECT_TRUE(doc()->IsModified());
    // The page was rendered: the red square is in the back buffer (logical units, 0.01 mm).
    EXPECT_EQ(::GetPixel(view()->BackBuffer().m_hDC, 1000, -1000), RGB(255, 0, 0));

    // One undo takes back the last insert only.
    command(ID_EDIT_UNDO);
    EXPECT_EQ(objectCount(), 3);
    EXPECT_EQ(undoSteps(), 2);
}

TEST_F(Inserts, SuspendedHistoryRecordsNothing)
{
    doc()->m_nSuspend = 1;
    view()->InsertObject(shape(500, -500));
    doc()->m_nSuspend = 0;
    EXPECT_EQ(undoSteps(), 0);
    EXPECT_EQ(objectCount(), 1);
    EXPECT_EQ(selectionCount(), 1);
}
