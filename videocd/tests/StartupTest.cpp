// Start-up: the ASPI check, the command line, the batch movie and the single instance.
#include "MorvellTestSupport.h"
#include "platform/outside/ChildProcess.h"
#include "testing/ShellCommands.h"
#include "videocd/MorvellApp.h"

#include <atomic>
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
