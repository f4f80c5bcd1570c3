// Files the user protected in the label designer: a read-only document is not replaced by
// File > Save (the platform's "Access to ... was denied." says why), the read-only settings
// file is left as it was and the user told so once, or, beside the program, copied to a file
// of the user's own; and a document that fails to open midway leaves the one that was open in
// place.
#include "labelapp/app/tests/ZelvaneTesting.h"
#include "labelapp/view/ZelvaneView.h"
#include "labeldoc/objects/Shape.h"
#include "platform/win/MessageBox.h"
#include "testing/FileOverride.h"
#include "testing/ProgramCopy.h"

#include <filesystem>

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

// A read-only settings file the program cannot move stays as it was, and the user is told
// once which file and why (before, the changes were lost without a word).
TEST_F(Zelvane, AReadOnlySettingsFileStaysAsItWasAndIsSaidOnce)
{
    const std::string settings = program_.write("zelvanesetup.ini", "[Print]\nOffset_X=3\n");
    ASSERT_EQ(chmod(settings.c_str(), 0444), 0);
    platform::ScriptedMessageBoxes boxes;
    start();
    EXPECT_EQ(theSettings.m_nOffsetX, 3);
    theSettings.m_nOffsetX = 7;
    close();
    EXPECT_EQ(TempDir::read(settings), "[Print]\nOffset_X=3\n");
    EXPECT_EQ(modeOf(settings), 0444u);
    EXPECT_FALSE(TempDir::stagedCopyLeft(settings));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "The settings cannot be saved to " + settings + ": Permission denied.");
    EXPECT_EQ(boxes.boxes()[0].type, UINT(MB_OK));
}

// A read-only settings file beside the program: its copy in the configuration folder is the
// user's own (readable by the user only, as the proxy password asks), which the start and
// every close save to, with root's file-permission override and without (before, the copy kept
// the read-only mode and no save was ever made, without a word).
TEST_F(Zelvane, AReadOnlySettingsFileBesideTheProgramLeavesACopyEverySaveReaches)
{
    testing_support::ProgramCopy program;
    const std::string beside = program.write("zelvanesetup.ini", "[Print]\nOffset_X=3\n", 0444);
    const std::string moved = config_.file("compact-disc-suite/" + program.name() + "/zelvanesetup.ini");
    // One run of the program as a user makes it: start, a setting changed, the close box.
    auto run = [&](int offset, int changed) {
        CZelvaneApp app;
        ASSERT_TRUE(app.InitInstance());
        QCoreApplication::processEvents();
        EXPECT_EQ(theSettings.m_nOffsetX, offset);
        EXPECT_EQ(modeOf(moved), 0600u);
        theSettings.m_nOffsetX = changed;
        app.m_pMainWnd->SendMessage(WM_CLOSE);
        QCoreApplication::processEvents();
        app.m_pMainWnd = nullptr;
        app.ExitInstance();
        EXPECT_EQ(ini("Print", "Offset_X"), std::to_string(changed));
    };
    testing_support::WithAndWithoutFileOverride([&](bool withoutOverride) {
        SCOPED_TRACE(withoutOverride ? "without root's override" : "as the user running the tests");
        std::filesystem::remove_all(config_.path() / "compact-disc-suite" / program.name());
        theSettings = CAppSettings(platform::ProgramPath());
        platform::ScriptedMessageBoxes boxes;
        run(3, 7);
        run(7, 9);
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_EQ(TempDir::read(beside), "[Print]\nOffset_X=3\n");
    });
}

// A save that still cannot be made is said once a run: at start-up, not again at close.
TEST_F(Zelvane, ASettingsSaveThatCannotBeMadeIsSaidOnceWithTheFileAndWhy)
{
    testing_support::ProgramCopy program;
    program.write("zelvanesetup.ini", "[Print]\nOffset_X=3\n", 0444);
    config_.write("compact-disc-suite/" + program.name(), "a file where the folder would be");
    theSettings = CAppSettings(platform::ProgramPath());
    platform::ScriptedMessageBoxes boxes;
    start();
    close();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
        "The settings cannot be saved to " + config_.file("compact-disc-suite/" + program.name())
            + "/zelvanesetup.ini: Not a directory.");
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
