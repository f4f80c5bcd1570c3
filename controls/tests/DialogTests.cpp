// The About box with its links file, the please-wait box and the writer error texts.
#include "controls/AboutLinks.h"
#include "controls/PleaseWaitDlg.h"
#include "controls/ProgramFolder.h"
#include "controls/WriterErrors.h"
#include "controls/tests/TestConfig.h"
#include "controls/tests/TestDialog.h"
#include "testing/TempDir.h"

#include <cstdio>

using gui_test::pump;

// Checks the reader behind the About box's links, the writer error texts, and two dialogs created
// as real windows. The links are tested in two layers: one test drives ReadLinksFileAt on files in
// a temporary folder, another puts links.txt beside the program and lets the dialog find it. The
// dialog tests create the window, read back what its controls hold and destroy it again.
TEST(LinksFile, LinesKeepTheirEndsAndLongOnesAreSplit)
{
    testing_support::TempDir dir;
    CString lines[kLinkCount];
    for (CString& l : lines)
        l = "old";
    // A file that can't be opened must leave the array alone; "old" marks the slots that were not
    // written.
    ReadLinksFileAt(dir.file("missing.txt").c_str(), lines);
    EXPECT_STREQ(lines[0], "old");

    const std::string longLine(300, 'a');
    // Three lines fill four slots: the 300 letters are cut at 259, and the remaining 41 go into
    // the next slot together with their newline.
    const std::string path = dir.write("links.txt", "http://home.invalid/\r\n" + longLine + "\nlast");
    ReadLinksFileAt(path.c_str(), lines);
    EXPECT_STREQ(lines[0], "http://home.invalid/\r\n");
    EXPECT_STREQ(lines[1], longLine.substr(0, 259).c_str());
    EXPECT_STREQ(lines[2], (longLine.substr(259) + "\n").c_str());
    EXPECT_STREQ(lines[3], "last");
    for (int i = 4; i < kLinkCount; ++i)
        EXPECT_STREQ(lines[i], "old") << i;
}

TEST(WriterErrors, TextsOfTheCodes)
{
    EXPECT_STREQ(GetWriterErrorText(0, 1000), "No additional error data was reported.");
    EXPECT_STREQ(GetWriterErrorText(0, 1008), "A buffer under-run has occurred.");
    EXPECT_STREQ(GetWriterErrorText(0, 1033), "A disc is not present.  ");
    EXPECT_STREQ(GetWriterErrorText(7, 1053), "A seek command was interrupted by another command.");
    // 999 and 1054 lie outside the codes with a text; such a code gives an empty string, not null.
    EXPECT_STREQ(GetWriterErrorText(0, 999), "");
    EXPECT_STREQ(GetWriterErrorText(0, 1054), "");
    EXPECT_STREQ(GetWriterErrorText(0, -1), "");
}

TEST(AboutLinks, LinksComeFromTheFileBesideTheProgramAndStayUnderlined)
{
    const std::string file = std::string(GetProgramDir()) + "links.txt";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("http://home.invalid/\nhttp://support.invalid/\n", f);
    std::fclose(f);

    CAboutLinksDlg about(controls_test::kAbout);
    ASSERT_TRUE(about.Create(controls_test::kAbout.dialogId));
    pump();
    // The dialog has taken its links by now, so the file can go before the checks.
    std::remove(file.c_str());
    EXPECT_EQ(about.homeLink.GetUrl(), "http://home.invalid/\n");
    EXPECT_EQ(about.supportLink.GetUrl(), "http://support.invalid/\n");
    EXPECT_EQ(about.creditLink.GetUrl(), "http://home.invalid/\n");
    for (CHyperlinkStatic* link : { &about.homeLink, &about.supportLink, &about.creditLink })
        EXPECT_EQ(link->GetUnderlineMode(), 1);
    CString version;
    about.GetDlgItemText(1062, version);
    EXPECT_STREQ(version, "Kavora Pluvane Tessaly ");
    about.DestroyWindow();
}

TEST(PleaseWait, ShowsItsTextAtOnce)
{
    // The test owns the object: DestroyWindow ends the window, and the delete below frees the
    // dialog.
    auto* wait = new CPleaseWaitDlg(nullptr, controls_test::kPleaseWait);
    wait->text = "Creating ISO file......";
    ASSERT_TRUE(wait->Create(controls_test::kPleaseWait.dialogId));
    wait->ShowWindow(SW_SHOW);
    wait->UpdateWindow();
    CString shown;
    wait->GetDlgItemText(controls_test::kPleaseWait.textId, shown);
    EXPECT_STREQ(shown, "Creating ISO file......");
    CString caption;
    wait->GetWindowText(caption);
    EXPECT_STREQ(caption, "Please wait");
    wait->DestroyWindow();
    delete wait;
}
