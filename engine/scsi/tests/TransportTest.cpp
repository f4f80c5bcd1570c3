/*
 * Exercises the SCSI transport and the device class on top of it against a scripted ASPI layer, so
 * no drive is needed. A test sets up the fake first, because the transport looks for its library
 * while it is being constructed, then queues replies and sends commands. What comes back is
 * checked in three places: the return value, the transport's record of the last command, and the
 * requests the fake has collected. Log captures are opened before the step whose messages matter.
 * Replies are queued after a device has been selected, since selecting sends an inquiry of its
 * own.
 */
#include "engine/scsi/ScsiDevice.h"
#include "engine/scsi/scsiTransp.h"
#include "platform/win/Clock.h"
#include "testing/LogCapture.h"
#include "testing/drive/FakeAspi.h"

#include <gtest/gtest.h>

using testing_support::LogCapture;

namespace
{

const unsigned char kTestUnitReady[6] = { 0 };
// Byte 8 asks for 32 bytes, the size of the answer buffer in the short-transfer test.
const unsigned char kModeSense[10] = { 0x5A, 0, 0x2A, 0, 0, 0, 0, 0, 32, 0 };

// Builds fixed-format sense data: the key in byte 2, the two additional codes in bytes 12 and 13.
// checkCondition(2, 0x3A, 0) gives the line of bytes the log test expects, up to "3A 00".
std::vector<BYTE> checkCondition(BYTE key, BYTE asc, BYTE ascq)
{
    std::vector<BYTE> sense(16, 0);
    sense[0] = 0x70;
    sense[2] = key;
    sense[7] = 10;
    sense[12] = asc;
    sense[13] = ascq;
    return sense;
}

} // namespace

TEST(ScsiTransport, SrbStatusMapsToErrorClassSystemErrorAndResult)
{
    struct Case {
        BYTE srbStatus;
        BYTE targetStatus;
        int errorClass;
        int systemError;
        int result;
    };
    // A command refused outright is class 2, while a shortage, a busy layer or a failed transfer
    // is class 1. The last two rows use plain numbers and expect the same outcome as SS_ERR.
    const Case cases[] = {
        { SS_COMP, 0, 0, 0, 0 },
        { SS_INVALID_CMD, 0, 2, 22, 2 },
        { SS_INVALID_HA, 0, 2, 22, 2 },
        { SS_NO_DEVICE, 0, 2, 22, 2 },
        { SS_INVALID_SRB, 0, 2, 22, 2 },
        { SS_ILLEGAL_MODE, 0, 2, 22, 2 },
        { SS_NO_ASPI, 0, 2, 22, 2 },
        { SS_FAILED_INIT, 0, 2, 22, 2 },
        { SS_MISMATCHED_COMPONENTS, 0, 2, 22, 2 },
        { SS_NO_ADAPTERS, 0, 2, 22, 2 },
        { SS_ASPI_IS_SHUTDOWN, 0, 2, 22, 2 },
        { SS_BAD_INSTALL, 0, 2, 22, 2 },
        { SS_BUFFER_ALIGN, 0, 2, 14, 2 },
        { SS_ASPI_IS_BUSY, 0, 1, 16, 2 },
        { SS_BUFFER_TO_BIG, 0, 1, 12, 2 },
        { SS_INSUFFICIENT_RESOURCES, 0, 1, 12, 2 },
        { SS_ABORTED, 0, 1, 5, 2 },
        { SS_ABORT_FAIL, 0, 1, 5, 2 },
        { SS_ERR, STATUS_CHKCOND, 1, 5, 2 },
        { 0x7F, 0, 1, 5, 2 },
        { 0xEC, 0, 1, 5, 2 },
    };
    FakeAspi fake;
    fake.addDevice(0, 0, 0, 5);
    // One transport serves all rows, so a record left over from the row before shows up wherever
    // two neighbouring rows differ.
    scsiAspiTransp transport;
    ASSERT_TRUE(transport.isLoaded());
    // setAddress answers 1 for success, the opposite of sendCmd, where 0 is success.
    ASSERT_EQ(transport.setAddress(0, 0, 0), 1);
    for (const Case& c : cases) {
        FakeAspi::Reply reply;
        reply.srbStatus = c.srbStatus;
        reply.targetStatus = c.targetStatus;
        if (c.targetStatus == STATUS_CHKCOND)
            reply.sense = checkCondition(5, 0x24, 0);
        // The assignment replaces the whole queue, so a row cannot pick up a reply meant for
        // another one.
        fake.replies = { reply };
        LogCapture log;
        int result = transport.sendCmd(kTestUnitReady, 6, nullptr, 0, nullptr, 0, 0);
        // The cast to int makes the stream print a number; a BYTE would come out as a character.
        SCOPED_TRACE(testing::Message() << "SRB status 0x" << std::hex << int(c.srbStatus));
        EXPECT_EQ(transport.record()->errorClass, c.errorClass);
        EXPECT_EQ(transport.record()->systemError, c.systemError);
        // Every failure of the ASPI path asks for 14 sense bytes, so sendCmd says "with sense".
        EXPECT_EQ(result, c.result);
        if (c.targetStatus == STATUS_CHKCOND) {
            int count = 0;
            const unsigned char* sense = transport.senseData(&count);
            // The reply offers 16 bytes but only the 14 requested arrive. That still covers the
            // codes at 12 and 13.
            EXPECT_EQ(count, 14);
            EXPECT_EQ(sense[12], 0x24);
            EXPECT_EQ(transport.record()->status[0], STATUS_CHKCOND);
        }
    }
}

// Checks both ends of the permitted length: 17, 0 and -1 are refused, 16 is the longest that
// passes.
TEST(ScsiTransport, CommandBlockOfSeventeenBytesIsRefused)
{
    FakeAspi fake;
    fake.addDevice(0, 0, 0, 5);
    scsiAspiTransp transport;
    transport.setAddress(0, 0, 0);
    unsigned char cdb[17] = { 0x28 };
    struct Case {
        int length;
        const char* message;
    };
    const Case refused[] = {
        { 17, "cdb_len > sizeof(SRB_ExecSCSICmd.CDBByte), exiting..." },
        { 0, "Invalid cdb length 0." },
        { -1, "Invalid cdb length -1." },
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.length);
        // The count is taken before the call so that the last check of the loop can prove that a
        // refused command never reached the ASPI layer.
        size_t sent = fake.commands.size();
        LogCapture log;
        // The result is 1 and not 2 because the command was turned down before it was sent, so
        // there are no sense bytes to report.
        EXPECT_EQ(transport.sendCmd(cdb, c.length, nullptr, 0, nullptr, 0, 1), 1);
        EXPECT_EQ(transport.record()->errorClass, 2);
        EXPECT_EQ(transport.record()->systemError, 22);
        EXPECT_TRUE(log.contains(c.message, logERR)) << log.dump();
        EXPECT_EQ(fake.commands.size(), sent);
    }

    size_t sent = fake.commands.size();
    EXPECT_EQ(transport.sendCmd(cdb, 16, nullptr, 0, nullptr, 0, 1), 0);
    ASSERT_EQ(fake.commands.size(), sent + 1);
    EXPECT_EQ(int(fake.commands.back().SRB_CDBLen), 16);
}

TEST(ScsiTransport, CommandThatNeverCompletesIsAbortedOnceAfterItsTimeout)
{
    FakeAspi fake;
    fake.addDevice(0, 0, 0, 5);
    platform::FakeClock clock;
    // Waiting moves the fake clock forward, which lets the test measure exactly 20000 ms without
    // spending them.
    clock.setAutoAdvanceWaits(true);
    scsiAspiTransp transport;
    transport.setAddress(0, 0, 0);
    FakeAspi::Reply hang;
    hang.neverCompletes = true;
    fake.replies = { hang };

    LogCapture log;
    ULONGLONG before = clock.now();
    // A time-out has its own error class, 3, and returns 1 since a command that never finished
    // delivers no sense.
    EXPECT_EQ(transport.sendCmd(kTestUnitReady, 6, nullptr, 0, nullptr, 0, 1), 1);
    EXPECT_EQ(fake.aborts, 1);
    EXPECT_EQ(transport.record()->errorClass, 3);
    EXPECT_EQ(clock.now() - before, 20000u); // the default time-out
    EXPECT_TRUE(log.contains("Timeout....", logDEBUG));
    EXPECT_TRUE(log.contains("cmd timeout after 20.00 (20) s", logWARN)) << log.dump();
}

TEST(ScsiTransport, WithoutHostAdaptersEveryCommandFailsAsNotLoaded)
{
    // The layer loads but reports zero adapters. Constructing the device must still succeed; the
    // failure only shows in the later calls.
    FakeAspi fake(0, SS_NO_ADAPTERS);
    LogCapture log;
    ScsiDevice device;
    EXPECT_FALSE(device.isReady());
    // Opening again does not help while there are no adapters, and 1 is the failure value here.
    EXPECT_EQ(device.transport()->open_driver(), 1);
    EXPECT_FALSE(device.transport()->isLoaded());
    EXPECT_EQ(device.sendCmd(kTestUnitReady, 6, nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(device.transport()->record()->errorClass, 2);
    EXPECT_TRUE(log.contains("ASPI driver not loaded.", logERR));
    // selectDevice reports failure as 0, unlike open_driver and sendCmd above, which return 1.
    EXPECT_EQ(device.selectDevice(0), 0);
}

// Loading can stop at three points: no library, a library without a needed function, and an
// adapter query that fails. Each case has its own block so that its fake and its log are gone
// before the next one starts.
TEST(ScsiTransport, LoadingFailuresAreReported)
{
    {
        LogCapture log;
        scsiAspiTransp transport; // no library registered
        EXPECT_FALSE(transport.isLoaded());
        EXPECT_TRUE(log.contains("Can not load ASPI driver!", logERR));
    }
    {
        FakeAspi fake;
        fake.missing = { "SendASPI32Command" };
        LogCapture log;
        scsiAspiTransp transport;
        EXPECT_FALSE(transport.isLoaded());
        EXPECT_TRUE(log.contains("ASPI functions not found in library!", logERR));
    }
    {
        // The fake claims one adapter together with a failure status. The transport must go by the
        // status, not by the count, and name it in the message.
        FakeAspi fake(1, SS_FAILED_INIT);
        LogCapture log;
        scsiAspiTransp transport;
        EXPECT_FALSE(transport.isLoaded());
        EXPECT_TRUE(log.contains("Could not find any host adapters, ASPIStatus == 0xE4", logERR));
    }
}

// The transport keeps its transfer buffer between commands. After a reply of 32 bytes of 0xAA and
// one of only 4 bytes, positions 4 to 31 of the answer must be zero, not 0xAA.
TEST(ScsiTransport, ShortTransferDoesNotLeakBytesOfAnEarlierCommand)
{
    FakeAspi fake;
    fake.addDevice(0, 0, 0, 5);
    ScsiDevice device;
    ASSERT_EQ(device.selectDevice(0), 1);

    FakeAspi::Reply full, shortReply;
    full.data.assign(32, 0xAA);
    shortReply.data = { 0x00, 0x12, 0x34, 0x56 };
    // Replies are used up in order, one for each sendCmd below.
    fake.replies = { full, shortReply };
    unsigned char answer[32];
    ASSERT_EQ(device.sendCmd(kModeSense, 10, nullptr, 0, answer, 32), 0);
    EXPECT_EQ(answer[31], 0xAA);
    // A transfer shorter than requested still counts as success; the caller gets no other sign of
    // it here than the zeros.
    ASSERT_EQ(device.sendCmd(kModeSense, 10, nullptr, 0, answer, 32), 0);
    EXPECT_EQ(answer[3], 0x56);
    for (int i = 4; i < 32; ++i)
        EXPECT_EQ(answer[i], 0) << "byte " << i;
}

TEST(ScsiTransport, CheckConditionIsReportedWithDecodedSense)
{
    FakeAspi fake;
    fake.addDevice(0, 0, 0, 5);
    ScsiDevice device;
    ASSERT_EQ(device.selectDevice(0), 1);
    FakeAspi::Reply reply;
    reply.srbStatus = SS_ERR;
    reply.targetStatus = STATUS_CHKCOND;
    reply.sense = checkCondition(2, 0x3A, 0);
    fake.replies = { reply };

    LogCapture log;
    // The last argument turns on reporting. The return value 2 is the same with and without it, as
    // the second half of the test shows.
    EXPECT_EQ(device.sendCmd(kTestUnitReady, 6, nullptr, 0, nullptr, 0, 1), 2);
    EXPECT_TRUE(log.contains("vqCDRengine: scsi sendcmd: retryable error", logWARN)) << log.dump();
    EXPECT_TRUE(log.contains("CDB: 00 00 00 00 00 00 ", logWARN));
    EXPECT_TRUE(log.contains("status: 0x2 (CHECK CONDITION)", logINFO));
    // These are the 14 fetched bytes: key 2 in the third place, the length byte 10 as 0A, and the
    // code 3A near the end.
    EXPECT_TRUE(log.contains("Sense Bytes: 70 00 02 00 00 00 00 0A 00 00 00 00 3A 00", logWARN));
    EXPECT_TRUE(log.contains("Sense Code: 0x3A Qual 0x00 (medium not present) Fru 0x0", logWARN));

    // The same failure without the report flag stays silent.
    fake.replies = { reply };
    log.clear();
    EXPECT_EQ(device.sendCmd(kTestUnitReady, 6, nullptr, 0, nullptr, 0, 0), 2);
    EXPECT_FALSE(log.contains("scsi sendcmd"));
}

// The buffer size is rounded up to whole multiples of 65536, so 65537 bytes need 2 x 65536 =
// 131072. The request itself must still carry the exact length of 65537.
TEST(ScsiTransport, TransferBufferGrowsInUnitsOf64KiB)
{
    FakeAspi fake;
    fake.addDevice(0, 0, 0, 5);
    scsiAspiTransp transport;
    transport.setAddress(0, 0, 0);
    std::vector<unsigned char> data(65537, 1);
    // The command block holds no transfer length. The lengths checked below come from the size
    // argument alone.
    unsigned char write[10] = { 0x2A };
    EXPECT_EQ(transport.sendCmd(write, 10, data.data(), 65537, nullptr, 0, 1), 0);
    EXPECT_EQ(fake.lastBufferLength, 131072u);
    EXPECT_EQ(DWORD(fake.commands.back().SRB_BufLen), 65537u);
    EXPECT_EQ(int(fake.commands.back().SRB_Flags), SRB_EVENT_NOTIFY | SRB_DIR_OUT);
    int requested = fake.buffersRequested;
    EXPECT_EQ(transport.sendCmd(write, 10, data.data(), 1000, nullptr, 0, 1), 0);
    EXPECT_EQ(fake.buffersRequested, requested); // the larger buffer is kept
}

// A buffer obtained from the layer could not be given back without this function, so none may be
// requested. Unlike a missing SendASPI32Command, its absence does not stop the transport from
// loading.
TEST(ScsiTransport, WithoutFreeASPI32BufferTheTransportUsesItsOwnMemory)
{
    FakeAspi fake;
    fake.missing = { "FreeASPI32Buffer" };
    fake.addDevice(0, 0, 0, 5);
    ScsiDevice device;
    ASSERT_EQ(device.selectDevice(0), 1);
    EXPECT_EQ(fake.buffersRequested, 0);
}

TEST(ScsiTransport, InquiryTrimsTrailingBlanksOnly)
{
    FakeAspi fake;
    // The double blanks inside the product name must survive, while the padding that fills up the
    // fixed-width inquiry fields must go.
    fake.addDevice(0, 2, 0, 5, "ABCDEFG", "CD  RW  DRIVE", "1.0");
    // Covers the path where a command is already finished when the send call returns, so there is
    // nothing left to wait for.
    fake.completeSynchronously = true;
    ScsiDevice device;
    // The address holds the target in its second byte: 0x200 is adapter 0, target 2, unit 0.
    ASSERT_EQ(device.selectDevice(0x200), 1);
    EXPECT_STREQ(device.vendor, "ABCDEFG");
    EXPECT_STREQ(device.product, "CD  RW  DRIVE");
    EXPECT_STREQ(device.revision, "1.0");
    EXPECT_EQ(device.deviceType, 5);
    EXPECT_EQ(device.address(), 0x200);
    const SRB_ExecSCSICmd& inquiry = fake.commands.back();
    EXPECT_EQ(int(inquiry.CDBByte[0]), 0x12);
    EXPECT_EQ(int(inquiry.CDBByte[4]), 36);
    EXPECT_EQ(int(inquiry.SRB_Target), 2);
}

// The device counts in seconds and the layer in half seconds, so the default of 20 is sent as 40
// and 90 is sent as 180.
TEST(ScsiTransport, TimeoutsReachTheLayerInHalfSeconds)
{
    FakeAspi fake;
    fake.addDevice(0, 0, 0, 5);
    ScsiDevice device;
    // Constructing the device already sends the default time-out, before any device is selected.
    ASSERT_FALSE(fake.timeoutRequests.empty());
    EXPECT_EQ(DWORD(fake.timeoutRequests.back().SRB_Timeout), 40u);
    EXPECT_EQ(device.setTimeout(0), 20); // reads without changing
    // The return value is the time-out that was in force before the call.
    EXPECT_EQ(device.setTimeout(90), 20);
    // This is a reference into the fake's list, so the checks on it come before setTimeout is
    // called again.
    const SRB_GetSetTimeouts& t = fake.timeoutRequests.back();
    EXPECT_EQ(DWORD(t.SRB_Timeout), 180u);
    EXPECT_EQ(int(t.SRB_HaId), 0xFF);
    EXPECT_EQ(int(t.SRB_Target), 0xFF);
    EXPECT_EQ(int(t.SRB_Lun), 0xFF);
    EXPECT_EQ(int(t.SRB_Flags), SRB_DIR_OUT);
    EXPECT_EQ(device.setTimeout(0), 90);
}

TEST(ScsiTransport, ReadCapacityIsPrinted)
{
    FakeAspi fake;
    fake.addDevice(0, 0, 0, 5);
    ScsiDevice device;
    ASSERT_EQ(device.selectDevice(0), 1);
    FakeAspi::Reply reply;
    reply.data = { 0x00, 0x05, 0x7E, 0x3F, 0x00, 0x00, 0x08, 0x00 }; // last block 359999, 2048 bytes
    fake.replies = { reply };
    LogCapture log;
    // The last block number plus one gives 360000 blocks, or 737280000 bytes. Divided by 1024 that
    // is 720000 kBytes, by 1048576 it is 703 MBytes, and by 1000000 it is 737 prMB, each cut to a
    // whole number.
    device.printCapacity();
    EXPECT_TRUE(
        log.contains("360000 Blocks, 720000 kBytes, 703 MBytes, 737 prMB, Sectorsize: 2048 Bytes", logINFO))
        << log.dump();
}

TEST(ScsiTransport, TheDeviceKeepsItsLastFailedCommand)
{
    FakeAspi fake;
    fake.addDevice(0, 0, 0, 5);
    platform::FakeClock clock;
    clock.setAutoAdvanceWaits(true);
    ScsiDevice device;
    ASSERT_EQ(device.selectDevice(0), 1);
    // The inquiry sent by selectDevice does not show in the count, so the count starts at zero for
    // the caller's own commands.
    EXPECT_EQ(device.commandCount(), 0u);

    FakeAspi::Reply good;
    FakeAspi::Reply fixed;
    fixed.srbStatus = SS_ERR;
    fixed.targetStatus = STATUS_CHKCOND;
    fixed.sense = checkCondition(3, 0x0C, 0x00);
    // Copying the fixed reply keeps its status bytes, so only the layout of the sense data
    // differs.
    FakeAspi::Reply descriptor = fixed;
    // In this layout the key, code and qualifier sit in bytes 1, 2 and 3 instead of 2, 12 and 13.
    // The decoder has to choose by the first byte.
    descriptor.sense = { 0x72, 0x05, 0x24, 0x01, 0, 0, 0, 0 };
    FakeAspi::Reply busy;
    busy.srbStatus = SS_ERR;
    busy.targetStatus = 0x08; // BUSY: no sense
    FakeAspi::Reply hang;
    hang.neverCompletes = true;
    struct Case {
        const char* what;
        FakeAspi::Reply reply;
        bool sense;
        int key, asc, ascq;
        bool noStatus, timedOut;
    };
    const Case cases[] = {
        { "fixed sense", fixed, true, 3, 0x0C, 0x00, false, false },
        { "descriptor sense", descriptor, true, 5, 0x24, 0x01, false, false },
        { "busy", busy, false, 0, 0, 0, false, false },
        { "time-out", hang, false, 0, 0, 0, true, true },
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake.replies = { c.reply };
        // Only "not zero" is checked, because the value depends on whether sense bytes came back.
        EXPECT_NE(device.sendCmd(kModeSense, 10, nullptr, 0, nullptr, 0, 0), 0);
        const ScsiCommandFailure& f = device.lastFailure();
        EXPECT_EQ(f.serial, device.commandCount());
        EXPECT_EQ(f.opcode, 0x5A);
        EXPECT_EQ(f.sense, c.sense);
        EXPECT_EQ(f.senseKey, c.key);
        EXPECT_EQ(f.asc, c.asc);
        EXPECT_EQ(f.ascq, c.ascq);
        // A zero status alone would look like success. After a time-out it means that no status
        // arrived, which is why timedOut is kept beside it.
        EXPECT_EQ(f.status == 0, c.noStatus);
        EXPECT_EQ(f.timedOut, c.timedOut);
    }
    // A good command leaves the failure as it was; selecting a device starts afresh.
    const unsigned long long failed = device.lastFailure().serial;
    fake.replies = { good };
    EXPECT_EQ(device.sendCmd(kTestUnitReady, 6, nullptr, 0, nullptr, 0, 0), 0);
    EXPECT_EQ(device.lastFailure().serial, failed);
    // The good command is counted although it leaves the failure alone, so a serial below the
    // count tells that the failure is not from the latest command.
    EXPECT_EQ(device.commandCount(), failed + 1);
    ASSERT_EQ(device.selectDevice(0), 1);
    EXPECT_EQ(device.lastFailure().serial, 0u);
}
