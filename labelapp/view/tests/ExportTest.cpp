// The export commands: their dialogs choose the pages, the name and the folder; the pages
// are written as JPEG pictures or as layouts in the user's layout folders.
#include "labelapp/view/tests/ViewTesting.h"
#include "labeldoc/document/FolderPath.h"
#include "platform/win/MessageBox.h"
#include "resources/zelvane/resource.h"
#include "testing/TempDir.h"

#include <QImage>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace
{

class ExportCommands : public ViewTest
{
};

// Fills in the export dialog of this caption once its modal loop runs, and confirms it.
void answerDialog(const char* caption, const std::function<void(HWND)>& fill)
{
    QTimer::singleShot(0, [caption, fill] {
        HWND dialog = ::FindWindow(nullptr, caption);
        ASSERT_NE(dialog, nullptr) << caption;
        fill(dialog);
        ::PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
}

TEST_F(ExportCommands, CoverImagesGoToTheChosenFolderNamedAfterTheirPages)
{
    testing_support::TempDir dir;
    answerDialog("Export Image", [&](HWND d) {
        ::SetDlgItemText(d, IDC_EXPORT_IMAGE_NAME, "cover");
        ::SetDlgItemText(d, IDC_EXPORT_FOLDER, dir.path().c_str());
        ::CheckDlgButton(d, IDC_EXPORT_DISC, BST_CHECKED);
        ::CheckDlgButton(d, IDC_EXPORT_FRONT, BST_UNCHECKED);
        ::CheckDlgButton(d, IDC_EXPORT_INSIDE, BST_UNCHECKED);
        ::CheckDlgButton(d, IDC_EXPORT_BACK, BST_CHECKED);
    });
    command(ID_EXPORT_IMAGES);
    EXPECT_FALSE(QImage(QString::fromStdString(dir.file("cover__DISK.jpg"))).isNull());
    EXPECT_FALSE(QImage(QString::fromStdString(dir.file("cover__BACK.jpg"))).isNull());
    EXPECT_FALSE(std::filesystem::exists(dir.file("cover__FRONT.jpg")));
}

TEST_F(ExportCommands, LayoutsGoToTheUsersLayoutFolders)
{
    testing_support::TempDir config;
    const char* old = getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    addShape(1000, -1000, 2000, -1000);
    answerDialog("Export Layout", [](HWND d) {
        ::SetDlgItemText(d, IDC_LAYOUT_NAME, "mine");
        ::CheckDlgButton(d, IDC_EXPORT_DISC, BST_CHECKED);
        ::CheckDlgButton(d, IDC_EXPORT_FRONT, BST_UNCHECKED);
        ::CheckDlgButton(d, IDC_EXPORT_INSIDE, BST_UNCHECKED);
        ::CheckDlgButton(d, IDC_EXPORT_BACK, BST_UNCHECKED);
    });
    command(ID_EXPORT_LAYOUT);
    const std::string folder = (const char*)UserLayoutFolder(0);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "mine.lay")) << folder;
    EXPECT_FALSE(QImage(QString::fromStdString(folder + "mine.jpg")).isNull());
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// Pictures and layouts the user made read-only: refused with the export's message, and the
// files stay as they were.
TEST_F(ExportCommands, ReadOnlyFilesAreNotReplaced)
{
    testing_support::TempDir dir, config;
    const char* old = getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    addShape(1000, -1000, 2000, -1000);
    const std::string picture = dir.write("cover__DISK.jpg", "protected picture");
    const std::string folder = (const char*)UserLayoutFolder(0);
    std::filesystem::create_directories(folder);
    const std::string layout = folder + "mine.lay";
    const std::string thumbnail = folder + "mine.jpg";
    std::ofstream(layout) << "protected layout";
    std::ofstream(thumbnail) << "protected thumbnail";
    for (const std::string& file : { picture, layout })
        ASSERT_EQ(chmod(file.c_str(), 0444), 0);

    platform::ScriptedMessageBoxes boxes({ IDOK, IDOK });
    answerDialog("Export Image", [&](HWND d) {
        ::SetDlgItemText(d, IDC_EXPORT_IMAGE_NAME, "cover");
        ::SetDlgItemText(d, IDC_EXPORT_FOLDER, dir.path().c_str());
        ::CheckDlgButton(d, IDC_EXPORT_DISC, BST_CHECKED);
        ::CheckDlgButton(d, IDC_EXPORT_FRONT, BST_UNCHECKED);
        ::CheckDlgButton(d, IDC_EXPORT_INSIDE, BST_UNCHECKED);
        ::CheckDlgButton(d, IDC_EXPORT_BACK, BST_UNCHECKED);
    });
    command(ID_EXPORT_IMAGES);
    answerDialog("Export Layout", [](HWND d) {
        ::SetDlgItemText(d, IDC_LAYOUT_NAME, "mine");
        ::CheckDlgButton(d, IDC_EXPORT_DISC, BST_CHECKED);
        ::CheckDlgButton(d, IDC_EXPORT_FRONT, BST_UNCHECKED);
        ::CheckDlgButton(d, IDC_EXPORT_INSIDE, BST_UNCHECKED);
        ::CheckDlgButton(d, IDC_EXPORT_BACK, BST_UNCHECKED);
    });
    command(ID_EXPORT_LAYOUT);
    const auto texts = boxes.boxes();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Export image file error!");
    EXPECT_EQ(texts[1].text, "Export layout file error!");
    EXPECT_EQ(testing_support::TempDir::read(picture), "protected picture");
    EXPECT_EQ(testing_support::TempDir::read(layout), "protected layout");
    // The layout and its thumbnail go together: the thumbnail stays too.
    EXPECT_EQ(testing_support::TempDir::read(thumbnail), "protected thumbnail");
    for (const std::string& file : { picture, layout }) {
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0444u);
    }
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

} // namespace
