// Vendor drives chosen by the drive options of the environment setting.
#include "platform/aspi/tests/SimSupport.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

using namespace simtest;

TEST(VendorCommands, TheCommandSetOptionChoosesTheDrivesCommands)
{
    testing_support::TempDir dir;
    std::string error;
    struct Case {
        const char* commands;
        bool sessionInfo; // answers READ SESSION INFO (0xEE)
        bool readCdda; // answers READ CDDA (0xD8)
    };
    for (const Case& c : { Case { "mmc", false, false }, Case { "cdd2600", true, false },
             Case { "taiyo-yuden", true, true }, Case { "plextor", false, true } }) {
        auto drive = openDrive(
            dir.file(std::string(c.commands) + ".simcd"), { { "command-set", c.commands } }, error);
        ASSERT_NE(drive, nullptr) << error;
        auto& sim = static_cast<SimDevice&>(*drive);
        EXPECT_EQ(run(sim, { 0xEE, 0, 0, 0, 0, 0, 0, 0, 4, 0 }, {}, 4).good(), c.sessionInfo) << c.commands;
        const Answer cdda = run(sim, { 0xD8, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0 }, {}, 2352);
        // Known to a Plextor drive, the command fails only because the blank disc has no audio.
        EXPECT_EQ(cdda.asc != 0x20, c.readCdda) << c.commands << " " << cdda.sk();
    }
    EXPECT_EQ(openDrive(dir.file("x.simcd"), { { "command-set", "sony" } }, error), nullptr);
    EXPECT_NE(error.find("command set"), std::string::npos) << error;
}
