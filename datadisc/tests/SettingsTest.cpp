// "tessaly.ini": defaults on the first start, the dialog's hand-back at its end, values kept.
#include "datadisc/TessalySettings.h"
#include "datadisc/tests/TessalyHarness.h"
#include "testing/FileWrites.h"

#include <cstdio>
#include <optional>

namespace
{

// Takes settings to a file on disk and back, directly and through the main dialog. The fixture
// removes the file before and after a test and keeps a settings scope alive between, so a test
// starts with no file. Tests change the object behind TessalySettings(), save it, then check the
// file's text or load it into a second object. With the dialog the order matters: Load, build the
// dialog, destroy it, Save. The unwritable-file test does without the fixture and uses its own
// path and object.
struct IniFixture : ::testing::Test {
    std::optional<CTessalySettingsScope> scope;
    void SetUp() override
    {
        std::remove(CTessalySettings::FilePath());
        scope.emplace();
    }
    void TearDown() override
    {
        scope.reset();
        std::remove(CTessalySettings::FilePath());
    }
};

} // namespace

TEST_F(IniFixture, FirstStartTakesTheDefaultsAndWritesThemBack)
{
    // A value other than the default, so the 1 expected below can only come from Load.
    TessalySettings()->m_nSkin = 0;
    TessalySettings()->Load();
    EXPECT_EQ(TessalySettings()->m_bBurnProof, 1);
    EXPECT_EQ(TessalySettings()->m_bCloseDisk, 1);
    EXPECT_EQ(TessalySettings()->m_bCacheImageFile, 1);
    EXPECT_EQ(TessalySettings()->m_bLongName, 1);
    EXPECT_EQ(TessalySettings()->m_nSkin, 1);
    TessalySettings()->Save();
    const std::string ini = testing_support::TempDir::read((LPCTSTR)CTessalySettings::FilePath());
    for (const char* line :
        { "[settings]", "burnproof=1", "closedisk=1", "cacheimagefile=1", "longname=1", "skin=1" })
        EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
}

TEST_F(IniFixture, TheDialogHandsItsCheckBoxesAndSkinBackAtItsEnd)
{
    ::WritePrivateProfileString("settings", "skin", "7", CTessalySettings::FilePath());
    ::WritePrivateProfileString("settings", "burnproof", "0", CTessalySettings::FilePath());
    // Must come before the Harness, whose constructor already creates the dialog that shows these
    // values.
    TessalySettings()->Load();
    {
        datadisc_test::Harness h;
        EXPECT_EQ(h.dlg.Skin(), 7);
        EXPECT_EQ(h.dlg.IsDlgButtonChecked(IDC_BURN_PROOF), 0u);
        EXPECT_EQ(h.dlg.IsDlgButtonChecked(IDC_CLOSE_DISC), 1u);
        h.dlg.CheckDlgButton(IDC_CLOSE_DISC, 0);
        h.dlg.DestroyWindow();
    }
    TessalySettings()->Save();
    // A second object starts without the first one's values, so what it holds after Load came
    // through the file.
    CTessalySettings again;
    again.Load();
    EXPECT_EQ(again.m_bCloseDisk, 0);
    EXPECT_EQ(again.m_bBurnProof, 0);
    EXPECT_EQ(again.m_nSkin, 7);
    EXPECT_EQ(again.m_bLongName, 1);
}

TEST_F(IniFixture, SavingReplacesTheFileOnce)
{
    TessalySettings()->Load();
    TessalySettings()->m_bLongName = 0;
    // Counting starts after Load and the change, so only the writes of Save are counted.
    testing_support::FileWrites writes((LPCTSTR)CTessalySettings::FilePath());
    TessalySettings()->Save();
    EXPECT_EQ(writes.count(), 1);
    CTessalySettings again;
    again.Load();
    EXPECT_EQ(again.m_bLongName, 0);
}

// A settings file that cannot be written (no folder it could go to is writable) is said, with
// the file and the system's reason, and nothing is left half written (before, a changed
// setting was lost without a word).
TEST(TessalySettingsSave, AFileThatCannotBeWrittenIsSaidWithTheReason)
{
    testing_support::TempDir dir;
    // A plain file in the folder's place makes the path fail for root too, which permission bits
    // would not.
    const std::string notAFolder = dir.write("not-a-folder", "a file");
    CTessalySettings::SetFilePathForTests((notAFolder + "/tessaly.ini").c_str());
    platform::ScriptedMessageBoxes boxes;
    CTessalySettings settings;
    settings.m_bCloseDisk = 0;
    settings.Save();
    // Done before the ASSERT, which leaves the test at once on failure and would keep the bad path
    // set for later tests.
    CTessalySettings::SetFilePathForTests("");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
        "The settings cannot be saved to " + notAFolder + "/tessaly.ini: Not a directory.");
    EXPECT_EQ(boxes.boxes()[0].type & MB_ICONMASK, UINT(MB_ICONINFORMATION));
    EXPECT_EQ(testing_support::TempDir::read(notAFolder), "a file");
}
