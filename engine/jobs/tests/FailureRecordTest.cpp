// The job's failure record after failed writes and blanks on a simulated recorder: the drive's
// sense, the engine's own reasons and the track data that could not be read.
#include "SimBurn.h"
#include "StringSource.h"
#include "engine/disc/Toc.h"
#include "engine/disc/Track.h"
#include "engine/jobs/tests/JobsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace jobs_test;
using aspi::sim::Fault;

namespace
{

// A toc of one data track of `blocks` blocks streamed from `source`.
std::unique_ptr<Toc> streamedToc(std::shared_ptr<BlockSource> source, int blocks)
{
    // The track's length comes from `blocks` alone, not from what the source holds, so a test can
    // promise more data than the source delivers. The count is widened to 64 bits before it is
    // multiplied by 2048, the user bytes of a Mode 1 block.
    auto toc = std::make_unique<Toc>();
    toc->setDiscType(Toc::CD_ROM);
    Track track(TrackData::MODE1, TrackData::SUBCHAN_NONE);
    track.appendPiece(TrackData::streamed(
        TrackData::MODE1, TrackData::SUBCHAN_NONE, std::move(source), uint64_t(blocks) * 2048));
    toc->appendTrack(&track);
    return toc;
}

Fault writeErrorAt(int lba)
{
    Fault f;
    f.kind = Fault::WriteError;
    f.lba = lba;
    return f;
}

} // namespace

// One set-up serves both rows: each job gets the toc and the blank mode, and `operation` picks
// which command meets the fault. 0x2A is WRITE(10) and 0xA1 is BLANK; sense key 3 is a medium
// error, and the two additional codes tell the write failure from the erase failure.
TEST(FailureRecord, AFailedWriteOrBlankKeepsTheDrivesSense)
{
    struct Case {
        const char* name;
        const char* media;
        Fault fault;
        int operation;
        int opcode, key, asc;
    };
    for (const Case& c : { Case { "write", "cdr", writeErrorAt(100), WRITE, 0x2A, 3, 0x0C },
             Case { "blank", "cdrw", Fault::eraseFailure(), BLANK, 0xA1, 3, 0x51 } }) {
        SCOPED_TRACE(c.name);
        SimBurn burn(c.media);
        burn.drive().addFault(c.fault);
        // 400 blocks, so the fault at block 100 falls well inside the data.
        auto toc = streamedToc(std::make_shared<StringSource>(pattern(400 * 2048, 5)), 400);
        CdrJob job = burn.job(c.operation);
        job.toc = toc.get();
        job.blankMode = 1;
        job.failure.aborted = true; // cleared at the start
        std::vector<Received> seen;
        ASSERT_EQ(burn.run(job, seen), 1) << describe(seen);
        const CdrFailure& f = job.failure;
        EXPECT_TRUE(f.command && f.sense) << describe(seen);
        EXPECT_EQ(f.opcode, c.opcode);
        EXPECT_EQ(f.senseKey, c.key);
        EXPECT_EQ(f.asc, c.asc);
        EXPECT_EQ(f.ascq, 0);
        // `aborted` was preset to true above, so this also shows that the run resets a record left
        // over from earlier use.
        EXPECT_FALSE(f.noStatus || f.timedOut || f.aborted || f.capacityExceeded || f.notAppendable);
        // A drive failure must not be blamed on the track data as well.
        EXPECT_EQ(f.source, SOURCE_OK);
    }
}

// Every job's set-up selects the drive again: the drive's answer is kept for later jobs too.
TEST(FailureRecord, ASetUpThatFindsNoDiscKeepsTheDrivesAnswerInEveryJob)
{
    // Two good runs come first, so the runs without a disc meet an engine that has already worked
    // with this drive.
    SimBurn burn("cdr");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CdrJob probe = burn.job(DISK_INFO);
        std::vector<Received> seen;
        ASSERT_EQ(burn.run(probe, seen), 0) << describe(seen);
        EXPECT_FALSE(probe.failure.command);
    }
    burn.drive().changeMedium(nullptr);
    // Two rounds, because an engine that kept the answer only for the first job after the change
    // would pass with one. Each round has a new job, so its record can't be a leftover of the
    // round before.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        CdrJob probe = burn.job(DISK_INFO);
        std::vector<Received> seen;
        ASSERT_EQ(burn.run(probe, seen), 1) << describe(seen);
        const CdrFailure& f = probe.failure;
        EXPECT_TRUE(f.command && f.sense) << describe(seen);
        EXPECT_EQ(f.opcode, 0x00); // TEST UNIT READY
        // Sense key 2 with code 0x3A is "not ready, medium not present".
        EXPECT_EQ(f.senseKey, 2);
        EXPECT_EQ(f.asc, 0x3A);
    }
}

TEST(FailureRecord, TrackDataThatCannotBeReadIsNamed)
{
    struct Case {
        const char* name;
        size_t bytes; // what the source holds
        size_t failAfter;
        CdrSourceFailure expected;
    };
    // The toc promises 400 blocks, 819200 bytes, in both rows. The first source holds them all but
    // is set to fail at 150 * 2048 + 7 = 307207, seven bytes past a block boundary. The second
    // holds just 200 blocks, and size_t(-1), the largest value, keeps its failure point out of
    // reach, so it simply runs out.
    for (const Case& c : { Case { "read error", 400 * 2048, 150 * 2048 + 7, SOURCE_READ },
             Case { "short", 200 * 2048, size_t(-1), SOURCE_SHORT } }) {
        SCOPED_TRACE(c.name);
        SimBurn burn("cdr");
        auto source = std::make_shared<StringSource>(pattern(c.bytes, 6), "layout image");
        source->failAfter(c.failAfter);
        auto toc = streamedToc(source, 400);
        CdrJob job = burn.job(WRITE);
        job.toc = toc.get();
        std::vector<Received> seen;
        ASSERT_EQ(burn.run(job, seen), 1) << describe(seen);
        EXPECT_EQ(job.failure.source, c.expected) << describe(seen);
        EXPECT_EQ(job.failure.sourceKind, TrackData::PIECE_SOURCE);
        // The name given to the source above has to reach the record unchanged, as it tells the
        // user which input failed.
        EXPECT_EQ(job.failure.sourceName, "layout image");
        // No drive command failed here, so the command part of the record stays unset.
        EXPECT_FALSE(job.failure.command);
    }
}

TEST(FailureRecord, TheEnginesOwnReasons)
{
    // A toc longer than the disc: refused before any data is read.
    {
        SimBurn burn("cdr74");
        // An empty source will do, since the length is judged from the toc: 340000 blocks at 75 a
        // second are 75:33:25.
        auto source = std::make_shared<StringSource>("", "too long");
        auto toc = streamedToc(source, 340000);
        CdrJob job = burn.job(WRITE);
        job.toc = toc.get();
        std::vector<Received> seen;
        ASSERT_EQ(burn.run(job, seen), 1) << describe(seen);
        EXPECT_TRUE(job.failure.capacityExceeded);
        EXPECT_FALSE(job.failure.notAppendable || job.failure.command);
    }
    // A pressed disc takes no session.
    {
        aspi::sim::DriveOptions pressed;
        pressed.pressed = true;
        SimBurn burn("cdr", pressed);
        auto toc = streamedToc(std::make_shared<StringSource>(pattern(300 * 2048, 7)), 300);
        CdrJob job = burn.job(WRITE);
        job.toc = toc.get();
        std::vector<Received> seen;
        ASSERT_EQ(burn.run(job, seen), 1) << describe(seen);
        EXPECT_TRUE(job.failure.notAppendable) << describe(seen);
        EXPECT_FALSE(job.failure.capacityExceeded);
    }
}

TEST(FailureRecord, AnAbortWhileTheSourceStallsCancelsItAndIsNoted)
{
    // The abort travels from the job's own report back into the job: the handler sees the
    // abortable notice and requests the stop through the slot that the job was given. `slot` is
    // captured by reference, so it has to outlive the run.
    SimBurn burn("cdr");
    // 50 blocks, then nothing: the ring is never filled and the reader waits in the source.
    auto source = std::make_shared<StringSource>(pattern(50 * 2048, 8), "stalled", StringSource::Stall);
    auto toc = streamedToc(source, 1000);
    CdrAbortSlot slot { nullptr };
    CdrJob job = burn.job(WRITE);
    job.toc = toc.get();
    job.abortFlagSlot = &slot;
    burn.receiver.setHandler([&](const Received& r) {
        if (r.level == logABORTABLE)
            cdrRequestAbort(&slot);
    });
    std::vector<Received> seen;
    ASSERT_EQ(burn.run(job, seen), 1) << describe(seen);
    EXPECT_TRUE(job.failure.aborted);
    // The reader is waiting inside the source and would not come back by itself; cancelling the
    // source is what lets it end.
    EXPECT_TRUE(source->cancelled());
    EXPECT_EQ(job.failure.source, SOURCE_OK); // stopped, not failed
}
