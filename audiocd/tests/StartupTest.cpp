// Start-up, settings and skins: the settings file, the skin kit's calls in order at start-up,
// from the skin menu and at exit, the second copy, and the popup menus.
#include "CantrelTestSupport.h"
#include "controls/HyperlinkStatic.h"
#include "controls/ProgramFolder.h"
#include "platform/outside/HtmlHelp.h"
#include "platform/outside/skin/SkinTesting.h"
#include "platform/win/DropFiles.h"
#include "resources/cantrel/resource.h"
#include "testing/FileOverride.h"
#include "testing/ProgramCopy.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <filesystem>

using namespace cantrel_test;

// The program's application object, as main.cpp makes it.
CCantrelApp theApp;

namespace
{

// Runs InitInstance and ExitInstance as the framework does, closing the main dialog as soon
// as it shows (when `whileOpen` is given, that runs first).
int startAndClose(const std::function<void(CCantrelDlg&)>& whileOpen = {})
{
    // Queued calls, not timers: the platform's timers follow the fake clock.
    std::function<void()> look = [&] {
        auto* dlg = dynamic_cast<CCantrelDlg*>(theApp.m_pMainWnd);
        if (!dlg || !dlg->m_hWnd || !dlg->IsWindowVisible()) {
            QMetaObject::invokeMethod(qApp, look, Qt::QueuedConnection);
            return;
        }
        if (whileOpen)
            whileOpen(*dlg);
        dlg->EndDialog(IDCANCEL);
    };
    QMetaObject::invokeMethod(qApp, look, Qt::QueuedConnection);
    const BOOL result = theApp.InitInstance();
    EXPECT_EQ(result, FALSE);
    return theApp.ExitInstance();
}

std::vector<std::string> skinCalls(const skin_testing::SkinCallRecorder& recorder)
{
    std::vector<std::string> out;
    for (const auto& c : recorder.calls())
        if (c.function != "SkinRemoveFromWindow")
            out.push_back(c.function + (c.text.empty() ? "" : " " + c.text));
    return out;
}

int iniValue(const char* key)
{
    return (int)GetPrivateProfileInt("settings", key, -1, CCantrelSettings::FilePath());
}

int valueIn(const std::string& file, const char* key)
{
    return (int)GetPrivateProfileInt("settings", key, -1, file.c_str());
}

} // namespace

class CantrelStartup : public CantrelFixture
{
protected:
    void SetUp() override
    {
        CantrelFixture::SetUp();
        sim_.addDrive("cdr");
        folder_ = (LPCTSTR)GetProgramFolderString();
    }
    std::string folder_;
};

TEST_F(CantrelStartup, FirstStartAppliesDenviorAndWritesTheDefaults)
{
    skin_testing::SkinCallRecorder recorder;
    startAndClose();
    EXPECT_EQ(skinCalls(recorder),
        (std::vector<std::string> { "SkinKitInit", "SkinLoadFile " + folder_ + "devior.smf",
            "SkinApplyToAllDialogs Dialog", "SkinKitExit" }));
    EXPECT_EQ(theApp.m_bSkinLoaded, 1);
    EXPECT_EQ(iniValue("burnproof"), 1);
    EXPECT_EQ(iniValue("cacheimagefile"), 1);
    EXPECT_EQ(iniValue("skin"), 1);
    // Written in that order.
    const std::string ini = TempDir::read((LPCTSTR)CCantrelSettings::FilePath());
    EXPECT_LT(ini.find("burnproof="), ini.find("cacheimagefile="));
    EXPECT_LT(ini.find("cacheimagefile="), ini.find("skin="));
    EXPECT_EQ(CantrelSettings(), nullptr);
}

// A read-only "cantrel.ini" beside the program: its copy in the configuration folder is the
// user's own file, so the first close and every later one save to it, with root's
// file-permission override and without (before, the copy kept the read-only mode and every save
// was refused with a box naming the folder).
TEST_F(CantrelStartup, AReadOnlySettingsFileBesideTheProgramLeavesACopyEverySaveReaches)
{
    testing_support::WithAndWithoutFileOverride([&](bool withoutOverride) {
        SCOPED_TRACE(withoutOverride ? "without root's override" : "as the user running the tests");
        TempDir config;
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        testing_support::ProgramCopy program;
        const std::string beside = program.write("cantrel.ini", "[settings]\nburnproof=0\nskin=0\n", 0444);
        CCantrelSettings::SetFilePathForTests("");
        platform::ScriptedMessageBoxes boxes;
        startAndClose([](CCantrelDlg& dlg) { sendCommand(dlg, ID_SKIN_KORMO); });
        const std::string moved = config.file("compact-disc-suite/" + program.name() + "/cantrel.ini");
        EXPECT_EQ(program.modeOf(moved), program.newFileMode());
        EXPECT_EQ(valueIn(moved, "skin"), 3);
        EXPECT_EQ(valueIn(moved, "burnproof"), 0);

        startAndClose([](CCantrelDlg& dlg) {
            EXPECT_EQ(dlg.Skin(), 3);
            sendCommand(dlg, ID_SKIN_NONE);
        });
        EXPECT_EQ(valueIn(moved, "skin"), 0);
        EXPECT_EQ(texts(boxes), std::vector<std::string> {});
        EXPECT_EQ(TempDir::read(beside), "[settings]\nburnproof=0\nskin=0\n");
        EXPECT_EQ(program.modeOf(beside), 0444u);
        CCantrelSettings::SetFilePathForTests(files_.file("cantrel.ini").c_str());
    });
}

// A save that still cannot be made says which file and the system's reason, once.
TEST_F(CantrelStartup, ASettingsFileThatCannotBeSavedIsSaidWithTheFileAndWhy)
{
    const struct {
        bool notAFolder; // the program's configuration folder is a file; otherwise read-only
        bool asUser;
        const char* reason;
    } cases[] = { { false, true, "Permission denied" }, { true, false, "Not a directory" },
        { true, true, "Not a directory" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason + std::string(c.asUser ? ", without root's override" : ""));
        TempDir config;
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        testing_support::ProgramCopy program;
        const std::string beside = program.write("cantrel.ini", "[settings]\nskin=0\n", 0444);
        const std::string folder = config.file("compact-disc-suite/" + program.name());
        if (c.notAFolder) {
            config.write("compact-disc-suite/" + program.name(), "");
        } else {
            std::filesystem::create_directories(folder);
            ::chmod(folder.c_str(), 0555);
        }
        CCantrelSettings::SetFilePathForTests("");
        std::optional<testing_support::WithoutFileOverride> user;
        if (c.asUser)
            user.emplace();
        platform::ScriptedMessageBoxes boxes;
        startAndClose([](CCantrelDlg& dlg) { sendCommand(dlg, ID_SKIN_KORMO); });
        user.reset();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text,
            "The settings cannot be saved to " + folder + "/cantrel.ini: " + c.reason + ".");
        EXPECT_EQ(boxes.boxes()[0].caption, "Kavora Pluvane Cantrel    ");
        EXPECT_EQ(boxes.boxes()[0].type & MB_ICONMASK, UINT(MB_ICONINFORMATION));
        EXPECT_EQ(TempDir::read(beside), "[settings]\nskin=0\n");
        ::chmod(folder.c_str(), 0755);
        CCantrelSettings::SetFilePathForTests(files_.file("cantrel.ini").c_str());
    }
}

// A skin beside the program asking for sizes in the millions is refused at start-up with one
// box naming it, and the program keeps its own look: plain buttons of the template's size
// with their icons (before, sizes cut to 512 px left them wide, grey and blank).
TEST_F(CantrelStartup, ASkinWithHugeSizesIsRefusedAndTheProgramKeepsItsOwnLook)
{
    testing_support::ProgramCopy program;
    std::string skin = TempDir::read(folder_ + "devior.smf");
    const std::string rule = "QPushButton[cdsuiteSkin=\"1\"] {";
    ASSERT_NE(skin.find(rule), std::string::npos);
    skin.replace(skin.find(rule), rule.size(),
        rule + " border-radius: 4000000px; padding: 2000000px; font-size: 3000000px; min-width: 5000000px;");
    program.write("devior.smf", skin);
    const size_t line = (size_t)std::count(skin.begin(), skin.begin() + (long)skin.find(rule), '\n') + 1;
    platform::ScriptedMessageBoxes boxes;
    int burnWidth = 0;
    startAndClose([&](CCantrelDlg& dlg) {
        EXPECT_TRUE(mfc_testing::widgetOf(dlg.m_hWnd)->styleSheet().isEmpty());
        QWidget* burn = mfc_testing::widgetOf(dlg.GetDlgItem(IDC_BURN)->m_hWnd);
        burnWidth = burn->width();
        EXPECT_TRUE(burn->styleSheet().isEmpty());
    });
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
        "The skin file " + program.file("devior.smf") + " cannot be used: line " + std::to_string(line)
            + ": border-radius 4000000px is more than a skin may give (32px).");
    EXPECT_EQ(boxes.boxes()[0].caption, "Kavora Pluvane Cantrel    ");
    EXPECT_GT(burnWidth, 0);
    EXPECT_LT(burnWidth, 100);
}

TEST_F(CantrelStartup, OtherSkinValuesLoadNothingAndAreKept)
{
    const struct {
        int skin;
        const char* file; // "" none
    } cases[] = { { 7, "" }, { 0, "" }, { 2, "x-plus.smf" }, { 3, "kromo.smf" } };
    for (const auto& c : cases) {
        WritePrivateProfileString(
            "settings", "skin", std::to_string(c.skin).c_str(), CCantrelSettings::FilePath());
        WritePrivateProfileString("settings", "burnproof", "0", CCantrelSettings::FilePath());
        skin_testing::SkinCallRecorder recorder;
        startAndClose();
        std::vector<std::string> expected { "SkinKitInit" };
        if (*c.file) {
            expected.push_back("SkinLoadFile " + folder_ + c.file);
            expected.push_back("SkinApplyToAllDialogs Dialog");
        }
        expected.push_back("SkinKitExit");
        EXPECT_EQ(skinCalls(recorder), expected) << c.skin;
        EXPECT_EQ(theApp.m_bSkinLoaded, *c.file ? 1 : 0) << c.skin;
        EXPECT_EQ(iniValue("skin"), c.skin);
        EXPECT_EQ(iniValue("burnproof"), 0);
    }
}

TEST_F(CantrelStartup, TheSkinMenuChangesTheSkinAndItIsSavedAtExit)
{
    skin_testing::SkinCallRecorder recorder;
    startAndClose([&](CCantrelDlg& dlg) {
        recorder.clear();
        mfc_testing::scriptMenuChoices({ ID_SKIN_KORMO });
        press(dlg, IDC_SKIN_MENU); // skinned: the kit shows the menu
        pump();
        EXPECT_EQ(skinCalls(recorder),
            (std::vector<std::string> { "SkinTrackPopupMenu", "SkinLoadFile " + folder_ + "kromo.smf",
                "SkinApplyToAllDialogs Dialog", "SkinApplyToWindow Dialog" }));
        // Every icon button is set up again and kept out of skinning.
        size_t removed = 0;
        for (const auto& c : recorder.calls())
            removed += c.function == "SkinRemoveFromWindow";
        EXPECT_EQ(removed, 10u);
        EXPECT_EQ(dlg.Skin(), 3);

        recorder.clear();
        sendCommand(dlg, ID_SKIN_NONE);
        EXPECT_EQ(theApp.m_bSkinLoaded, 0);
        EXPECT_EQ(skinCalls(recorder), (std::vector<std::string> { "SkinRemoveFromAllDialogs" }));
        // Unskinned, the help menu is the platform's own; the list's menu always the kit's.
        recorder.clear();
        mfc_testing::scriptMenuChoices({ 0, 0 });
        press(dlg, IDC_HELP_MENU);
        EXPECT_EQ(gui_test::notify(dlg, IDC_TRACK_LIST, NM_RCLICK), 0);
        EXPECT_EQ(skinCalls(recorder), (std::vector<std::string> { "SkinTrackPopupMenu" }));
    });
    EXPECT_EQ(iniValue("skin"), 0);
}

TEST_F(CantrelStartup, ASecondCopyRaisesTheFirstAndTouchesNoSettings)
{
    CCantrelDlg& first = openMain();
    skin_testing::SkinCallRecorder recorder;
    theApp.m_bSkinLoaded = 1;
    EXPECT_EQ(theApp.InitInstance(), FALSE);
    EXPECT_EQ(theApp.m_bSkinLoaded, 0);
    EXPECT_EQ(CantrelSettings(), nullptr);
    theApp.ExitInstance();
    EXPECT_EQ(skinCalls(recorder), (std::vector<std::string> { "SkinKitInit", "SkinKitExit" }));
    EXPECT_TRUE(TempDir::read((LPCTSTR)CCantrelSettings::FilePath()).empty());
    EXPECT_TRUE(first.IsWindowVisible());
}

namespace
{

struct RecordingLauncher : CHyperlinkStatic::Launcher {
    std::vector<std::string> opened;
    UINT ShellOpen(const std::string& url, int) override
    {
        opened.push_back(url);
        return 33;
    }
};

} // namespace

TEST_F(CantrelStartup, HelpAndReportBugsOpenTheProgramsOwnPages)
{
    CCantrelDlg& dlg = openMain();
    // Help: the overview page of the help folder beside the program, through the desktop.
    const std::string opened = files_.file("opened.txt");
    const std::vector<std::string> previous
        = outside::SetDesktopOpener({ "/bin/sh", "-c", "printf %s \"$1\" > \"$0\"", opened });
    sendCommand(dlg, ID_HELP_CONTENT);
    EXPECT_TRUE(pumpUntil([&] { return !TempDir::read(opened).empty(); }, 10000));
    outside::SetDesktopOpener(previous);
    EXPECT_EQ(TempDir::read(opened), folder_ + "cantrelHelp/overview/overview.htm");

    // Report bugs: the second line of links.txt, the support page.
    RecordingLauncher launcher;
    CHyperlinkStatic::Launcher* before = CHyperlinkStatic::SetLauncher(&launcher);
    sendCommand(dlg, ID_REPORT_BUGS);
    CHyperlinkStatic::SetLauncher(before);
    ASSERT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(launcher.opened[0], folder_ + "cantrelHelp/support/support.htm");
}

TEST_F(CantrelStartup, TheListMenuEnablesTrackCommandsForASelectedRow)
{
    CCantrelDlg& dlg = openMain();
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_LIST_MENU));
    CMenu* popup = menu.GetSubMenu(0);
    auto enabled = [&](UINT id) { return !(popup->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED); };
    gui_test::initMenuPopup(dlg, *popup);
    for (UINT id : { ID_DELETE_TRACK, ID_MOVE_UP, ID_MOVE_DOWN })
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(ID_ADD_MUSIC));
    const std::string wav = files_.file("song.wav");
    std::filesystem::copy_file(madeAudio("s16_44k_stereo.wav"), wav);
    dlg.SendMessage(WM_DROPFILES, (WPARAM)platform::MakeDropFiles({ wav }), 0);
    select(0);
    gui_test::initMenuPopup(dlg, *popup);
    for (UINT id : { ID_DELETE_TRACK, ID_MOVE_UP, ID_MOVE_DOWN })
        EXPECT_TRUE(enabled(id)) << id;
    CString play;
    popup->GetMenuString(ID_PLAY, play, MF_BYCOMMAND);
    EXPECT_EQ(std::string((LPCTSTR)play), "Play");
    menu.DestroyMenu();
}
