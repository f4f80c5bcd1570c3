// Files the user protected in the label designer: a read-only document is not replaced by
// File > Save (the platform's "Access to ... was denied." says why), the read-only settings
// file is left as it was at exit; and a document that fails to open midway leaves the one
// that was open in place.
#include "labelapp/app/tests/ZelvaneTesting.h"
#include "labelapp/view/ZelvaneView.h"
#include "labeldoc/objects/Shape.h"
#include "platform/win/MessageBox.h"

#include <string>
#include <sys/stat.h>

using zelvane_test::TempDir;
using zelvane_test::Zelvane;

namespace
{

mode_t modeOf(const std::string& path)
{
    struct stat st {
    };
    stat(path.c_str(), &st);
    return st.st_mode & 0777;
}

} // namespace

TEST_F(Zelvane, AReadOnlyDocumentIsNotReplacedBySave)
{
    start();
    auto* view = static_cast<CZelvaneView*>(frame()->GetActiveView());
    CZelvaneDoc* doc = view->GetDocument();
    doc->AddObject(new CShape(CRect(100, -200, 1100, -900), CShape::ellipse, RGB(1, 2, 3), RGB(4, 5, 6)));
    const std::string path = config_.file("label.zvd");
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    ASSERT_TRUE(app_.OpenDocumentFile(path.c_str()));
    const std::string before = TempDir::read(path);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);

    doc->AddObject(new CShape(CRect(2000, -200, 3000, -900), CShape::rectangle, RGB(1, 2, 3), RGB(4, 5, 6)));
    view->OnDocumentChanged();
    platform::ScriptedMessageBoxes boxes({ IDOK });
    frame()->SendMessage(WM_COMMAND, ID_FILE_SAVE);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Access to " + path + " was denied.");
    EXPECT_EQ(TempDir::read(path), before);
    EXPECT_EQ(modeOf(path), 0444u);
    EXPECT_FALSE(TempDir::stagedCopyLeft(path));
    EXPECT_TRUE(doc->IsModified());
    doc->SetModifiedFlag(FALSE);
}

TEST_F(Zelvane, AReadOnlySettingsFileStaysAsItWas)
{
    const std::string settings = program_.write("zelvanesetup.ini", "[Print]\nOffset_X=3\n");
    ASSERT_EQ(chmod(settings.c_str(), 0444), 0);
    start();
    EXPECT_EQ(theSettings.m_nOffsetX, 3);
    theSettings.m_nOffsetX = 7;
    frame()->SendMessage(WM_CLOSE);
    QCoreApplication::processEvents();
    app_.m_pMainWnd = nullptr;
    EXPECT_EQ(TempDir::read(settings), "[Print]\nOffset_X=3\n");
    EXPECT_EQ(modeOf(settings), 0444u);
    EXPECT_FALSE(TempDir::stagedCopyLeft(settings));
}

TEST_F(Zelvane, ADocumentThatFailsToOpenLeavesTheOpenOne)
{
    start();
    auto* view = static_cast<CZelvaneView*>(frame()->GetActiveView());
    CZelvaneDoc* doc = view->GetDocument();
    doc->AddObject(new CShape(CRect(100, -200, 1100, -900), CShape::ellipse, RGB(1, 2, 3), RGB(4, 5, 6)));
    const std::string path = config_.file("open.zvd");
    ASSERT_TRUE(doc->OnSaveDocument(path.c_str()));
    const std::string bytes = TempDir::read(path);
    const std::string truncated = config_.write("truncated.zvd", bytes.substr(0, bytes.size() / 2));
    ASSERT_TRUE(app_.OpenDocumentFile(path.c_str()));
    QCoreApplication::processEvents();

    platform::ScriptedMessageBoxes boxes({ IDOK });
    EXPECT_EQ(app_.OpenDocumentFile(truncated.c_str()), nullptr);
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(doc->GetPathName(), CString(path.c_str()));
    EXPECT_EQ(doc->m_pages[0].m_objects.GetCount(), 1);
    EXPECT_FALSE(doc->IsModified());
    CString title;
    frame()->GetWindowText(title);
    EXPECT_EQ(std::string((LPCTSTR)title).rfind("open.zvd", 0), 0u) << (LPCTSTR)title;
    // It saves to the same bytes again.
    const std::string again = config_.file("again.zvd");
    ASSERT_TRUE(doc->OnSaveDocument(again.c_str()));
    EXPECT_EQ(TempDir::read(again), bytes);
}
