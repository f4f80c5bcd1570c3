// The disc-at-once pipeline: reader thread, ring buffer and writer, with a scripted recorder.
#include "FakeRecorder.h"
#include "JobsTestSupport.h"
#include "engine/jobs/RingBuffer.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace jobs_test;

namespace
{

// One engine with a scripted drive, for a single disc-at-once run. The recorder works on `script`
// itself, so a test sets up refusals, byte order or hooks there before write() and reads the calls
// and written bytes back from it afterwards. `script` is declared before `recorder` and so
// outlives it.
struct PipelineRun {
    TestEngine t;
    DriveScript script;
    std::unique_ptr<FakeRecorder> recorder;

    PipelineRun()
    {
        // The disc is set before the recorder is built, so the recorder already finds a blank CD-R
        // when it is constructed.
        script.disc = blankCdr();
        recorder = std::make_unique<FakeRecorder>(script);
    }
    int write(Toc* toc, int fifoBuffers = 10, int swap = 0)
    {
        // The last two arguments turn the read test off and leave the speed at 0. The result is 0
        // for a completed run and 1 for a failed or aborted one.
        return t.engine->writeDiskAtOnce(toc, recorder.get(), fifoBuffers, swap, 0, 0);
    }
    std::string written() const { return std::string(script.written.begin(), script.written.end()); }
};

} // namespace

TEST(Pipeline, WritesEveryBlockInOrderWithSlotsThatNeverSpanTwoTracks)
{
    // A slot holds 75 blocks and 400 = 5 * 75 + 25, so the sixth slot must be cut short at the
    // track boundary instead of taking 50 Mode 1 blocks.
    SmallImage image(400, 300); // the track boundary falls inside a slot's worth of blocks
    auto toc = image.read();
    ASSERT_TRUE(toc);
    PipelineRun run;
    // A start address other than 0 shows that writing begins at the disc's next session address
    // and not at a fixed block.
    run.script.disc.thisSessionLba = 11400;

    ASSERT_EQ(run.write(toc.get()), 0) << run.t.log.dump();

    // Audio goes to a little-endian drive swapped; Mode 1 blocks travel as their user data.
    EXPECT_TRUE(run.written() == swapped(image.audio) + image.data);
    std::vector<long> counts;
    long lba = 11400;
    for (const WriteCall& w : run.script.writes) {
        counts.push_back(w.count);
        // Each write must start exactly where the previous one ended; a gap or an overlap shows up
        // as a wrong address.
        EXPECT_EQ(w.lba, lba);
        lba += w.count;
        // The boundary lies at 11400 + 400 = 11800. A write takes its mode from its first block,
        // which is enough because no slot mixes tracks.
        EXPECT_EQ(w.mode, w.lba < 11400 + 400 ? TrackData::AUDIO : TrackData::MODE1);
    }
    EXPECT_EQ(counts, (std::vector<long> { 75, 75, 75, 75, 75, 25, 75, 75, 75, 75 }));
    EXPECT_EQ(run.script.calls.front(), "initDao");
    EXPECT_EQ(run.script.calls.back(), "finishDao");
    EXPECT_EQ(run.script.abortDaoCalls, 0);

    const auto& p = run.t.log.progressRecords;
    ASSERT_GE(p.size(), 3u);
    // The first record announces the run before any track has begun: status 3, track 0 and a full
    // buffer.
    EXPECT_EQ((std::vector<int> { p.front().status, p.front().totalTracks, p.front().track,
                  p.front().trackProgress, p.front().totalProgress, p.front().bufferFill }),
        (std::vector<int> { 3, 2, 0, 0, 0, 100 }));
    EXPECT_EQ((std::vector<int> { p.back().status, p.back().totalTracks, p.back().track,
                  p.back().trackProgress, p.back().totalProgress, p.back().bufferFill }),
        (std::vector<int> { 5, 2, 170, 1000, 1000, 100 }));
    int lastTotal = 0;
    // Between the first and last records there is one per slot, with status 4 and progress that
    // never falls. Records 1 to 6 belong to the six slots of track 1, the later ones to track 2.
    for (size_t i = 1; i + 1 < p.size(); ++i) {
        EXPECT_EQ(p[i].status, 4);
        EXPECT_GE(p[i].totalProgress, lastTotal);
        lastTotal = p[i].totalProgress;
        EXPECT_EQ(p[i].track, i <= 6 ? 1 : 2);
    }
    // Progress counts in thousandths, so 1000 means that track 1 is complete.
    EXPECT_EQ(p[6].trackProgress, 1000); // the slot that ends track 1
    EXPECT_EQ(p[p.size() - 2].totalProgress, 1000);

    EXPECT_TRUE(run.t.log.contains("Writing track 01 (mode AUDIO/AUDIO)...", logINFO)) << run.t.log.dump();
    EXPECT_TRUE(run.t.log.contains("Writing track 02 (mode MODE1/MODE1)...", logINFO));
    EXPECT_TRUE(run.t.log.contains("Wrote 700 blocks. Buffer fill min", logINFO));
}

TEST(Pipeline, AudioIsSwappedByTheJobsOptionAndTheDrivesByteOrder)
{
    struct Case {
        int bigEndian;
        int swap;
        bool expectSwapped;
    };
    // The drive's byte order and the job's option each flip the result once. The samples are
    // therefore swapped when both flags are equal and pass unchanged when they differ.
    const Case cases[] = { { 0, 0, true }, { 0, 1, false }, { 1, 0, false }, { 1, 1, true } };
    SmallImage image(300, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bigEndian " << c.bigEndian << " swap " << c.swap);
        auto toc = image.read();
        PipelineRun run;
        run.script.bigEndian = c.bigEndian;
        ASSERT_EQ(run.write(toc.get(), 10, c.swap), 0);
        EXPECT_TRUE(run.written() == (c.expectSwapped ? swapped(image.audio) : image.audio));
    }
}

TEST(Pipeline, ARawDriverGetsEverySectorAsAudioInItsByteOrder)
{
    SmallImage image(300, 300);
    // Complete sectors come out of the block reader in the engine's sample order; a
    // little-endian drive gets them, like audio, in the order they have on the disc.
    const std::string sync("\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00", 12);
    for (int bigEndian : { 0, 1 }) {
        SCOPED_TRACE(bigEndian);
        auto toc = image.read();
        PipelineRun run;
        run.script.encodingMode = 0;
        run.script.bigEndian = bigEndian;
        // The recorder is built again because the one made by PipelineRun was constructed before
        // the encoding mode was changed.
        run.recorder = std::make_unique<FakeRecorder>(run.script);
        ASSERT_EQ(run.write(toc.get()), 0) << run.t.log.dump();

        for (const WriteCall& w : run.script.writes)
            EXPECT_EQ(w.mode, TrackData::AUDIO);
        const std::string out = run.written();
        // Data blocks now travel as full sectors of 2352 bytes instead of 2048, so both tracks
        // count alike: 600 * 2352 = 1411200 bytes. The size is asserted first because the substr
        // calls below rely on it.
        ASSERT_EQ(out.size(), size_t(600) * 2352);
        EXPECT_TRUE(out.substr(0, image.audio.size()) == (bigEndian ? image.audio : swapped(image.audio)));
        // Steps of 37 sample nine blocks of the data track, from 300 to 596, at varying places
        // within the 75-block slots.
        for (int b = 300; b < 600; b += 37) {
            const std::string sector = out.substr(size_t(b) * 2352, 2352);
            // A big-endian drive receives each byte pair reversed, so the sync pattern starts FF
            // 00 instead of 00 FF and is swapped back before comparing.
            EXPECT_EQ(bigEndian ? swapped(sector.substr(0, 12)) : sector.substr(0, 12), sync)
                << "block " << b;
        }
    }
}

TEST(Pipeline, ATocSmallerThanTheRingIsWrittenHoweverFastTheReaderEnds)
{
    SmallImage image(300, 0); // 4 slots: all of it is read before the writer starts
    // Whether the reader thread has already ended when the writer looks at it depends on timing,
    // so the run is repeated to give both orders a chance.
    for (int i = 0; i < 20; ++i) {
        auto toc = image.read();
        PipelineRun run;
        ASSERT_EQ(run.write(toc.get()), 0) << "run " << i << "\n" << run.t.log.dump();
        EXPECT_EQ(run.script.written.size(), image.audio.size());
        // A reader that finished normally must not be taken for one that died, even if the writer
        // still has slots to drain.
        EXPECT_FALSE(run.t.log.contains("abnormal"));
    }
}

TEST(Pipeline, FailuresEndTheRunWithTheirReasonAndAbortTheDriveOnce)
{
    struct Case {
        const char* name;
        std::function<void(PipelineRun&, SmallImage&)> arrange;
        std::vector<std::string> messages; // error lines expected, in this order
        // Only a refused initDao expects 0. From startDao on, a failure must be answered by
        // exactly one abortDao, whether or not blocks were written.
        int abortDaoCalls;
        bool wroteSomething;
    };
    const std::vector<Case> cases = {
        { "initDao refused", [](PipelineRun& r, SmallImage&) { r.script.initDaoResult = 1; }, {}, 0, false },
        { "startDao refused", [](PipelineRun& r, SmallImage&) { r.script.startDaoResult = 1; }, {}, 1,
            false },
        { "write refused", [](PipelineRun& r, SmallImage&) { r.script.failWriteCall = 2; },
            { "Writing failed - buffer under run?" }, 1, true },
        { "finishDao refused", [](PipelineRun& r, SmallImage&) { r.script.finishDaoResult = 1; }, {}, 1,
            true },
        { "data file truncated",
            [](PipelineRun&, SmallImage& i) { SmallImage::truncate(i.dataPath, 100 * 2048 + 17); },
            { "Could not read expected amount of data from file", "Reading of track data failed.",
                "Reader process terminated abnormally." },
            1, true },
        { "data file gone", [](PipelineRun&, SmallImage& i) { std::filesystem::remove(i.dataPath); },
            { "Cannot open data file", "Opening of track data failed.",
                "Reader process terminated abnormally." },
            1, true },
        // Found while the ring fills: nothing reaches the drive.
        { "audio file short",
            [](PipelineRun&, SmallImage& i) { SmallImage::truncate(i.audioPath, 200 * 2352 + 8); },
            { "Audio data of track 1 ends before the length the toc gives it",
                "Reader process terminated abnormally." },
            1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ring holds 10 * 75 = 750 blocks, so the reader cannot reach the data track at block
        // 900 until the writer has freed slots. Data file failures therefore come after the first
        // writes, while the short audio file fails near block 200, during the initial fill.
        SmallImage image(900, 300); // more than the ring holds: the writer is running
        auto toc = image.read();
        ASSERT_TRUE(toc);
        PipelineRun run;
        // The files are damaged after the toc was read, so the toc still carries the full lengths
        // and the reader is the one to find the fault.
        c.arrange(run, image);
        EXPECT_EQ(run.write(toc.get()), 1);
        EXPECT_EQ(run.script.abortDaoCalls, c.abortDaoCalls) << run.t.log.dump();
        EXPECT_EQ(!run.script.writes.empty(), c.wroteSomething);
        EXPECT_FALSE(run.script.called("finishDao") && c.abortDaoCalls == 0);
        // `at` only moves forward through the log, so a message that appears before its
        // predecessor counts as missing.
        size_t at = 0;
        for (const std::string& m : c.messages) {
            while (at < run.t.log.lines.size() && run.t.log.lines[at].text.find(m) == std::string::npos)
                ++at;
            // Running off the end means the message was not found; the assertion also keeps the
            // level check below from indexing past the log.
            ASSERT_LT(at, run.t.log.lines.size()) << "missing or out of order: " << m << "\n"
                                                  << run.t.log.dump();
            EXPECT_TRUE(run.t.log.lines[at].level == logERR || run.t.log.lines[at].level == logWARN);
        }
    }
}

TEST(Pipeline, AnAbortStopsTheRunAfterTheCurrentSlot)
{
    SmallImage image(1500, 0);
    auto toc = image.read();
    PipelineRun run;
    cdrEngine* engine = run.t.engine.get();
    run.script.onWrite = [engine](int call) {
        // The hook runs during a write, so the flag goes up while the writer is busy with a slot.
        if (call == 2)
            engine->abortFlag.store(1);
    };
    EXPECT_EQ(run.write(toc.get()), 1);
    // The image has 1500 / 75 = 20 slots. Three writes show that the slot in hand was finished and
    // the rest dropped.
    EXPECT_EQ(run.script.writes.size(), 3u);
    EXPECT_EQ(run.script.abortDaoCalls, 1);
    EXPECT_FALSE(run.script.called("finishDao"));
    EXPECT_TRUE(run.t.log.contains("Writing/simulation/read-test aborted on user request.", logDEBUG));
}

TEST(Pipeline, AnAbortAskedForBeforeTheRunStartsIsNotLost)
{
    SmallImage image(300, 0);
    auto toc = image.read();
    PipelineRun run;
    run.t.engine->abortFlag.store(1); // the job announced it could be aborted, and it was
    EXPECT_EQ(run.write(toc.get()), 1);
    // A run that cleared the flag on starting would write the whole image here and return 0.
    EXPECT_TRUE(run.script.writes.empty());
    EXPECT_EQ(run.script.abortDaoCalls, 1);
}

TEST(Pipeline, FifoBufferCountsAreKeptInRange)
{
    SmallImage image(300, 0);
    struct Case {
        int asked;
        const char* adjusted; // null: no adjustment line
        const char* allocated;
    };
    // A slot carries 75 * 2448 = 183600 bytes of block data, and megabytes are rounded down. Ten
    // slots make 1836000 bytes, or 1 MB; twelve make 2203200, or 2 MB; a thousand make 183600000,
    // or 175 MB.
    const Case cases[] = {
        { 0, "Adjusted number of FIFO buffers to 10.", "Allocated total of 1 MB for ring buffer." },
        { 12, nullptr, "Allocated total of 2 MB for ring buffer." },
        // Far past what 32-bit arithmetic could size.
        { 50000, "Adjusted number of FIFO buffers to 1000.", "Allocated total of 175 MB for ring buffer." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        auto toc = image.read();
        PipelineRun run;
        ASSERT_EQ(run.write(toc.get(), c.asked), 0);
        EXPECT_EQ(run.t.log.contains("Adjusted number of FIFO buffers"), c.adjusted != nullptr);
        if (c.adjusted) {
            EXPECT_TRUE(run.t.log.contains(c.adjusted, logDEBUG));
        }
        EXPECT_TRUE(run.t.log.contains(c.allocated, logDEBUG)) << run.t.log.dump();
    }

    TestEngine t;
    BufferHeader* header = nullptr;
    // Called directly, getSharedMemory refuses a count above the limit instead of adjusting it,
    // and leaves the header null.
    EXPECT_EQ(t.engine->getSharedMemory(kMaxFifoBuffers + 1, &header), 1);
    EXPECT_EQ(header, nullptr);
    EXPECT_TRUE(t.log.contains("Cannot allocated memory for ring buffer.", logERR));
    // The count is widened to size_t before multiplying, and each slot has its own RingSlot in
    // front of 75 blocks of 2352 + 96 bytes.
    EXPECT_EQ(ringBufferBytes(kMaxFifoBuffers, 75),
        sizeof(BufferHeader) + size_t(kMaxFifoBuffers) * (sizeof(RingSlot) + 75 * 2448));
}

TEST(Pipeline, TheReadTestReadsEverythingAndPacesItselfBySpeed)
{
    SmallImage image(1400, 0); // 3.1 MB
    auto toc = image.read();
    TestEngine t;
    platform::FakeClock clock;
    ASSERT_EQ(t.engine->writeDiskAtOnce(toc.get(), nullptr, 10, 0, 1, 4), 0) << t.log.dump();

    // 1400 * 2352 = 3292800 bytes, a little over 3 MB, so three whole megabytes are announced and
    // the remainder appears only in the total.
    EXPECT_EQ(linesWith(t.log, "Read ").size(), 4u); // three megabyte lines and the total
    EXPECT_TRUE(t.log.contains("Read 3 of 3 MB (Buffer ", logPROGRESS_TEXT)) << t.log.dump();
    EXPECT_TRUE(t.log.contains("Read 1400 blocks.", logINFO));
    // At speed 4 each megabyte costs a pause of 1000 / 4 = 250 ms, which makes 750 ms for three.
    EXPECT_EQ(clock.sleptMs(), 3u * 250);
    // Without a drive there is no opening record with status 3 and no closing one with status 5.
    for (const CdrProgress& p : t.log.progressRecords)
        EXPECT_EQ(p.status, 4);
    EXPECT_EQ(t.log.progressRecords.back().totalProgress, 1000);
}
