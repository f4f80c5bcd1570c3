// The main window: start-up with and without drives, the drive choice, closing, the video
// type box, the commands menu and the small dialogs.
#include "MorvellTestSupport.h"
#include "platform/outside/HtmlHelp.h"
#include "resources/morvell/resource.h"
#include "videocd/dialogs/Dialogs.h"

namespace
{

using namespace morvell_test;

const char kNoDriveAtStart[] = "You have not a CDRW-ROM,\nor the device is used by other\napplication!";

// These tests drive the real main window from outside and judge it by the boxes it shows, its
// controls and the settings file at SettingsPath(). Starting the window lists the drives and reads
// the saved choice, so a test puts the FakeDrives, the ScriptedMessageBoxes and the settings in
// place before openMain(). Values read back from the file are checked after closeMain(), since
// closing saves them.
class MainWindow : public ProgramFixture
{
protected:
    // Passing a null value to WritePrivateProfileString deletes the key. With vendor, product and
    // address gone, a start has just the number in "Selected device" to find the drive by.
    static void forgetDriveIdentity()
    {
        for (const char* key :
            { "Selected device vendor", "Selected device product", "Selected device address" })
            WritePrivateProfileString("General", key, nullptr, SettingsPath().c_str());
    }
    // Copies the items in list order, so that one comparison with a vector checks count, order and
    // text together and prints both lists when they differ.
    static std::vector<std::string> boxTexts(CComboBox& box)
    {
        std::vector<std::string> items;
        for (int i = 0; i < box.GetCount(); ++i) {
            CString text;
            box.GetLBText(i, text);
            items.push_back(std::string(text));
        }
        return items;
    }
};

TEST_F(MainWindow, StartsWithoutDrives)
{
    // A saved 2 points at a drive that is not there. It also makes the later check for 0
    // meaningful: the 2 must have been overwritten.
    WritePrivateProfileString("General", "Selected device", "2", SettingsPath().c_str());
    // Held by pointer so that the empty set can end halfway through the test, before the set with
    // two drives is made.
    auto none = std::make_unique<FakeDrives>(std::vector<std::pair<std::string, int>> {});
    platform::ScriptedMessageBoxes boxes;
    auto dlg = openMain();
    ASSERT_TRUE(dlg->m_hWnd);
    EXPECT_EQ(texts(boxes), std::vector<std::string> { kNoDriveAtStart });
    EXPECT_EQ(boxes.boxes()[0].caption, "warning");
    EXPECT_EQ(dlg->Drives().deviceCount(), 0);
    // Drives are numbered from 1, which leaves 0 for "none".
    EXPECT_EQ(dlg->Drives().selectedDevice(), 0);
    EXPECT_EQ(deviceBox(*dlg).GetCount(), 0);

    // Every disc job stops at its own warning.
    const char* noDrive = "You have not a CDRW-ROM, or the device\nis used by other application!";
    press(*dlg, IDC_ERASE);
    press(*dlg, IDC_DISC_INFO);
    sendCommand(*dlg, ID_CMD_IMAGE_FROM_DISC);
    auto shown = texts(boxes);
    // The start warning is still first in the list, so the three jobs make it four. The ASSERT
    // stops the test before an index past the end.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[1], noDrive);
    EXPECT_EQ(shown[2], noDrive);
    EXPECT_EQ(shown[3], "You have not a CD-ROM, or the device\nis used by other application!");
    closeMain(dlg);

    // No drive saves 0, so a later start where no drive matches better takes the first.
    EXPECT_EQ(GetPrivateProfileInt("General", "Selected device", 9, SettingsPath().c_str()), 0u);
    // Both new drives have match 0 and the saved number is 0, so neither a choice nor a match
    // decides and drive 1 is taken.
    none.reset();
    FakeDrives drives({ { "RW-A", 0 }, { "RW-B", 0 } });
    dlg = openMain();
    EXPECT_EQ(dlg->Drives().selectedDevice(), 1);
    closeMain(dlg);
}

// A saved number within the list wins, then the highest match, then the first drive. With matches
// 2 and 3, a saved 1 gives drive 1, while a saved 0 or 5 gives drive 2.
TEST_F(MainWindow, TheDriveChosenLastTimeWinsOverTheBestMatch)
{
    struct Case {
        // The name of each drive and how well it matches; the higher number is the better match.
        std::vector<std::pair<std::string, int>> drives;
        int saved; // 0: no drive was chosen
        // Counted from 1 like selectedDevice(); the device box counts from 0, hence the "- 1"
        // wherever the two meet.
        int chosen;
    };
    // Each case needs exactly two drives named RW-A and RW-B: the loop expects a count of 2, RW-B
    // as the second item, and takes "the other drive" to be 1 or 2.
    const Case cases[] = {
        { { { "RW-A", 2 }, { "RW-B", 3 } }, 1, 1 }, // the user's choice, not the better match
        { { { "RW-A", 3 }, { "RW-B", 3 } }, 2, 2 },
        { { { "RW-A", 2 }, { "RW-B", 3 } }, 0, 2 }, // none chosen: the best match
        { { { "RW-A", 3 }, { "RW-B", 3 } }, 0, 1 }, // the first of the best
        { { { "RW-A", 0 }, { "RW-B", 0 } }, 2, 2 },
        { { { "RW-A", 2 }, { "RW-B", 3 } }, 5, 2 }, // saved beyond the drives: the best match
        { { { "RW-A", 0 }, { "RW-B", 0 } }, 5, 1 }, // or the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        FakeDrives drives(c.drives);
        // A file of an older version: the drive by its place only.
        forgetDriveIdentity();
        // Written after the identity is deleted and before the window starts. The round before
        // closed with its own choice saved, which would otherwise decide this one.
        WritePrivateProfileString(
            "General", "Selected device", std::to_string(c.saved).c_str(), SettingsPath().c_str());
        platform::ScriptedMessageBoxes boxes;
        auto dlg = openMain();
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_EQ(dlg->Drives().deviceCount(), 2);
        EXPECT_EQ(dlg->Drives().selectedDevice(), c.chosen);
        EXPECT_EQ(deviceBox(*dlg).GetCurSel(), c.chosen - 1);
        CString text;
        deviceBox(*dlg).GetLBText(1, text);
        EXPECT_EQ(std::string(text), "VENDOR, RW-B");
        // The lines below follow this pointer, so a null one must end the test here.
        ASSERT_NE(dlg->Drives().jobDevices()->recorder, nullptr);
        EXPECT_STREQ(dlg->Drives().jobDevices()->recorder->product, c.chosen == 1 ? "RW-A" : "RW-B");
        EXPECT_STREQ(dlg->Drives().jobDevices()->recorder->driverName, "generic-mmc");
        // Entry 0 is the working pair that disc jobs use, and the drives themselves start at entry
        // 1. The recorder must point into entry 0, not at the listed drive.
        EXPECT_EQ(dlg->Drives().jobDevices()->recorder, &dlg->Drives().entry(0, 1));

        // Choosing the other drive copies its pair; choosing the same one changes nothing.
        const int other = c.chosen == 1 ? 2 : 1;
        choose(*dlg, IDC_DEVICE, other - 1);
        EXPECT_EQ(dlg->Drives().selectedDevice(), other);
        EXPECT_EQ(dlg->Drives().jobDevices()->recorder->address, dlg->Drives().entry(other, 1).address);
        // A mark in the working pair only. If choosing the same drive copied its pair again, the
        // listed drive's own options would replace the 77.
        dlg->Drives().jobDevices()->recorder->driverOptions = 77;
        choose(*dlg, IDC_DEVICE, other - 1);
        EXPECT_EQ(dlg->Drives().entry(0, 1).driverOptions, 77);
        closeMain(dlg);
        // Closing saves the drive picked last, not the one found at the start: in the first case 1
        // was chosen at the start and 2 is saved.
        EXPECT_EQ(GetPrivateProfileInt("General", "Selected device", 0, SettingsPath().c_str()), (UINT)other);
    }
}

// The drive chosen last time is found by what it is and where it answers, wherever the scan
// lists it; two drives of one model show where each answers.
TEST_F(MainWindow, TheDriveChosenLastTimeIsFoundByWhatItIs)
{
    // `targets` gives each drive's target number, the middle one in "[0:1:0]". An empty list
    // leaves the placing to FakeDrives.
    struct Layout {
        std::vector<std::pair<std::string, int>> drives;
        std::vector<int> targets;
    };
    // Each case is two runs: `pick` is chosen and saved with the drives of `before`, then the
    // program starts with those of `after`. In the case of two equal models the picked drive
    // answers at target 1; afterwards target 1 belongs to the second drive, so 2 is expected. When
    // nothing matches, the saved place 2 decides.
    struct Case {
        const char* what;
        Layout before;
        int pick; // 1-based, in `before`
        Layout after;
        int chosen; // 1-based, in `after`
        std::vector<std::string> items; // of the device box, after
    } cases[] = {
        { "the order changed", { { { "RW-A", 1 }, { "RW-B", 1 } }, {} }, 2,
            { { { "RW-B", 1 }, { "RW-A", 1 } }, {} }, 1, { "VENDOR, RW-B", "VENDOR, RW-A" } },
        { "a drive was added before it", { { { "RW-A", 1 }, { "RW-B", 1 } }, {} }, 1,
            { { { "RW-C", 3 }, { "RW-A", 1 }, { "RW-B", 1 } }, {} }, 2,
            { "VENDOR, RW-C", "VENDOR, RW-A", "VENDOR, RW-B" } },
        { "two of one model: the one at the same place", { { { "RW-A", 1 }, { "RW-A", 1 } }, { 1, 2 } }, 1,
            { { { "RW-A", 1 }, { "RW-A", 1 } }, { 0, 1 } }, 2,
            { "VENDOR, RW-A [0:0:0]", "VENDOR, RW-A [0:1:0]" } },
        { "the chosen drive is gone: its place", { { { "RW-A", 1 }, { "RW-B", 1 } }, {} }, 2,
            { { { "RW-C", 1 }, { "RW-D", 1 } }, {} }, 2, { "VENDOR, RW-C", "VENDOR, RW-D" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The inner block ends the first run's drives and boxes before the second run makes
            // its own.
            FakeDrives drives(c.before.drives, c.before.targets);
            platform::ScriptedMessageBoxes boxes;
            auto dlg = openMain();
            choose(*dlg, IDC_DEVICE, c.pick - 1);
            // The choice must be saved here, or the second start has nothing to look for.
            closeMain(dlg);
        }
        FakeDrives drives(c.after.drives, c.after.targets);
        platform::ScriptedMessageBoxes boxes;
        auto dlg = openMain();
        EXPECT_EQ(dlg->Drives().selectedDevice(), c.chosen);
        EXPECT_EQ(deviceBox(*dlg).GetCurSel(), c.chosen - 1);
        EXPECT_EQ(boxTexts(deviceBox(*dlg)), c.items);
        EXPECT_EQ(dlg->Drives().jobDevices()->recorder->address, dlg->Drives().entry(c.chosen, 1).address);
        // The Copy dialog names the drives alike.
        CCopyDiscDlg copy(dlg.get());
        // Create() opens the dialog modeless, so the test goes on running and can read its
        // controls.
        ASSERT_TRUE(copy.Create(IDD_COPY_DISC, dlg.get()));
        std::vector<std::string> copyItems = c.items;
        // Drops the one space after the comma. Each item must contain ", ": without it find()
        // returns npos, npos + 1 wraps to 0 and the first letter would go.
        for (std::string& item : copyItems)
            item.erase(item.find(", ") + 1, 1); // "VENDOR,RW-A"
        EXPECT_EQ(boxTexts(*static_cast<CComboBox*>(copy.GetDlgItem(IDC_COPY_SOURCE))), copyItems);
        copy.DestroyWindow();
        closeMain(dlg);
    }
}

TEST_F(MainWindow, ASixthDriveIsNotListed)
{
    // The sixth drive has the best match, 3 against 1. That drive 1 is selected shows that the
    // sixth is left out of the choice as well as the list.
    FakeDrives drives({ { "D1", 1 }, { "D2", 1 }, { "D3", 1 }, { "D4", 1 }, { "D5", 1 }, { "D6", 3 } });
    platform::ScriptedMessageBoxes boxes;
    auto dlg = openMain();
    EXPECT_EQ(dlg->Drives().deviceCount(), 5);
    EXPECT_EQ(deviceBox(*dlg).GetCount(), 5);
    EXPECT_EQ(dlg->Drives().selectedDevice(), 1);
    closeMain(dlg);
}

TEST_F(MainWindow, OnlyTheCloseBoxEndsIt)
{
    FakeDrives drives({ { "RW", 1 } });
    platform::ScriptedMessageBoxes boxes;
    auto dlg = openMain();
    // CDialog ends on both of these commands unless a dialog handles them itself.
    sendCommand(*dlg, IDOK); // Enter
    sendCommand(*dlg, IDCANCEL); // Esc
    pump();
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_FALSE(dlg->Closing());
    // Typed just before closing, so the label can reach g_settings only if closing reads the edit
    // box.
    volumeEdit(*dlg).SetWindowText("HOLIDAY");
    dlg->SendMessage(WM_CLOSE);
    pump();
    EXPECT_TRUE(dlg->Closing());
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_EQ(g_settings.volumeLabel, "HOLIDAY");
    closeMain(dlg);
    char label[64];
    GetPrivateProfileString("General", "Volume label", "", label, sizeof label, SettingsPath().c_str());
    EXPECT_STREQ(label, "HOLIDAY");
    // The default 9 tells a saved 0 from a key that was never written.
    EXPECT_EQ(GetPrivateProfileInt("S/VCD menu", "Generate menu", 9, SettingsPath().c_str()), 0u);
}

TEST_F(MainWindow, CommandsMenuReachesItsHandlers)
{
    FakeDrives drives({ { "RW", 1 } });
    platform::ScriptedMessageBoxes boxes;
    auto dlg = openMain();
    // The two choices answer the two presses of the Commands button below, in this order.
    mfc_testing::scriptMenuChoices({ ID_CMD_IMAGE_FROM_LIST, ID_CMD_BURN_AND_SAVE_IMAGE });
    press(*dlg, IDC_COMMANDS);
    pump();
    press(*dlg, IDC_COMMANDS);
    pump();
    EXPECT_EQ(texts(boxes),
        (std::vector<std::string> {
            "You must add one record at least.", "You must add one record at least." }));
    // Both commands show the same box for an empty list, so the boxes alone cannot tell which
    // handlers ran.
    EXPECT_EQ(dlg->Road().keepImageFiles(), true); // the burn-and-save handler ran
    closeMain(dlg);
}

TEST_F(MainWindow, CopyDialogRefusesTheSameDrive)
{
    // With a single drive, source and destination can only be the same one.
    FakeDrives drives({ { "RW", 1 } });
    platform::ScriptedMessageBoxes boxes;
    auto dlg = openMain();
    CCopyDiscDlg copy(dlg.get());
    ASSERT_TRUE(copy.Create(IDD_COPY_DISC, dlg.get()));
    copy.ShowWindow(SW_SHOW);
    auto* source = static_cast<CComboBox*>(copy.GetDlgItem(IDC_COPY_SOURCE));
    EXPECT_EQ(source->GetCount(), 1);
    CString text;
    source->GetLBText(0, text);
    EXPECT_EQ(std::string(text), "VENDOR,RW");
    EXPECT_FALSE(copy.GetDlgItem(IDC_COPY_IMAGE_PATH)->IsWindowEnabled());
    // The path and the Change button follow the check box, so it is pressed twice to see them
    // enabled and disabled again.
    press(copy, IDC_COPY_KEEP_IMAGE);
    EXPECT_TRUE(copy.GetDlgItem(IDC_COPY_IMAGE_PATH)->IsWindowEnabled());
    EXPECT_TRUE(copy.GetDlgItem(IDC_COPY_CHANGE)->IsWindowEnabled());
    press(copy, IDC_COPY_KEEP_IMAGE);
    EXPECT_FALSE(copy.GetDlgItem(IDC_COPY_IMAGE_PATH)->IsWindowEnabled());
    EXPECT_FALSE(copy.GetDlgItem(IDC_COPY_CHANGE)->IsWindowEnabled());
    press(copy, IDOK);
    pump();
    EXPECT_EQ(texts(boxes), std::vector<std::string> { "Don't set source and destination the same device!" });
    EXPECT_EQ(boxes.boxes()[0].caption, "Kavora S/VCD Burner");
    // A refusal leaves the dialog open for another choice.
    EXPECT_TRUE(copy.IsWindowVisible());
    copy.DestroyWindow();
    closeMain(dlg);
}

// With two drives the dialog offers a copy from one to the other: OK alone takes it.
TEST_F(MainWindow, CopyDialogOffersTwoDifferentDrives)
{
    FakeDrives drives({ { "RW-A", 1 }, { "RW-B", 1 } });
    platform::ScriptedMessageBoxes boxes;
    auto dlg = openMain();
    CCopyDiscDlg copy(dlg.get());
    ASSERT_TRUE(copy.Create(IDD_COPY_DISC, dlg.get()));
    copy.ShowWindow(SW_SHOW);
    EXPECT_EQ(static_cast<CComboBox*>(copy.GetDlgItem(IDC_COPY_SOURCE))->GetCurSel(), 0);
    EXPECT_EQ(static_cast<CComboBox*>(copy.GetDlgItem(IDC_COPY_DESTINATION))->GetCurSel(), 1);
    press(copy, IDOK);
    pump();
    EXPECT_EQ(texts(boxes), std::vector<std::string> {});
    // Choice() counts drives from 1, so the box positions 0 and 1 become 1 and 2.
    EXPECT_EQ(copy.Choice().copySource, 1);
    EXPECT_EQ(copy.Choice().copyDestination, 2);
    copy.DestroyWindow();
    closeMain(dlg);
}

TEST_F(MainWindow, AboutReadsTheLinksFile)
{
    program_.write(
        "MorvellLink.ini", "[Link]\r\nHome page=https://home.example/\r\nSupport=https://help.example/\r\n");
    platform::ScriptedMessageBoxes boxes;
    CMorvellAboutDlg about("1.00");
    ASSERT_TRUE(about.Create(IDD_ABOUTBOX));
    CString version;
    about.m_version.GetWindowText(version);
    EXPECT_EQ(std::string(version), "Morvell Version 1.00");
    // Cutting 11 characters leaves the folder with its slash, which holds as long as the settings
    // file's name is 11 characters long.
    const std::string path = SettingsPath().substr(0, SettingsPath().size() - 11) + "MorvellLink.ini";
    EXPECT_EQ(texts(boxes), std::vector<std::string> { "File " + path + " is incorrect!" });
    about.DestroyWindow();

    // Without the file every key reports it.
    std::remove(path.c_str());
    // A second recorder, so the box about the incorrect file is not counted among those for the
    // missing one.
    platform::ScriptedMessageBoxes missing;
    char url[256];
    EXPECT_EQ(ReadLinkEntry("Home page", url), 1);
    EXPECT_EQ(texts(missing), std::vector<std::string> { "Could not find file " + path + "!" });
}

TEST_F(MainWindow, AboutHomePageAndHelpOfTheBuiltProgramOpenWithoutErrorBoxes)
{
    // The links file the build puts beside the program names its pages there, relative to the
    // program's folder (a copied folder keeps them).
    const std::string shipped = TempDir::read(std::string(MORVELL_DIR) + "/MorvellLink.ini");
    ASSERT_FALSE(shipped.empty());
    program_.write("MorvellLink.ini", shipped);
    FakeDrives drives({ { "RW-A", 1 } });
    platform::ScriptedMessageBoxes boxes;
    CMorvellAboutDlg about("1.00");
    ASSERT_TRUE(about.Create(IDD_ABOUTBOX));
    for (CHyperlinkStatic* link : { &about.m_homePage, &about.m_support }) {
        const std::string page = link->GetUrl();
        // A page name holding the build folder would stop working once the program's folder is
        // copied elsewhere.
        EXPECT_EQ(page.find(MORVELL_DIR), std::string::npos) << page;
        EXPECT_NE(
            TempDir::read(std::string(MORVELL_DIR) + "/" + page).find("<title>Morvell"), std::string::npos)
            << page;
    }
    about.DestroyWindow();

    auto dlg = openMain();
    std::vector<mfc_testing::ShellCall> opened;
    mfc_testing::recordShellCalls(&opened);
    press(*dlg, IDC_HOME_PAGE);
    // Recording ends right after the press, because the recorder holds a pointer to the local
    // `opened`.
    mfc_testing::recordShellCalls(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].file, std::string(MORVELL_DIR) + "/" + about.m_homePage.GetUrl());

    // Help opens the topic of the help folder beside the program with the desktop's handler.
    SetExeFolder(MORVELL_DIR);
    // The shell takes the first argument after the script as $0, so this opener succeeds only if
    // the topic it is given exists as a file. The opener in use before is kept, to be put back
    // below.
    auto previous = outside::SetDesktopOpener({ "/bin/sh", "-c", "test -f \"$0\"" });
    press(*dlg, IDC_HELP_BUTTON);
    EXPECT_EQ(texts(boxes), std::vector<std::string> {});

    // Without a program for web pages the user hears why nothing opened.
    outside::SetDesktopOpener({ "/bin/sh", "-c", "exit 3" });
    press(*dlg, IDC_HELP_BUTTON);
    // Put back before the ASSERT, which leaves the test at once when it fails and would keep the
    // failing opener for later tests.
    outside::SetDesktopOpener(previous);
    ASSERT_EQ(texts(boxes).size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Help");
    EXPECT_NE(texts(boxes)[0].find("could not be opened"), std::string::npos) << texts(boxes)[0];
    closeMain(dlg);
}

TEST_F(MainWindow, ProgressDialogsIgnoreEnterAndEscape)
{
    CStepProgressDlg step;
    ASSERT_TRUE(step.Open("Make image file (step 2 of 3)"));
    CWriteProgressDlg write;
    ASSERT_TRUE(write.Open());
    CCheckFilesDlg check;
    ASSERT_TRUE(check.Open("Check device", "Checking device..."));
    // The casts give the three different dialogs one common type, which the list in the loop
    // needs.
    for (CDialog* d : { (CDialog*)&step, (CDialog*)&write, (CDialog*)&check }) {
        sendCommand(*d, IDOK); // Enter
        sendCommand(*d, IDCANCEL); // Esc
    }
    pump();
    EXPECT_TRUE(step.IsWindowVisible());
    EXPECT_TRUE(write.IsWindowVisible());
    EXPECT_TRUE(check.IsWindowVisible());
    CString caption;
    step.GetWindowText(caption);
    EXPECT_EQ(std::string(caption), "Make image file (step 2 of 3)");
    EXPECT_EQ(write.m_trackBar.GetPos(), 0);
}

} // namespace
