// The SG_IO backend carrying commands to simulated drives through the test kernel
// (testing/drive/SgKernel.h): request blocks in, SG_IO headers as the kernel fills them, and
// the kernel's failures as the layer reports them.
#include "platform/aspi/tests/SrbSupport.h"
#include "platform/win/Clock.h"
#include "testing/drive/SimAspi.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

using srbtest::send;
using Road = testing_support::SimAspi::Road;
using DriveTime = testing_support::SimAspi::DriveTime;

namespace
{

const std::vector<BYTE> kTestUnitReady = { 0, 0, 0, 0, 0, 0 };

std::vector<BYTE> cdb10(BYTE op, int allocation = 0, BYTE byte1 = 0, BYTE byte2 = 0)
{
    return { op, byte1, byte2, 0, 0, 0, 0, BYTE(allocation >> 8), BYTE(allocation), 0 };
}

// The last SG_IO of the kernel with that operation code.
testing_support::SgKernel::Call lastCall(testing_support::SgKernel& kernel, BYTE opcode)
{
    testing_support::SgKernel::Call found;
    for (const auto& c : kernel.calls())
        if (!c.cdb.empty() && c.cdb[0] == opcode)
            found = c;
    return found;
}

std::vector<std::string>& diagnostics()
{
    static std::vector<std::string> lines;
    return lines;
}

} // namespace

TEST(SgRoad, CommandsCarryTheirDataAndSenseThroughTheKernel)
{
    testing_support::SimAspi sim(DriveTime::Manual, Road::Sg);
    sim.addDrive("cdr");
    aspi::Manager& m = sim.manager();
    auto& kernel = sim.kernel();
    ASSERT_EQ(m.adapterCount(), 1);

    // Data in, shorter than asked: the identity, the rest of the buffer untouched.
    auto inquiry = send(m, 0, 0, { 0x12, 0, 0, 0, 96, 0 }, {}, 96);
    ASSERT_EQ(inquiry.status, SS_COMP);
    EXPECT_EQ(
        std::string(inquiry.data.begin() + 8, inquiry.data.begin() + 36), "CDSUITE SIM CD-RW       1.00");
    auto call = lastCall(kernel, 0x12);
    EXPECT_EQ(call.header.dxfer_direction, SG_DXFER_FROM_DEV);
    EXPECT_EQ(call.header.dxfer_len, 96u);
    EXPECT_EQ(call.header.resid, 60);
    EXPECT_EQ(call.header.info & SG_INFO_OK_MASK, SG_INFO_OK);

    // Data out: page 5 as sent comes back from MODE SENSE.
    auto page = send(m, 0, 0, cdb10(0x5A, 60, 0x08, 0x05), {}, 60);
    ASSERT_EQ(page.status, SS_COMP);
    std::vector<BYTE> list(page.data.begin(), page.data.begin() + 60);
    list[0] = list[1] = 0;
    list[8] &= 0x7F; // PS
    list[8 + 2] = (list[8 + 2] & 0xE0) | 0x02 | 0x10; // session-at-once, test write
    auto select = send(m, 0, 0, cdb10(0x55, 60, 0x10), list);
    ASSERT_EQ(select.status, SS_COMP) << select.key() << " " << select.asc();
    EXPECT_EQ(lastCall(kernel, 0x55).header.dxfer_direction, SG_DXFER_TO_DEV);
    auto again = send(m, 0, 0, cdb10(0x5A, 60, 0x08, 0x05), {}, 60);
    EXPECT_EQ(again.data[8 + 2] & 0x1F, 0x12);

    // No data.
    ASSERT_EQ(send(m, 0, 0, kTestUnitReady).status, SS_COMP);
    EXPECT_EQ(lastCall(kernel, 0x00).header.dxfer_direction, SG_DXFER_NONE);

    // CHECK CONDITION: the sense reaches the request block, the header says how.
    auto toc = send(m, 0, 0, cdb10(0x43, 100), {}, 100);
    EXPECT_EQ(toc.status, SS_ERR);
    EXPECT_EQ(toc.targetStatus, STATUS_CHKCOND);
    EXPECT_EQ(toc.key(), 0x05);
    EXPECT_EQ(toc.asc(), 0x24);
    call = lastCall(kernel, 0x43);
    EXPECT_EQ(call.header.status, 0x02);
    EXPECT_EQ(call.header.masked_status, 0x01);
    EXPECT_EQ(call.header.driver_status, 0x08);
    EXPECT_GT(call.header.sb_len_wr, 13);
    EXPECT_LE(call.header.sb_len_wr, call.header.mx_sb_len);
    EXPECT_EQ(call.header.info & SG_INFO_OK_MASK, SG_INFO_CHECK);
}

TEST(SgRoad, FailedSystemCallsAreTransportFailures)
{
    struct Case {
        const char* what;
        testing_support::SgKernel::Failure failure;
        BYTE status; // of the failing command
        BYTE after; // of the next command
    } cases[] = {
        { "an I/O error", { 0x00, 1, EIO, false }, SS_ERR, SS_COMP },
        { "the drive unplugged", { 0x00, 1, ENODEV, true }, SS_NO_DEVICE, SS_NO_DEVICE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::SimAspi sim(DriveTime::Manual, Road::Sg);
        sim.addDrive("cdr");
        sim.kernel().fail(sim.node(0), c.failure);
        EXPECT_EQ(send(sim.manager(), 0, 0, kTestUnitReady).status, SS_COMP);
        auto failed = send(sim.manager(), 0, 0, kTestUnitReady);
        EXPECT_EQ(failed.status, c.status);
        EXPECT_EQ(failed.targetStatus, 0);
        EXPECT_EQ(send(sim.manager(), 0, 0, { 0x12, 0, 0, 0, 36, 0 }, {}, 36).status, c.after);
    }
}

// The caller gives up after its time-out; the kernel's own time-out, later, ends the command and
// its error handling resets the drive, which says so on the next command.
TEST(SgRoad, ACommandThatNeverAnswersTimesOutAndTheDriveIsReset)
{
    platform::FakeClock clock;
    testing_support::SimAspi sim(DriveTime::Platform, Road::Sg);
    auto& drive = sim.addDrive("cdr");
    srbtest::setTimeouts(sim.manager(), 20);
    aspi::sim::Fault hang;
    hang.kind = aspi::sim::Fault::Hang;
    hang.opcode = 0x00;
    drive.addFault(hang);

    const ULONGLONG start = clock.now();
    auto hung = send(sim.manager(), 0, 0, kTestUnitReady, {}, 0, 20000);
    EXPECT_TRUE(hung.timedOut);
    EXPECT_EQ(hung.abortStatus, SS_COMP);
    EXPECT_EQ(hung.status, SS_ABORTED);
    EXPECT_GE(clock.now() - start, 20000u);

    auto reset = send(sim.manager(), 0, 0, kTestUnitReady);
    EXPECT_FALSE(reset.timedOut);
    ASSERT_EQ(reset.status, SS_ERR);
    EXPECT_EQ(reset.key(), 0x06);
    EXPECT_EQ(reset.asc(), 0x29);
    EXPECT_EQ(send(sim.manager(), 0, 0, kTestUnitReady).status, SS_COMP);

    const auto calls = sim.kernel().calls();
    auto first = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.cdb[0] == 0x00; });
    ASSERT_NE(first, calls.end());
    EXPECT_EQ(first->header.host_status, 0x03); // DID_TIME_OUT
    EXPECT_EQ(first->header.timeout, 25000u); // the caller's time-out and the layer's grace
    EXPECT_GE(first->header.duration, 25000u);
    EXPECT_EQ(first->header.info & SG_INFO_OK_MASK, SG_INFO_CHECK);
}

// A node that cannot be opened is left out with the kernel's reason; the other drive stays.
TEST(SgRoad, NodesThatCannotBeOpenedAreLeftOutWithTheReason)
{
    struct Case {
        int error;
        bool exclusive; // another program holds the node with O_EXCL
        bool group; // the message names the node's group
    } cases[] = {
        { EACCES, false, true },
        { EPERM, false, true },
        { ENOMEDIUM, false, false },
        { 0, true, false },
    };
    for (const Case& c : cases) {
        const int error = c.exclusive ? EBUSY : c.error;
        SCOPED_TRACE(std::strerror(error));
        testing_support::SimAspi sim(DriveTime::Manual, Road::Sg);
        if (c.exclusive)
            sim.kernel().holdExclusive(sim.node(0), true);
        else
            sim.kernel().refuseOpen(sim.node(0), c.error);
        diagnostics().clear();
        aspi::DiagnosticSink previous
            = aspi::setDiagnosticSink([](const std::string& text) { diagnostics().push_back(text); });
        sim.addDrive("cdr");
        sim.addDrive("cdr");
        aspi::setDiagnosticSink(previous);

        EXPECT_EQ(sim.manager().target(0, 0, 0), nullptr);
        EXPECT_NE(sim.manager().target(0, 1, 0), nullptr);
        ASSERT_FALSE(diagnostics().empty());
        const std::string& line = diagnostics().back();
        EXPECT_NE(line.find("cannot open " + sim.node(0) + " (0:0:0:0): " + std::strerror(error)),
            std::string::npos)
            << line;
        EXPECT_EQ(line.find("belongs to group") != std::string::npos, c.group) << line;
        EXPECT_EQ(sim.kernel().openCount(), 1);
    }
}
