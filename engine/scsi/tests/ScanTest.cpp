/*
 * Runs the bus scan and the device list built on it against a fake ASPI library. scanScsiBus
 * yields a null-terminated array of records for the devices that answered, while scanDevices keeps
 * the CD types and gives them drivers through a replaceable set of table functions. A test creates
 * its fake first, installs its tables before scanning and puts null back afterwards, so that they
 * do not carry over into the next test. Both results belong to the caller and have their own
 * freeing function.
 */
#include "engine/drivers/DeviceDrivers.h"
#include "engine/scsi/DeviceScan.h"
#include "testing/LogCapture.h"
#include "testing/drive/FakeAspi.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Two adapters: a disk, a CD-ROM, a recorder and an empty LUN behind a phantom on bus 0;
// a CD-ROM on bus 1.
void addTwoAdapters(FakeAspi& fake)
{
    fake.addDevice(0, 0, 0, 0x00, "DISKCO", "HARD DISK");
    fake.addDevice(0, 3, 0, 0x05, "CDROMCO", "READER");
    // The low five bits are the device type and the upper three the qualifier: 0x7F is qualifier 3
    // with type 31.
    fake.addDevice(0, 3, 1, 0x7F); // no device at this LUN
    fake.addDevice(0, 4, 0, 0x06, "SCANCO", "SCANNER");
    fake.addDevice(0, 5, 0, 0x04, "WORMCO", "RECORDER");
    // 0x25 is 0x20 plus type 5. Masking off the qualifier alone would make this a CD-ROM, but the
    // scan is expected to report 31.
    fake.addDevice(0, 5, 1, 0x25); // qualifier 1: a phantom of the recorder
    fake.addDevice(1, 0, 0, 0x05, "PLEXTOR", "CD-R   PX-W4824A", "1.04");
}

// The pointers still belong to the list and dangle once freeDeviceList has run.
std::vector<CdrDeviceInfo*> nodes(CdrDeviceInfo* list)
{
    std::vector<CdrDeviceInfo*> v;
    for (; list; list = list->next)
        v.push_back(list);
    return v;
}

// A table that knows PLEXTOR for reading and writing and CDROMCO for reading only.
struct TestTables {
    // The handles are addresses of two static ints whose values are never used; lookup tells
    // reading from writing by comparing the address.
    static void* build(int write, const char* file)
    {
        lastFile() = file ? file : "";
        return write ? &writeTable() : &readTable();
    }
    static int lookup(
        void* table, const char* vendor, const char* product, const char** driver, int* options, int* quality)
    {
        *quality = 1;
        // Quality 3 stands for a product match, 2 for the vendor alone. With no match, lookup
        // returns 0 and leaves the quality at 1.
        if (!std::strcmp(vendor, "PLEXTOR")) {
            *quality = std::strstr(product, "PX-W4824") ? 3 : 2;
            *driver = table == &writeTable() ? "generic-mmc" : "plextor";
            *options = table == &writeTable() ? 0x10 : 0x20;
            return 1;
        }
        if (!std::strcmp(vendor, "CDROMCO") && table == &readTable()) {
            *quality = 2;
            *driver = "cdrom-reader";
            *options = 4;
            return 1;
        }
        return 0;
    }
    static void destroy(void* table) { ++destroyed(table == &writeTable()); }

    static int& readTable()
    {
        static int t;
        return t;
    }
    static int& writeTable()
    {
        static int t;
        return t;
    }
    static std::string& lastFile()
    {
        static std::string f;
        return f;
    }
    // Index 0 counts the read table, 1 the write table. The counts are never reset, so the
    // expected value of 1 holds only while a single scan in the process has destroyed these
    // tables.
    static int& destroyed(bool write)
    {
        static int counts[2];
        return counts[write];
    }
};
const DriverTableOps kTestTables = { &TestTables::build, &TestTables::lookup, &TestTables::destroy };

// Tables in which nothing matches.
void* emptyBuild(int, const char*)
{
    // A non-null handle: the table exists but has no rows that match.
    static int table;
    return &table;
}
int emptyLookup(void*, const char*, const char*, const char**, int*, int* quality)
{
    *quality = 1;
    return 0;
}
void emptyDestroy(void*)
{
}
const DriverTableOps kEmptyTables = { &emptyBuild, &emptyLookup, &emptyDestroy };

} // namespace

TEST(DeviceScan, BusScanAsksEveryAddressInOrder)
{
    FakeAspi fake(2);
    addTwoAdapters(fake);
    testing_support::LogCapture log;
    ScannedDevice** all = scanScsiBus();
    ASSERT_NE(all, nullptr);
    std::vector<std::tuple<int, int, int, int>> found;
    // The fields are copied out because the records are freed before the comparison.
    for (ScannedDevice** d = all; *d; ++d)
        found.emplace_back((*d)->bus, (*d)->target, (*d)->lun, (*d)->type);
    freeScannedDevices(all);
    std::vector<std::tuple<int, int, int, int>> expected = { { 0, 0, 0, 0 }, { 0, 3, 0, 5 }, { 0, 3, 1, 31 },
        { 0, 4, 0, 6 }, { 0, 5, 0, 4 }, { 0, 5, 1, 31 }, { 1, 0, 0, 5 } };
    EXPECT_EQ(found, expected);
    // Two adapters with 16 targets of 8 LUNs each make 256 commands. A scan that skipped the other
    // LUNs of an empty target would send fewer.
    EXPECT_EQ(fake.commands.size(), 2u * 16 * 8); // every address, empty ones included
    EXPECT_TRUE(log.contains("inquiry: scsi sendcmd: fatal error")); // empty addresses are reported
}

TEST(DeviceScan, CdDrivesGetDefaultDriversWithoutTables)
{
    FakeAspi fake(2);
    addTwoAdapters(fake);
    setDriverTableOps(&kEmptyTables);
    CdrDeviceInfo* list = scanDevices("/nowhere/Morvell.drivers");
    setDriverTableOps(nullptr);
    auto v = nodes(list);
    // Of seven answering addresses three remain, those of type 5 or 4; the disk, the scanner and
    // the two entries of type 31 are left out.
    ASSERT_EQ(v.size(), 3u);
    // The target starts at bit 8 and the bus at bit 16: 0x300 is target 3 on bus 0, and 0x10000
    // below is target 0 on bus 1.
    EXPECT_EQ(v[0]->address, 0x300);
    EXPECT_EQ(v[0]->deviceType, 5);
    EXPECT_STREQ(v[0]->vendor, "CDROMCO");
    EXPECT_EQ(v[1]->address, 0x500);
    EXPECT_EQ(v[1]->deviceType, 4);
    EXPECT_EQ(v[2]->address, 0x10000);
    EXPECT_STREQ(v[2]->product, "CD-R   PX-W4824A");
    EXPECT_STREQ(v[2]->revision, "1.04");
    for (CdrDeviceInfo* n : v) {
        EXPECT_STREQ(n->readDriver, "generic-mmc");
        EXPECT_STREQ(n->writeDriver, "generic-mmc-raw");
        EXPECT_EQ(n->readOptions, 0);
        EXPECT_EQ(n->writeOptions, 0);
        EXPECT_EQ(n->matchQuality, 1);
    }
    freeDeviceList(list);
}

TEST(DeviceScan, DriversComeFromTheTables)
{
    FakeAspi fake(2);
    addTwoAdapters(fake);
    setDriverTableOps(&kTestTables);
    CdrDeviceInfo* list = scanDevices("/x/Morvell.drivers");
    setDriverTableOps(nullptr);
    auto v = nodes(list);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(TestTables::lastFile(), "/x/Morvell.drivers");
    // CDROMCO: read row found, write table has none; the quality is the write lookup's.
    EXPECT_STREQ(v[0]->readDriver, "cdrom-reader");
    EXPECT_EQ(v[0]->readOptions, 4);
    EXPECT_STREQ(v[0]->writeDriver, "generic-mmc-raw");
    EXPECT_EQ(v[0]->matchQuality, 1);
    EXPECT_STREQ(v[2]->readDriver, "plextor");
    EXPECT_EQ(v[2]->readOptions, 0x20);
    EXPECT_STREQ(v[2]->writeDriver, "generic-mmc");
    EXPECT_EQ(v[2]->writeOptions, 0x10);
    // The product contains "PX-W4824", which lookup rates 3 in both tables.
    EXPECT_EQ(v[2]->matchQuality, 3);
    EXPECT_EQ(TestTables::destroyed(false), 1);
    EXPECT_EQ(TestTables::destroyed(true), 1);
    freeDeviceList(list);
}

TEST(DeviceScan, WithoutCdDevicesNoTableIsRead)
{
    FakeAspi fake(1);
    fake.addDevice(0, 0, 0, 0x00);
    setDriverTableOps(&kTestTables);
    // build overwrites this text whenever it runs, so finding it unchanged proves that no table
    // was built.
    TestTables::lastFile() = "untouched";
    EXPECT_EQ(scanDevices("/x/Morvell.drivers"), nullptr);
    setDriverTableOps(nullptr);
    EXPECT_EQ(TestTables::lastFile(), "untouched");
}

TEST(DeviceScan, NoAspiGivesNoDevices)
{
    // No fake is registered yet at this point; the second check has a library that loads but
    // reports no adapters.
    EXPECT_EQ(scanScsiBus(), nullptr);
    FakeAspi fake(0, SS_NO_ADAPTERS);
    EXPECT_EQ(scanDevices("Morvell.drivers"), nullptr);
}
