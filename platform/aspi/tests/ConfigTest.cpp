/*
 * Checks how a setting string becomes a Config: whether real drives are used, which simulated
 * images are opened with which options, and which entries were not understood. A table covers the
 * parsing, and a second test follows a bad entry through createManager() to the diagnostic sink.
 */
#include "platform/aspi/Config.h"

#include <gtest/gtest.h>

using namespace aspi;

TEST(AspiConfig, EnvironmentSettingChoosesTheDrives)
{
    using Options = std::vector<std::pair<std::string, std::string>>;
    // images and options run in parallel: an inner {} is a drive without options, an outer {}
    // means no drives.
    struct Case {
        const char* text;
        bool realDrives;
        std::vector<std::string> images;
        std::vector<Options> options;
        std::vector<std::string> errors;
    };
    // Options belong to the nearest sim: entry before them, so media=cdrw,speed=8 goes to a.simcd
    // and b.simcd gets none. Real drives stay on when the setting has no entries or names sg.
    const Case cases[] = {
        { "", true, {}, {}, {} },
        { " , ", true, {}, {}, {} },
        { "sg", true, {}, {}, {} },
        { "sim:/tmp/a.simcd", false, { "/tmp/a.simcd" }, { {} }, {} },
        { "sim:/tmp/a.simcd,media=cdrw,speed=8,sim:/tmp/b.simcd", false, { "/tmp/a.simcd", "/tmp/b.simcd" },
            { { { "media", "cdrw" }, { "speed", "8" } }, {} }, {} },
        { " sg , sim:/tmp/a.simcd ", true, { "/tmp/a.simcd" }, { {} }, {} },
        // An option given several times: each entry counts (a disc with two scratches).
        { "sim:/tmp/a.simcd,bad=300,bad=310-320:3/02/00", false, { "/tmp/a.simcd" },
            { { { "bad", "300" }, { "bad", "310-320:3/02/00" } } }, {} },
        // An option needs a drive before it; an empty image name is no drive.
        { "media=cdrw,sim:", false, {}, {}, { "media=cdrw", "sim:" } },
        // Anything not understood is reported and does not bring the real drives back.
        { "SG", false, {}, {}, { "SG" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("setting '") + c.text + "'");
        Config config = parseConfig(c.text);
        EXPECT_EQ(config.realDrives, c.realDrives);
        std::vector<std::string> images;
        std::vector<Options> options;
        for (const SimulatedDriveSpec& s : config.simulated) {
            images.push_back(s.image);
            options.push_back(s.options);
        }
        EXPECT_EQ(images, c.images);
        EXPECT_EQ(options, c.options);
        EXPECT_EQ(config.errors, c.errors);
    }
}

TEST(AspiConfig, EntriesNotUnderstoodAreReported)
{
    // Being static, the list is reachable from a lambda without captures, but it also outlives a
    // run of the test and so is cleared first.
    static std::vector<std::string> lines;
    lines.clear();
    DiagnosticSink previous = setDiagnosticSink([](const std::string& text) { lines.push_back(text); });
    Config config = parseConfig("bogus");
    auto manager = createManager(config);
    // Restored before the checks, so a failed assertion can't leave the test's sink installed.
    setDiagnosticSink(previous);
    EXPECT_EQ(manager->adapterCount(), 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "CDSUITE_ASPI: entry 'bogus' not understood");
}
