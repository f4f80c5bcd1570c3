// The transport over the ASPI layer's own manager and its SG_IO backend, with the drive
// scripted at the ioctl: what a real drive's answers become on their way up.
#include "engine/scsi/ScsiDevice.h"
#include "engine/scsi/scsiTransp.h"
#include "platform/aspi/InProcess.h"
#include "platform/aspi/sg/SgBackend.h"
#include "platform/win/Clock.h"
#include "testing/LogCapture.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using testing_support::LogCapture;

namespace
{

const unsigned char kTestUnitReady[6] = { 0 };
// A READ(10) for one block: bytes 2 to 5 give the block address 0x1234, bytes 7 and 8 the count.
const unsigned char kRead10[10] = { 0x28, 0, 0, 0, 0x12, 0x34, 0, 0, 1, 0 };

// A CD-ROM drive at the ioctl: answers INQUIRY itself, every other command through
// `answer`; with `hold` set it keeps the next command until release().
struct ScriptedDrive : aspi::sg::SgSystem {
    std::function<void(sg_io_hdr_t*)> answer;
    // The mutex and cv carry the handshake between the thread inside sgIo and the test thread.
    // holding and released are never set back, so a drive can hold one command in its life; a
    // second hold would pass straight through.
    std::mutex mutex;
    std::condition_variable cv;
    bool hold = false, holding = false, released = false;

    int open(const std::string&, int& error) override
    {
        error = 0;
        return 7;
    }
    void close(int) override { }
    int sgIo(int, sg_io_hdr_t* h, int& error) override
    {
        error = 0;
        // INQUIRY is answered ahead of the hold, so identifying the drive cannot block or run into
        // a scripted answer.
        if (h->cmdp[0] == 0x12) {
            unsigned char* d = static_cast<unsigned char*>(h->dxferp);
            std::memset(d, ' ', h->dxfer_len);
            d[0] = 0x05;
            // 31 is the 36-byte reply less its first five bytes. The text below fills vendor (8),
            // product (16) and revision (4), 28 bytes from offset 8, so the request's buffer must
            // have room for at least 36.
            d[4] = 31;
            std::memcpy(d + 8, "TESTCO  CD-ROM DRIVE    1.00", 28);
            return 0;
        }
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (hold) {
                holding = true;
                cv.notify_all();
                // Waiting gives up the mutex, which lets release() and waitHolding() take it. The
                // enclosing block ends before the answer runs, so the script executes without the
                // lock.
                cv.wait(lock, [this] { return released; });
                hold = false;
            }
        }
        if (answer)
            answer(h);
        return 0;
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        cv.notify_all();
    }
    void waitHolding()
    {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait(lock, [this] { return holding; });
    }
};

// Builds one adapter with one target at { 0, 0 }. The 7 is the descriptor open() returns, and the
// 5 equals the type byte of the scripted INQUIRY.
std::shared_ptr<aspi::Manager> managerWith(const std::shared_ptr<ScriptedDrive>& drive)
{
    std::vector<aspi::Adapter> adapters(1);
    adapters[0].identifier = "scripted";
    adapters[0].targets[{ 0, 0 }] = std::make_shared<aspi::sg::SgTarget>(drive, 7, 5);
    return std::make_shared<aspi::Manager>(std::move(adapters));
}

} // namespace

TEST(AspiLayer, DescriptorSenseFromTheKernelReachesTheEngineAsFourteenFixedBytes)
{
    auto drive = std::make_shared<ScriptedDrive>();
    // Declared before the device, so that it is destroyed after it.
    aspi::InProcessLibrary library(managerWith(drive));
    ScsiDevice device;
    ASSERT_EQ(device.selectDevice(0), 1);
    EXPECT_STREQ(device.vendor, "TESTCO");
    EXPECT_STREQ(device.product, "CD-ROM DRIVE");

    // Byte 7 of the sense counts what follows the 8-byte header: 12 bytes of information
    // descriptor and 4 of the unit descriptor make 16, so 24 bytes are written in all.
    drive->answer = [](sg_io_hdr_t* h) {
        // Medium error, unrecovered L-EC at block 0x1234, with a FRU code that the 14
        // bytes ASPI hands over cannot carry.
        const uint8_t sense[] = {
            0x72, 0x03, 0x11, 0x05, 0, 0, 0, 16, //
            0x00, 0x0A, 0x80, 0, 0, 0, 0, 0, 0x00, 0x00, 0x12, 0x34, // information
            0x03, 0x02, 0x00, 0x42, // field replaceable unit
        };
        std::memcpy(h->sbp, sense, sizeof sense);
        h->sb_len_wr = sizeof sense;
        // Status 0x02 is CHECK CONDITION, and driver status 0x08 tells that sense data was stored.
        // The residual equals the whole request: no data was transferred.
        h->status = 0x02;
        h->driver_status = 0x08;
        h->resid = static_cast<int>(h->dxfer_len);
    };
    LogCapture log;
    unsigned char data[2048];
    EXPECT_EQ(device.sendCmd(kRead10, 10, nullptr, 0, data, sizeof data), 2);
    int count = 0;
    const unsigned char* sense = device.senseData(&count);
    EXPECT_EQ(count, 14);
    // Two bytes more than the reported count are compared. Byte 14 is where fixed-format sense
    // keeps the FRU code, so its zero shows that 0x42 was dropped.
    const unsigned char expected[16] = { 0xF0, 0, 0x03, 0, 0, 0x12, 0x34, 10, 0, 0, 0, 0, 0x11, 0x05, 0, 0 };
    EXPECT_EQ(
        std::vector<unsigned char>(sense, sense + 16), std::vector<unsigned char>(expected, expected + 16));
    EXPECT_EQ(device.transport()->record()->status[0], STATUS_CHKCOND);
    EXPECT_TRUE(log.contains("Sense Code: 0x11 Qual 0x05 (l-ec uncorrectable error) Fru 0x0", logWARN))
        << log.dump();
    // 4660 is 0x1234, and it counts as valid because 0xF0 is response code 0x70 with bit 7 set.
    EXPECT_TRUE(log.contains("Sense flags: Blk 4660 (valid) ", logWARN));
}

TEST(AspiLayer, DriveThatHoldsACommandIsGivenUpAfterTheTimeoutAndServesTheNextOne)
{
    auto drive = std::make_shared<ScriptedDrive>();
    aspi::InProcessLibrary library(managerWith(drive));
    platform::FakeClock clock;
    ScsiDevice device;
    ASSERT_EQ(device.selectDevice(0), 1);

    drive->hold = true;
    // A read that gets through leaves 0xEE in its buffer, so a zero in data means that nothing was
    // delivered.
    drive->answer = [](sg_io_hdr_t* h) {
        if (h->dxfer_direction == SG_DXFER_FROM_DEV)
            std::memset(h->dxferp, 0xEE, h->dxfer_len);
    };
    std::atomic<bool> done { false };
    int result = -1, errorClass = -1;
    std::vector<testing_support::LogLine> lines;
    unsigned char data[2048] = {};
    // sendCmd blocks until it gives up, so it needs its own thread while the test moves the clock.
    // The log lines are copied out because the capture ends with the lambda, and done is set last.
    std::thread caller([&] {
        LogCapture log;
        result = device.sendCmd(kRead10, 10, nullptr, 0, data, sizeof data);
        errorClass = device.transport()->record()->errorClass;
        lines = log.lines;
        done = true;
    });
    // The clock stands still until the drive has the command, so the whole measured time falls
    // while the command is outstanding.
    drive->waitHolding();
    ULONGLONG start = clock.now();
    // Steps of 500 need at least 40 rounds to reach the 20000 expected below.
    while (!done) {
        clock.advance(500);
        std::this_thread::yield();
    }
    caller.join();

    EXPECT_EQ(result, 1);
    EXPECT_EQ(errorClass, 3);
    EXPECT_GE(clock.now() - start, 20000u);
    int aborts = 0;
    bool reported = false;
    for (const auto& l : lines) {
        // Counted rather than flagged, so that a repeated abort would fail the test.
        aborts += l.text == "Attempting to abort SCSI command";
        reported |= l.text.find("vqCDRengine: scsi sendcmd: cmd timeout after") != std::string::npos;
    }
    EXPECT_EQ(aborts, 1);
    EXPECT_TRUE(reported);
    EXPECT_EQ(data[0], 0); // the given-up command never delivers

    // The drive finishes the abandoned command late; the next command is its own.
    drive->release();
    drive->answer = nullptr;
    EXPECT_EQ(device.sendCmd(kTestUnitReady, 6, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(data[0], 0);
}
