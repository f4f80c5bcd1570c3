// The shell helpers the program offers besides its dialogs: the system image lists, the
// folder chooser, the file item, and the dialog's file-error texts.
#include "datadisc/FolderBrowser.h"
#include "datadisc/ShellFileItem.h"
#include "datadisc/SystemImageLists.h"
#include "datadisc/TessalyDlg.h"
#include "platform/mfc/ShellApi.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/controls/ImageList.h"
#include "platform/mfc/dialogs/FileDialog.h"
#include "platform/mfc/mfctesting.h"
#include "platform/win/wintypes.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <sys/stat.h>

// Checks the shell helpers against the platform's own answers, scripted folder dialogs and real
// files in temporary folders. The image lists are compared by handle with those SHGetFileInfo
// returns. The folder browser takes its answers from a script set beforehand, and the recorded
// calls show whether a dialog was opened. File items are built from a path and asked for its
// parts, size, time and existence, and the error texts come from static functions that need no
// dialog.
TEST(TessalyShell, SystemImageListsAreAttachedNotCopied)
{
    CImageList small, large;
    ASSERT_TRUE(AttachSystemImageLists(small, large));
    SHFILEINFO info {};
    EXPECT_EQ(small.GetSafeHandle(),
        reinterpret_cast<HIMAGELIST>(
            ::SHGetFileInfo("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON)));
    EXPECT_EQ(large.GetSafeHandle(),
        reinterpret_cast<HIMAGELIST>(
            ::SHGetFileInfo("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_LARGEICON)));
    EXPECT_NE(small.GetSafeHandle(), large.GetSafeHandle());
    // The lists belong to the system. A CImageList still attached at the end of the test would
    // destroy its list in its destructor.
    small.Detach();
    large.Detach();
}

// One browser object is used three times: a folder is chosen, the dialog is cancelled, and the
// root is missing.
TEST(TessalyShell, TheFolderBrowserGivesTheChosenFolder)
{
    testing_support::TempDir dir;
    const std::string folder = (dir.path() / "chosen").string();
    std::filesystem::create_directories(folder);
    CFolderBrowser browser;
    // One entry per dialog, in order: the first picks the folder, the empty second one stands for
    // Cancel.
    mfc_testing::scriptFileDialogs({ { folder }, {} });
    EXPECT_TRUE(browser.Browse());
    EXPECT_STREQ(browser.m_strPath, folder.c_str());
    EXPECT_FALSE(browser.Browse()); // cancelled
    ASSERT_EQ(mfc_testing::fileDialogCalls().size(), 2u);
    EXPECT_EQ(mfc_testing::fileDialogCalls()[0].title, "Open");
    EXPECT_EQ(mfc_testing::fileDialogCalls()[0].flags, UINT(BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS));
    // A root that does not exist: no dialog at all.
    browser.m_strRoot = (dir.path() / "missing").string().c_str();
    browser.m_strTitle = "Pick";
    EXPECT_FALSE(browser.Browse());
    // Still the two calls from before, so the refusal came without opening a dialog.
    EXPECT_EQ(mfc_testing::fileDialogCalls().size(), 2u);
    mfc_testing::endFileDialogScript();
}

TEST(TessalyShell, AFileItemSplitsItsPathAndShowsItsSizeAndTime)
{
    testing_support::TempDir dir;
    const std::string path = dir.write("report.final.txt", std::string(1234567, 'r'));
    const std::time_t when = 1700000000; // 14 November 2023
    // The file clock may count from another epoch than the system clock, so the time is converted,
    // not copied.
    const std::filesystem::file_time_type stamp
        = std::filesystem::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(when));
    std::filesystem::last_write_time(path, stamp);
    const CShellFileItem item(path.c_str());
    EXPECT_STREQ(item.GetFileName(), "report.final.txt");
    // Only the last dot starts the extension: "report.final.txt" gives "report.final" and ".txt".
    EXPECT_STREQ(item.GetName(), "report.final");
    EXPECT_STREQ(item.GetExtension(), ".txt");
    EXPECT_STREQ(item.GetFolder(), (dir.path().string() + "/").c_str());
    EXPECT_STREQ(item.GetSizeText(), "1,234,567");
    std::tm local {};
    localtime_r(&when, &local);
    char expected[64];
    // Built from local time, so the test holds in any time zone. tm_mon counts from 0 and tm_year
    // from 1900: in UTC, 10 + 1 and 123 + 1900 give "11/14/2023 22:13".
    std::snprintf(expected, sizeof expected, "%.2d/%.2d/%d %.2d:%.2d", local.tm_mon + 1, local.tm_mday,
        local.tm_year + 1900, local.tm_hour, local.tm_min);
    EXPECT_STREQ(item.GetModifiedText(), expected);
    EXPECT_TRUE(item.Exists());
    EXPECT_FALSE(item.GetDisplayName().IsEmpty());
    EXPECT_FALSE(item.GetTypeName().IsEmpty());
    EXPECT_GE(item.GetIconIndex(), 0);

    // Folders with their trailing separator, the root, a drive-like root, and a missing file.
    EXPECT_TRUE(CShellFileItem((dir.path().string() + "/").c_str()).Exists());
    EXPECT_TRUE(CShellFileItem("/").Exists());
    EXPECT_FALSE(CShellFileItem((dir.path() / "none.txt").string().c_str()).Exists());
    // The path is split as text, at the backslash as well as at "/", and the folder keeps its
    // trailing separator.
    const CShellFileItem drive("C:\\docs\\a.b");
    EXPECT_STREQ(drive.GetFolder(), "C:\\docs\\");
    EXPECT_STREQ(drive.GetFileName(), "a.b");
    EXPECT_STREQ(CShellFileItem("/x/small").GetSizeText(), "0");
}

// The codes are not contiguous: 0, 1, 2 and 4 have a text with the path appended, while 3 gives an
// empty string.
TEST(TessalyTexts, FileErrorTexts)
{
    EXPECT_STREQ(CTessalyDlg::FormatFileError(0, "/a"), "Error opening file: /a");
    EXPECT_STREQ(CTessalyDlg::FormatFileError(1, "/a"), "Error reading file: /a");
    EXPECT_STREQ(CTessalyDlg::FormatFileError(2, "/a"), "Error writing file: /a");
    EXPECT_STREQ(CTessalyDlg::FormatFileError(4, "/a"), "Error buffering file: /a");
    EXPECT_STREQ(CTessalyDlg::FormatFileError(3, "/a"), "");
    EXPECT_STREQ(CTessalyDlg::FileErrorNotImplementedText(), "File Error Not Implemented In This Version..");
}
