// A document opened and saved again without an edit is the same file, byte for byte (cmp),
// also after a paste that was undone: opening, showing the pages and the property bar change
// nothing that is stored.
#include "labelapp/app/tests/ZelvaneTesting.h"
#include "labelapp/tabs/SplitterTabWnd.h"
#include "labelapp/view/ZelvaneView.h"
#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/Shape.h"
#include "labeldoc/objects/Text.h"
#include "resources/zelvane/resource.h"

#include <string>

using zelvane_test::Zelvane;

namespace
{
// A picture with a palette (kept as a bitmap in the file, so its bytes are its own).
std::string writePalettePicture(const zelvane_test::TempDir& dir, const char* name)
{
    CRasterImage picture;
    picture.Create(40, 30, 8, IMAGE_FORMAT_BMP);
    for (int i = 0; i < 256; ++i)
        picture.SetPaletteColor(i, BYTE(i), BYTE(255 - i), BYTE(i / 2));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            picture.SetPixelIndex(x, y, BYTE(x * 6 + y));
    const std::string path = dir.file(name);
    picture.Save(path.c_str(), IMAGE_FORMAT_BMP);
    return path;
}

int command(CWnd* frame, UINT id)
{
    frame->SendMessage(WM_COMMAND, id, 0);
    QCoreApplication::processEvents();
    return 0;
}
} // namespace

TEST_F(Zelvane, OpeningAndSavingWithoutAnEditKeepsEveryByte)
{
    start();
    auto* view = static_cast<CZelvaneView*>(frame()->GetActiveView());
    CZelvaneDoc* doc = view->GetDocument();
    view->SetBackgroundImageFile(writePalettePicture(program_, "back.bmp").c_str());
    auto* picture = new CImage(POINT { 500, -600 });
    ASSERT_TRUE(picture->LoadFile(writePalettePicture(program_, "stamp.bmp").c_str()));
    view->InsertObject(picture);
    auto* shape = new CShape(CRect(100, -200, 1100, -900), CShape::ellipse, RGB(1, 2, 3), RGB(4, 5, 6));
    doc->AddObject(shape);
    doc->AddObject(new CText(CRect(2000, -300, 5000, -900), RGB(7, 8, 9), "<albumtitle>"));
    view->SelectObject(shape);
    // A click on the empty page shows the background in the property bar.
    view->SelectAt(CPoint(3, 3));
    view->SendMessage(WM_SELECT_PAGE, 3, 0);
    view->SendMessage(WM_SELECT_PAGE, 0, 0);
    const std::string first = config_.file("first.zvd");
    ASSERT_TRUE(doc->OnSaveDocument(first.c_str()));

    // Opened (the view shows the disc page and the bar its selection), saved again.
    ASSERT_TRUE(app_.OpenDocumentFile(first.c_str()));
    QCoreApplication::processEvents();
    view->SelectAt(CPoint(3, 3));
    const std::string second = config_.file("second.zvd");
    ASSERT_TRUE(doc->OnSaveDocument(second.c_str()));
    EXPECT_EQ(zelvane_test::TempDir::read(second), zelvane_test::TempDir::read(first));

    // A paste, undone, leaves what the file holds.
    ASSERT_TRUE(app_.OpenDocumentFile(second.c_str()));
    QCoreApplication::processEvents();
    CCoverPage* page = doc->m_pCurPage;
    ASSERT_FALSE(page->m_objects.IsEmpty());
    view->DeselectAll();
    view->SelectObject(static_cast<CBaseObject*>(page->m_objects.GetTail()));
    command(frame(), ID_EDIT_COPY);
    command(frame(), ID_EDIT_PASTE);
    ASSERT_EQ(page->m_objects.GetCount(), 4);
    command(frame(), ID_EDIT_UNDO);
    ASSERT_EQ(page->m_objects.GetCount(), 3);
    const std::string third = config_.file("third.zvd");
    ASSERT_TRUE(doc->OnSaveDocument(third.c_str()));
    EXPECT_EQ(zelvane_test::TempDir::read(third), zelvane_test::TempDir::read(first));
    EXPECT_EQ(system(("cmp -s '" + first + "' '" + third + "'").c_str()), 0);
}
