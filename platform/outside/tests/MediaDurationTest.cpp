/*
 * Compares GetMpegDuration with ffprobe on one VCD and one SVCD fixture, then checks that input it
 * cannot measure gives a nonzero result and leaves the caller's value alone.
 */
#include "platform/outside/MediaDuration.h"

#include "OutsideTestSupport.h"

#include <gtest/gtest.h>

using namespace outside_test;

TEST(MediaDuration, AgreesWithFfprobeOnVcdAndSvcdMovies)
{
    for (const char* name : { "vcd.mpg", "svcd.mpg" }) {
        bool ok = false;
        std::string probed = capture(
            { "ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", fixture(name) },
            &ok);
        ASSERT_TRUE(ok) << name;
        double expected = std::stod(probed);
        // A start value far from the real length: returning 0 without storing a duration would
        // fail the comparison.
        double seconds = 1000.0;
        EXPECT_EQ(GetMpegDuration(fixture(name).c_str(), &seconds), 0) << name;
        EXPECT_NEAR(seconds, expected, 0.01) << name;
        EXPECT_GT(seconds, 0.5) << name;
    }
}

TEST(MediaDuration, AnUnreadableFileLeavesTheCallersDefault)
{
    testing_support::TempDir dir;
    std::string text = dir.write("notes.mpg", "this is not a movie\n");
    std::string empty = dir.write("empty.mpg", "");
    // In turn a path that does not exist, text that is no MPEG, a file of zero bytes and a folder.
    for (const std::string& path : { dir.file("missing.mpg"), text, empty, dir.path().string() }) {
        double seconds = 1000.0;
        EXPECT_NE(GetMpegDuration(path.c_str(), &seconds), 0) << path;
        EXPECT_EQ(seconds, 1000.0) << path;
    }
    double seconds = 1000.0;
    EXPECT_NE(GetMpegDuration(nullptr, &seconds), 0);
    EXPECT_NE(GetMpegDuration("", &seconds), 0);
    EXPECT_EQ(seconds, 1000.0);
}
