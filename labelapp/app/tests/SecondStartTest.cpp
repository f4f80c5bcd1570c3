// A second start of the program, a separate process beside this one: it raises the first
// instance's window and ends, or ends quietly while the first has no window yet.
#include "labelapp/app/tests/ZelvaneTesting.h"
#include "platform/outside/ChildProcess.h"
#include "testing/gui/GuiSupport.h"

#include <QElapsedTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using zelvane_test::Zelvane;

namespace
{

class SecondStart : public Zelvane
{
protected:
    // Runs the program beside this process, which keeps answering its questions meanwhile; a
    // start that has not ended after a minute (it opened a window of its own) is stopped.
    outside::ChildResult runProgram()
    {
        const std::string program = std::string(SUITE_BINARY_DIR) + "/labelapp/zelvane";
        outside::ChildResult result;
        std::string output;
        std::atomic<bool> done { false };
        std::thread runner([&] {
            QElapsedTimer clock;
            clock.start();
            outside::ChildOptions options;
            options.environment = { "QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + config_.path().string(),
                "XDG_RUNTIME_DIR=" + runtime_.path().string() };
            options.cancelled = [&] { return clock.elapsed() > 60000; };
            options.onLine
                = [&](outside::ChildStream, std::string_view line) { output += std::string(line) + "\n"; };
            result = outside::RunChild({ program }, options);
            done = true;
        });
        gui_test::pumpUntil([&] { return done.load(); }, 120000);
        runner.join();
        if (!result.succeeded())
            ADD_FAILURE() << "status " << (int)result.status << " exit " << result.exitCode << " "
                          << result.error << "\n"
                          << output;
        return result;
    }
};

TEST_F(SecondStart, RestoresAndRaisesTheFirstInstanceAndEnds)
{
    // This process is the first instance, under the program's name.
    app_.m_pszExeName = "zelvane";
    start();
    frame()->ShowWindow(SW_MINIMIZE);
    QCoreApplication::processEvents();
    ASSERT_TRUE(frame()->IsIconic());
    const outside::ChildResult second = runProgram();
    EXPECT_EQ(second.status, outside::ChildResult::Status::Exited);
    gui_test::pumpUntil([&] { return !frame()->IsIconic(); });
    EXPECT_FALSE(frame()->IsIconic());
}

TEST_F(SecondStart, ShowsAHiddenFirstInstanceAgain)
{
    app_.m_pszExeName = "zelvane";
    start();
    frame()->ShowWindow(SW_HIDE);
    QCoreApplication::processEvents();
    ASSERT_FALSE(frame()->IsWindowVisible());
    const outside::ChildResult second = runProgram();
    EXPECT_EQ(second.status, outside::ChildResult::Status::Exited);
    EXPECT_TRUE(gui_test::pumpUntil([&] { return frame()->IsWindowVisible() != FALSE; }));
    // Qt maps the window after the layer's state says visible (later still when the window
    // manager's answer comes late).
    EXPECT_TRUE(gui_test::pumpUntil([&] { return mfc_testing::widgetOf(frame()->m_hWnd)->isVisible(); }));
}

TEST_F(SecondStart, EndsQuietlyWhileTheFirstHasNoWindowYet)
{
    // The first instance holds the name but has not made its main window.
    HANDLE first = CreateMutex(nullptr, FALSE, CZelvaneApp::kInstanceMutex);
    ASSERT_NE(first, nullptr);
    const outside::ChildResult second = runProgram();
    EXPECT_EQ(second.status, outside::ChildResult::Status::Exited);
    CloseHandle(first);
}

} // namespace
