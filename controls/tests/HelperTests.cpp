// Program folder, shell icons, the bold caption label and the delayed tip window.
#include "controls/AboutLinks.h"
#include "controls/BoldLabel.h"
#include "controls/MultiLineTip.h"
#include "controls/ProgramFolder.h"
#include "controls/tests/TestDialog.h"
#include "platform/mfc/ShellApi.h"
#include "platform/win/Files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

using namespace controls_test;

// Exercises small helpers that lean on the platform: cutting the folder off a path, shell icon
// indexes, a label that paints its own band, and a tip window driven by timers and relayed mouse
// messages. The folder functions are compared with each other and with platform::ProgramFolder,
// then once more from a copy of this program in a very long folder, started as a child process.
// The window tests borrow DialogFixture's dialog, judge painting by reading pixels, and send the
// tip its messages by hand.
TEST(ProgramFolder, FolderOfAPath)
{
    // Either kind of slash ends the folder, and it stays in the result, so a file name can be
    // appended directly.
    const std::pair<const char*, const char*> cases[] = {
        { "/opt/suite/tessaly", "/opt/suite/" },
        { "C:\\Tools\\burner.exe", "C:\\Tools\\" },
        { "C:\\Tools\\", "C:\\Tools\\" },
        { "burner", "burner" }, // no separator: whole
        { "/x", "/x" }, // the first character is not searched
        { "", "" },
    };
    for (auto [path, folder] : cases)
        EXPECT_STREQ(controls::FolderOf(path), folder) << path;

    const CString dir = GetProgramDir();
    EXPECT_STREQ(dir, platform::ProgramFolder().c_str());
    CString into;
    GetProgramFolderInto(into);
    EXPECT_STREQ(into, dir);
    EXPECT_STREQ(GetProgramFolderString(), dir);
}

// Run by the next test from a folder with a long name: what the helpers answer there.
TEST(ProgramFolder, DISABLED_AnswersInTheLongFolder)
{
    CString into, lines[kLinkCount];
    GetProgramFolder(into);
    ReadLinksFile(lines);
    // The parent test searches this output. The last field has no newline in the format because
    // the line read from links.txt brings its own.
    std::printf("dir=%s\nfolder=%s\nstring=%s\nlink=%s", (LPCTSTR)GetProgramDir(), (LPCTSTR)into,
        (LPCTSTR)GetProgramFolderString(), (LPCTSTR)lines[0]);
}

TEST(ProgramFolder, AFolderLongerThanMaxPathIsWhole)
{
    // This test program, linked into a folder of 400 bytes beside itself.
    const std::string exe = platform::ProgramPath();
    // The process id keeps two runs at the same time out of each other's folder.
    std::string folder = platform::ProgramFolder() + "long-folder-" + std::to_string(getpid());
    // Each round adds a slash and 60 letters, so a start below 400 bytes ends between 400 and 460,
    // while each single folder name stays short enough for the file system.
    while (folder.size() < 400)
        folder += "/" + std::string(60, 'd');
    std::filesystem::create_directories(folder);
    const std::string copy = folder + "/controls_tests";
    std::error_code ec;
    // A hard link is a full directory entry, so the child sees itself in the long folder, where a
    // symbolic link could resolve back to the first place. With the error code a refusal doesn't
    // throw, and the program is copied instead.
    std::filesystem::create_hard_link(exe, copy, ec);
    if (ec)
        std::filesystem::copy_file(exe, copy);
    std::FILE* links = std::fopen((folder + "/links.txt").c_str(), "w");
    ASSERT_NE(links, nullptr);
    std::fputs("file:///home-page\n", links);
    std::fclose(links);

    // The filter holds the child to the one disabled test; without it the child would run this
    // test too and start children of its own. The quotes keep a path with blanks in one piece.
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen '" + copy
        + "' --gtest_also_run_disabled_tests --gtest_filter=ProgramFolder.DISABLED_AnswersInTheLongFolder";
    std::string said;
    // If the child can't be started, said stays empty and the checks below fail.
    if (std::FILE* out = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
            said.append(buffer, n);
        pclose(out);
    }
    // Naming the first added folder is enough to remove the nested ones, the copy and links.txt.
    std::filesystem::remove_all(platform::ProgramFolder() + "long-folder-" + std::to_string(getpid()));
    // The slash and newline after the folder pin its end, so a path cut short doesn't match.
    for (const char* key : { "dir=", "folder=", "string=" })
        EXPECT_NE(said.find(key + folder + "/\n"), std::string::npos) << key << "\n" << said;
    EXPECT_NE(said.find("link=file:///home-page\n"), std::string::npos) << said;
}

TEST(ShellIcons, IndexesByKindWithoutTheFile)
{
    const int folder = GetShellIconIndex("/nowhere/a folder", TRUE, FALSE);
    const int open = GetShellIconIndex("/nowhere/a folder", TRUE, TRUE);
    const int text = GetShellIconIndex("/nowhere/notes.txt", FALSE, FALSE);
    const int text2 = GetShellIconIndex("/elsewhere/other.txt", FALSE, FALSE);
    const int movie = GetShellIconIndex("/nowhere/clip.mpg", FALSE, FALSE);
    EXPECT_GE(folder, 0);
    EXPECT_GE(open, 0);
    EXPECT_GE(text, 0);
    EXPECT_NE(folder, text);
    EXPECT_EQ(text, text2); // one picture per type
    EXPECT_NE(text, movie);
    EXPECT_EQ(GetShellIconIndex("/nowhere/a folder", TRUE, FALSE), folder);

    // The list itself holds small icons.
    SHFILEINFO info {};
    // With SHGFI_SYSICONINDEX the return value is the system's shared image list, which the caller
    // must not destroy; SHGFI_USEFILEATTRIBUTES lets a name do without a file.
    HIMAGELIST list = (HIMAGELIST)SHGetFileInfo("x.txt", FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
        SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES);
    ASSERT_NE(list, nullptr);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(list, &cx, &cy);
    EXPECT_EQ(cx, 16);
    EXPECT_GT(ImageList_GetImageCount(list), std::max({ folder, open, text, movie }));
}

TEST_F(DialogFixture, BoldLabelBand)
{
    CBoldLabel label;
    ASSERT_TRUE(label.SubclassDlgItem(IDC_BOLD, &dlg));
    label.SetLabelText("Files to burn");
    CRect client;
    label.GetClientRect(&client);
    const CRect text = label.GetTextRect();
    EXPECT_EQ(text.left, 1);
    EXPECT_EQ(text.top, 1);
    EXPECT_EQ(text.bottom, client.Height() - 1);
    EXPECT_GT(text.right, 23);
    repaint(&label);
    EXPECT_EQ(pixel(&label, 0, 0), ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(pixel(&label, client.right - 1, client.bottom - 1), ::GetSysColor(COLOR_BTNSHADOW));
    int white = 0;
    // Glyph shapes depend on the font, so white pixels are counted instead of being checked at
    // fixed places.
    for (int y = 0; y < client.Height(); ++y)
        for (int x = 0; x < text.right; ++x)
            white += pixel(&label, x, y) == RGB(255, 255, 255);
    EXPECT_GT(white, 10);
    // The dialog outlives this stack object, so the control is given back before the label's
    // destructor runs.
    label.UnsubclassWindow();
}

TEST_F(DialogFixture, TipWindowWaitsShowsAndHides)
{
    CMultiLineTip tip;
    ASSERT_TRUE(tip.Create(&dlg));
    EXPECT_EQ(tip.GetBackColor(), RGB(255, 255, 200));
    EXPECT_EQ(tip.GetMargins(), CRect(5, 5, 5, 5));
    EXPECT_EQ(tip.GetDelay(CMultiLineTip::DelayHide), 8000u);
    EXPECT_EQ(tip.GetDelay(CMultiLineTip::DelayShow), 500u);
    EXPECT_EQ(tip.GetDelay(CMultiLineTip::DelayReshow), 100u);
    EXPECT_EQ(tip.GetDelay(7), 0u);
    tip.SetDelay(7, 5);
    tip.SetAllDelays(300);
    EXPECT_EQ(tip.GetDelay(CMultiLineTip::DelayHide), 300u);

    // The text is bounded and terminated.
    std::string longText(3000, 'x');
    tip.SetTipText(longText.c_str());
    EXPECT_EQ(std::strlen(tip.GetTipText()), CMultiLineTip::kTextSize - 1);

    const CRect everywhere(-10000, -10000, 10000, 10000);
    ASSERT_TRUE(tip.SetTip(everywhere, "Drop movies here\nor use Add"));
    MSG move { dlg.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20), 0, { 0, 0 } };
    // The timer message that follows is sent by hand, so the test needn't sit out the delay of 300
    // set above.
    tip.RelayEvent(&move);
    // The show delay runs out with the pointer inside: up it comes.
    tip.SendMessage(WM_TIMER, CMultiLineTip::kShowTimer);
    EXPECT_TRUE(tip.IsPending());
    EXPECT_TRUE(tip.IsShown());
    EXPECT_TRUE(tip.IsWindowVisible());
    // While pending a new tip is refused and the old text stays.
    EXPECT_FALSE(tip.SetTip(everywhere, "Other"));
    EXPECT_STREQ(tip.GetTipText(), "Drop movies here\nor use Add");
    // A click anywhere in the owner hides it.
    MSG click { dlg.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30), 0, { 0, 0 } };
    tip.RelayEvent(&click);
    EXPECT_FALSE(tip.IsShown());
    EXPECT_FALSE(tip.IsWindowVisible());
    // A message of another window ends the wait.
    MSG other { dlg.GetDlgItem(IDC_LEFT)->m_hWnd, WM_MOUSEMOVE, 0, 0, 0, { 0, 0 } };
    tip.RelayEvent(&other);
    // Shown and pending are separate states. SetTip is refused while the tip is pending, so that
    // state has to end before the last call can succeed.
    EXPECT_FALSE(tip.IsPending());
    EXPECT_TRUE(tip.SetTip(everywhere, "Other"));
}
