// Start-up: the ASPI check, the command line, the batch movie and the single instance.
#include "MorvellTestSupport.h"
#include "platform/outside/ChildProcess.h"
#include "testing/FileOverride.h"
#include "testing/ProgramCopy.h"
#include "testing/ShellCommands.h"
#include "videocd/MorvellApp.h"

#include <atomic>
#include <filesystem>
#include <thread>

namespace
{

using namespace morvell_test;
using testing_support::sourcePath;

const char kInstallAspi[]
    = "Click the \"start\" menu,start->program->Kavora Pluvane Burner->Install ASPI Driver";

TEST(Startup, AspiCheck)
{
    struct Case {
        std::string folder;
        bool runs;
        std::string box;
    };
    const Case cases[] = {
        { ASPI_LIBRARY_DIR, true, "" },
        { std::string(ASPI_LIBRARY_DIR) + "/aspi-4.57", true,
            std::string("The version of ASPI driver in your PC is 4.57,\nsuggest to install ASPI 4.6,\n")
                + kInstallAspi },
        { TempDir().path().string(), false,
            std::string(
                "You must install ASPI driver firstly,\t\t\t\nTo install ASPI driver by the following "
                "step,\t\t\t\n")
                + kInstallAspi },
    };
    for (const Case& c : cases) {
        platform::setModuleDirectory(c.folder);
        platform::ScriptedMessageBoxes boxes;
        EXPECT_EQ(CheckAspiLayer(), c.runs) << c.folder;
        if (c.box.empty()) {
            EXPECT_TRUE(boxes.boxes().empty());
        } else {
            ASSERT_EQ(boxes.boxes().size(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, c.box);
            EXPECT_EQ(boxes.boxes()[0].type, (UINT)MB_OK);
        }
    }
    platform::setModuleDirectory("");
}

TEST(Startup, CommandLine)
{
    char program[] = "morvell", movie[] = "/m/a.mpg", one[] = "1", zero[] = "0", extra[] = "x";
    char* two[] = { program, movie, one, nullptr };
    EXPECT_TRUE(ParseMorvellCommandLine(3, two));
    EXPECT_EQ(batchMode, 1);
    EXPECT_EQ(batchMovie, "/m/a.mpg");
    EXPECT_EQ(batchSvcd, 1);
    char* vcd[] = { program, movie, zero, nullptr };
    EXPECT_TRUE(ParseMorvellCommandLine(3, vcd));
    EXPECT_EQ(batchSvcd, 0);
    char* single[] = { program, movie, nullptr };
    EXPECT_FALSE(ParseMorvellCommandLine(2, single));
    EXPECT_EQ(batchMode, 0);
    char* three[] = { program, movie, one, extra, nullptr };
    EXPECT_FALSE(ParseMorvellCommandLine(4, three));
    EXPECT_EQ(batchMode, 0);
}

class BatchMode : public ProgramFixture
{
};

TEST_F(BatchMode, TheCommandLineMovieOpensTheList)
{
    FakeDrives drives({ { "RW", 1 } });
    platform::ScriptedMessageBoxes boxes;
    const std::string svcd = sourcePath("videocd/tests/fixtures/pal-svcd.mpg");
    auto dlg = openMain(MorvellCommandLine { 1, svcd, 1 });
    EXPECT_EQ(dlg->VideoType(), 3);
    EXPECT_EQ(videoTypeBox(*dlg).GetCurSel(), 1);
    ASSERT_EQ(movieList(*dlg).GetItemCount(), 1);
    EXPECT_EQ(std::string(movieList(*dlg).GetItemText(0, 2)), "pal-svcd.mpg");
    EXPECT_TRUE(boxes.boxes().empty());
    closeMain(dlg);
}

TEST_F(BatchMode, TheCommandLineMovieCountsOnTheRuler)
{
    FakeDrives drives({ { "RW", 1 } });
    TempDir movies;
    const std::string movie = makeMovie(movies.file("half-minute.mpg"), "pal-vcd", 30);
    ASSERT_FALSE(movie.empty());
    platform::ScriptedMessageBoxes boxes;
    auto dlg = openMain(MorvellCommandLine { 1, movie, 0 });
    ASSERT_EQ(movieList(*dlg).GetItemCount(), 1);
    EXPECT_EQ(dlg->TotalSeconds(), 30);
    EXPECT_GT(ruler(*dlg).GetFilledWidth(), 0);
    closeMain(dlg);
}

// "Morvell.ini" beside the program (a folder of the test's own), read when the main window
// is made and saved when it goes.
class SettingsBeside : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        SetExeFolder(""); // the program's folder: the copy
    }
    // The main window opened and closed with its close box, the volume label typed first.
    std::string startAndClose(const char* label)
    {
        FakeDrives drives({ { "RW", 1 } });
        auto dlg = openMain();
        const std::string before = g_settings.volumeLabel;
        volumeEdit(*dlg).SetWindowText(label);
        dlg->SendMessage(WM_CLOSE);
        pump();
        closeMain(dlg);
        return before;
    }
    std::string moved() const
    {
        return config_.file("compact-disc-suite/" + program_.name() + "/Morvell.ini");
    }
    static std::string labelIn(const std::string& file)
    {
        char label[64] = {};
        GetPrivateProfileString("General", "Volume label", "", label, sizeof label, file.c_str());
        return label;
    }

    testing_support::ProgramCopy program_;
};

// A read-only "Morvell.ini" beside the program: its copy in the configuration folder is the
// user's own file, which every close saves to, with root's file-permission override and
// without (before, the copy kept the read-only mode and no save was made, without a word).
TEST_F(SettingsBeside, AReadOnlyFileLeavesACopyEverySaveReaches)
{
    const std::string beside = program_.write("Morvell.ini", "[General]\nVolume label=OLD\n", 0444);
    testing_support::WithAndWithoutFileOverride([&](bool withoutOverride) {
        SCOPED_TRACE(withoutOverride ? "without root's override" : "as the user running the tests");
        std::filesystem::remove_all(config_.path() / "compact-disc-suite" / program_.name());
        platform::ScriptedMessageBoxes boxes;
        EXPECT_EQ(startAndClose("FIRST"), "OLD");
        EXPECT_EQ(program_.modeOf(moved()), program_.newFileMode());
        EXPECT_EQ(labelIn(moved()), "FIRST");
        EXPECT_EQ(startAndClose("SECOND"), "FIRST");
        EXPECT_EQ(labelIn(moved()), "SECOND");
        EXPECT_TRUE(boxes.boxes().empty());
        EXPECT_EQ(TempDir::read(beside), "[General]\nVolume label=OLD\n");
    });
}

// A save that still cannot be made says which file and the system's reason, in the burner's
// own box ("error", no icon).
TEST_F(SettingsBeside, ASaveThatCannotBeMadeIsSaidWithTheFileAndWhy)
{
    program_.write("Morvell.ini", "[General]\nVolume label=OLD\n", 0444);
    config_.write("compact-disc-suite/" + program_.name(), "a file where the folder would be");
    platform::ScriptedMessageBoxes boxes;
    startAndClose("LOST");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "The settings cannot be saved to " + moved() + ": Not a directory.");
    EXPECT_EQ(boxes.boxes()[0].caption, "error");
    EXPECT_EQ(boxes.boxes()[0].type, UINT(MB_OK));
}

TEST(Startup, ASecondInstanceLeavesItToTheFirst)
{
    const std::string program = std::string(SUITE_BINARY_DIR) + "/videocd/morvell";
    TempDir config;
    // Windows of other test programs running beside this one stay out of sight.
    TempDir runtime;
    const char* oldRuntime = getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = oldRuntime ? oldRuntime : "";
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    const std::vector<std::string> environment = { "QT_QPA_PLATFORM=offscreen",
        "XDG_CONFIG_HOME=" + config.path().string(), "XDG_RUNTIME_DIR=" + runtime.path().string() };
    std::atomic<bool> stop { false };
    outside::ChildResult first;
    std::string output;
    std::thread runner([&] {
        outside::ChildOptions options;
        options.environment = environment;
        options.cancelled = [&] { return stop.load(); };
        options.onLine
            = [&](outside::ChildStream, std::string_view line) { output += std::string(line) + "\n"; };
        first = outside::RunChild({ program }, options);
    });
    const bool found = pumpUntil([] { return ::FindWindow(nullptr, "Morvell") != nullptr; }, 120000);
    EXPECT_TRUE(found) << output;
    if (found) {
        // The first answers the second's question from its event loop within seconds; on a
        // loaded machine it may miss it, and the second then opens a window of its own, so a
        // second that does not end soon is stopped and started again.
        outside::ChildResult second;
        for (int attempt = 0; attempt < 2 && !second.succeeded(); ++attempt) {
            QElapsedTimer clock;
            clock.start();
            outside::ChildOptions options;
            options.environment = environment;
            options.cancelled = [&] { return clock.elapsed() > 60000; };
            second = outside::RunChild({ program }, options);
        }
        EXPECT_TRUE(second.succeeded()) << second.error << " " << second.exitCode;
        EXPECT_EQ(first.status, outside::ChildResult::Status::Failed); // still running
    }
    stop = true;
    runner.join();
    EXPECT_EQ(first.status, outside::ChildResult::Status::Cancelled);
    if (oldRuntime)
        setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
