/*
 * Creates drivers by name and checks which class, options and device come out, and which names are
 * refused. A test can swap a name's constructor for one that makes a FakeDriver, so that the
 * lookup is checked apart from the real classes. The constructors outlast a single test, so
 * ConstructorOverride puts the factory's own one back when it leaves scope.
 */
#include "engine/drivers/DriverFactory.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/drivers/DriverTable.h"
#include "engine/scsi/ScsiDevice.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{

class FakeDriver : public CdrDriverCommon
{
public:
    FakeDriver(ScsiDevice* device, int options)
        : CdrDriverCommon(device, options)
    {
        driverName_ = "Fake driver";
    }
};

// The caller owns the result; the tests hold it in a unique_ptr.
CdrDriverCommon* makeFake(ScsiDevice* device, int options)
{
    return new FakeDriver(device, options);
}

// Restores the factory's own constructor of a name when the test ends.
struct ConstructorOverride {
    ConstructorOverride(const char* theName, DriverConstructor constructor)
        : name(theName)
    {
        EXPECT_TRUE(setDriverConstructor(theName, constructor));
    }
    // A null constructor brings back the factory's own one. The name is kept as a pointer, so the
    // string must outlive this object, as a literal does.
    ~ConstructorOverride() { setDriverConstructor(name, nullptr); }
    const char* name;
};

} // namespace

TEST(DriverFactory, NamesAreFoundWithoutRegardToCase)
{
    ConstructorOverride fake("toshiba", &makeFake);
    ScsiDevice device;
    std::unique_ptr<CdrDriverCommon> driver(createDriver("ToShIbA", 0x20, &device));
    ASSERT_NE(driver, nullptr);
    EXPECT_STREQ(driver->driverName(), "Fake driver");
    EXPECT_EQ(driver->options(), 0x20);
    EXPECT_EQ(driver->scsiDevice(), &device);
}

TEST(DriverFactory, UnknownOrMissingNamesGiveNoDriver)
{
    testing_support::LogCapture log;
    // Null and empty names fail quietly. This has to be checked before the unknown name below adds
    // its error to the same log.
    EXPECT_EQ(createDriver(nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(createDriver("", 0, nullptr), nullptr);
    EXPECT_TRUE(log.lines.empty()) << log.dump();

    EXPECT_EQ(createDriver("generic-scsi", 0, nullptr), nullptr);
    EXPECT_TRUE(log.contains("Unknown driver \"generic-scsi\".", logERR)) << log.dump();
    // An override can replace a listed name but not add a new one.
    EXPECT_FALSE(setDriverConstructor("generic-scsi", &makeFake));
}

TEST(DriverFactory, EveryListedNameCreatesItsOwnDriverClass)
{
    // Each name makes its class, known by the display name the class sets.
    struct Case {
        const char* name;
        const char* driverName;
    };
    // In the order of driverNames(), since the loop pairs the two by index. A new driver needs a
    // row here and both counts of 12 raised.
    const Case cases[] = {
        { "cdd2600", "CDD2600 - Version 1.1" },
        { "generic-mmc", "Generic SCSI-3/MMC - Version 2.0" },
        { "generic-mmc-raw", "Generic SCSI-3/MMC (raw writing) - Version 2.0" },
        { "plextor", "Plextor CD-ROM Reader - Version 1.1" },
        { "plextor-scan", "Plextor CD-ROM Reader (scanning) - Version 1.0" },
        { "ricoh-mp6200", "Ricoh MP6200 - Version 0.1(alpha)" },
        { "sony-cdu920", "Sony CDU920 - Version 0.1 (data) (alpha)" },
        { "sony-cdu948", "Sony CDU948 - Version 0.1 (data) (alpha)" },
        { "taiyo-yuden", "Taiyo-Yuden - Version 0.1(alpha)" },
        { "teac-cdr55", "Teac CD-R50/55 - Version 0.1 (data)" },
        { "toshiba", "Toshiba CD-ROM Reader - Version 0.1" },
        { "yamaha-cdr10x", "Yamaha CDR10x - Version 0.5 (data)" },
    };
    ScsiDevice device;
    int listed = 0;
    for (const char* const* name = driverNames(); *name; ++name, ++listed) {
        // Stops before cases is indexed past its end; the check after the loop catches a list that
        // is too short.
        ASSERT_LT(listed, 12);
        EXPECT_STREQ(*name, cases[listed].name);
        testing_support::LogCapture log;
        std::unique_ptr<CdrDriverCommon> driver(createDriver(*name, 0, &device));
        ASSERT_NE(driver, nullptr) << *name << "\n" << log.dump();
        EXPECT_STREQ(driver->driverName(), cases[listed].driverName);
        EXPECT_EQ(driver->scsiDevice(), &device);
        for (const auto& line : log.lines)
            EXPECT_EQ(line.level, logDEBUG) << *name << "\n" << log.dump();
    }
    EXPECT_EQ(listed, 12);
}
