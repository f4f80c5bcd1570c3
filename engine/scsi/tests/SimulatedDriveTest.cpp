/*
 * Drives the scan, the command timeout and the sense report against simulated drives behind the
 * ASPI interface. Each test creates the simulation and adds its drives first, then scans or
 * selects a device by address, since both need the drives in place.
 */
#include "engine/drivers/DeviceDrivers.h"
#include "engine/scsi/ScsiDevice.h"
#include "engine/scsi/scsiTransp.h"
#include "platform/win/Clock.h"
#include "testing/LogCapture.h"
#include "testing/drive/SimAspi.h"

#include <gtest/gtest.h>

namespace
{
const unsigned char kTestUnitReady[6] = { 0 };
}

TEST(SimulatedDrives, ScanFindsThemWithTheirIdentity)
{
    testing_support::SimAspi sim;
    sim.addDrive("cdr");
    aspi::sim::DriveOptions options;
    options.vendor = "PLEXTOR";
    options.product = "CD-R   PX-W4824A";
    sim.addDrive("cdrw", options);

    CdrDeviceInfo* list = scanDevices("Morvell.drivers");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->next, nullptr);
    EXPECT_EQ(list->address, 0x000);
    EXPECT_EQ(list->deviceType, 5);
    EXPECT_STREQ(list->vendor, "CDSUITE");
    EXPECT_STREQ(list->product, "SIM CD-RW");
    // The second drive added sits at target 1, which is 0x100 in the address.
    EXPECT_EQ(list->next->address, 0x100);
    EXPECT_STREQ(list->next->product, "CD-R   PX-W4824A");
    EXPECT_EQ(list->next->next, nullptr);
    freeDeviceList(list);
}

TEST(SimulatedDrives, CommandThatNeverCompletesLeavesNothingPending)
{
    testing_support::SimAspi sim;
    auto& drive = sim.addDrive();
    platform::FakeClock clock;
    // No second thread moves the clock here, so the waits have to advance it for the timeout to
    // pass.
    clock.setAutoAdvanceWaits(true);
    ScsiDevice device;
    ASSERT_EQ(device.selectDevice(sim.address(0)), 1);
    aspi::sim::Fault hang;
    hang.kind = aspi::sim::Fault::Hang;
    hang.opcode = 0x00;
    // Added after selectDevice, so that the fault cannot catch a command sent while selecting. It
    // applies to one command: the same opcode succeeds at the end of the test.
    drive.addFault(hang);

    testing_support::LogCapture log;
    EXPECT_EQ(device.sendCmd(kTestUnitReady, 6, nullptr, 0, nullptr, 0, 1), 1);
    EXPECT_EQ(device.transport()->record()->errorClass, 3);
    EXPECT_TRUE(log.contains("Abort SCSI command completed", logDEBUG)) << log.dump();
    EXPECT_TRUE(drive.trace().back().pending);
    // The drive answers the next command at once.
    EXPECT_EQ(device.sendCmd(kTestUnitReady, 6, nullptr, 0, nullptr, 0, 1), 0);
}

TEST(SimulatedDrives, SenseOfTheDriveReachesTheEngine)
{
    testing_support::SimAspi sim;
    sim.addDrive();
    ScsiDevice device;
    ASSERT_EQ(device.selectDevice(sim.address(0)), 1);
    // START STOP UNIT with 0x02 in byte 4: the load/eject bit is set and the start bit clear,
    // which opens the tray.
    const unsigned char eject[6] = { 0x1B, 0, 0, 0, 0x02, 0 };
    ASSERT_EQ(device.sendCmd(eject, 6, nullptr, 0, nullptr, 0), 0);
    testing_support::LogCapture log;
    EXPECT_EQ(device.sendCmd(kTestUnitReady, 6, nullptr, 0, nullptr, 0, 1), 2);
    int count = 0;
    const unsigned char* sense = device.senseData(&count);
    EXPECT_EQ(count, 14);
    // The low four bits are the key, 2 for not ready; code 0x3A is "medium not present".
    EXPECT_EQ(sense[2] & 0x0F, 2);
    EXPECT_EQ(sense[12], 0x3A);
    EXPECT_TRUE(log.contains("medium not present - tray open", logWARN)) << log.dump();
}
