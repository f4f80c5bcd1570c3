// cdrEngine::Main: the common path, the device set-up and the recorder operations, with a
// scripted recorder behind the driver factory.
#include "JobRun.h"
#include "engine/scsi/ScsiDevice.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace jobs_test;

TEST(Dispatch, ANullJobFailsSilentlyAndAnUnknownOperationSaysSo)
{
    // A null job leaves nothing to report about, so Main returns 1 and the log stays empty. An
    // operation number it does not know also returns 1, but with an error line.
    TestEngine t;
    EXPECT_EQ(t.engine->Main(nullptr), 1);
    EXPECT_TRUE(t.log.lines.empty());

    CdrJob job;
    job.operation = 99;
    EXPECT_EQ(t.engine->Main(&job), 1);
    EXPECT_TRUE(t.log.contains("Unknown operation 99.", logERR));
}

TEST(Dispatch, TheUnitIsAskedThreeTimesThreeSecondsApartBeforeGivingUp)
{
    struct Case {
        std::deque<int> answers;
        int result;
        int stillTrying;
        bool givingUp;
        unsigned sleptMs;
    };
    // In these answers 2 means not ready, 0 ready and 1 an error. Three times 2 logs three "still
    // trying" lines but sleeps only between the attempts, 2 x 3000 = 6000 ms; there is no pause
    // after the last one. With 2, 0 the second attempt succeeds after one pause of 3000 ms.
    const Case cases[] = {
        { { 2, 2, 2 }, 1, 3, true, 6000 }, { { 2, 0 }, 0, 1, false, 3000 },
        { { 1 }, 1, 0, false, 0 }, // an error ends the waiting at once, the drive reports why
    };
    for (const Case& c : cases) {
        JobRun r(DISK_INFO);
        r.script.unitReady = c.answers;
        EXPECT_EQ(r.run(), c.result) << r.t.log.dump();
        EXPECT_EQ(int(r.countOf("Unit not ready, still trying...")), c.stillTrying);
        EXPECT_EQ(r.has("Unit not ready, giving up.", logERR), c.givingUp);
        // The pauses are read from the test's clock, which adds up what the job asked to sleep.
        EXPECT_EQ(r.clock.sleptMs(), c.sleptMs);
        EXPECT_EQ(r.has("Start of DISK_INFO"), c.result == 0); // a failed set-up has no start line
        if (c.result != 0) {
            EXPECT_TRUE(r.has("Cannot setup device \"CDSUITE, SIM CD-RW\".", logERR)) << r.t.log.dump();
        }
        // The driver must be gone after a failed set-up as well as after a finished job.
        EXPECT_EQ(r.script.driversAlive, 0);
    }
}

TEST(Dispatch, ADeviceThatCannotBeSetUpIsNamedWithItsAddress)
{
    struct Case {
        const char* name;
        int address;
        const char* driver;
        bool hasDiskInfo;
        const char* reason;
        const char* setupLine;
    };
    // An address packs one number per byte, so 0x000200 is shown as [00,02,00], the place where
    // the test adds its device. At 0x000300 no device answers, so that case checks just the start
    // of the set-up line. The reason and the set-up line are separate errors, and both must be
    // logged.
    const Case cases[] = {
        { "no driver", 0x000200, nullptr, true, "Inquiry failed or no driver specified.",
            "Cannot setup device \"CDSUITE, SIM CD-RW\" at [00,02,00]." },
        { "nothing at the address", 0x000300, "generic-mmc", true, "Inquiry failed or no driver specified.",
            "Cannot setup device" },
        { "unknown driver", 0x000200, "no-such-driver", true, "Unknown driver \"no-such-driver\".",
            "Cannot setup device \"CDSUITE, SIM CD-RW\" at [00,02,00]." },
        { "no disc information", 0x000200, "generic-mmc", false, "Cannot get disc information.",
            "Cannot setup device \"CDSUITE, SIM CD-RW\" at [00,02,00]." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobRun r(DISK_INFO);
        r.t.aspi.addDevice(0, 2, 0, 5, "CDSUITE", "SIM CD-RW", "1.00");
        r.recorder.address = c.address;
        r.recorder.driverName = c.driver;
        r.script.hasDiskInfo = c.hasDiskInfo;
        EXPECT_EQ(r.run(), 1);
        EXPECT_TRUE(r.has(c.reason, logERR)) << r.t.log.dump();
        EXPECT_TRUE(r.has(c.setupLine, logERR));
        EXPECT_EQ(r.script.driversAlive, 0);
    }
}

TEST(Dispatch, TheJobsSpeedIsClampedIntoTheDiscsRange)
{
    struct Case {
        int jobSpeed;
        bool speedsKnown;
        std::vector<int> given;
    };
    // The disc allows 4 to 24. A job speed of 48 is lowered to 24 and 2 is raised to 4, but 0 must
    // pass unchanged instead of being raised to 4, and -1 must not set a speed at all. Without a
    // known range, 48 goes to the driver as it is.
    const Case cases[] = {
        { 48, true, { 24 } },
        { 2, true, { 4 } },
        { 16, true, { 16 } },
        { 0, true, { 0 } }, // the drive's maximum
        { -1, true, {} }, // the drive's own setting
        { 48, false, { 48 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jobSpeed);
        JobRun r(BLANK);
        r.script.disc.valid.speeds = c.speedsKnown;
        r.script.disc.recSpeedLow = 4;
        r.script.disc.recSpeedHigh = 24;
        r.job.speed = c.jobSpeed;
        EXPECT_EQ(r.run(), 0) << r.t.log.dump();
        EXPECT_EQ(r.script.speeds, c.given);
    }
}

TEST(Dispatch, AWrittenClosedDiscIsReloadedOnceAndThenRefused)
{
    SmallImage image(300, 0);
    // The reload setting only silences the "Disc seems to be written..." line. The disc is ejected
    // and loaded once in either case, and the job fails if it is still closed afterwards.
    for (int quiet : { 0, 1 }) {
        SCOPED_TRACE(quiet);
        JobRun r(WRITE, image.tocPath);
        r.script.disc = closedDisc();
        r.job.reload = quiet;
        EXPECT_EQ(r.run(), 1);
        EXPECT_EQ(r.script.count("eject"), 1);
        EXPECT_EQ(r.script.count("load"), 1);
        EXPECT_EQ(r.has("Disc seems to be written...", logDEBUG), quiet == 0);
        EXPECT_TRUE(r.has("Reloading disc...", logINFO));
        EXPECT_TRUE(r.has("Inserted disc is not empty and not appendable.", logERR)) << r.t.log.dump();
        EXPECT_TRUE(r.has("End of WRITE", logDEBUG));
        // The refusal has to come before the write is prepared, so that a closed disc is never
        // written to.
        EXPECT_FALSE(r.script.called("initDao"));
    }

    // A drive that had not noticed a new blank disc writes it after the reload.
    JobRun r(WRITE, image.tocPath);
    r.script.disc = closedDisc();
    // The eject makes the scripted disc an empty one, so the job succeeds only if it asks for the
    // disc information again after loading.
    r.script.ejectReloadsEmpty = true;
    EXPECT_EQ(r.run(), 0) << r.t.log.dump();
    EXPECT_EQ(r.script.count("load"), 1);
}

TEST(Dispatch, TheTocLengthIsComparedWithAKnownCapacityOnly)
{
    SmallImage image(300, 0); // 00:04:00
    struct Case {
        const char* name;
        bool capacityKnown;
        int overburn;
        int result;
        std::vector<std::pair<int, std::string>> lines;
        std::string absent;
    };
    // At 75 blocks a second, 300 blocks are 00:04:00 and 200 blocks are 2 seconds and 50 blocks,
    // 00:02:50. The overburn option turns the error into a warning and the write goes on. An
    // unknown capacity is no reason to refuse: the job warns, skips the comparison and writes.
    const Case cases[] = {
        { "overburn", true, 1, 0,
            { { logWARN,
                  "Length of toc (00:04:00, 300 blocks) would exceed capacity of CD-R (00:02:50, 200 "
                  "blocks)." },
                { logWARN,
                    "Ignored because of option 'overburn'. Some drives may fail to record this image." } },
            "Please use option" },
        { "too long", true, 0, 1,
            { { logERR,
                  "Length of toc (00:04:00, 300 blocks) exceeds capacity of CD-R (00:02:50, 200 blocks)." },
                { logINFO, "Please use option 'overburn' to start recording anyway." } },
            "Starting write" },
        { "capacity unknown", false, 0, 0, { { logWARN, "The capacity of the inserted disc is not known" } },
            "Length of toc" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobRun r(WRITE, image.tocPath);
        r.script.disc.capacity = c.capacityKnown ? 200 : 0;
        // The flag decides whether the capacity counts as known, so it is set together with the
        // number.
        r.script.disc.valid.capacity = c.capacityKnown;
        r.job.overburn = c.overburn;
        EXPECT_EQ(r.run(), c.result) << r.t.log.dump();
        for (const auto& [level, text] : c.lines)
            EXPECT_TRUE(r.has(text, level)) << text << "\n" << r.t.log.dump();
        EXPECT_FALSE(r.has(c.absent));
        // finishDao is the proof that the image was written to its end; a refused toc must not get
        // that far.
        EXPECT_EQ(r.script.called("finishDao"), c.result == 0);
    }
}

TEST(Dispatch, AWriteLocksTheTrayPublishesItsAbortWordAndReleasesTheTray)
{
    SmallImage image(300, 0);
    JobRun r(WRITE, image.tocPath);
    CdrAbortSlot slot { nullptr };
    r.job.abortFlagSlot = &slot;
    r.job.eject = 1;
    r.job.speed = 16;
    CdrAbortFlag* published = nullptr;
    // The slot is sampled during the write because the job clears it before it returns. Looking
    // afterwards would show null only.
    r.script.onWrite = [&](int) { published = slot.load(); };

    EXPECT_EQ(r.run(), 0) << r.t.log.dump();
    EXPECT_EQ(published, &r.t.engine->abortFlag);
    // The slot must not keep a pointer to the engine's abort flag once there is no job left to
    // abort.
    EXPECT_EQ(slot.load(), nullptr);
    EXPECT_TRUE(r.has("Process can be aborted with QUIT signal.", logDEBUG));
    EXPECT_TRUE(r.has("Starting write at speed 16...", logINFO)) << r.t.log.dump();
    EXPECT_TRUE(r.has("Writing finished successfully.", logINFO));

    // Gives the position of the first call with this name. A name that was not called gives the
    // length of the list and so sorts after all recorded calls.
    auto order = [&](const std::string& name) {
        auto it = std::find(r.script.calls.begin(), r.script.calls.end(), name);
        return it - r.script.calls.begin();
    };
    // The tray is locked before the write is prepared and released only after it is finished. The
    // eject comes last, since a locked tray would not open.
    EXPECT_LT(order("lock"), order("initDao"));
    EXPECT_LT(order("finishDao"), order("unlock"));
    EXPECT_LT(order("unlock"), order("eject"));
    const auto debug = r.texts(logDEBUG);
    EXPECT_TRUE(r.has("using device: CDSUITE SIM CD-RW\tRev: 1.00", logDEBUG));
    EXPECT_TRUE(r.has("Using driver: Fake recorder (options 0x0000)", logDEBUG));
    EXPECT_EQ(debug.back(), "End of WRITE");
    EXPECT_TRUE(r.has("Start of WRITE", logDEBUG));
}

TEST(Dispatch, WriteOutcomesAndTheTrayLock)
{
    SmallImage image(300, 0);
    struct Case {
        const char* name;
        std::function<void(JobRun&)> arrange;
        int result;
        std::vector<std::pair<int, std::string>> lines;
        int unlocks;
        bool ejected;
    };
    // The unlock count shows how far each job came. Refusals of multi-session, speed or toc happen
    // before the tray is locked, and a refused lock leaves nothing to release, so these expect 0.
    // Once the lock holds, even a failed write must release it, so that case expects 1. The disc
    // is ejected only after a successful job whose unlock worked.
    const std::vector<Case> cases = {
        { "simulation", [](JobRun& r) { r.job.simulate = 1; }, 0,
            { { logDEBUG, "Start of SIMULATE" }, { logINFO, "Starting write-simulation at speed 0..." },
                { logINFO, "Simulation finished successfully." }, { logDEBUG, "End of SIMULATE" } },
            1, true },
        // The disc is complete: a tray that stays locked warns, the job still succeeds.
        { "unlock refused", [](JobRun& r) { r.script.unlockResult = 1; }, 0,
            { { logINFO, "Writing finished successfully." }, { logWARN, "Cannot unlock the drive's tray" } },
            1, false },
        { "lock refused", [](JobRun& r) { r.script.lockResult = 1; }, 1, { { logERR, "Writing failed." } }, 0,
            false },
        { "write failed", [](JobRun& r) { r.script.failWriteCall = 0; }, 1, { { logERR, "Writing failed." } },
            1, false },
        { "multi-session refused",
            [](JobRun& r) {
                r.job.multiSession = 1;
                r.script.setMultiSessionResult = 1;
            },
            1, { { logERR, "This driver does not support multi-session discs." } }, 0, false },
        { "speed refused",
            [](JobRun& r) {
                r.job.speed = 48;
                r.script.refusedSpeeds = { 48 };
            },
            1, { { logERR, "Writing speed 48 not supported by device." } }, 0, false },
        { "toc may give undefined results", [](JobRun& r) { r.script.checkTocResult = 1; }, 1,
            { { logERR, "may create undefined results." },
                { logINFO, "Use option 'force' to use it anyway." } },
            0, false },
        { "undefined results forced",
            [](JobRun& r) {
                r.script.checkTocResult = 1;
                r.job.force = 1;
            },
            0, { { logWARN, "may create undefined results." } }, 1, true },
        { "toc not suitable", [](JobRun& r) { r.script.checkTocResult = 2; }, 1,
            { { logERR, "is not suitable for this drive." } }, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobRun r(WRITE, image.tocPath);
        // Eject is requested in every case, so a missing eject call comes from the job's outcome
        // and not from its options.
        r.job.eject = 1;
        c.arrange(r);
        EXPECT_EQ(r.run(), c.result) << r.t.log.dump();
        for (const auto& [level, text] : c.lines)
            EXPECT_TRUE(r.has(text, level)) << text << "\n" << r.t.log.dump();
        EXPECT_EQ(r.script.count("unlock"), c.unlocks);
        EXPECT_EQ(r.script.called("eject"), c.ejected);
        EXPECT_EQ(r.script.driversAlive, 0);
    }
}

TEST(Dispatch, TocWarningsStopAJobUnlessForced)
{
    // 100 blocks are about 1.3 seconds, while four seconds take 300.
    SmallImage image(100, 0); // a track shorter than four seconds
    for (int force : { 0, 1 }) {
        SCOPED_TRACE(force);
        JobRun r(WRITE, image.tocPath);
        r.job.force = force;
        EXPECT_EQ(r.run(), force ? 0 : 1) << r.t.log.dump();
        EXPECT_EQ(r.has("The toc check function detected at least one warning.", logERR), !force);
        EXPECT_EQ(r.has("Use option 'force' to ignore the warnings.", logINFO), !force);
        EXPECT_EQ(r.has("is inconsistent.", logERR), !force);
        EXPECT_EQ(r.script.driversMade, force); // the toc is refused before the drive is touched
    }

    // A toc file that does not exist also ends the job before a driver is made.
    JobRun r(WRITE, image.dir.file("missing.toc"));
    EXPECT_EQ(r.run(), 1);
    EXPECT_TRUE(r.has("Cannot open TOC-file", logERR));
    EXPECT_EQ(r.script.driversMade, 0);
}

TEST(Dispatch, BlankErasesWithoutWaitingForTheUnit)
{
    struct Case {
        int blankMode;
        int blankResult;
        int result;
        const char* call;
        const char* endLine;
    };
    const Case cases[] = {
        { 0, 0, 0, "blankAll", "End of BLANK" },
        { 1, 0, 0, "blankMinimal", "End of BLANK" },
        { 0, 1, 1, "blankAll", "End of Erase" },
    };
    for (const Case& c : cases) {
        JobRun r(BLANK);
        // These answers would make a job that waits for the unit give up, so success shows that
        // BLANK does not ask.
        r.script.unitReady = { 2, 2, 2 };
        r.job.blankMode = c.blankMode;
        r.script.blankResult = c.blankResult;
        r.job.eject = 1;
        r.job.speed = 4;
        EXPECT_EQ(r.run(), c.result) << r.t.log.dump();
        EXPECT_FALSE(r.script.called("testUnitReady"));
        EXPECT_TRUE(r.script.called(c.call));
        EXPECT_TRUE(r.has("Erasing disc at speed 4...", logINFO));
        // The last line differs by outcome: a failed erase ends with "End of Erase", a successful
        // one with "End of BLANK".
        EXPECT_EQ(r.texts(logDEBUG).back(), c.endLine);
        EXPECT_EQ(r.has("Erasing failed.", logERR), c.result != 0);
        EXPECT_EQ(r.script.called("eject"), c.result == 0);
    }

    JobRun r(BLANK);
    r.job.speed = 2;
    r.script.refusedSpeeds = { 2 };
    EXPECT_EQ(r.run(), 1);
    EXPECT_TRUE(r.has("Erasing speed 2 not supported by device.", logERR));
    // A refused speed must stop the job before anything on the disc is erased.
    EXPECT_FALSE(r.script.called("blankAll"));
}

TEST(Dispatch, UnlockReleasesTheTrayOnlyWithDiscInformation)
{
    {
        JobRun r(UNLOCK);
        EXPECT_EQ(r.run(), 0);
        EXPECT_TRUE(r.has("Trying to unlock drive...", logINFO));
        EXPECT_FALSE(r.has("Start of UNLOCK"));
        EXPECT_EQ(r.texts(logDEBUG).back(), "End of UNLOCK");
        // The whole call list is compared: disc information first, then abortDao to end a write
        // that may be open, then the unlock, and nothing else.
        EXPECT_EQ(r.script.calls, (std::vector<std::string> { "diskInfo", "abortDao", "unlock" }));
    }
    {
        JobRun r(UNLOCK);
        r.script.hasDiskInfo = false;
        EXPECT_EQ(r.run(), 1);
        EXPECT_TRUE(r.has("Cannot get disc information.", logERR));
        EXPECT_FALSE(r.script.called("unlock"));
    }
    {
        JobRun r(UNLOCK);
        // Releasing the tray is the whole purpose of this job, so a refused unlock fails it. After
        // a write the same refusal is only a warning.
        r.script.unlockResult = 1;
        EXPECT_EQ(r.run(), 1);
    }
}

TEST(Dispatch, TheReadTestNeedsNoDrive)
{
    SmallImage image(300, 0);
    {
        JobRun r(READ_TEST, image.tocPath);
        // Without a device list the job can succeed only if it never tries to set up a recorder.
        r.job.devices = nullptr;
        EXPECT_EQ(r.run(), 0) << r.t.log.dump();
        EXPECT_TRUE(r.has("Starting read test...", logINFO));
        EXPECT_TRUE(r.has("Read 300 blocks.", logINFO));
        EXPECT_EQ(r.script.driversMade, 0);
    }
    // A file cut short before the job is found by the toc check.
    image.truncate(image.audioPath, 1000);
    JobRun r(READ_TEST, image.tocPath);
    EXPECT_EQ(r.run(), 1);
    EXPECT_TRUE(r.has("is inconsistent.", logERR));
}

TEST(Dispatch, ACopyWithAnotherSourcePutsTheEnginesDeviceBack)
{
    JobRun r(COPY_CD);
    r.t.aspi.addDevice(0, 1, 0, 5, "CDSUITE", "SIM CD-ROM", "1.00");
    CdrDeviceSpec source;
    // 0x100 is [00,01,00], the device added above; the recorder itself stays at address 0.
    source.address = 0x100;
    source.driverName = "generic-mmc";
    r.devices.source = &source;
    // The copy uses a second device for its source. The pointer is kept to check that the engine
    // gets the same object back, even though the job fails.
    ScsiDevice* before = r.t.engine->scsiDevice;

    EXPECT_EQ(r.run(), 1); // reading discs is not in this build yet
    // One driver is made for the recorder and one for the source, and both must be released on the
    // failing path too.
    EXPECT_EQ(r.script.driversMade, 2);
    EXPECT_EQ(r.script.driversAlive, 0);
    EXPECT_EQ(r.t.engine->scsiDevice, before);
    EXPECT_EQ(r.t.engine->scsiDevice->address(), 0);
    EXPECT_TRUE(r.has("Start of COPY_CD", logDEBUG));
    EXPECT_TRUE(r.has("End of COPY_CD", logDEBUG));
}
