/*
 * Loads the imager library by name, calls its vqVCDxBuild export and checks the result code, the
 * files it leaves and the messages it sends to the caller's window. The fixture makes a hidden
 * window whose procedure files each report into a Seen record, reached through the global seen
 * pointer. The tests run no message loop, so whatever is recorded arrived while the build call was
 * running. twoMovies() and args() prepare a valid job, which the tests then run, cancel or spoil.
 */
#include "platform/outside/VcdImager.h"
#include "platform/win/Module.h"
#include "platform/win/windows.h"

#include "OutsideTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace outside_test;
namespace fs = std::filesystem;

namespace
{

// Given both to RegisterWindowMessage and to the build. Registering the same string yields the
// same message number, which is how library and window agree on it.
const char* const kMessageName = "vqVCDxBuild_Selvarin_Finished";

// What the burner's main window sees of the imager: its registered message, on its thread.
struct Seen {
    UINT message = 0;
    DWORD thread = 0;
    std::vector<std::pair<int, std::string>> texts;
    std::vector<int> percents;
    int otherMessages = 0;
    bool wrongThread = false;
    // When set, points at the build's cancel word, and the next progress message writes 1 there.
    int* cancelOnProgress = nullptr;
};
// A window procedure gets no fixture argument, so it finds the current record here. Null outside a
// running test, when every message takes the default path.
Seen* seen = nullptr;

LRESULT CALLBACK recordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!seen || message != seen->message)
        return DefWindowProc(hwnd, message, wParam, lParam);
    if (GetCurrentThreadId() != seen->thread)
        seen->wrongThread = true;
    // wParam decides what lParam points to: a progress record for this kind, a text for the
    // others.
    if (wParam == VCDIMAGER_PROGRESS) {
        auto* record = reinterpret_cast<const VcdImagerProgress*>(lParam);
        // Percentages count only from records with status 0; other records can still trigger the
        // cancel below.
        if (record->status == 0)
            seen->percents.push_back(record->percent);
        if (seen->cancelOnProgress)
            *seen->cancelOnProgress = 1;
    } else {
        // The text is copied, so the record does not depend on the sender's memory after the
        // message returns.
        seen->texts.emplace_back(static_cast<int>(wParam), reinterpret_cast<const char*>(lParam));
    }
    return 0;
}

class ImagerLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASS wc {};
        wc.lpfnWndProc = recordingProc;
        wc.lpszClassName = "OutsideImagerTest";
        RegisterClass(&wc);
        // A message-only window: it is never shown but can still be sent messages.
        window = CreateWindowEx(
            0, "OutsideImagerTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_TRUE(window);
        library = LoadLibrary("KavoraVcdImager");
        ASSERT_TRUE(library) << platform::resolveModulePath("KavoraVcdImager");
        build = reinterpret_cast<VqVCDxBuildProc>(GetProcAddress(library, "vqVCDxBuild"));
        ASSERT_TRUE(build);
        record.message = RegisterWindowMessage(kMessageName);
        record.thread = GetCurrentThreadId();
        // Set last, once the message number and thread are filled in, since the procedure compares
        // against both.
        seen = &record;
    }
    void TearDown() override
    {
        // Cleared first, so messages sent while the window is destroyed go to the default
        // procedure. The checks below matter because TearDown also runs when an assertion stopped
        // SetUp halfway.
        seen = nullptr;
        if (library)
            FreeLibrary(library);
        if (window)
            DestroyWindow(window);
    }
    VcdImagerArgs args(const std::string& xml, const std::string& cue)
    {
        VcdImagerArgs a {};
        // The block starts zeroed and the copy stops one byte short, so a path that is too long is
        // cut but still terminated.
        std::strncpy(a.xmlPath, xml.c_str(), sizeof a.xmlPath - 1);
        std::strncpy(a.cuePath, cue.c_str(), sizeof a.cuePath - 1);
        // The cue path must end in a three-letter extension: "x.cue" loses "cue" and becomes
        // "x.bin".
        std::string bin = cue.substr(0, cue.size() - 3) + "bin";
        std::strncpy(a.binPath, bin.c_str(), sizeof a.binPath - 1);
        a.options[3] = 1;
        return a;
    }
    std::string twoMovies()
    {
        // vcdxgen writes the XML description that the build reads; the same clip is listed twice
        // to get two movie tracks.
        std::string xml = dir.file("movies.xml");
        bool ok = false;
        capture({ "vcdxgen", "-o", xml, fixture("vcd.mpg"), fixture("vcd.mpg") }, &ok);
        EXPECT_TRUE(ok);
        return xml;
    }
    bool sawText(int kind, const std::string& fragment) const
    {
        for (const auto& t : record.texts)
            if (t.first == kind && t.second.find(fragment) != std::string::npos)
                return true;
        return false;
    }

    testing_support::TempDir dir;
    HWND window = nullptr;
    HMODULE library = nullptr;
    VqVCDxBuildProc build = nullptr;
    Seen record;
};

} // namespace

TEST_F(ImagerLibrary, ReportsToTheCallersWindowDuringTheCall)
{
    VcdImagerArgs a = args(twoMovies(), dir.file("QuorrelBurner.cue"));
    int cancel = 0;
    int result = build(window, kMessageName, &a, &cancel);
    EXPECT_TRUE(result == VCDIMAGER_BUILT || result == VCDIMAGER_BUILT_WITH_WARNINGS) << result;
    EXPECT_FALSE(record.wrongThread);
    // Track 1 of a Video CD holds the file system, so the first movie is track 2.
    EXPECT_TRUE(sawText(VCDIMAGER_STATUS, "writing track 2, MPEG1"));
    ASSERT_FALSE(record.percents.empty());
    // Progress may repeat a value but must not go back, and it has to end at 100.
    EXPECT_TRUE(std::is_sorted(record.percents.begin(), record.percents.end()));
    EXPECT_EQ(record.percents.back(), 100);
    EXPECT_TRUE(fs::exists(dir.file("QuorrelBurner.cue")));
    EXPECT_TRUE(fs::exists(dir.file("QuorrelBurner.bin")));
    EXPECT_EQ(cancel, 0);
}

TEST_F(ImagerLibrary, ABrokenDescriptionGivesAnErrorResultAndItsText)
{
    // The XML breaks off inside its info element, so the parser fails before an image can be made.
    VcdImagerArgs a
        = args(dir.write("broken.xml", "<?xml version=\"1.0\"?>\n<videocd><info>\n"), dir.file("x.cue"));
    int cancel = 0;
    int result = build(window, kMessageName, &a, &cancel);
    // The exact error code is left open; it only has to differ from the built, cancelled and
    // bad-parameter results.
    EXPECT_NE(result, VCDIMAGER_BUILT);
    EXPECT_NE(result, VCDIMAGER_BUILT_WITH_WARNINGS);
    EXPECT_NE(result, VCDIMAGER_CANCELLED);
    EXPECT_NE(result, VCDIMAGER_BAD_PARAMETERS);
    EXPECT_TRUE(sawText(VCDIMAGER_ERROR, "parser error"));
    EXPECT_FALSE(fs::exists(dir.file("x.cue")));
}

TEST_F(ImagerLibrary, TheCancelWordStopsTheBuild)
{
    VcdImagerArgs a = args(twoMovies(), dir.file("x.cue"));
    int cancel = 0;
    // The first progress message raises the cancel word from inside the call, so the build stops
    // partway and must leave neither file behind.
    record.cancelOnProgress = &cancel;
    EXPECT_EQ(build(window, kMessageName, &a, &cancel), VCDIMAGER_CANCELLED);
    EXPECT_FALSE(fs::exists(dir.file("x.cue")));
    EXPECT_FALSE(fs::exists(dir.file("x.bin")));
}

TEST_F(ImagerLibrary, MissingParametersAreRefused)
{
    VcdImagerArgs a = args(twoMovies(), dir.file("x.cue"));
    int cancel = 0;
    // One argument is spoiled at a time: no window, no message name, an empty name, no parameter
    // block. The job itself is valid, so each refusal is due to that argument alone.
    EXPECT_EQ(build(nullptr, kMessageName, &a, &cancel), VCDIMAGER_BAD_PARAMETERS);
    EXPECT_EQ(build(window, nullptr, &a, &cancel), VCDIMAGER_BAD_PARAMETERS);
    EXPECT_EQ(build(window, "", &a, &cancel), VCDIMAGER_BAD_PARAMETERS);
    EXPECT_EQ(build(window, kMessageName, nullptr, &cancel), VCDIMAGER_BAD_PARAMETERS);
    EXPECT_TRUE(record.texts.empty());
    EXPECT_FALSE(fs::exists(dir.file("x.cue")));
}
