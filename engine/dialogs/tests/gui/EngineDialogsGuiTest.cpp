// The engine's in-memory dialogs shown by the window layer (offscreen): asked for on another
// thread, as the engine thread does, run on the GUI thread while that thread waits, and
// answered by scripted typing and clicks.
#include "engine/dialogs/EngineDialogs.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/mfctesting.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace engine_dialogs;

namespace
{

std::string textOf(HWND window)
{
    std::vector<char> text(size_t(GetWindowTextLength(window)) + 1, '\0');
    GetWindowText(window, text.data(), int(text.size()));
    return text.data();
}

// Runs `ask` on a thread of its own while the GUI thread pumps; `script` is called on the
// GUI thread, from inside the dialog's modal loop, once the window titled `caption` is up.
int askFromAnotherThread(
    const std::function<int()>& ask, const char* caption, const std::function<void(HWND)>& script)
{
    mfc_testing::setUpGuiThread();
    std::atomic<bool> done { false };
    int answer = 0;
    std::thread engine([&] {
        answer = ask();
        done = true;
    });
    bool scripted = false;
    HWND seen = nullptr;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (scripted)
            return;
        // One tick after the window appeared: by then the modal loop runs.
        HWND dialog = FindWindow(nullptr, caption);
        if (dialog && dialog == seen && IsWindowVisible(dialog)) {
            scripted = true;
            script(dialog);
        }
        seen = dialog;
    });
    timer.start(10);
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    timer.stop();
    engine.join();
    EXPECT_TRUE(scripted) << "the dialog never came up";
    return answer;
}

} // namespace

TEST(EngineDialogsGui, TheTrackChoiceRefusesAnEmptyNumberAndTakesAValidOne)
{
    platform::ScriptedMessageBoxes boxes;
    const char* caption = "Found 3 Audio-Tracks. Which track do you want to extract?";
    const std::string list = "  1 : track_01\r\n  2 : track_02\r\n  3 : track_03\r\n";
    std::thread::id scriptThread;
    const int answer = askFromAnotherThread([&] { return chooseTrack(nullptr, nullptr, 3, list); }, caption,
        [&](HWND dialog) {
            scriptThread = std::this_thread::get_id();
            HWND listField = GetDlgItem(dialog, kTrackListId);
            HWND number = GetDlgItem(dialog, kTrackNumberId);
            ASSERT_TRUE(listField && number && GetDlgItem(dialog, IDOK) && GetDlgItem(dialog, IDCANCEL));
            EXPECT_EQ(textOf(listField), list);
            EXPECT_TRUE(GetWindowLong(listField, GWL_STYLE) & ES_READONLY);
            EXPECT_EQ(textOf(number), "0");
            EXPECT_TRUE(GetWindowLong(number, GWL_STYLE) & ES_NUMBER);
            EXPECT_EQ(GetFocus(), number);
            EXPECT_EQ(textOf(GetDlgItem(dialog, IDCANCEL)), "Cancel");

            SetDlgItemText(dialog, kTrackNumberId, "");
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(IsWindow(dialog)); // still open after the warning
            SetDlgItemText(dialog, kTrackNumberId, "2");
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
    EXPECT_EQ(answer, 2);
    EXPECT_EQ(scriptThread, std::this_thread::get_id()); // the dialog ran on the GUI thread
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Be sure your entered value is smaller/equal to 3.");
    EXPECT_EQ(boxes.boxes()[0].caption, "Validation Error");
}

TEST(EngineDialogsGui, TheNumberInputTakesAValueInItsRangeAndCancels)
{
    platform::ScriptedMessageBoxes boxes;
    const char* prompt = "Select match, 0 for none [0-2]?";
    int value = -1;
    int answer = askFromAnotherThread(
        [&] { return inputDialog(&value, nullptr, nullptr, "1. rock\r\n2. misc", 0, 2, true, prompt); },
        prompt,
        [&](HWND dialog) {
            EXPECT_EQ(textOf(GetDlgItem(dialog, kMessageId)), "1. rock\r\n2. misc");
            EXPECT_EQ(textOf(GetDlgItem(dialog, kInputId)), "0");
            SetDlgItemText(dialog, kInputId, "5");
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
            SetDlgItemText(dialog, kInputId, "1");
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(value, 1);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Be sure your entered value is between 0 and 2.");

    value = -1;
    answer
        = askFromAnotherThread([&] { return inputDialog(&value, nullptr, nullptr, "", 0, 2, true, nullptr); },
            "Enter a value", [&](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(value, -1);
}
