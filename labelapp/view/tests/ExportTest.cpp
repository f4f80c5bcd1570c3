// The export commands: their dialogs choose the pages, the name and the folder; the pages
// are written as JPEG pictures or as layouts in the user's layout folders.
#include "labelapp/view/tests/ViewTesting.h"
#include "labeldoc/document/FolderPath.h"
#include "labeldoc/objects/Numbers.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxstr.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/wintypes.h"
#include "resources/zelvane/resource.h"
#include "testing/FullDisk.h"
#include "testing/TempDir.h"

#include <QImage>
#include <QProcess>
#include <QTimer>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class ExportCommands : public ViewTest
{
};

// Fills in the export dialog of this caption once its modal loop runs, and confirms it.
void answerDialog(const char* caption, const std::function<void(HWND)>& fill)
{
    // Has to be called before the command: the command does not return until its dialog closes, so
    // the answer must already be queued for the dialog's loop to run. Locals that the fill
    // function captures by reference must live until the command has returned.
    QTimer::singleShot(0, [caption, fill] {
        HWND dialog = ::FindWindow(nullptr, caption);
        ASSERT_NE(dialog, nullptr) << caption;
        // The controls are set directly, but OK is posted, so the dialog handles it from its own
        // loop after this callback has finished.
        fill(dialog);
        ::PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
}

TEST_F(ExportCommands, CoverImagesGoToTheChosenFolderNamedAfterTheirPages)
{
    testing_support::TempDir dir;
    // All four boxes are set, checked or not, so the result does not depend on how the dialog
    // starts out.
    answerDialog("Export Image", [&](HWND d) {
        ::SetDlgItemText(d, IDC_EXPORT_IMAGE_NAME, "cover");
        ::SetDlgItemText(d, IDC_EXPORT_FOLDER, dir.path().c_str());
        ::CheckDlgButton(d, IDC_EXPORT_DISC, BST_CHECKED);
        ::CheckDlgButton(d, IDC_EXPORT_FRONT, BST_UNCHECKED);
        ::CheckDlgButton(d, IDC_EXPORT_INSIDE, BST_UNCHECKED);
        ::CheckDlgButton(d, IDC_EXPORT_BACK, BST_CHECKED);
    });
    command(ID_EXPORT_IMAGES);
    // Loading the picture proves more than that a file exists: it must decode as an image.
    EXPECT_FALSE(QImage(QString::fromStdString(dir.file("cover__DISK.jpg"))).isNull());
    EXPECT_FALSE(QImage(QString::fromStdString(dir.file("cover__BACK.jpg"))).isNull());
    EXPECT_FALSE(std::filesystem::exists(dir.file("cover__FRONT.jpg")));
}

// The extent of the pixels near a colour in a picture read by ImageMagick: left, top,
// right, bottom (exclusive); the picture's size in `size`.
RECT extentOf(const std::string& path, QRgb colour, SIZE* size)
{
    QProcess identify;
    identify.start("/usr/bin/identify", { "-format", "%w %h", QString::fromStdString(path) });
    identify.waitForFinished(60000);
    // If the tool fails there is no output, value() gives empty strings and the size becomes 0 x
    // 0, which the check below catches.
    const QStringList wh = QString(identify.readAllStandardOutput()).split(' ');
    *size = SIZE { wh.value(0).toInt(), wh.value(1).toInt() };
    // Writes the bare pixels to standard output, three bytes each, row after row from the top,
    // with no header to skip.
    QProcess convert;
    convert.start("/usr/bin/convert", { QString::fromStdString(path), "-depth", "8", "rgb:-" });
    convert.waitForFinished(60000);
    const QByteArray rgb = convert.readAllStandardOutput();
    // Starts inside out, so the first matching pixel sets all four sides.
    RECT r { INT_MAX, INT_MAX, INT_MIN, INT_MIN };
    // The byte count must fit the size exactly before anything is indexed: a 20 x 10 picture needs
    // 600 bytes. Otherwise the result is an empty rectangle.
    if (size->cx <= 0 || rgb.size() != qsizetype(size->cx) * size->cy * 3)
        return RECT {};
    for (int y = 0; y < size->cy; ++y)
        for (int x = 0; x < size->cx; ++x) {
            // With a width of 20, the pixel at x 3, y 2 starts at byte 3 * (2 * 20 + 3) = 129.
            const auto* p
                = reinterpret_cast<const unsigned char*>(rgb.data()) + 3 * (size_t(y) * size->cx + x);
            // JPEG does not keep colours exactly, so each channel may be off by up to 59. For pure
            // red this takes red above 195 with green and blue below 60.
            if (std::abs(p[0] - qRed(colour)) < 60 && std::abs(p[1] - qGreen(colour)) < 60
                && std::abs(p[2] - qBlue(colour)) < 60) {
                // The right and bottom sides are exclusive, hence the + 1 there: a lone match at x
                // 5 gives 5 to 6, a width of 1.
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
        }
    return r;
}

TEST_F(ExportCommands, CoverImagesShowTheWholePageWhateverTheZoom)
{
    testing_support::TempDir dir;
    // Red gives extentOf a colour to look for, so the drawn disc can be measured apart from the
    // picture's own size.
    doc()->m_pages[CLabelDocument::discPage].m_crBackground = RGB(255, 0, 0);
    // The disc at zoom 1: 10 pixels a millimetre.
    const int side = doc()->m_pages[CLabelDocument::discPage].m_nWidth / 10;
    // Keeps the one-pixel tolerance below meaningful; on a tiny page it would hide a wrong scale.
    ASSERT_GT(side, 100);
    // The rows depend on their order, as the zoom carries over from one to the next. The first
    // goes from 1.0 down two steps to 0.6, the second resets to 1.0, and the third climbs from
    // there to 1.4.
    const struct {
        std::vector<UINT> commands;
        float zoom;
    } zooms[] = {
        { { ID_ZOOM_100, ID_ZOOM_OUT, ID_ZOOM_OUT }, 0.6f },
        { { ID_ZOOM_100 }, 1.0f },
        { { ID_ZOOM_IN, ID_ZOOM_IN }, 1.4f },
    };
    for (const auto& z : zooms) {
        for (UINT id : z.commands)
            command(id);
        // Makes sure the zoom really changed, as the test would otherwise export the same view
        // three times and prove nothing.
        ASSERT_NEAR(g_fZoom, z.zoom, 0.01);
        // Gives zoom6, zoom10 and zoom14, a file for each round, so a picture left by an earlier
        // round cannot pass for a later one.
        const std::string name = "zoom" + std::to_string(int(z.zoom * 10 + 0.5f));
        answerDialog("Export Image", [&](HWND d) {
            ::SetDlgItemText(d, IDC_EXPORT_IMAGE_NAME, name.c_str());
            ::SetDlgItemText(d, IDC_EXPORT_FOLDER, dir.path().c_str());
            ::CheckDlgButton(d, IDC_EXPORT_DISC, BST_CHECKED);
            ::CheckDlgButton(d, IDC_EXPORT_FRONT, BST_UNCHECKED);
            ::CheckDlgButton(d, IDC_EXPORT_INSIDE, BST_UNCHECKED);
            ::CheckDlgButton(d, IDC_EXPORT_BACK, BST_UNCHECKED);
        });
        command(ID_EXPORT_IMAGES);
        SIZE size;
        const RECT disc = extentOf(dir.file(name + "__DISK.jpg"), qRgb(255, 0, 0), &size);
        // Size and extent are checked apart because a picture of the right size could still be
        // drawn at the screen's zoom: with a side of 1000, zoom 0.6 would leave a disc only 600
        // wide.
        EXPECT_EQ(size.cx, side) << z.zoom;
        EXPECT_EQ(size.cy, side) << z.zoom;
        // The drawn disc spans the picture (a pixel either way for the edge's rounding).
        EXPECT_NEAR(disc.right - disc.left, side, 1) << z.zoom;
        EXPECT_NEAR(disc.bottom - disc.top, side, 1) << z.zoom;
        // The disc must also start at the corner, so an offset carried over from the window would
        // show here.
        EXPECT_NEAR(disc.left, 0, 1) << z.zoom;
        EXPECT_NEAR(disc.top, 0, 1) << z.zoom;
    }
}

TEST_F(ExportCommands, AnImageThatCannotBeWrittenIsAnErrorBox)
{
    testing_support::TempDir dir;
    // The folder "missing" is not created, so the picture's path leads nowhere and opening it
    // fails.
    answerDialog("Export Image", [&](HWND d) {
        ::SetDlgItemText(d, IDC_EXPORT_IMAGE_NAME, "cover");
        ::SetDlgItemText(d, IDC_EXPORT_FOLDER, dir.file("missing").c_str());
        ::CheckDlgButton(d, IDC_EXPORT_DISC, BST_CHECKED);
    });
    platform::ScriptedMessageBoxes boxes({ IDOK });
    command(ID_EXPORT_IMAGES);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // The whole text is compared, so the box must name the full path of the disc's picture and no
    // other page.
    EXPECT_EQ(boxes.boxes()[0].text,
        "Export image file error!\r\n\r\n" + dir.file("missing/cover__DISK.jpg")
            + " contains an incorrect path.");
    // The type also carries the button flags; the mask leaves only the icon to compare.
    EXPECT_EQ(boxes.boxes()[0].type & MB_ICONMASK, UINT(MB_ICONERROR));
}

// All four pages onto a full disk: one box with the reason for each page, no file left.
TEST_F(ExportCommands, CoverImagesOnAFullDiskAreOneBoxWithTheReason)
{
    testing_support::TempDir dir;
    const std::string folder = dir.file("full");
    // Declared after the directory it lies in, so it is destroyed before that directory.
    testing_support::FullDisk full(folder);
    answerDialog("Export Image", [&](HWND d) {
        ::SetDlgItemText(d, IDC_EXPORT_IMAGE_NAME, "cover");
        ::SetDlgItemText(d, IDC_EXPORT_FOLDER, folder.c_str());
        for (int id : { IDC_EXPORT_DISC, IDC_EXPORT_FRONT, IDC_EXPORT_INSIDE, IDC_EXPORT_BACK })
            ::CheckDlgButton(d, id, BST_CHECKED);
    });
    // Four answers for the one box expected: should each page bring up its own, the count below
    // reports it instead of the script running out of answers.
    platform::ScriptedMessageBoxes boxes({ IDOK, IDOK, IDOK, IDOK });
    command(ID_EXPORT_IMAGES);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    const std::string text = boxes.boxes()[0].text;
    // A position of 0 means the text starts with this, so the heading comes once and the back
    // page's reason is first. The other three pages are only looked for somewhere in the text.
    EXPECT_EQ(
        text.rfind(
            "Export image file error!\r\n\r\nDisk full while accessing " + folder + "/cover__BACK.jpg.", 0),
        0u)
        << text;
    for (const char* page : { "__DISK", "__FRONT", "__INSIDE" })
        EXPECT_NE(
            text.find("Disk full while accessing " + folder + "/cover" + page + ".jpg."), std::string::npos)
            << page;
    // Pictures that were begun and could not be finished must be gone again; only the file that
    // fills the disk may remain.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), ".filler") << entry.path();
}

TEST_F(ExportCommands, LayoutsGoToTheUsersLayoutFolders)
{
    testing_support::TempDir config;
    const char* old = getenv("XDG_CONFIG_HOME");
    // Copied at once because setenv may invalidate the pointer getenv returned. Afterwards the
    // pointer serves only to tell whether the variable was set.
    const std::string saved = old ? old : "";
    // Set before the export and before UserLayoutFolder is asked, so both use the temporary
    // directory and not the layouts of whoever runs the test.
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
    // Folder 0 is the disc's, the only page checked above. The path ends in its separator, so file
    // names are appended directly.
    const std::string folder = (const char*)UserLayoutFolder(0);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "mine.lay")) << folder;
    EXPECT_FALSE(QImage(QString::fromStdString(folder + "mine.jpg")).isNull());
    // An unset variable is unset again, not left empty, so later tests find the environment as it
    // was.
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
    // This is the very name the export builds from "cover" and the disc page, so the export meets
    // the protected file.
    const std::string picture = dir.write("cover__DISK.jpg", "protected picture");
    const std::string folder = (const char*)UserLayoutFolder(0);
    // Nothing has been exported to this configuration directory yet, so the test makes the folder
    // itself.
    std::filesystem::create_directories(folder);
    const std::string layout = folder + "mine.lay";
    const std::string thumbnail = folder + "mine.jpg";
    std::ofstream(layout) << "protected layout";
    std::ofstream(thumbnail) << "protected thumbnail";
    // The thumbnail is left writable on purpose: an export that wrote it without regard to the
    // refused layout would be noticed below.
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
    // Queued only after the first export has returned. Queued together, both answers could run in
    // the first dialog's loop, and this one would look for a window not yet open.
    answerDialog("Export Layout", [](HWND d) {
        ::SetDlgItemText(d, IDC_LAYOUT_NAME, "mine");
        ::CheckDlgButton(d, IDC_EXPORT_DISC, BST_CHECKED);
        ::CheckDlgButton(d, IDC_EXPORT_FRONT, BST_UNCHECKED);
        ::CheckDlgButton(d, IDC_EXPORT_INSIDE, BST_UNCHECKED);
        ::CheckDlgButton(d, IDC_EXPORT_BACK, BST_UNCHECKED);
    });
    command(ID_EXPORT_LAYOUT);
    const auto texts = boxes.boxes();
    // Stops here on a wrong count, since both entries are indexed next. They come in the order of
    // the commands, picture first.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Export image file error!\r\n\r\nAccess to " + picture + " was denied.");
    EXPECT_EQ(texts[1].text, "Export layout file error!");
    EXPECT_EQ(testing_support::TempDir::read(picture), "protected picture");
    EXPECT_EQ(testing_support::TempDir::read(layout), "protected layout");
    // The layout and its thumbnail go together: the thumbnail stays too.
    EXPECT_EQ(testing_support::TempDir::read(thumbnail), "protected thumbnail");
    for (const std::string& file : { picture, layout }) {
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        // The mask drops the file type bits and keeps the permissions. Still 0444 means the export
        // neither lifted the protection nor put a new file with other permissions in its place.
        EXPECT_EQ(st.st_mode & 0777, 0444u);
    }
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

} // namespace
