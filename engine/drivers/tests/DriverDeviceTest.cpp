// The driver base and the drive tables against a device behind the ASPI layer.
#include "engine/drivers/CdrDriver.h"
#include "engine/drivers/DriverOptions.h"
#include "engine/scsi/DeviceScan.h"
#include "engine/scsi/ScsiDevice.h"
#include "engine/scsi/tests/FakeAspi.h"
#include "testing/LogCapture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

class PlainDriver : public CdrDriverCommon
{
public:
    explicit PlainDriver(ScsiDevice* device)
        : CdrDriverCommon(device, 0)
    {
    }
};

FakeAspi::Reply checkCondition(int key, int asc = 0, int ascq = 0)
{
    FakeAspi::Reply reply;
    reply.srbStatus = SS_ERR;
    reply.targetStatus = STATUS_CHKCOND;
    reply.sense.assign(18, 0);
    reply.sense[0] = 0x70;
    reply.sense[2] = static_cast<BYTE>(key);
    reply.sense[7] = 10;
    reply.sense[12] = static_cast<BYTE>(asc);
    reply.sense[13] = static_cast<BYTE>(ascq);
    return reply;
}

} // namespace

TEST(DriverDevice, TestUnitReadyByTheDrivesAnswer)
{
    FakeAspi fake;
    fake.addDevice(0, 1, 0, 5, "CDSUITE", "SIM CD-RW");
    ScsiDevice device;
    ASSERT_EQ(device.selectDevice(0x100), 1);
    PlainDriver driver(&device);

    struct Case {
        const char* what;
        FakeAspi::Reply reply;
        int result;
        bool errorReported;
    };
    const Case cases[] = {
        { "ready", FakeAspi::Reply(), 0, false },
        { "becoming ready", checkCondition(2, 0x04, 0x01), 2, false },
        { "no medium", checkCondition(2, 0x3A), 2, false },
        { "medium changed", checkCondition(6, 0x28), 0, false },
        { "medium error", checkCondition(3, 0x11), 1, true },
        { "illegal request", checkCondition(5, 0x20), 1, true },
    };
    for (const Case& c : cases) {
        fake.replies = { c.reply };
        const size_t before = fake.commands.size();
        testing_support::LogCapture log;
        EXPECT_EQ(driver.testUnitReady(), c.result) << c.what;
        ASSERT_EQ(fake.commands.size(), before + 1) << c.what;
        const SRB_ExecSCSICmd& sent = fake.commands.back();
        EXPECT_EQ(sent.SRB_CDBLen, 6);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(sent.CDBByte[i], 0) << c.what;
        // The transport reports nothing itself; the driver reports what it does not handle.
        EXPECT_EQ(log.contains("scsi sendcmd"), c.errorReported) << c.what << "\n" << log.dump();
    }

    // A drive that cannot be reached at all fails without sense data.
    ScsiDevice nowhere;
    EXPECT_EQ(nowhere.selectDevice(0x300), 0);
    PlainDriver lost(&nowhere);
    EXPECT_EQ(lost.testUnitReady(), 1);
}

TEST(DriverDevice, SameDeviceComparesAddresses)
{
    FakeAspi fake;
    fake.addDevice(0, 1, 0, 5);
    fake.addDevice(0, 2, 0, 5);
    ScsiDevice first, again, second;
    ASSERT_EQ(first.selectDevice(0x100), 1);
    ASSERT_EQ(again.selectDevice(0x100), 1);
    ASSERT_EQ(second.selectDevice(0x200), 1);
    PlainDriver a(&first), b(&again), c(&second), none(nullptr);
    EXPECT_EQ(a.sameDevice(&b), 1);
    EXPECT_EQ(a.sameDevice(&c), 0);
    EXPECT_EQ(a.sameDevice(&none), 0);
    EXPECT_EQ(none.sameDevice(&a), 0);
}

TEST(DriverDevice, TheScanPairsDrivesWithDriversFromTheTables)
{
    FakeAspi fake;
    fake.addDevice(0, 0, 0, 5, "PLEXTOR", "CD-R   PX-W8220", "1.00");
    fake.addDevice(0, 1, 0, 5, "ACME", "BURNER 52X");
    fake.addDevice(0, 2, 0, 4, "NOBODY", "CD-R");
    testing_support::TempDir dir;
    const std::string file = dir.write("Morvell.drivers",
        "# our own drive\nW|ACME|BURNER|generic-mmc-raw|OPT_MMC_USE_PQ\nR|acme|BURNER|Plextor\n");

    CdrDeviceInfo* list = scanDevices(file.c_str());
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->next, nullptr);
    ASSERT_NE(list->next->next, nullptr);
    const CdrDeviceInfo* plextor = list;
    EXPECT_STREQ(plextor->writeDriver, "generic-mmc");
    EXPECT_EQ(plextor->writeOptions, OPT_MMC_CD_TEXT);
    EXPECT_STREQ(plextor->readDriver, "plextor-scan"); // only the vendor is known for reading
    EXPECT_EQ(plextor->readOptions, 0);
    EXPECT_EQ(plextor->matchQuality, 3); // the write table's
    const CdrDeviceInfo* acme = list->next;
    EXPECT_STREQ(acme->writeDriver, "generic-mmc-raw");
    EXPECT_EQ(acme->writeOptions, OPT_MMC_USE_PQ);
    EXPECT_STREQ(acme->readDriver, "plextor");
    EXPECT_EQ(acme->matchQuality, 3);
    const CdrDeviceInfo* unknown = list->next->next;
    EXPECT_STREQ(unknown->readDriver, "generic-mmc");
    EXPECT_STREQ(unknown->writeDriver, "generic-mmc-raw");
    EXPECT_EQ(unknown->matchQuality, 1);
    freeDeviceList(list);
}
