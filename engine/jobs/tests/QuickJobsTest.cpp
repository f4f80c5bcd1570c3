// QUERY_DRIVE and RUN_CALLBACK on simulated recorders: one TEST UNIT READY, no waiting for the
// drive, the disc information when a disc is there and the drive's capabilities.
#include "SimBurn.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/jobs/DriveQuery.h"

#include <gtest/gtest.h>

#include <string>

using namespace jobs_test;
using testing_support::commandsOf;

namespace
{

aspi::sim::DriveOptions option(const std::string& key, const std::string& value)
{
    aspi::sim::DriveOptions o;
    std::string error;
    EXPECT_TRUE(o.set(key, value, error)) << error;
    return o;
}

} // namespace

TEST(QuickJobs, AnEmptyTrayIsReportedAtOnce)
{
    SimBurn burn("cdr", option("media", "none"));
    CdrDriveQuery query;
    query.discKnown = true; // cleared by the job
    CdrJob job = burn.job(QUERY_DRIVE);
    job.query = &query;
    const ULONGLONG before = burn.clock.now();
    std::vector<Received> seen;
    ASSERT_EQ(burn.run(job, seen), 0) << describe(seen);
    EXPECT_EQ(query.unitReady, 2);
    EXPECT_TRUE(query.noDisc);
    EXPECT_FALSE(query.discKnown);
    EXPECT_TRUE(query.capabilitiesKnown);
    EXPECT_EQ(commandsOf(burn.drive(), 0x00).size(), 1u); // one TEST UNIT READY
    EXPECT_LT(burn.clock.now() - before, 1000u); // no waiting for the unit
    EXPECT_EQ(commandsOf(burn.drive(), 0x1B).size(), 0u); // no reload
}

TEST(QuickJobs, TheDiscAndTheDrivesCapabilities)
{
    struct Case {
        const char* name;
        const char* media;
        aspi::sim::DriveOptions options;
        bool rewritable, writesCdRw;
    };
    for (const Case& c : { Case { "CD-R", "cdr", {}, false, true }, Case { "CD-RW", "cdrw", {}, true, true },
             Case { "CD-RW in a CD-R drive", "cdrw", option("cdrw-write", "no"), true, false } }) {
        SCOPED_TRACE(c.name);
        SimBurn burn(c.media, c.options);
        CdrDriveQuery query;
        CdrJob job = burn.job(QUERY_DRIVE);
        job.query = &query;
        std::vector<Received> seen;
        ASSERT_EQ(burn.run(job, seen), 0) << describe(seen);
        EXPECT_EQ(query.unitReady, 0);
        EXPECT_FALSE(query.noDisc);
        ASSERT_TRUE(query.discKnown);
        EXPECT_TRUE(query.disc.valid.empty && query.disc.state.empty);
        EXPECT_EQ(bool(query.disc.state.rewritable), c.rewritable);
        EXPECT_EQ(query.disc.capacity, 359849); // 79:59:74
        ASSERT_TRUE(query.capabilitiesKnown);
        EXPECT_EQ(query.maxWriteSpeedFactor(), 16);
        EXPECT_TRUE(query.writesCdR);
        EXPECT_EQ(query.writesCdRw, c.writesCdRw);
    }
}

TEST(QuickJobs, ACallbackRunsWithTheRecorderOnTheEngineThread)
{
    SimBurn burn("cdr");
    std::vector<Received> seen;

    // Its result is the job's; it sees what the quick look found.
    CdrJob job = burn.job(RUN_CALLBACK);
    bool sawDisc = false;
    job.callback = [&](CdrDriverCommon* recorder, const CdrDriveQuery& drive) {
        sawDisc = recorder && drive.discKnown && drive.disc.state.empty;
        return 7;
    };
    EXPECT_EQ(burn.run(job, seen), 7) << describe(seen);
    EXPECT_TRUE(sawDisc);

    // A command of the callback that fails is the job's failure.
    job.callback
        = [](CdrDriverCommon* recorder, const CdrDriveQuery&) { return recorder->blankDisk(1) != 0; };
    EXPECT_EQ(burn.run(job, seen), 1);
    EXPECT_TRUE(job.failure.command && job.failure.sense);
    EXPECT_EQ(job.failure.opcode, 0xA1);
    EXPECT_EQ(job.failure.senseKey, 5); // a CD-R cannot be erased
    EXPECT_EQ(job.failure.asc, 0x30);

    job.callback = nullptr;
    EXPECT_EQ(burn.run(job, seen), 1);
    EXPECT_FALSE(job.failure.command);
}
