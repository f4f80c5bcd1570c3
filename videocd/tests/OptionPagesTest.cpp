// The option pages and the menu-still step (both unreachable from the program's commands).
#include "videocd/dormant/OptionPages.h"
#include "MorvellTestSupport.h"
#include "resources/morvell/resource.h"
#include "videocd/project/LocalTime.h"

#include <filesystem>

namespace
{

using namespace morvell_test;
using testing_support::sourcePath;
namespace fs = std::filesystem;

// A window for the pages to live in.
class Host : public CDialog
{
public:
    // The template is borrowed from the step progress dialog; only a valid parent window is
    // needed.
    Host()
        : CDialog(IDD_STEP_PROGRESS)
    {
    }
    // The base versions would end the dialog on Enter or Escape and take the page's parent away in
    // the middle of a test.
    void OnOK() override { }
    void OnCancel() override { }
};

// Each test gets a fixed clock and a live parent window. A test creates its page as a child of
// host_ and destroys it itself before TearDown removes the host.
class OptionPages : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // The volume label is built from the current time, so the clock is pinned. tm_year counts
        // from 1900 and tm_mon from 0: 104, 2, 3, 14, 5 stand for 3 March 2004, 14:05, which gives
        // the label "040303_1405".
        SetLocalTimeSource([] {
            std::tm t {};
            t.tm_year = 104;
            t.tm_mon = 2;
            t.tm_mday = 3;
            t.tm_hour = 14;
            t.tm_min = 5;
            return t;
        });
        ASSERT_TRUE(host_.Create(IDD_STEP_PROGRESS));
    }
    void TearDown() override
    {
        host_.DestroyWindow();
        // The time source is set through a free function and would outlive the fixture, so it is
        // cleared before the base class tears down.
        SetLocalTimeSource(nullptr);
        ProgramFixture::TearDown();
    }
    Host host_;
};

TEST_F(OptionPages, GeneralPage)
{
    // With the default flag on, creating the page replaces the stored "OLD" by the generated
    // label, both in the edit and in g_settings, without any OK or Apply.
    g_settings.useDefaultVolumeLabel = 1;
    g_settings.volumeLabel = "OLD";
    g_settings.publisher = "Brovak Software";
    CGeneralPropertyPage page;
    ASSERT_TRUE(page.Create(IDD_PAGE_GENERAL, &host_));
    CString label;
    page.GetDlgItemText(IDC_VOLUME_LABEL, label);
    EXPECT_EQ(std::string(label), "040303_1405");
    EXPECT_EQ(g_settings.volumeLabel, "040303_1405");
    EXPECT_EQ(page.useDefaultLabel, 1);

    page.SetDlgItemText(IDC_VOLUME_LABEL, "MINE");
    // The notification is sent by hand in the form a control uses: id and code packed in WPARAM,
    // the control's handle in LPARAM. An edit of the text turns the default label off, and a click
    // on the check box turns it on again.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VOLUME_LABEL, EN_CHANGE),
        (LPARAM)page.GetDlgItem(IDC_VOLUME_LABEL)->m_hWnd);
    EXPECT_EQ(page.useDefaultLabel, 0);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_DEFAULT_LABEL, BN_CLICKED),
        (LPARAM)page.GetDlgItem(IDC_DEFAULT_LABEL)->m_hWnd);
    EXPECT_EQ(page.useDefaultLabel, 1);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_VOLUME_LABEL, EN_CHANGE),
        (LPARAM)page.GetDlgItem(IDC_VOLUME_LABEL)->m_hWnd);
    EXPECT_EQ(page.useDefaultLabel, 0);
    page.DestroyWindow();
}

TEST_F(OptionPages, MenuPageFollowsItsFlags)
{
    // With menu generation off, all the dependent controls must start disabled, although the flags
    // for them are already loaded.
    g_settings.generateMenu = 0;
    g_settings.ntscMenu = 1;
    g_settings.useDefaultMenuBackground = 0;
    CMenuPropertyPage page;
    ASSERT_TRUE(page.Create(IDD_PAGE_MENU, &host_));
    const int controls[] = { IDC_NTSC_MENU, IDC_PAL_MENU, IDC_DEFAULT_BACKGROUND, IDC_SPECIFY_BACKGROUND,
        IDC_BACKGROUND_PATH, IDC_BACKGROUND_CHANGE };
    for (int id : controls)
        EXPECT_FALSE(page.GetDlgItem(id)->IsWindowEnabled()) << id;
    // The click goes to the page and not to the button, so the button does not change its own
    // state. Any check mark seen afterwards was set by the page's handler.
    auto click = [&](int id) {
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)page.GetDlgItem(id)->m_hWnd);
    };
    click(IDC_GENERATE_MENU);
    for (int id : controls)
        EXPECT_TRUE(page.GetDlgItem(id)->IsWindowEnabled()) << id;
    // Enabling the controls shows the stored flags: ntscMenu 1 checks the NTSC button and
    // useDefaultMenuBackground 0 checks the "specify" one.
    EXPECT_TRUE(page.IsDlgButtonChecked(IDC_NTSC_MENU));
    EXPECT_TRUE(page.IsDlgButtonChecked(IDC_SPECIFY_BACKGROUND));
    click(IDC_PAL_MENU);
    EXPECT_EQ(page.menu.ntsc, 0);
    EXPECT_TRUE(page.IsDlgButtonChecked(IDC_PAL_MENU));
    EXPECT_TRUE(page.IsDlgButtonChecked(IDC_SPECIFY_BACKGROUND)); // the other pair comes back
    // Choosing the default background makes the path useless, so its controls go grey. It also
    // gives the cancelled dialog below a state to fall back to.
    click(IDC_DEFAULT_BACKGROUND);
    EXPECT_EQ(page.menu.defaultBackground, 1);
    EXPECT_FALSE(page.GetDlgItem(IDC_BACKGROUND_PATH)->IsWindowEnabled());
    // Specifying a background asks for the file; a cancelled dialog falls back.
    mfc_testing::scriptFileDialogs({ {} });
    click(IDC_SPECIFY_BACKGROUND);
    EXPECT_EQ(page.menu.defaultBackground, 1);
    EXPECT_TRUE(page.IsDlgButtonChecked(IDC_DEFAULT_BACKGROUND));
    EXPECT_FALSE(page.GetDlgItem(IDC_BACKGROUND_CHANGE)->IsWindowEnabled());
    // One scripted dialog that returns a file: now the choice sticks and the path appears in the
    // page.
    mfc_testing::scriptFileDialogs({ { "/pics/menu.bmp" } });
    click(IDC_SPECIFY_BACKGROUND);
    EXPECT_EQ(page.menu.defaultBackground, 0);
    CString path;
    page.GetDlgItemText(IDC_BACKGROUND_PATH, path);
    EXPECT_EQ(std::string(path), "/pics/menu.bmp");
    auto calls = mfc_testing::fileDialogCalls();
    // back() on an empty list is undefined, so the test stops here if no dialog was recorded.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().title, "Specify a bmp file as s/vcd menu background");
    page.DestroyWindow();
}

TEST_F(OptionPages, SkinPageChecksTheStoredIndex)
{
    struct Case {
        int index;
        int checked; // 0: none
    };
    // Index 0 stands for "no skin" and has a button of its own, 3 is an ordinary skin, and 7
    // matches no button and must leave all of them unchecked.
    for (Case c : { Case { 0, IDC_SKIN_NONE }, Case { 3, IDC_SKIN_KROMOBLUE }, Case { 7, 0 } }) {
        g_settings.skinIndex = c.index;
        g_settings.applySkinWithClick = 1;
        CSkinPropertyPage page;
        ASSERT_TRUE(page.Create(IDD_PAGE_SKIN, &host_));
        // The loop relies on the button ids being consecutive, with IDC_SKIN_NONE the last. A new
        // skin button belongs inside this range, or it goes untested. For index 7 the expected id
        // is 0, which no button has, so each one is expected to be off.
        for (int id = IDC_SKIN_DEVIOR; id <= IDC_SKIN_NONE; ++id)
            EXPECT_EQ(page.IsDlgButtonChecked(id) != 0, id == c.checked) << c.index << " " << id;
        EXPECT_TRUE(page.IsDlgButtonChecked(IDC_APPLY_WITH_CLICK));
        // The stored flag was 1, so the page's handler has to flip the box to off.
        page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_APPLY_WITH_CLICK, BN_CLICKED),
            (LPARAM)page.GetDlgItem(IDC_APPLY_WITH_CLICK)->m_hWnd);
        EXPECT_FALSE(page.IsDlgButtonChecked(IDC_APPLY_WITH_CLICK));
        page.DestroyWindow();
    }
}

// An empty class gives this test a suite name of its own on the plain program fixture, without the
// fixed clock and host window above.
class MenuStillStep : public ProgramFixture
{
};

TEST_F(MenuStillStep, FiveMoviesGiveTwoMenuStillsThatTheImagerTakes)
{
    // The fake drive and the message box recorder are in place before the main window opens, and
    // closeMain runs before they go out of scope.
    FakeDrives drives({ { "RW", 1 } });
    platform::ScriptedMessageBoxes boxes;
    auto dlg = openMain();
    // The same clip is added five times; five entries are enough to need a second menu page.
    for (int i = 0; i < 5; ++i)
        dlg->AddMovieFile(i, sourcePath("videocd/tests/fixtures/ntsc-vcd.mpg").c_str());
    g_settings.generateMenu = 1;
    g_settings.ntscMenu = 1;
    g_settings.useDefaultMenuBackground = 1;
    TempDir out;
    dlg->Road().setImagePath(out.file("menu.cue"));
    // The image path and the step are set on the road first, because MakeImageFile is called
    // without arguments.
    dlg->Road().begin(DiscRoad::Step::ImageFromList);
    // 0 means success. On failure the texts of the recorded message boxes are printed, which
    // usually show the reason.
    ASSERT_EQ(dlg->MakeImageFile(), 0) << ::testing::PrintToString(texts(boxes));
    EXPECT_TRUE(boxes.boxes().empty());
    // Both pages became stills, used by the image and deleted afterwards.
    const MovieRecord* first = dlg->MovieAt(0);
    const MovieRecord* second = dlg->MovieAt(1);
    EXPECT_FALSE(first->stillPath.empty());
    EXPECT_FALSE(second->stillPath.empty());
    EXPECT_TRUE(dlg->MovieAt(2)->stillPath.empty());
    EXPECT_FALSE(fs::exists(first->stillPath));
    EXPECT_TRUE(fs::exists(out.file("menu.cue")));
    EXPECT_GT(fs::file_size(out.file("menu.bin")), 0u);
    // Once the step is over the progress is back at -1 and the main window accepts input again.
    EXPECT_EQ(dlg->StillProgress(), -1);
    EXPECT_TRUE(dlg->IsWindowEnabled());
    closeMain(dlg);
}

} // namespace
