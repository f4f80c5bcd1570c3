// The program's own start and close (InitInstance, the main dialog run modal, ExitInstance)
// over the settings file beside the program.
#include "datadisc/TessalyApp.h"
#include "datadisc/TessalyDlg.h"
#include "datadisc/TessalySettings.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageBox.h"
#include "resources/tessaly/resource.h"
#include "testing/FileOverride.h"
#include "testing/ProgramCopy.h"
#include "testing/TempDir.h"
#include "testing/drive/SimAspi.h"
#include "testing/gui/Driver.h"

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

using testing_support::TempDir;

namespace
{

// A recorder, private configuration and runtime folders (no window of another program is
// found), and the program taken to run from a folder of its own.
class TessalyStartup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sim_.addDrive("cdr");
        for (auto& [name, saved, folder] : environment_) {
            const char* old = std::getenv(name);
            saved = old ? std::optional<std::string>(old) : std::nullopt;
            setenv(name, folder->path().c_str(), 1);
        }
    }
    void TearDown() override
    {
        for (auto& [name, saved, folder] : environment_) {
            if (saved)
                setenv(name, saved->c_str(), 1);
            else
                unsetenv(name);
        }
    }

    // InitInstance and ExitInstance as the framework runs them; the main dialog closes as soon
    // as it shows, after `whileOpen`.
    void startAndClose(const std::function<void(CTessalyDlg&)>& whileOpen)
    {
        CTessalyApp app;
        std::function<void()> look = [&] {
            auto* dlg = dynamic_cast<CTessalyDlg*>(app.m_pMainWnd);
            if (!dlg || !dlg->m_hWnd || !dlg->IsWindowVisible()) {
                QMetaObject::invokeMethod(qApp, look, Qt::QueuedConnection);
                return;
            }
            whileOpen(*dlg);
            dlg->EndDialog(IDCANCEL);
        };
        QMetaObject::invokeMethod(qApp, look, Qt::QueuedConnection);
        EXPECT_EQ(app.InitInstance(), FALSE);
        app.ExitInstance();
    }
    std::string moved() const
    {
        return config_.file("compact-disc-suite/" + program_.name() + "/tessaly.ini");
    }
    static int valueIn(const std::string& file, const char* key)
    {
        return (int)GetPrivateProfileInt("settings", key, -1, file.c_str());
    }

    platform::FakeClock clock_;
    testing_support::SimAspi sim_;
    TempDir runtime_, config_;
    testing_support::ProgramCopy program_;

private:
    struct Variable {
        const char* name;
        std::optional<std::string> saved;
        const TempDir* folder;
    };
    Variable environment_[2] { { "XDG_CONFIG_HOME", {}, &config_ }, { "XDG_RUNTIME_DIR", {}, &runtime_ } };
};

} // namespace

// A read-only "tessaly.ini" beside the program: its copy in the configuration folder is the
// user's own file, which the first close and every later one save to, with root's
// file-permission override and without (before, the copy kept the read-only mode and every
// save was refused with a box that blamed the folder).
TEST_F(TessalyStartup, AReadOnlySettingsFileBesideTheProgramLeavesACopyEverySaveReaches)
{
    const std::string beside = program_.write("tessaly.ini", "[settings]\nlongname=0\nskin=0\n", 0444);
    testing_support::WithAndWithoutFileOverride([&](bool withoutOverride) {
        SCOPED_TRACE(withoutOverride ? "without root's override" : "as the user running the tests");
        std::filesystem::remove_all(config_.path() / "compact-disc-suite" / program_.name());
        platform::ScriptedMessageBoxes boxes;
        startAndClose([](CTessalyDlg& dlg) { gui_test::sendCommand(dlg, ID_SKIN_KROMO); });
        EXPECT_EQ(program_.modeOf(moved()), program_.newFileMode());
        EXPECT_EQ(valueIn(moved(), "skin"), 3);
        EXPECT_EQ(valueIn(moved(), "longname"), 0);
        startAndClose([](CTessalyDlg& dlg) {
            EXPECT_EQ(dlg.Skin(), 3);
            gui_test::sendCommand(dlg, ID_SKIN_NONE);
        });
        EXPECT_EQ(valueIn(moved(), "skin"), 0);
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_EQ(TempDir::read(beside), "[settings]\nlongname=0\nskin=0\n");
    });
}

// A save that still cannot be made says which file and the system's reason, once.
TEST_F(TessalyStartup, ASettingsFileThatCannotBeSavedIsSaidWithTheFileAndWhy)
{
    const std::string beside = program_.write("tessaly.ini", "[settings]\nskin=0\n", 0444);
    const std::string folder = config_.file("compact-disc-suite/" + program_.name());
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0555);
    {
        testing_support::WithoutFileOverride user;
        platform::ScriptedMessageBoxes boxes;
        startAndClose([](CTessalyDlg& dlg) { gui_test::sendCommand(dlg, ID_SKIN_KROMO); });
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text,
            "The settings cannot be saved to " + folder + "/tessaly.ini: Permission denied.");
        EXPECT_EQ(boxes.boxes()[0].caption, "Kavora Pluvane Tessaly    ");
    }
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(TempDir::read(beside), "[settings]\nskin=0\n");
}
