/*
 * Drives the ASPI manager with scripted devices instead of real ones and checks what a host
 * program would see in its request blocks, buffers and events. Each test builds a fixture with two
 * adapters, sets how a target should behave, fills a request block and passes it to send. A target
 * can finish within the call, run on a worker, wait there until the test releases it, or leave its
 * command pending. The flags on the target are set before the command is sent, and the events tell
 * the test when results may be read.
 */
#include "platform/aspi/AspiManager.h"
#include "platform/win/Sync.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

using namespace aspi;

namespace
{

// A target whose answers the test scripts; optionally runs on a worker and blocks until
// released, or leaves its command pending.
struct ScriptedTarget : Target {
    bool worker = false;
    bool hang = false;
    bool blockUntilReleased = false;
    std::vector<uint8_t> reply;
    int abortedCount = 0;
    uint32_t timeoutMs = 0;
    std::mutex mutex;
    std::condition_variable cv;
    bool released = false, started = false;

    // The settings are tried in a fixed order: waiting for release, then hanging, then the
    // scripted error, then the reply. True means the command is finished; false leaves it pending
    // until it is aborted.
    bool execute(ScsiCommand& c) override
    {
        if (blockUntilReleased) {
            std::unique_lock<std::mutex> lock(mutex);
            // Announces that the command is under way before waiting, so that waitStarted returns
            // at a known point. The wait gives up the mutex, which release needs.
            started = true;
            cv.notify_all();
            cv.wait(lock, [this] { return released; });
        }
        if (hang)
            return false;
        // No real command is meant by 0x99 in the last CDB byte; a test puts it there to ask for
        // this error.
        if (c.cdb[0] == 0x00 && c.cdb[5] == 0x99) {
            c.setCheckCondition(0x02, 0x3A, 0x00);
            c.sense[15] = 0x77; // beyond what ASPI hands over
            return true;
        }
        // Copies no more than the buffer takes, and leaves the bytes after a short reply
        // untouched. Whatever a test finds there comes from the manager.
        if (c.direction == ScsiCommand::In)
            std::memcpy(c.data, reply.data(), std::min<size_t>(reply.size(), c.dataLength));
        return true;
    }
    void aborted(const ScsiCommand&) override { ++abortedCount; }
    bool runsOnWorker() const override { return worker; }
    void setTimeoutMs(uint32_t ms) override { timeoutMs = ms; }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Stays set once given, so later commands to this target no longer wait.
        released = true;
        cv.notify_all();
    }
    void waitStarted()
    {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [this] { return started; });
    }
};

// Builds a 6-byte command for LUN 0 that asks for event notification. Any length makes it a read;
// without one no direction is set. The event itself is left empty for the caller to fill in.
SRB_ExecSCSICmd request(int bus, int target, uint8_t opcode, BYTE* buffer = nullptr, DWORD length = 0)
{
    SRB_ExecSCSICmd s;
    std::memset(&s, 0, sizeof s);
    s.SRB_Cmd = SC_EXEC_SCSI_CMD;
    s.SRB_HaId = BYTE(bus);
    s.SRB_Target = BYTE(target);
    s.SRB_CDBLen = 6;
    s.CDBByte[0] = opcode;
    s.SRB_SenseLen = SENSE_LEN;
    s.SRB_BufPointer = buffer;
    s.SRB_BufLen = length;
    s.SRB_Flags = SRB_EVENT_NOTIFY | (length ? SRB_DIR_IN : 0);
    return s;
}

// An adapter's place in the vector is its number in the requests, so target a is reached as
// adapter 0, target 3, and b as adapter 1, target 0. The fixture shares ownership of both targets,
// so tests can still script them after the adapters have moved into the manager.
struct Fixture {
    std::shared_ptr<ScriptedTarget> a = std::make_shared<ScriptedTarget>();
    std::shared_ptr<ScriptedTarget> b = std::make_shared<ScriptedTarget>();
    std::unique_ptr<Manager> manager;
    Fixture()
    {
        std::vector<Adapter> adapters(2);
        adapters[0].identifier = "first";
        adapters[0].targets[{ 3, 0 }] = a;
        adapters[1].identifier = "second";
        adapters[1].targets[{ 0, 0 }] = b;
        manager = std::make_unique<Manager>(std::move(adapters));
        manager->setNotifier(&SetEvent);
    }
};

} // namespace

TEST(AspiManager, SupportInfoAndAdapterInquiry)
{
    Fixture f;
    // The status sits in the second byte and the number of adapters in the lowest, here 0x0102.
    EXPECT_EQ(f.manager->supportInfo(), DWORD(SS_COMP << 8 | 2));
    SRB_HAInquiry s;
    // The command code stays at zero, which is the code of the adapter inquiry.
    std::memset(&s, 0, sizeof s);
    s.SRB_HaId = 1;
    EXPECT_EQ(f.manager->send(reinterpret_cast<LPSRB>(&s)), DWORD(SS_COMP));
    EXPECT_EQ(s.HA_Count, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.HA_Identifier), 6), "second");
    s.SRB_HaId = 2;
    EXPECT_EQ(f.manager->send(reinterpret_cast<LPSRB>(&s)), DWORD(SS_INVALID_HA));

    Manager none({});
    EXPECT_EQ(none.supportInfo(), DWORD(SS_NO_ADAPTERS << 8));
}

TEST(AspiManager, RequestsThatCannotBeCarriedOut)
{
    Fixture f;
    struct Case {
        const char* name;
        SRB_ExecSCSICmd srb;
        BYTE status;
    };
    BYTE buffer[8];
    // Every row addresses adapter 0, target 3 unless the address is what is wrong with it. The two
    // lines after the table alter rows 2 and 3 by index, so the order of rows matters.
    Case cases[] = {
        { "no adapter", request(5, 0, 0), SS_INVALID_HA },
        { "no device", request(0, 4, 0), SS_NO_DEVICE },
        { "cdb too long", request(0, 3, 0), SS_INVALID_SRB },
        { "both directions", request(0, 3, 0x28, buffer, 8), SS_INVALID_SRB },
        { "no buffer", request(0, 3, 0x28, nullptr, 8), SS_INVALID_SRB },
        { "buffer too big", request(0, 3, 0x28, buffer, Manager::kMaxTransfer + 1), SS_BUFFER_TO_BIG },
    };
    // One byte more than the 16 that the block has room for.
    cases[2].srb.SRB_CDBLen = 17;
    cases[3].srb.SRB_Flags |= SRB_DIR_OUT;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The refusal must show in the return value and in the block itself, since a host may look
        // at either.
        EXPECT_EQ(f.manager->send(reinterpret_cast<LPSRB>(&c.srb)), DWORD(c.status));
        EXPECT_EQ(c.srb.SRB_Status, c.status);
    }
}

TEST(AspiManager, CompletionSignalsTheEventAndHandsOverFourteenSenseBytes)
{
    Fixture f;
    f.b->worker = true;
    f.b->reply = { 1, 2, 3, 4 };
    // A manual-reset event that starts unsignalled. It stays signalled after a wait, hence the
    // ResetEvent before the second command.
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    BYTE data[8];
    // The filler makes a difference between bytes the manager cleared and bytes nobody wrote.
    std::memset(data, 0xEE, sizeof data);
    SRB_ExecSCSICmd s = request(1, 0, 0x12, data, 8);
    s.SRB_PostProc = event;
    EXPECT_EQ(f.manager->send(reinterpret_cast<LPSRB>(&s)), DWORD(SS_PENDING));
    ASSERT_EQ(WaitForSingleObject(event, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(s.SRB_Status, SS_COMP);
    // The whole buffer comes from the command: what the device did not send is zero.
    EXPECT_EQ(std::vector<BYTE>(data, data + 8), (std::vector<BYTE> { 1, 2, 3, 4, 0, 0, 0, 0 }));

    ResetEvent(event);
    SRB_ExecSCSICmd c = request(1, 0, 0x00);
    c.CDBByte[5] = 0x99;
    c.SRB_PostProc = event;
    f.manager->send(reinterpret_cast<LPSRB>(&c));
    ASSERT_EQ(WaitForSingleObject(event, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(c.SRB_Status, SS_ERR);
    EXPECT_EQ(c.SRB_TargStat, STATUS_CHKCOND);
    EXPECT_EQ(c.SenseArea[12], 0x3A);
    EXPECT_EQ(c.SenseArea[14], 0);
    EXPECT_EQ(c.SenseArea[15], 0); // the sixteenth byte is not handed over
    CloseHandle(event);
}

TEST(AspiManager, AbortedCommandIsNeverTouchedAgain)
{
    Fixture f;
    f.b->worker = true;
    f.b->blockUntilReleased = true;
    f.b->reply = { 9, 9, 9, 9 };
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    BYTE data[4] = { 0xEE, 0xEE, 0xEE, 0xEE };
    SRB_ExecSCSICmd s = request(1, 0, 0x12, data, 4);
    s.SRB_PostProc = event;
    EXPECT_EQ(f.manager->send(reinterpret_cast<LPSRB>(&s)), DWORD(SS_PENDING));
    // Without this the abort could arrive while the command is still queued, and the late finish
    // would not be tested.
    f.b->waitStarted();

    SRB_Abort abort;
    std::memset(&abort, 0, sizeof abort);
    abort.SRB_Cmd = SC_ABORT_SRB;
    abort.SRB_HaId = 1;
    abort.SRB_ToAbort = &s;
    EXPECT_EQ(f.manager->send(reinterpret_cast<LPSRB>(&abort)), DWORD(SS_COMP));
    EXPECT_EQ(s.SRB_Status, SS_ABORTED);

    // The device finishes late: the block, the buffer and the event stay as they were.
    f.b->release();
    // The second command acts as a marker: the worker takes it up only after finishing the first,
    // so its completion proves that the late result has already been dealt with.
    SRB_ExecSCSICmd next = request(1, 0, 0x00);
    HANDLE nextEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    next.SRB_PostProc = nextEvent;
    f.b->blockUntilReleased = false;
    f.manager->send(reinterpret_cast<LPSRB>(&next));
    ASSERT_EQ(WaitForSingleObject(nextEvent, 10000), WAIT_OBJECT_0); // the worker has moved on
    EXPECT_EQ(s.SRB_Status, SS_ABORTED);
    EXPECT_EQ(std::vector<BYTE>(data, data + 4), (std::vector<BYTE> { 0xEE, 0xEE, 0xEE, 0xEE }));
    // A timeout of zero only asks for the state, so this shows that the aborted command did not
    // signal its event.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);

    // A block that is not pending cannot be aborted.
    EXPECT_EQ(f.manager->send(reinterpret_cast<LPSRB>(&abort)), DWORD(SS_ABORT_FAIL));
    CloseHandle(event);
    CloseHandle(nextEvent);
}

TEST(AspiManager, HangingCommandStaysPendingUntilAborted)
{
    Fixture f;
    // Target a does not run on a worker, so execute returns false during send itself, and the
    // request must still be reported as pending.
    f.a->hang = true;
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    SRB_ExecSCSICmd s = request(0, 3, 0x00);
    s.SRB_PostProc = event;
    EXPECT_EQ(f.manager->send(reinterpret_cast<LPSRB>(&s)), DWORD(SS_PENDING));
    EXPECT_EQ(s.SRB_Status, SS_PENDING);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    SRB_Abort abort;
    std::memset(&abort, 0, sizeof abort);
    abort.SRB_Cmd = SC_ABORT_SRB;
    abort.SRB_ToAbort = &s;
    EXPECT_EQ(f.manager->send(reinterpret_cast<LPSRB>(&abort)), DWORD(SS_COMP));
    EXPECT_EQ(s.SRB_Status, SS_ABORTED);
    // The target is told of the abort exactly once.
    EXPECT_EQ(f.a->abortedCount, 1);
    CloseHandle(event);
}

TEST(AspiManager, TimeoutsReachTheAddressedTargets)
{
    Fixture f;
    SRB_GetSetTimeouts t;
    std::memset(&t, 0, sizeof t);
    t.SRB_Cmd = SC_GETSET_TIMEOUTS;
    // 0xFF in the adapter, target and LUN fields addresses all of them, and SRB_DIR_OUT means the
    // value is being set.
    t.SRB_HaId = 0xFF;
    t.SRB_Target = 0xFF;
    t.SRB_Lun = 0xFF;
    t.SRB_Flags = SRB_DIR_OUT;
    t.SRB_Timeout = 40;
    EXPECT_EQ(f.manager->send(reinterpret_cast<LPSRB>(&t)), DWORD(SS_COMP));
    // The timeout is given in half seconds: 40 becomes 20000 ms, and the 10 below becomes 5000 ms.
    EXPECT_EQ(f.a->timeoutMs, 20000u);
    EXPECT_EQ(f.b->timeoutMs, 20000u);
    // Only the adapter is narrowed down; target and LUN keep 0xFF. The first adapter's target must
    // keep its earlier value.
    t.SRB_HaId = 1;
    t.SRB_Timeout = 10;
    f.manager->send(reinterpret_cast<LPSRB>(&t));
    EXPECT_EQ(f.a->timeoutMs, 20000u);
    EXPECT_EQ(f.b->timeoutMs, 5000u);
}
