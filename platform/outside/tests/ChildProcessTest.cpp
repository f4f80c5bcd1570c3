/*
 * Runs real programs, mostly short /bin/sh scripts, and checks what the child runner reports about
 * them: lines per stream, exit status, signal, error text and cancelling. Tests that only look at
 * the outcome go through run(), which gathers the lines into a Captured. Those that must act while
 * the child is alive set the callbacks themselves and call RunChild, letting a line printed by the
 * script tell them when it has got far enough. Pid files and marker files show what became of
 * processes the test did not start directly.
 */
#include "platform/outside/ChildProcess.h"

#include "OutsideTestSupport.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace outside;
using outside_test::endsSoon;
using outside_test::pidIn;

namespace
{

// Lines are kept per stream, so the order between an output line and an error line is lost.
struct Captured {
    std::vector<std::string> out, err;
    ChildResult result;
};

// Takes the options by value because it sets its own onLine; a handler given by the caller would
// be replaced.
Captured run(const std::vector<std::string>& argv, ChildOptions options = {})
{
    Captured c;
    // The line is only a view, so it is copied into a string that outlives the callback.
    options.onLine = [&](ChildStream s, std::string_view line) {
        (s == ChildStream::Output ? c.out : c.err).emplace_back(line);
    };
    c.result = RunChild(argv, options);
    return c;
}

} // namespace

TEST(ChildProcess, SplitsBothStreamsIntoLinesAndReportsTheExitStatus)
{
    // Covers each line ending: "\r\n" counts as one break, a lone "\r" also ends a line, "\n\n"
    // yields an empty line, and "last" is delivered although no newline follows it.
    auto c
        = run({ "/bin/sh", "-c", "printf 'one\\r\\ntwo\\rthree\\n\\nlast'; printf 'oops\\n' >&2; exit 3" });
    EXPECT_EQ(c.result.status, ChildResult::Status::Exited);
    EXPECT_EQ(c.result.exitCode, 3);
    EXPECT_FALSE(c.result.succeeded());
    EXPECT_EQ(c.out, (std::vector<std::string> { "one", "two", "three", "", "last" }));
    EXPECT_EQ(c.err, (std::vector<std::string> { "oops" }));
}

TEST(ChildProcess, PassesEveryArgumentAsItIsWithoutAShell)
{
    // A shell would split, expand or run several of these. printf repeats its format for each
    // argument, so seven arguments give seven bracketed lines, the empty one as "[]".
    std::vector<std::string> tricky = { "two words", "\"quoted\"", "$(echo no)", "a;b", "*", "-x", "" };
    std::vector<std::string> argv = { "printf", "[%s]\\n" };
    argv.insert(argv.end(), tricky.begin(), tricky.end());
    auto c = run(argv);
    ASSERT_TRUE(c.result.succeeded()) << c.result.error;
    std::vector<std::string> expected;
    for (const auto& t : tricky)
        expected.push_back("[" + t + "]");
    EXPECT_EQ(c.out, expected);
}

TEST(ChildProcess, TakesInputWorkingFolderAndEnvironmentFromTheOptions)
{
    testing_support::TempDir dir;
    std::string input = dir.write("in.txt", "from the file\n");
    ChildOptions options;
    options.inputFile = input;
    options.workingDirectory = dir.path().string();
    options.environment = { "OUTSIDE_TEST_VALUE=set by the options", "HOME=/nowhere" };
    auto c = run({ "/bin/sh", "-c", "pwd; cat; echo \"$OUTSIDE_TEST_VALUE\"; echo \"$HOME\"" }, options);
    ASSERT_TRUE(c.result.succeeded()) << c.result.error;
    // The lines follow the script's order: pwd, cat, then the two variables. The folder is made
    // canonical because pwd may print it with symbolic links resolved.
    EXPECT_EQ(c.out,
        (std::vector<std::string> { std::filesystem::canonical(dir.path()).string(), "from the file",
            "set by the options", "/nowhere" }));
}

TEST(ChildProcess, ReportsWhatEndedTheChild)
{
    auto missing = run({ "outside-test-no-such-program" });
    // A program that cannot be started is Failed with its name in the error, not Exited with some
    // code.
    EXPECT_EQ(missing.result.status, ChildResult::Status::Failed);
    EXPECT_NE(missing.result.error.find("outside-test-no-such-program"), std::string::npos);

    EXPECT_EQ(run({}).result.status, ChildResult::Status::Failed);

    // $$ is the shell's own pid, so the direct child dies by the signal.
    auto killed = run({ "/bin/sh", "-c", "kill -KILL $$" });
    EXPECT_EQ(killed.result.status, ChildResult::Status::Signalled);
    EXPECT_EQ(killed.result.signal, SIGKILL);
}

TEST(ChildProcess, CancelStopsTheChildAndWhatItStarted)
{
    testing_support::TempDir dir;
    std::string pidFile = dir.file("grandchild.pid");
    bool cancel = false;
    ChildOptions options;
    // Polled during the run; the "started" line flips the flag. The script writes the pid file
    // before that line, so the pid is there to read however quickly the cancel acts.
    options.cancelled = [&] { return cancel; };
    options.pollMilliseconds = 5;
    options.onLine = [&](ChildStream, std::string_view line) {
        if (line == "started")
            cancel = true;
    };
    // The grandchild ignores nothing and would run for minutes.
    ChildResult r
        = RunChild({ "/bin/sh", "-c", "sleep 300 & echo $! > \"$0\"; echo started; wait", pidFile }, options);
    EXPECT_EQ(r.status, ChildResult::Status::Cancelled);
    pid_t grandchild = std::stoi(testing_support::TempDir::read(pidFile));
    // Killed with its group.
    std::string state;
    EXPECT_TRUE(endsSoon(grandchild, &state)) << state;
}

// A program killed while it waits for a child (kill -9 of the burner while it images) takes
// the child with it.
TEST(ChildProcess, AChildEndsWithTheProgramKilledWhileItWaits)
{
    testing_support::TempDir dir;
    const std::string pidFile = dir.file("child.pid");
    // The forked copy plays the program that gets killed, while the test process stays behind to
    // watch the child.
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        // The shell writes its pid and then becomes sleep through exec, which keeps the pid, so
        // the file names the process that must die.
        RunChild({ "/bin/sh", "-c", "echo $$ > \"$0\"; exec sleep 300", pidFile });
        // Leaves without running destructors, so the copy would not delete the folder the parent
        // is still using.
        _exit(0);
    }
    const pid_t child = pidIn(pidFile);
    ASSERT_GT(child, 0);
    std::string state;
    // Shows that the child was alive before the kill; otherwise the last check could pass for a
    // child that had ended for another reason.
    EXPECT_FALSE(endsSoon(child, &state, 100)) << "the child ended by itself";
    kill(program, SIGKILL);
    int status = 0;
    waitpid(program, &status, 0);
    EXPECT_TRUE(endsSoon(child, &state)) << state;
}

TEST(ChildProcess, CancelReachesAChildThatClosedItsOutput)
{
    // Asked for well after the child closed its streams (a few polls of 5 ms later).
    bool closing = false;
    int polls = 0;
    ChildOptions options;
    options.pollMilliseconds = 5;
    // Polls are counted only once "closing" has been seen: twenty answer no and the twenty-first
    // cancels, about 100 ms later at 5 ms each.
    options.cancelled = [&] { return closing && ++polls > 20; };
    options.onLine = [&](ChildStream, std::string_view line) {
        if (line == "closing")
            closing = true;
    };
    ChildResult r
        = RunChild({ "/bin/sh", "-c", "echo closing; exec >/dev/null 2>&1; exec sleep 300" }, options);
    EXPECT_EQ(r.status, ChildResult::Status::Cancelled);
}

// Output let gather between reads comes whole and in order: thousands of short lines, and a
// line whose halves come on both sides of a pause.
TEST(ChildProcess, GatheredOutputKeepsEveryLineWholeAndInOrder)
{
    ChildOptions options;
    // Far shorter than the script's 0.1 s pause, so "half" and "way" cannot be gathered together
    // and have to be joined across reads.
    options.gatherMilliseconds = 20;
    auto c = run({ "/bin/sh", "-c",
                     "i=0; while [ $i -lt 3000 ]; do echo \"line $i\"; i=$((i+1)); done; printf 'half'; "
                     "sleep 0.1; printf 'way\\n'; echo done >&2" },
        options);
    ASSERT_TRUE(c.result.succeeded()) << c.result.error;
    // 3000 numbered lines plus "halfway". Asserted before the loop, which indexes by position.
    ASSERT_EQ(c.out.size(), 3001u);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(c.out[size_t(i)], "line " + std::to_string(i));
    EXPECT_EQ(c.out.back(), "halfway");
    EXPECT_EQ(c.err, (std::vector<std::string> { "done" }));
}

TEST(ChildProcess, HandsOnOverLongLinesInPieces)
{
    ChildOptions options;
    // Ten characters with a limit of four come as 4, 4 and 2; the newline then ends the last
    // piece, and "xy" starts afresh.
    options.maxLine = 4;
    auto c = run({ "printf", "abcdefghij\\nxy\\n" }, options);
    EXPECT_EQ(c.out, (std::vector<std::string> { "abcd", "efgh", "ij", "xy" }));
}

TEST(ChildProcess, DetachedChildrenRunOnAndAreReaped)
{
    testing_support::TempDir dir;
    std::string marker = dir.file("marker");
    // The failed start comes first: every start also reaps children that have ended.
    std::string error;
    EXPECT_FALSE(StartDetachedChild({ "outside-test-no-such-program" }, &error));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(StartDetachedChild({ "/bin/sh", "-c", "echo ran > \"$0\"", marker }));
    // Counts just the child that started. Waiting also makes sure the marker has been written
    // before it is read.
    EXPECT_EQ(WaitForDetachedChildren(), 1);
    EXPECT_EQ(testing_support::TempDir::read(marker), "ran\n");
}
