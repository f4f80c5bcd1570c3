// The driver base and the drive tables against simulated MMC drives behind the ASPI layer.
#include "engine/drivers/CdrDriver.h"
#include "engine/drivers/DeviceDrivers.h"
#include "engine/drivers/DriverOptions.h"
#include "engine/scsi/ScsiDevice.h"
#include "testing/LogCapture.h"
#include "testing/drive/SimAspi.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using aspi::sim::Fault;
using aspi::sim::TraceEntry;
using testing_support::LogCapture;
using testing_support::SimAspi;

namespace
{

// The base classes as they are, with the fields a concrete driver sets.
class BaseDriver : public CdrDriverCommon
{
public:
    explicit BaseDriver(ScsiDevice* device)
        : CdrDriverCommon(device, 0)
    {
    }
    int bigEndianSamples() const override { return 0; }
    void setEncodingMode(int mode) { encodingMode_ = mode; }
    // The most blocks writeData() puts into one WRITE command.
    void setBlocksPerWrite(long n) { blocksPerWrite_ = n; }
};

// A simulated drive selected through a ScsiDevice.
struct SimDrive {
    // Adds one drive, selects it and then clears the trace, so that commands sent during selection
    // do not count among those a test checks.
    explicit SimDrive(const std::string& media = "cdr", const aspi::sim::DriveOptions& options = {})
        : drive(sim.addDrive(media, options))
    {
        EXPECT_EQ(device.selectDevice(sim.address(0)), 1);
        drive.clearTrace();
    }
    std::vector<TraceEntry> trace() const { return drive.trace(); }

    // Declaration order matters: the drive reference is bound from sim, so sim has to be
    // constructed first. Members are destroyed in reverse, so the device goes while the simulated
    // layer still exists.
    SimAspi sim;
    aspi::sim::SimDevice& drive;
    ScsiDevice device;
};

// Builds a fault that answers the given command with a CHECK CONDITION and this sense data. The
// ints are narrowed to bytes here, so a case can be written in plain key and ASC values, such as 2
// and 0x3A for no medium.
Fault checkCondition(int opcode, int key, int asc, int ascq = 0)
{
    Fault f;
    f.kind = Fault::CheckCondition;
    f.opcode = opcode;
    f.key = uint8_t(key);
    f.asc = uint8_t(asc);
    f.ascq = uint8_t(ascq);
    return f;
}

} // namespace

// Pins the three results: 0 for ready, 2 for not ready, 1 for an error. A unit attention counts as
// ready.
TEST(DriverDevice, TestUnitReadyByTheDrivesAnswer)
{
    struct Case {
        const char* what;
        bool withFault;
        Fault fault;
        int result;
        bool errorReported;
    };
    Fault notReady;
    notReady.kind = Fault::NotReady;
    Fault attention;
    attention.kind = Fault::UnitAttention;
    const Case cases[] = {
        { "ready", false, {}, 0, false },
        { "becoming ready", true, notReady, 2, false },
        { "medium changed", true, attention, 0, false },
        { "no medium", true, checkCondition(0x00, 2, 0x3A), 2, false },
        { "medium error", true, checkCondition(0x00, 3, 0x11), 1, true },
        { "illegal request", true, checkCondition(0x00, 5, 0x20), 1, true },
    };
    for (const Case& c : cases) {
        SimDrive sim;
        if (c.withFault)
            sim.drive.addFault(c.fault);
        BaseDriver driver(&sim.device);
        LogCapture log;
        EXPECT_EQ(driver.testUnitReady(), c.result) << c.what;
        const auto trace = sim.trace();
        // Exactly one command is sent, even after a unit attention: the driver does not ask again.
        // TEST UNIT READY has opcode 0x00, so its whole six-byte CDB is zero.
        ASSERT_EQ(trace.size(), 1u) << c.what;
        EXPECT_EQ(trace[0].cdbLength, 6);
        EXPECT_EQ(std::vector<uint8_t>(trace[0].cdb, trace[0].cdb + 6), std::vector<uint8_t>(6, 0)) << c.what;
        // The transport stays quiet; the driver reports only the answers it does not handle.
        EXPECT_EQ(log.contains("scsi sendcmd"), c.errorReported) << c.what << "\n" << log.dump();
    }

    // A drive that cannot be reached at all fails without sense data.
    SimAspi sim;
    sim.addDrive();
    ScsiDevice nowhere;
    // The one drive is at address 0, so selecting address 3 returns 0. testUnitReady() then gives
    // the same 1 as for a drive error.
    EXPECT_EQ(nowhere.selectDevice(sim.address(3)), 0);
    BaseDriver lost(&nowhere);
    EXPECT_EQ(lost.testUnitReady(), 1);
}

TEST(DriverDevice, WriteDataOfAHundredBlocksGoesOutInChunks)
{
    // Raw recording (write type 3, 2352 bytes with 96 bytes of P-W) starts at the lead-in.
    SimDrive sim("cdr");
    BaseDriver driver(&sim.device);
    driver.setEncodingMode(0);
    driver.setBlocksPerWrite(26);
    // Byte 1 is the page length, 0x32 = 50, which with the two leading bytes gives the 52 of the
    // array. The low bits of byte 2 choose the write type, and byte 4 the block layout, which has
    // to agree with the 2448 bytes sent per block.
    unsigned char page5[52] = { 0x05, 0x32, 0x03, 0x04, 0x03 };
    ASSERT_EQ(driver.setModePage(page5, sizeof page5, nullptr, nullptr), 0);

    const long leadIn = sim.drive.disc().nextLeadIn();
    const int blockSize = driver.blockSize(TrackData::AUDIO, TrackData::SUBCHAN_RW_RAW);
    ASSERT_EQ(blockSize, 2448);
    std::vector<unsigned char> blocks(size_t(100 * blockSize), 0);
    // Setting the page sent commands of its own; dropping them leaves just the writes to count.
    sim.drive.clearTrace();
    long lba = leadIn;
    EXPECT_EQ(driver.writeData(TrackData::AUDIO, TrackData::SUBCHAN_RW_RAW, lba, blocks.data(), 100), 0);
    EXPECT_EQ(lba, leadIn + 100);

    const auto trace = sim.trace();
    ASSERT_EQ(trace.size(), 4u);
    // 100 blocks at no more than 26 each: 26 + 26 + 26 = 78, which leaves 22 for the last command.
    const int counts[] = { 26, 26, 26, 22 };
    long at = leadIn;
    for (int i = 0; i < 4; ++i) {
        const TraceEntry& t = trace[size_t(i)];
        EXPECT_EQ(t.opcode(), 0x2A) << t.text();
        // The address is big-endian in bytes 2 to 5. Going through int32_t keeps the sign, since a
        // lead-in address can be negative.
        const long address
            = int32_t(uint32_t(t.cdb[2]) << 24 | uint32_t(t.cdb[3]) << 16 | t.cdb[4] << 8 | t.cdb[5]);
        EXPECT_EQ(address, at) << t.text();
        EXPECT_EQ(t.cdb[7] << 8 | t.cdb[8], counts[i]) << t.text();
        EXPECT_EQ(t.dataOut, uint32_t(counts[i] * blockSize)) << t.text();
        EXPECT_EQ(t.status, 0) << t.text();
        at += counts[i];
    }

    // The drive refuses a block that does not follow: the failure ends the write.
    LogCapture log;
    // The disc now expects leadIn + 100. The first chunk is refused, so lba, which is passed by
    // reference and moves on with the blocks written, stays where it was.
    lba = leadIn + 500;
    EXPECT_EQ(driver.writeData(TrackData::AUDIO, TrackData::SUBCHAN_RW_RAW, lba, blocks.data(), 30), 1);
    EXPECT_EQ(lba, leadIn + 500);
    EXPECT_TRUE(log.contains("Write data failed.", logERR)) << log.dump();
}

TEST(DriverDevice, ModePagesAndBlockSizeRoundTrip)
{
    SimDrive sim;
    BaseDriver driver(&sim.device);

    // Page 5 set through MODE SELECT(10) comes back through MODE SENSE(10) and (6).
    unsigned char page5[52] = { 0x05, 0x32, 0x02, 0x04, 0x08 };
    page5[8] = 0x20; // session format CD-ROM XA
    page5[15] = 150;
    ASSERT_EQ(driver.setModePage(page5, sizeof page5, nullptr, nullptr), 0);
    unsigned char got[52] = {};
    unsigned char header[8], descriptor[8];
    ASSERT_EQ(driver.getModePage(0x05, got, sizeof got, header, descriptor), 0);
    // The start of the page is compared with what was sent; all 52 bytes are compared further
    // down, between the two ways of reading.
    EXPECT_EQ(std::vector<unsigned char>(got, got + 16), std::vector<unsigned char>(page5, page5 + 16));
    unsigned char got6[52] = {};
    unsigned char header6[4];
    ASSERT_EQ(driver.getModePage6(0x05, got6, sizeof got6, header6, descriptor), 0);
    EXPECT_EQ(std::vector<unsigned char>(got6, got6 + 52), std::vector<unsigned char>(got, got + 52));

    // The same through MODE SELECT(6), with the header and block descriptor just read.
    page5[2] = 0x01; // track-at-once
    // Needs the 6-byte read above to have filled header6 and descriptor, as both are sent back to
    // the drive here.
    ASSERT_EQ(driver.setModePage6(page5, sizeof page5, header6, descriptor), 0);
    ASSERT_EQ(driver.getModePage(0x05, got, sizeof got, nullptr, nullptr), 0);
    EXPECT_EQ(got[2] & 0x0F, 0x01);

    // The block size goes into the block descriptor once, and comes back there.
    ASSERT_EQ(driver.setBlockSize(2340), 0);
    // The repeated call succeeds without sending another MODE SELECT, as the size is already set;
    // the count below proves it.
    ASSERT_EQ(driver.setBlockSize(2340), 0);
    unsigned char capabilities[32] = {};
    ASSERT_EQ(driver.getModePage6(0x2A, capabilities, sizeof capabilities, header6, descriptor), 0);
    EXPECT_EQ(capabilities[0], 0x2A);
    // The descriptor holds the block length in its last three bytes, high byte first: 2340 is
    // 0x000924, so 0, 9 and 0x24.
    EXPECT_EQ(descriptor[5] << 16 | descriptor[6] << 8 | descriptor[7], 2340);
    int selects = 0;
    // 0x15 is MODE SELECT(6). A parameter length of 12 is the 4-byte header and the 8-byte
    // descriptor without a page, which leaves out the earlier select that also carried page 5.
    for (const TraceEntry& t : sim.trace())
        selects += t.opcode() == 0x15 && t.cdb[4] == 12;
    EXPECT_EQ(selects, 1);

    // A length the drive refuses is reported and not kept.
    LogCapture log;
    EXPECT_EQ(driver.setBlockSize(1234), 1);
    EXPECT_TRUE(log.contains("Cannot set block size.", logERR));
    EXPECT_EQ(driver.setBlockSize(2048), 0);

    // A page the drive does not have.
    log.clear();
    unsigned char none[16];
    EXPECT_EQ(driver.getModePage(0x0E, none, sizeof none, nullptr, nullptr, 0), 1);
}

TEST(DriverDevice, LockFlushAndTheirFailures)
{
    SimDrive sim;
    BaseDriver driver(&sim.device);
    // 1 locks the medium in and 0 releases it. The simulated drive is asked for its state, as a
    // return of 0 alone would not show which of the two was sent.
    EXPECT_EQ(driver.preventMediumRemoval(1), 0);
    EXPECT_TRUE(sim.drive.locked());
    EXPECT_EQ(driver.preventMediumRemoval(0), 0);
    EXPECT_FALSE(sim.drive.locked());
    EXPECT_EQ(driver.flushCache(), 0);

    // A failing SYNCHRONIZE CACHE is a failure.
    sim.drive.addFault(checkCondition(0x35, 3, 0x0C));
    LogCapture log;
    EXPECT_EQ(driver.flushCache(), 1);
    EXPECT_TRUE(log.contains("Cannot flush cache.", logERR));
    sim.drive.addFault(checkCondition(0x1E, 5, 0x24));
    EXPECT_EQ(driver.preventMediumRemoval(1), 1);
    EXPECT_TRUE(log.contains("Cannot prevent/allow medium removal.", logERR));
}

TEST(DriverDevice, SameDeviceComparesAddresses)
{
    SimAspi sim;
    sim.addDrive();
    sim.addDrive();
    // The first two are separate objects selected to one address, so comparing device pointers
    // would not find them equal. A driver with no device matches neither side of a comparison.
    ScsiDevice first, again, second;
    ASSERT_EQ(first.selectDevice(sim.address(0)), 1);
    ASSERT_EQ(again.selectDevice(sim.address(0)), 1);
    ASSERT_EQ(second.selectDevice(sim.address(1)), 1);
    BaseDriver a(&first), b(&again), c(&second), none(nullptr);
    EXPECT_EQ(a.sameDevice(&b), 1);
    EXPECT_EQ(a.sameDevice(&c), 0);
    EXPECT_EQ(a.sameDevice(&none), 0);
    EXPECT_EQ(none.sameDevice(&a), 0);
}

TEST(DriverDevice, TheScanPairsDrivesWithDriversFromTheTables)
{
    SimAspi sim;
    aspi::sim::DriveOptions plextor, acme, nobody;
    plextor.vendor = "PLEXTOR";
    plextor.product = "CD-R   PX-W8220";
    acme.vendor = "ACME";
    acme.product = "BURNER 52X";
    nobody.vendor = "NOBODY";
    nobody.product = "CD-R";
    sim.addDrive("cdr", plextor);
    sim.addDrive("cdr", acme);
    sim.addDrive("cdr", nobody);
    // Each line gives W or R for the write or read table, then vendor, product, driver and
    // optional options. BURNER matches the longer product BURNER 52X, and acme matches ACME.
    const std::string file = sim.folder().write("Morvell.drivers",
        "# our own drive\nW|ACME|BURNER|generic-mmc-raw|OPT_MMC_USE_PQ\nR|acme|BURNER|Plextor\n");

    CdrDeviceInfo* list = scanDevices(file.c_str());
    std::vector<const CdrDeviceInfo*> found;
    // The collected pointers refer to the list's own nodes, so they are valid only until
    // freeDeviceList() at the end. The nodes come in the order the drives were added.
    for (const CdrDeviceInfo* n = list; n; n = n->next)
        found.push_back(n);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_STREQ(found[0]->writeDriver, "generic-mmc");
    EXPECT_EQ(found[0]->writeOptions, OPT_MMC_CD_TEXT);
    EXPECT_STREQ(found[0]->readDriver, "plextor-scan"); // only the vendor is known for reading
    EXPECT_EQ(found[0]->readOptions, 0);
    EXPECT_EQ(found[0]->matchQuality, 3); // the write table's
    EXPECT_STREQ(found[1]->writeDriver, "generic-mmc-raw");
    EXPECT_EQ(found[1]->writeOptions, OPT_MMC_USE_PQ);
    EXPECT_STREQ(found[1]->readDriver, "plextor");
    EXPECT_EQ(found[1]->matchQuality, 3);
    // A drive with an unknown vendor still gets a driver for both reading and writing, but with
    // quality 1 instead of 3.
    EXPECT_STREQ(found[2]->readDriver, "generic-mmc");
    EXPECT_STREQ(found[2]->writeDriver, "generic-mmc-raw");
    EXPECT_EQ(found[2]->matchQuality, 1);
    freeDeviceList(list);
}
