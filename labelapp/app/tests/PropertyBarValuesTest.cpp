// The Object Properties bar in the program shows the selected object's own values: a pasted
// picture's size at once, a negative position with its sign in view, a font that is not
// installed by its name.
#include "labelapp/app/tests/ZelvaneTesting.h"
#include "labelapp/propbar/ObjPropDlg.h"
#include "labelapp/propbar/ObjPropertyBar.h"
#include "labelapp/propbar/TextDialogSupport.h"
#include "labelapp/view/ZelvaneView.h"
#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/Shape.h"
#include "labeldoc/objects/Text.h"
#include "platform/win/GlobalMemory.h"
#include "resources/zelvane/resource.h"

#include <QCoreApplication>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

using zelvane_test::Zelvane;

namespace
{

std::string textOf(CWnd* dialog, int id)
{
    CString text;
    dialog->GetDlgItemText(id, text);
    return std::string((LPCTSTR)text);
}

// A 40 x 20 24-bit packed DIB on the clipboard, as another program copies a picture.
void copyPicture(HWND owner)
{
    BITMAPINFOHEADER header {};
    header.biSize = sizeof header;
    header.biWidth = 40;
    header.biHeight = 20;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    const size_t pixels = size_t(((40 * 3 + 3) & ~3) * 20);
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, sizeof header + pixels);
    auto* bytes = static_cast<BYTE*>(::GlobalLock(block));
    memcpy(bytes, &header, sizeof header);
    memset(bytes + sizeof header, 0x80, pixels);
    ::GlobalUnlock(block);
    ASSERT_TRUE(::OpenClipboard(owner));
    ::EmptyClipboard();
    ::SetClipboardData(CF_DIB, block);
    ::CloseClipboard();
}

TEST_F(Zelvane, ThePropertyBarShowsTheObjectsOwnValues)
{
    start();
    auto* view = static_cast<CZelvaneView*>(frame()->GetActiveView());
    CZelvaneDoc* doc = view->GetDocument();
    CObjPropertyBar& bar = frame()->m_wndObjPropertyBar;

    // A pasted picture: its size is in the bar before anything draws it.
    copyPicture(view->m_hWnd);
    view->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
    auto* picture = dynamic_cast<CImage*>(bar.CurrentObject());
    ASSERT_NE(picture, nullptr);
    ASSERT_GT(picture->m_width, 0);
    ASSERT_LT(picture->m_height, 0);
    CObjPropDlg* image = bar.Dialog(CObjPropertyBar::kImage);
    EXPECT_EQ(textOf(image, IDC_PROP_W), std::to_string(picture->m_width));
    EXPECT_EQ(textOf(image, IDC_PROP_H), std::to_string(-picture->m_height));

    // A shape moved far left: its X with the sign, shown from its start in the narrow field.
    auto* shape
        = new CShape(CRect(-123456, -200, -122456, -900), CShape::rectangle, RGB(1, 2, 3), RGB(4, 5, 6));
    doc->AddObject(shape);
    view->DeselectAll();
    view->SelectObject(shape);
    CObjPropDlg* shapeDialog = bar.Dialog(CObjPropertyBar::kShape);
    EXPECT_EQ(textOf(shapeDialog, IDC_PROP_X), "-123456");
    DWORD start = 1, end = 1;
    shapeDialog->GetDlgItem(IDC_PROP_X)->SendMessage(EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);

    // Texts: an installed face and a listed size, then a face that is not installed, then a
    // size the list does not hold; each shows its own.
    auto text = [&](const char* face, int size) {
        auto* t = new CText(CRect(1000, -1000, 5000, -2000), RGB(0, 0, 0), "text");
        strncpy(t->m_lf.lfFaceName, face, LF_FACESIZE - 1);
        t->m_lf.lfHeight = text_dialogs::SizeToHeight(size);
        doc->AddObject(t);
        view->DeselectAll();
        view->SelectObject(t);
        return t;
    };
    CObjPropDlg* textDialog = bar.Dialog(CObjPropertyBar::kText);
    text("DejaVu Sans", 12);
    EXPECT_EQ(textOf(textDialog, IDC_PROP_FONT), "DejaVu Sans");
    EXPECT_EQ(textOf(textDialog, IDC_PROP_SIZE), "12");
    text("No Such Face Here", 20);
    EXPECT_EQ(textOf(textDialog, IDC_PROP_FONT), "No Such Face Here");
    EXPECT_EQ(textOf(textDialog, IDC_PROP_SIZE), "20");
    text("DejaVu Sans", 13);
    EXPECT_EQ(textOf(textDialog, IDC_PROP_FONT), "DejaVu Sans");
    EXPECT_EQ(textOf(textDialog, IDC_PROP_SIZE), "");
    doc->SetModifiedFlag(FALSE);
}

} // namespace
