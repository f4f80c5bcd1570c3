// The models of the main window on their own: the road of the disc jobs and the drive choice.
#include "videocd/jobs/DiscRoad.h"
#include "engine/drivers/DeviceDrivers.h"
#include "videocd/jobs/DriveChoice.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{

using Step = DiscRoad::Step;

TEST(DiscRoad, TheStepTellsIntentCopyStageAndPass)
{
    struct Case {
        Step step;
        int intent, copyStage;
        bool secondPass, retryWrite, imageOnly;
    };
    const Case cases[] = {
        { Step::Idle, 0, 0, false, false, false },
        { Step::DiscInfo, DISK_INFO, 0, false, false, false },
        { Step::ImageFromDisc, READ_CD, 0, false, false, false },
        { Step::ImageFromList, 0, 0, false, false, true },
        { Step::Erase, BLANK, 0, false, false, false },
        { Step::CopyCheckSource, COPY_CD, 1, false, false, false },
        { Step::CopyCheckDestination, COPY_CD, 2, false, false, false },
        { Step::CopyEraseDestination, COPY_CD, 3, false, false, false },
        { Step::CopyReadSource, COPY_CD, 4, false, false, false },
        { Step::CopyWriteDestination, COPY_CD, 5, false, false, false },
        { Step::Burn, WRITE, 0, false, false, false },
        { Step::BurnSecondPass, WRITE, 0, true, false, false },
        { Step::Retry, WRITE, 0, false, true, false },
        { Step::RetrySecondPass, WRITE, 0, true, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((int)c.step);
        DiscRoad road;
        road.begin(c.step);
        EXPECT_EQ(road.intent(), c.intent);
        EXPECT_EQ(road.copyStage(), c.copyStage);
        EXPECT_EQ(road.secondPass(), c.secondPass);
        EXPECT_EQ(road.retryWrite(), c.retryWrite);
        EXPECT_EQ(road.imageOnly(), c.imageOnly);
    }
}

TEST(DiscRoad, ARetryKeepsItsImageThroughTheSecondPass)
{
    // A failed write from a copy: retried as a burn, probed, then written.
    DiscRoad road;
    road.begin(Step::CopyWriteDestination);
    road.begin(Step::Retry);
    road.setSecondPass(true);
    EXPECT_EQ(road.step(), Step::RetrySecondPass);
    road.setSecondPass(false);
    EXPECT_TRUE(road.retryWrite());
    road.setRetryWrite(false);
    EXPECT_EQ(road.step(), Step::Burn);
    // Dropping a retry before its second pass leaves a plain burn.
    road.begin(Step::RetrySecondPass);
    road.setRetryWrite(false);
    EXPECT_EQ(road.step(), Step::BurnSecondPass);
}

TEST(DiscRoad, EachJobGetsTheNextSerialAndItsOwnErrors)
{
    DiscRoad road;
    road.setImagePath("/tmp/a.cue");
    road.setDataPath("/tmp/a.bin");
    CdrJobDevices devices;
    const CdrJob& first = road.newJob(DISK_INFO, &devices);
    EXPECT_EQ(first.devices, &devices);
    EXPECT_STREQ(first.tocFile, "/tmp/a.cue");
    EXPECT_STREQ(first.dataFile, "/tmp/a.bin");
    const int serial = road.serial();
    EXPECT_TRUE(road.isCurrent(serial));
    for (const char* e : { "Unit not ready", "Unit not ready", "", "b", "c", "d", "e" })
        road.noteError(e);
    EXPECT_TRUE(road.discError());
    // The first four, each once.
    EXPECT_EQ(road.failureText("Failed!", "Again?"), "Failed!\nUnit not ready\nb\nc\nd\nAgain?");

    // The next job: the notice of the first one is an older job's now.
    road.setImagePath("/tmp/b.toc");
    const CdrJob& second = road.newJob(READ_CD, &devices);
    EXPECT_FALSE(road.isCurrent(serial));
    EXPECT_TRUE(road.isCurrent(road.serial()));
    EXPECT_EQ(road.currentOperation(), READ_CD);
    EXPECT_STREQ(second.tocFile, "/tmp/b.toc");
    EXPECT_FALSE(road.discError());
    EXPECT_EQ(road.failureText("Failed!"), "Failed!");

    // The engine's advice to use one of its options, which the program does not offer, is
    // left out; the rest of its line stays.
    road.newJob(READ_CD, &devices);
    road.noteError("L-EC error around sector 1234 while copying data from track. Use option 'read-raw' to "
                   "ignore L-EC errors.");
    road.noteError("Use option 'force' to ignore this error.");
    EXPECT_EQ(road.failureLines(), "\nL-EC error around sector 1234 while copying data from track.");
}

// What the sheet readers printed of a refused sheet are the job's error lines; other dumps are
// not. What the image reader completed is said after the job, and only for its own job.
TEST(DiscRoad, ASheetsRefusalAndTheImagesNotesAreTheJobs)
{
    DiscRoad road;
    CdrJobDevices devices;
    road.newJob(WRITE, &devices);
    for (const char* line : { "Dump of 'stderr'", "not a sheet's", "cueParser: Dump of 'stderr'",
             "/d/x.cue:3: Illegal fraction field: 75",
             "/d/x.cue:5: syntax error at \"EOF\" missing :", "other: Dump of 'stderr'",
             "not a sheet's either", "tocParser: Dump of 'stderr'", "missing Integer " })
        road.noteDumpLine(line);
    EXPECT_EQ(road.failureLines(),
        "\n/d/x.cue:3: Illegal fraction field: 75\n/d/x.cue:5: syntax error at \"EOF\" missing :\nmissing "
        "Integer ");
    EXPECT_EQ(road.imageNotes(), "");
    road.noteImageWarning("Length of bin file \"a.bin\" is not a multiple of block size: ...");
    road.noteImageWarning("another");
    EXPECT_EQ(
        road.imageNotes(), "\n\nLength of bin file \"a.bin\" is not a multiple of block size: ...\nanother");

    road.newJob(WRITE, &devices);
    road.noteDumpLine("/d/x.cue:3: a line of no dump");
    EXPECT_EQ(road.failureLines(), "");
    EXPECT_EQ(road.imageNotes(), "");
}

TEST(DiscProbe, ReadsTheDiscStateFromTheLines)
{
    struct Case {
        std::vector<const char*> lines;
        bool rewritable, empty, appendable, parsed;
        long capacity;
        long recorded = -1;
    };
    const Case cases[] = {
        { { "CD-RW                : yes", "Total Capacity       : 74:00:00 (333000 blocks, 650/650 MB)",
              "CD-R empty           : yes", "Appendable           : yes" },
            true, true, false, true, 333000 },
        { { "CD-RW                : no", "CD-R empty           : no", "Appendable           : yes" }, false,
            false, true, true, -1 },
        { { "CD-RW                : yes", "CD-R empty           : no" }, true, false, false, false, -1 },
        { { "Total Capacity       : n/a" }, false, false, false, false, -1 },
        // The device's capacity line, after the lines that decided: what is recorded.
        { { "CD-RW                : no", "CD-R empty           : no", "Appendable           : no",
              "2851 Blocks, 5702 kBytes, 5 MBytes, 5 prMB, Sectorsize: 2048 Bytes" },
            false, false, false, true, -1, 2851 },
        { { "CD-R empty           : yes", "1 Blocks, 2 kBytes, 0 MBytes, 0 prMB, Sectorsize: 2048 Bytes" },
            false, true, false, true, -1, -1 },
    };
    for (const Case& c : cases) {
        DiscProbe probe;
        probe.readLine("Appendable           : yes"); // an earlier probe's, then a new one
        probe.reset();
        for (const char* line : c.lines)
            probe.readLine(line);
        EXPECT_EQ(probe.rewritable(), c.rewritable) << c.lines[0];
        EXPECT_EQ(probe.empty(), c.empty) << c.lines[0];
        EXPECT_EQ(probe.appendable(), c.appendable) << c.lines[0];
        EXPECT_EQ(probe.parsed(), c.parsed) << c.lines[0];
        EXPECT_EQ(probe.capacity(), c.capacity) << c.lines[0];
        EXPECT_EQ(probe.recorded(), c.recorded) << c.lines[0];
    }
}

CdrDeviceInfo drive(const char* product, int quality, int address)
{
    CdrDeviceInfo d {};
    d.address = address;
    std::strcpy(d.vendor, "VENDOR");
    std::snprintf(d.product, sizeof d.product, "%s", product);
    d.matchQuality = quality;
    static char read[] = "generic-mmc-rom", write[] = "generic-mmc";
    d.readDriver = read;
    d.writeDriver = write;
    return d;
}

TEST(DriveChoice, TheJobPairIsACopyOfTheChosenDrive)
{
    DriveChoice drives;
    drives.setSelectedDevice(4); // saved, beyond the drives found
    drives.startScan();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(drives.addDrive(drive("RW", i == 1 ? 3 : 1, 0x100 * i)), i < kMaxDrives);
    drives.finishScan(0);
    EXPECT_EQ(drives.deviceCount(), kMaxDrives);
    EXPECT_EQ(drives.selectedDevice(), 2); // the best match
    EXPECT_EQ(drives.maxQuality(), 3);
    CdrJobDevices* job = drives.jobDevices();
    EXPECT_EQ(job->source, &drives.entry(0, 0));
    EXPECT_EQ(job->recorder->address, 0x100);
    EXPECT_STREQ(job->source->driverName, "generic-mmc-rom");
    EXPECT_STREQ(job->recorder->driverName, "generic-mmc");
    // Pair 0 has driver names of its own.
    EXPECT_NE(job->recorder->driverName, drives.entry(2, 1).driverName);

    // The same item again changes nothing; another copies its pair.
    job->recorder->driverOptions = 77;
    EXPECT_FALSE(drives.choose(1));
    EXPECT_EQ(job->recorder->driverOptions, 77);
    EXPECT_TRUE(drives.choose(3));
    EXPECT_EQ(drives.selectedDevice(), 4);
    EXPECT_EQ(job->recorder->address, 0x300);
    EXPECT_EQ(job->recorder->driverOptions, 0);
    EXPECT_TRUE(drives.choose(-1)); // no selection counts as the first
    EXPECT_EQ(job->recorder->address, 0);

    // A scan without drives chooses none.
    drives.startScan();
    drives.finishScan(2);
    EXPECT_EQ(drives.selectedDevice(), 0);
}

} // namespace
