// The log channel on its own: ownership of the log thread, shutdown, the file mode.
#include "engine/core/LogChannel.h"
#include "testing/TempDir.h"
#include "testing/engine/EngineHarness.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace engine_test;

namespace
{

// The finished notice arrives under the same message id as the log lines, so the level has to tell
// them apart.
bool isLine(const Received& r)
{
    return r.message == WM_CDR_LOG && r.level != logFINISHED;
}

size_t lineCount(Receiver& window)
{
    size_t n = 0;
    for (const Received& r : window.received())
        n += isLine(r);
    return n;
}

} // namespace

// The second channel is built on the same thread while the first exists, so it gets no ownership
// and its postFinished is refused. The window must end up with two messages, the text and the
// first channel's finished notice; a third would mean the refused one went out.
TEST(LogChannel, TheFirstChannelOnAThreadOwnsItsLogThread)
{
    Receiver window;
    std::thread owner([&] {
        LogChannel first(window.window(), WM_CDR_LOG);
        EXPECT_TRUE(first.ownsLogThread());
        {
            LogChannel second(window.window(), WM_CDR_LOG);
            EXPECT_FALSE(second.ownsLogThread());
            EXPECT_FALSE(second.postFinished(1, 0, nullptr));
        }
        // Destroying the second channel left the log thread running.
        EXPECT_EQ(postLogText(logWARN, "Test::owner", "still here"), 1);
        EXPECT_TRUE(first.postFinished(1, 0, nullptr));
        ASSERT_TRUE(window.waitFinished(1));
    });
    owner.join();
    auto got = window.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text, "still here");
}

// Queues 50 lines, a progress report and a finished notice behind a handler that blocks, then
// shuts down. The line already being handled is the one message that may reach the window.
TEST(LogChannel, ShutdownDropsWhatTheLogThreadHasNotStartedToDeliver)
{
    Receiver window;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> holding { false };
    // exchange returns the old value, so the first line alone finds false and blocks; later lines
    // would pass straight through and be counted.
    window.setHandler([&](const Received& r) {
        if (isLine(r) && !holding.exchange(true))
            released.wait();
    });
    std::thread owner([&] {
        LogChannel channel(window.window(), WM_CDR_LOG);
        for (int i = 0; i < 50; ++i)
            logMessage(logWARN, "Test::owner", "line %d", i);
        CdrProgress p { 6, 0, 0, 0, 500, 0 };
        postProgress(&p);
        channel.postFinished(1, 0, nullptr);
        ASSERT_TRUE(window.waitFor(1, isLine)); // the first line is being handled
        // The shutdown has to come before the release. The other way round, the log thread could
        // deliver more lines in between and the count of 1 would not hold.
        channel.beginShutdown();
        release.set_value();
    }); // the channel's destructor waits for its log thread
    owner.join();
    window.runOnWindowThread([] {});
    EXPECT_EQ(window.received().size(), 1u);
}

// A null or empty place leaves out the brackets, level -1 prints like logERR, and level 9 gives an
// empty string. Progress text ends in a carriage return, so on a console the next line overwrites
// it.
TEST(LogChannel, FileModeLines)
{
    struct Case {
        int level;
        const char* where;
        const char* text;
        const char* want;
    } cases[] = {
        { logINFO, "Toc::read", "hello", "\xB7\xB7INFO: [Toc::read] hello\n" },
        { logPROGRESS_TEXT, nullptr, "Wrote 10 of 20 MB", "\xB7\xB7INFO: Wrote 10 of 20 MB\r" },
        { logWARN, "A::b", nullptr, "++WARN: [A::b]\n" },
        { logERR, "", "bad", "**ERR : bad\n" },
        { -1, nullptr, "bad", "**ERR : bad\n" },
        { logDEBUG, nullptr, nullptr, "  DBG : \n" },
        { logIntErr, nullptr, "x", "*iERR : x\n" },
        { logFatErr, nullptr, "x", "*iERR : x\n" },
        { logDUMP, nullptr, "raw", "raw\n" },
        { logTOC, "T::p", "TRACK AUDIO", "[T::p] TRACK AUDIO\n" },
        { 9, nullptr, "dropped", "" },
    };
    for (const Case& c : cases) {
        char out[5000];
        formatLogFileLine(c.level, c.where, c.text, out, sizeof out);
        EXPECT_STREQ(out, c.want) << c.level;
    }

    // Long lines are cut to 4096 characters before the prefix.
    std::string longText(5000, 'x');
    char out[5000];
    // Prefix (8), text (4096), newline and terminator need 4106 bytes, so the cut seen here is the
    // formatter's and not forced by the 5000-byte buffer.
    formatLogFileLine(logWARN, nullptr, longText.c_str(), out, sizeof out);
    EXPECT_EQ(std::string(out), "++WARN: " + std::string(4096, 'x') + "\n");
}

TEST(LogChannel, FileModePrintsFilteredLinesToTheFile)
{
    testing_support::TempDir dir;
    std::string path = dir.file("log.txt");
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(file);
    std::thread owner([&] {
        LogChannel channel(file); // verbosity 1
        logMessage(logINFO, "A::b", "info");
        logMessage(logDEBUG, "A::b", "debug");
        logMessage(logERR, nullptr, "error %d", 3);
    });
    owner.join();
    // Closing comes after the join, since the channel uses the file until its thread is done, and
    // before the read, since it flushes buffered output.
    std::fclose(file);
    EXPECT_EQ(testing_support::TempDir::read(path), "\xB7\xB7INFO: [A::b] info\n**ERR : error 3\n");
}

TEST(LogChannel, ReportsWithoutALogThreadAreDropped)
{
    // A new thread starts without a channel. postLogText reports 0 there, while logMessage still
    // returns the level it was given.
    std::thread plain([] {
        EXPECT_EQ(postLogText(logERR, "X::y", "lost"), 0);
        EXPECT_EQ(logMessage(logERR, "X::y", "lost"), logERR);
        CdrProgress p {};
        postProgress(&p);
        EXPECT_EQ(setLogThreadIdle(1), 0);
        captureOutput(1, "tocParser"); // no channel: nothing is captured
        captureOutput(0, "tocParser");
    });
    plain.join();
}

// A zero id mutes direct lines and captured output alike.
TEST(LogChannel, NothingLeavesAChannelWhoseMessageIdIsZero)
{
    Receiver window;
    std::thread owner([&] {
        LogChannel channel(window.window(), 0);
        channel.verbosity = 2;
        logMessage(logERR, "A::b", "quiet");
        captureOutput(1, "tocParser");
        diagPrintf("printed\n");
        captureOutput(0, "tocParser");
    });
    owner.join();
    window.runOnWindowThread([] {});
    EXPECT_EQ(lineCount(window), 0u);
}
