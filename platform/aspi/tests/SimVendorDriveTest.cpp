// Simulated vendor recorders chosen by the drive options of the environment setting.
#include "platform/aspi/sim/vendor/VendorRecorder.h"
#include "platform/aspi/tests/SimSupport.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

TEST(SimVendorDrive, CommandSetOption)
{
    testing_support::TempDir dir;
    std::string error;
    const struct {
        const char* set;
        std::vector<uint8_t> cdb; // a command only that family knows
    } cases[] = {
        { "yamaha", { 0xE6, 0, 0, 0, 0, 0, 0, 0, 0, 0 } }, // WRITE TRACK: no cue sheet yet
        { "teac", { 0xE6, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0 } },
        { "sony-cdu920", { 0xE2, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "sony-cdu948", { 0xE2, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        auto target = aspi::sim::openDrive(dir.file(std::string(c.set) + ".simcd"),
            { { "command-set", c.set }, { "vendor", "VENDOR" } }, error);
        ASSERT_TRUE(target) << error;
        auto* drive = dynamic_cast<aspi::sim::SimDevice*>(target.get());
        ASSERT_NE(drive, nullptr);
        const simtest::Answer a = simtest::run(*drive, c.cdb, {}, c.cdb.size() == 12 ? 4 : 0);
        // WRITE TRACK without a cue sheet is a command sequence error; the others succeed.
        EXPECT_EQ(a.sk(), std::string(c.set) == "yamaha" ? "5/2C/00" : "GOOD");
        // The MMC set's cue sheet is not theirs.
        EXPECT_EQ(simtest::run(*drive, { 0x5D, 0, 0, 0, 0, 0, 0, 0, 8, 0 }, std::vector<uint8_t>(8, 0)).sk(),
            "5/20/00");
        const simtest::Answer inquiry = simtest::run(*drive, { 0x12, 0, 0, 0, 36, 0 }, {}, 36);
        ASSERT_TRUE(inquiry.good());
        EXPECT_EQ(std::string(inquiry.data.begin() + 8, inquiry.data.begin() + 14), "VENDOR");
    }
    EXPECT_FALSE(aspi::sim::openDrive(dir.file("x.simcd"), { { "command-set", "sony" } }, error));
    EXPECT_NE(error.find("sony"), std::string::npos);
}
