// The engine thread and its log channel, seen from a window on another thread.
#include "engine/jobs/CdrEngine.h"
#include "testing/engine/EngineHarness.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace engine_test;

namespace
{

// True for text lines: replies have another message, and the three excluded levels carry notices
// or progress records.
bool isLine(const Received& r)
{
    return r.message == WM_CDR_LOG && r.level != logFINISHED && r.level != logPROGRESS
        && r.level != logABORTABLE;
}

bool isFinished(const Received& r)
{
    return r.message == WM_CDR_LOG && r.level == logFINISHED;
}

// Copies the matching messages and keeps their order of arrival, which the tests rely on when they
// index the result.
std::vector<Received> only(const std::vector<Received>& all, bool (*pred)(const Received&))
{
    std::vector<Received> out;
    for (const Received& r : all)
        if (pred(r))
            out.push_back(r);
    return out;
}

} // namespace

TEST(CdrThread, AJobPostedRightAfterTheReadyEventRuns)
{
    Receiver window;
    JobEntry entry([](cdrEngine*, CdrJob* job) {
        logMessage(logWARN, "Test::job", "job %d ran", job->operation);
        return 7;
    });
    // The engine is declared after the window and the job entry, so it is destroyed first, while
    // both still exist. The other tests keep this order too.
    EngineThread engine(window);
    CdrJob job;
    job.operation = DISK_INFO;
    ASSERT_TRUE(engine.run(&job));
    ASSERT_TRUE(window.waitFinished(1));

    auto got = window.received();
    // One line and one finished notice; anything else the engine sent on its own would break the
    // count.
    ASSERT_EQ(got.size(), 2u) << window.describe();
    EXPECT_EQ(got[0].level, logWARN);
    EXPECT_EQ(got[0].where, "Test::job");
    // The 5 is the value of DISK_INFO, printed from job->operation.
    EXPECT_EQ(got[0].text, "job 5 ran");
    EXPECT_EQ(got[0].thread, window.threadId()); // handled on the window's own thread
    EXPECT_EQ(got[1].level, logFINISHED);
    EXPECT_EQ(got[1].lParam, 7);
    EXPECT_EQ(got[1].serial, 1);
}

// Walks through the received messages with one index and expects, for each job in turn, its 150
// lines in order and then its finished notice. Progress records are skipped on the way and counted
// at the end.
TEST(CdrThread, LinesArriveInOrderAndEachFinishedNoticeFollowsTheLastLineOfItsJob)
{
    Receiver window;
    constexpr int kLines = 150;
    JobEntry entry([](cdrEngine*, CdrJob* job) {
        for (int i = 0; i < kLines; ++i) {
            logMessage(logINFO, "Test::job", "job %d line %d", job->operation, i);
            // True for i = 0, 50 and 100, so each job posts three progress records.
            if (i % 50 == 0) {
                CdrProgress p { 4, 2, 1, i, i / 2, 80 };
                postProgress(&p);
            }
        }
        return job->operation;
    });
    EngineThread engine(window);
    // Three jobs queued back to back, as a window that posts the next job from a line handler.
    CdrJob jobs[3];
    for (int j = 0; j < 3; ++j) {
        // The operation number is also the job's result, so the notice's lParam tells which job
        // ended.
        jobs[j].operation = j + 1;
        jobs[j].verbosity = 1;
        ASSERT_TRUE(engine.run(&jobs[j]));
    }
    ASSERT_TRUE(window.waitFinished(3));

    auto got = window.received();
    size_t k = 0;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < kLines; ++i) {
            // Progress records may stand between the lines; the bound on k is tested first, so the
            // walk never reads past the end.
            while (k < got.size() && got[k].level == logPROGRESS)
                ++k;
            ASSERT_LT(k, got.size());
            ASSERT_EQ(got[k].level, logINFO) << "job " << j + 1 << " line " << i;
            EXPECT_EQ(got[k].text, "job " + std::to_string(j + 1) + " line " + std::to_string(i));
            ++k;
        }
        // Records behind the last line are skipped as well, so the next message has to be the
        // notice and not a line of the following job.
        while (k < got.size() && got[k].level == logPROGRESS)
            ++k;
        ASSERT_LT(k, got.size());
        ASSERT_EQ(got[k].level, logFINISHED);
        EXPECT_EQ(got[k].lParam, j + 1);
        EXPECT_EQ(got[k].serial, j + 1);
        ++k;
    }
    // Nothing may follow the third notice.
    EXPECT_EQ(k, got.size());
    // Three jobs with three records each.
    EXPECT_EQ(only(got, [](const Received& r) { return r.level == logPROGRESS; }).size(), 9u);
}

// Sends every row's level through a job at verbosity 0, 1 and 2 and compares what arrives with the
// table. A negative level such as -1 arrives as an error (3). Levels that are not text levels,
// such as 0, 9 or logPROGRESS, are dropped at each verbosity, because their lParam would not be a
// text record.
TEST(CdrThread, VerbosityOfEachJobFiltersItsLines)
{
    struct Row {
        int level;
        int wParam; // what the window receives
        bool passes[3]; // at verbosity 0, 1, 2
    } rows[] = {
        { logINFO, 1, { false, true, true } },
        { logWARN, 2, { true, true, true } },
        { logERR, 3, { true, true, true } },
        { -1, 3, { true, true, true } },
        { logDEBUG, 4, { false, false, true } },
        { logIntErr, 5, { true, true, true } },
        { logFatErr, 6, { true, true, true } },
        { logDUMP, 7, { false, false, true } },
        { logTOC, 8, { false, true, true } },
        { logPROGRESS_TEXT, 17, { false, true, true } },
        { 0, 0, { false, false, false } },
        { 9, 0, { false, false, false } },
        { logPROGRESS, 0, { false, false, false } },
        { logABORTABLE, 0, { false, false, false } },
        { logFINISHED, 0, { false, false, false } },
    };
    Receiver window;
    JobEntry entry([&rows](cdrEngine*, CdrJob*) {
        for (const Row& row : rows)
            logMessage(row.level, "Test::job", "level %d", row.level);
        return 0;
    });
    EngineThread engine(window);
    CdrJob job;
    for (int verbosity : { 0, 1, 2 }) {
        job.verbosity = verbosity;
        ASSERT_TRUE(engine.run(&job));
        // The same job object is changed and posted again, so each turn waits for its notice
        // first. The window counts notices over the whole test: 1, 2, then 3.
        ASSERT_TRUE(window.waitFinished(static_cast<size_t>(verbosity + 1)));
    }

    // Each notice closes a group, so the group's index equals the verbosity of its job. The last
    // notice opens a fourth group that stays empty.
    std::vector<std::vector<Received>> perJob(1);
    for (const Received& r : window.received()) {
        if (isFinished(r))
            perJob.emplace_back();
        else
            perJob.back().push_back(r);
    }
    for (int verbosity : { 0, 1, 2 }) {
        // Both lists keep their order, so a swapped line fails as well as a lost one. At verbosity
        // 0 five rows pass: logWARN, logERR, -1, logIntErr and logFatErr.
        std::vector<std::pair<int, std::string>> want, got;
        for (const Row& row : rows)
            if (row.passes[verbosity])
                want.emplace_back(row.wParam, "level " + std::to_string(row.level));
        for (const Received& r : perJob[static_cast<size_t>(verbosity)])
            got.emplace_back(r.level, r.text);
        EXPECT_EQ(got, want) << "verbosity " << verbosity;
    }
}

// Empty strings reach the window as null pointers just as null ones do, so a message handler has
// to test both fields before it reads them. The lines themselves are still delivered.
TEST(CdrThread, ALineWithoutWhereAndTextArrivesAsTwoNullPointers)
{
    Receiver window;
    JobEntry entry([](cdrEngine*, CdrJob*) {
        postLogText(logERR, "", "");
        postLogText(logERR, nullptr, nullptr);
        return 0;
    });
    EngineThread engine(window);
    CdrJob job;
    ASSERT_TRUE(engine.run(&job));
    ASSERT_TRUE(window.waitFinished(1));
    auto lines = only(window.received(), isLine);
    ASSERT_EQ(lines.size(), 2u);
    for (const Received& r : lines) {
        EXPECT_FALSE(r.hasWhere);
        EXPECT_FALSE(r.hasText);
    }
}

// Follows the abort slot through two jobs: one that never becomes abortable and one that does and
// is stopped from the window. The slot must be null at the start of a job and after it, and point
// to a flag only in between.
TEST(CdrThread, AbortSlotIsNullOutsideTheAbortablePhase)
{
    Receiver window;
    CdrAbortSlot slot { nullptr };
    CdrAbortFlag stale { 0 };
    // Atomic because the job writes these on the engine thread while the test reads them on its
    // own.
    std::atomic<bool> slotEmptyAtStart { false };
    std::atomic<int> blocksWritten { 0 };
    JobEntry entry([&](cdrEngine* engine, CdrJob* job) {
        slotEmptyAtStart = job->abortFlagSlot->load() == nullptr;
        if (job->operation != WRITE)
            return 0;
        engine->enterAbortable(job, "cdrEngine::Main::WRITE");
        while (!engine->abortRequested()) {
            // The cap ends the loop with result 2 if no abort arrives, so a failure shows in
            // lParam instead of hanging the test.
            if (blocksWritten.fetch_add(1) > 100000000)
                return 2; // never asked to stop
        }
        return 1;
    });
    // The window aborts as soon as it learns that the job can be aborted.
    window.setHandler([&](const Received& r) {
        if (r.message == WM_CDR_LOG && r.level == logABORTABLE) {
            EXPECT_TRUE(cdrRequestAbort(&slot));
        }
    });
    EngineThread engine(window);

    CdrJob job;
    job.abortFlagSlot = &slot;
    // The debug line checked below passes the filter only at verbosity 2.
    job.verbosity = 2;
    slot.store(&stale); // left over from somewhere: the engine must not keep it
    job.operation = DISK_INFO;
    ASSERT_TRUE(engine.run(&job));
    ASSERT_TRUE(window.waitFinished(1));
    EXPECT_TRUE(slotEmptyAtStart);
    EXPECT_EQ(slot.load(), nullptr);
    // With a null slot there is nothing to abort, and the request reports false.
    EXPECT_FALSE(cdrRequestAbort(&slot));

    job.operation = WRITE;
    ASSERT_TRUE(engine.run(&job));
    ASSERT_TRUE(window.waitFinished(2));
    EXPECT_EQ(slot.load(), nullptr); // null again after the job, before logFINISHED
    auto got = window.received();
    // The last message is the notice of the WRITE job; 1 means that the loop saw the abort
    // request.
    EXPECT_EQ(got.back().lParam, 1);
    bool sawDebug = false, sawAbortable = false;
    for (const Received& r : got) {
        sawDebug |= r.level == logDEBUG && r.text == "Process can be aborted with QUIT signal."
            && r.where == "cdrEngine::Main::WRITE";
        sawAbortable |= r.level == logABORTABLE && r.lParam == 0;
    }
    EXPECT_TRUE(sawDebug);
    EXPECT_TRUE(sawAbortable);
    // The request went to the engine's own flag and not to the one left in the slot.
    EXPECT_EQ(stale.load(), 0);
}

TEST(CdrThread, NullJobsAndNullStartRecords)
{
    // Called directly on the test's thread: without a start record the function returns 1 at once.
    EXPECT_EQ(cdrThread(nullptr), 1u);

    Receiver window;
    JobEntry entry([](cdrEngine*, CdrJob*) { return 0; });
    EngineThread engine(window);
    ASSERT_TRUE(engine.run(nullptr)); // ignored: no finished notice
    CdrJob job;
    ASSERT_TRUE(engine.run(&job));
    ASSERT_TRUE(window.waitFinished(1));
    ASSERT_TRUE(engine.quit());
    auto finished = only(window.received(), isFinished);
    ASSERT_EQ(finished.size(), 1u);
    // The null job used up no serial number, so the first real job is number 1.
    EXPECT_EQ(finished[0].serial, 1);
}

TEST(CdrThread, DeviceQueriesAnswerWithTheirKind)
{
    Receiver window;
    EngineThread engine(window); // an ASPI layer without host adapters
    engine.post(WM_CDR_LIST_DEVICES, 0, 0);
    engine.post(WM_CDR_GET_DRIVER_TABLE, 3, 0);
    engine.post(WM_CDR_SCAN_DEVICES, 0, reinterpret_cast<LPARAM>("Morvell.drivers"));
    ASSERT_TRUE(window.waitFor(3, [](const Received& r) { return r.message == WM_CDR_REPLY; }));
    auto got = window.received();
    ASSERT_EQ(got.size(), 3u) << window.describe();
    // For a reply, `level` holds the kind of query answered and lParam the answer. Rows are
    // matched by position, since the first two are equal and only the order of posting tells them
    // apart.
    struct Want {
        int kind;
        LPARAM answer;
    } want[] = { { 3, 0 }, { 3, 0 }, { 4, 0 } }; // no drive found; 3 is not a table kind
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].level, want[i].kind) << i;
        EXPECT_EQ(got[i].lParam, want[i].answer) << i;
    }
}

// Holds the window inside its first line, tells the engine to quit and checks that the quit event
// stays unset until the window is let go. A caller may therefore take the event as the sign that
// no more messages will come.
TEST(CdrThread, QuitSetsItsEventOnlyAfterTheLogThreadEnded)
{
    Receiver window;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> holding { false };
    // The window is busy with the first line while the engine is told to quit.
    window.setHandler([&](const Received& r) {
        // exchange returns the old value, so only the first line blocks; later lines pass at once.
        if (isLine(r) && !holding.exchange(true))
            released.wait();
    });
    JobEntry entry([](cdrEngine*, CdrJob*) {
        for (int i = 0; i < 50; ++i)
            logMessage(logWARN, "Test::job", "line %d", i);
        return 0;
    });
    EngineThread engine(window);
    CdrJob job;
    ASSERT_TRUE(engine.run(&job));
    ASSERT_TRUE(window.waitFor(1, isLine));

    HANDLE done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // The handle is taken before the harness forgets the engine, because the test waits on it and
    // closes it itself.
    HANDLE thread = engine.handle();
    engine.forget();
    ASSERT_TRUE(PostThreadMessage(engine.id(), WM_CDR_QUIT, 0, reinterpret_cast<LPARAM>(done)));
    EXPECT_EQ(WaitForSingleObject(done, 50), WAIT_TIMEOUT); // the log thread is still sending
    // This has to come before the long waits: the log thread cannot end while the window is held
    // in its handler.
    release.set_value();
    ASSERT_EQ(WaitForSingleObject(done, 30000), WAIT_OBJECT_0);
    ASSERT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
    // Starts as STILL_ACTIVE, so the exit code check cannot pass on a value that was never
    // written.
    DWORD code = STILL_ACTIVE;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 0u);
    CloseHandle(thread);
    CloseHandle(done);

    // Nothing reaches the window once the event is set.
    size_t before = window.received().size();
    // The empty call is a round trip through the window thread, which gives a late message the
    // chance to be counted.
    window.runOnWindowThread([] {});
    EXPECT_EQ(window.received().size(), before);
}

// Stops the engine from the window's own thread while a job is still reporting. The log thread
// delivers lines to that same thread, so a stop that waited without letting deliveries finish or
// dropping them would leave both waiting for each other.
TEST(CdrThread, WindowThreadStopsTheEngineInTheMiddleOfAJobWithoutDeadlock)
{
    Receiver window;
    std::atomic<bool> stopping { false };
    std::atomic<int> linesAfterStop { 0 };
    JobEntry entry([&](cdrEngine*, CdrJob*) {
        // A job that keeps reporting for a while after the window decided to close.
        for (int i = 0; i < 200000 && linesAfterStop < 200; ++i) {
            logMessage(logWARN, "Test::job", "line %d", i);
            if (stopping)
                ++linesAfterStop;
        }
        return 0;
    });
    EngineThread engine(window);
    CdrJob job;
    ASSERT_TRUE(engine.run(&job));
    // Five lines show that the job is in the middle of reporting before the stop begins.
    ASSERT_TRUE(window.waitFor(5, isLine));

    DWORD id = engine.id();
    HANDLE handle = engine.handle();
    window.runOnWindowThread([&] {
        // Set before the stop, because the call blocks this thread and the job needs the flag to
        // count its last lines and end.
        stopping = true;
        // The log thread is sending lines to this very thread while it waits.
        stopCdrThread(handle, id);
    });
    engine.forget();
    // Taken after the stop returned; from here on the number may not grow.
    size_t after = window.received().size();
    window.runOnWindowThread([] {});
    EXPECT_EQ(window.received().size(), after);
}

TEST(CdrThread, ReportsFromOtherThreadsAreDropped)
{
    Receiver window;
    JobEntry entry([](cdrEngine*, CdrJob*) {
        logMessage(logWARN, "Test::job", "from the engine thread");
        // A helper thread of the job, like the disc-at-once reader.
        std::thread reader([] {
            // postLogText and setLogThreadIdle return 0 on a thread without a log thread, but
            // logMessage returns its level even when the line is dropped, so its result does not
            // show delivery.
            EXPECT_EQ(postLogText(logERR, "Reader::run", "lost"), 0);
            EXPECT_EQ(logMessage(logERR, "Reader::run", "lost %d", 2), logERR);
            CdrProgress p { 4, 1, 1, 0, 0, 0 };
            postProgress(&p);
            EXPECT_EQ(setLogThreadIdle(1), 0);
        });
        // Joined before the job returns, so the helper's reports are made while the job still runs
        // and their absence is not a matter of timing.
        reader.join();
        return 0;
    });
    EngineThread engine(window);
    CdrJob job;
    ASSERT_TRUE(engine.run(&job));
    ASSERT_TRUE(window.waitFinished(1));
    auto got = window.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text, "from the engine thread");
    EXPECT_EQ(got[1].level, logFINISHED);
}

// Runs the same capture twice, once with a name and once with an empty one, and reads the dump
// lines that come out of it.
TEST(CdrThread, CapturedDiagnosticsOfTheJobThreadOnlyBecomeDumpLines)
{
    Receiver window;
    JobEntry entry([](cdrEngine*, CdrJob* job) {
        captureOutput(1, job->operation == SHOW_TOC ? "tocParser" : "");
        // The carriage return is dropped with the line break, and the last piece counts as a line
        // although no newline ends it: the result is "a" and "b".
        diagPrintf("a\r\nb");
        // Another thread's diagnostics during the capture stay out of the dump.
        std::thread other([] { diagPrintf("other thread\n"); });
        // The join keeps the other thread's output inside the capture; after the stop it would
        // prove nothing.
        other.join();
        // A second start while capturing neither clears the collected text nor changes the name in
        // the header.
        captureOutput(1, "ignored while capturing");
        captureOutput(0, job->operation == SHOW_TOC ? "tocParser" : "");
        // Nothing printed: no header.
        captureOutput(1, "cueParser");
        captureOutput(0, "cueParser");
        return 0;
    });
    EngineThread engine(window);
    CdrJob job;
    // Only captured output behaves this way: a logDUMP line sent through logMessage needs
    // verbosity 2.
    job.verbosity = 0; // dump lines pass whatever the verbosity
    job.operation = SHOW_TOC;
    ASSERT_TRUE(engine.run(&job));
    ASSERT_TRUE(window.waitFinished(1));
    job.operation = TOC_INFO;
    ASSERT_TRUE(engine.run(&job));
    ASSERT_TRUE(window.waitFinished(2));

    auto lines = only(window.received(), isLine);
    ASSERT_EQ(lines.size(), 6u);
    // Each job gives a header and two lines. An empty name also drops the colon and space before
    // "Dump".
    const char* want[] = { "tocParser: Dump of 'stderr'", "a", "b", "Dump of 'stderr'", "a", "b" };
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(lines[i].level, logDUMP);
        EXPECT_FALSE(lines[i].hasWhere);
        EXPECT_EQ(lines[i].text, want[i]);
    }
}
