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

CdrDriverCommon* makeFake(ScsiDevice* device, int options)
{
    return new FakeDriver(device, options);
}

// Restores the factory's own constructor of a name when the test ends.
struct ConstructorOverride {
    ConstructorOverride(const char* name, DriverConstructor constructor)
        : name(name)
    {
        EXPECT_TRUE(setDriverConstructor(name, constructor));
    }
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
    EXPECT_EQ(createDriver(nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(createDriver("", 0, nullptr), nullptr);
    EXPECT_TRUE(log.lines.empty()) << log.dump();

    EXPECT_EQ(createDriver("generic-scsi", 0, nullptr), nullptr);
    EXPECT_TRUE(log.contains("Unknown driver \"generic-scsi\".", logERR)) << log.dump();
    EXPECT_FALSE(setDriverConstructor("generic-scsi", &makeFake));
}

TEST(DriverFactory, EveryListedNameCreatesItsDriverOrSaysItIsMissing)
{
    ScsiDevice device;
    for (const char* const* name = driverNames(); *name; ++name) {
        testing_support::LogCapture log;
        std::unique_ptr<CdrDriverCommon> driver(createDriver(*name, 0, &device));
        if (driver) {
            EXPECT_NE(driver->driverName(), nullptr) << *name;
            for (const auto& line : log.lines)
                EXPECT_EQ(line.level, logDEBUG) << *name << "\n" << log.dump();
        } else {
            EXPECT_TRUE(log.contains("is not available in this build.", logERR)) << *name << "\n"
                                                                                 << log.dump();
        }
    }
}
