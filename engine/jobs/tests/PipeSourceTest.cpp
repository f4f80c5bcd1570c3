// Track data from named pipes: a pipe nobody writes never holds up the engine for ever.
#include "FakeRecorder.h"
#include "JobsTestSupport.h"
#include "engine/disc/DiscFile.h"
#include "platform/win/Clock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace jobs_test;

namespace
{

// A toc of one Mode 1 track of `blocks` blocks read from a named pipe in a fresh folder.
struct PipeImage {
    testing_support::TempDir dir;
    std::string fifo = dir.file("feed");
    std::unique_ptr<Toc> toc;
    int blocks;

    explicit PipeImage(int blockCount)
        : blocks(blockCount)
    {
        EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // The toc states the length in bytes, so nothing has to measure the pipe: 300 blocks give
        // 300 * 2048 = 614400.
        const std::string text
            = "CD_ROM\nTRACK MODE1\nFIFO \"" + fifo + "\" " + std::to_string(blocks * 2048) + "\n";
        const std::string path = dir.write("pipe.toc", text);
        toc.reset(Toc::read(path.c_str()));
    }
};

} // namespace

TEST(PipeSource, AnAbortEndsARunWhosePipeNobodyWrites)
{
    PipeImage image(300);
    ASSERT_TRUE(image.toc);
    TestEngine t;
    // With no writer on the pipe, only this flag can end the run before the idle limit. The null
    // recorder and the read-test argument of 1 mean no drive is needed.
    t.engine->abortFlag.store(1);
    EXPECT_EQ(t.engine->writeDiskAtOnce(image.toc.get(), nullptr, 10, 0, 1, 0), 1);
    EXPECT_TRUE(t.log.contains("Writing/simulation/read-test aborted on user request.", logDEBUG))
        << t.log.dump();
}

TEST(PipeSource, APipeThatStaysSilentFailsTheRun)
{
    PipeImage image(300);
    ASSERT_TRUE(image.toc);
    TestEngine t;
    // The reader's idle wait passes on this clock, so the test does not take as long as the limit
    // it checks.
    platform::FakeClock clock;
    EXPECT_EQ(t.engine->writeDiskAtOnce(image.toc.get(), nullptr, 10, 0, 1, 0), 1);
    EXPECT_TRUE(t.log.contains("Read error while reading data from file \"" + image.fifo + "\"", logERR))
        << t.log.dump();
    EXPECT_TRUE(t.log.contains("Reader process terminated abnormally.", logERR));
    // A run that gave up on its first empty read would also return 1; the slept time shows that
    // the whole idle limit was granted first.
    EXPECT_GE(clock.sleptMs(), DiscFile::kStreamIdleLimitMs);
}

TEST(PipeSource, APipeFedByAnotherProgramIsWrittenAsItArrives)
{
    PipeImage image(200);
    ASSERT_TRUE(image.toc);
    const std::string data = pattern(size_t(image.blocks) * 2048, 7);
    // Feeding needs its own thread, because the open blocks until writeDiskAtOnce below has opened
    // the pipe for reading.
    std::thread feeder([&] {
        const int fd = open(image.fifo.c_str(), O_WRONLY); // waits for the reader
        for (size_t at = 0; fd >= 0 && at < data.size();) {
            // Pieces of 5000 bytes are no multiple of 2048, so blocks straddle them and the reader
            // must gather: 409600 bytes take at least 82 writes.
            const ssize_t n = write(fd, data.data() + at, std::min<size_t>(5000, data.size() - at));
            if (n <= 0)
                break;
            at += size_t(n);
        }
        close(fd);
    });
    TestEngine t;
    DriveScript script;
    script.disc = blankCdr();
    FakeRecorder recorder(script);
    EXPECT_EQ(t.engine->writeDiskAtOnce(image.toc.get(), &recorder, 10, 0, 0, 0), 0) << t.log.dump();
    // A thread must be joined before its object is destroyed, and this one still refers to `image`
    // and `data`.
    feeder.join();
    EXPECT_TRUE(std::string(script.written.begin(), script.written.end()) == data);
}

TEST(PipeSource, ReadingATocNeverWaitsForAPipe)
{
    testing_support::TempDir dir;
    const std::string fifo = dir.file("feed");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Without a length the reader must measure the file: a pipe has none.
    const std::string path = dir.write("pipe.toc", "CD_ROM\nTRACK MODE1\nDATAFILE \"" + fifo + "\"\n");
    testing_support::LogCapture log;
    // Opening a pipe for reading normally blocks until a writer comes, so a parser that did so
    // would hang here instead of returning null.
    EXPECT_EQ(Toc::read(path.c_str()), nullptr);
    EXPECT_TRUE(log.contains("Cannot open data file \"" + fifo + "\"", logERR)) << log.dump();
}
