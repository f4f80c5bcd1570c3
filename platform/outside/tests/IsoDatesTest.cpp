// The imager's dates: vcdxbuild's fixed stamp replaced by the time of making, read back by
// cd-info and vcd-info.
#include "platform/outside/IsoDates.h"

#include "OutsideTestSupport.h"
#include "platform/cdcodec/Codec.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace outside_test;

namespace
{

// The dates cd-info lists for the directory records ("... 2048 Jul 14 1978 00:00:00  ."), and
// the PVD's creation date as vcd-info shows it.
std::vector<std::string> listedDates(const std::string& cue)
{
    std::string listing = capture({ "cd-info", "--no-header", "--no-device-info", "--no-cddb",
        "--no-disc-mode", "--iso9660", "-c", cue });
    std::vector<std::string> dates;
    // Each "[LSN" opens one listed record; searching on from the next character keeps the same
    // match from being found twice.
    for (size_t at = listing.find("[LSN"); at != std::string::npos; at = listing.find("[LSN", at + 1)) {
        size_t close = listing.find(']', at);
        long size;
        // Each buffer has room for the width in the format plus the terminator: %3s needs four
        // bytes, %8s nine. A line counts only when all five fields convert, so other text after a
        // bracket is passed over.
        char month[4] = {}, time[9] = {};
        int day, year;
        if (std::sscanf(listing.c_str() + close + 1, "%ld %3s %d %d %8s", &size, month, &day, &year, time)
            == 5)
            dates.push_back(
                std::string(month) + " " + std::to_string(day) + " " + std::to_string(year) + " " + time);
    }
    return dates;
}

// An image straight from vcdxbuild, so its dates are still the imager's own. `dir` has to stay the
// first member, because the initialisers of `cue` and `bin` call it.
struct VcdxbuildImage {
    testing_support::TempDir dir;
    std::string cue = dir.file("image.cue"), bin = dir.file("image.bin");
    VcdxbuildImage()
    {
        std::string xml = dir.file("movies.xml");
        bool ok = false;
        capture({ "vcdxgen", "-t", "vcd2", "-o", xml, fixture("vcd.mpg"), fixture("vcd.mpg") }, &ok);
        EXPECT_TRUE(ok);
        capture({ "vcdxbuild", "-q", "--cue-file=" + cue, "--bin-file=" + bin, "--", xml }, &ok);
        EXPECT_TRUE(ok);
    }
};

} // namespace

TEST(IsoDates, VcdxbuildsFixedStampBecomesTheTimeOfMaking)
{
    VcdxbuildImage image;
    const auto before = listedDates(image.cue);
    ASSERT_GT(before.size(), 10u);
    for (const auto& d : before)
        ASSERT_EQ(d, "Jul 14 1978 00:00:00"); // what the imager does on its own

    // Pins the process to UTC while the dates are compared, then puts the earlier zone back. `had`
    // keeps an unset TZ apart from an empty one, and tzset makes the C library take up each
    // change.
    struct Utc {
        std::string old;
        bool had;
        Utc()
            : old(getenv("TZ") ? getenv("TZ") : "")
            , had(getenv("TZ") != nullptr)
        {
            setenv("TZ", "UTC", 1);
            tzset();
        }
        ~Utc()
        {
            had ? setenv("TZ", old.c_str(), 1) : unsetenv("TZ");
            tzset();
        }
    } utc;
    const std::time_t when = 1709618828; // 2024-03-05 06:07:08 UTC
    std::string error;
    ASSERT_TRUE(outside::RestampIsoDates(image.bin, when, &error)) << error;
    for (const auto& d : listedDates(image.cue))
        EXPECT_EQ(d, "Mar 5 2024 06:07:08");
    std::string bin = testing_support::TempDir::read(image.bin);
    // Sector 16 of the raw image begins at 16 * 2352 = 37632; 24 bytes of sync, header and
    // subheader come before its 2048 data bytes.
    const std::string pvd = bin.substr(16 * 2352 + 24, 2048);
    // The creation date is at 813 and the modification date at 830, 17 bytes apart: sixteen digits
    // down to hundredths of a second, then a zone byte that is not compared.
    EXPECT_EQ(pvd.substr(813, 16), "2024030506070800");
    EXPECT_EQ(pvd.substr(830, 16), "2024030506070800");
    // Every sector is whole again, and the disc still reads as a Video CD.
    for (size_t at = 0; at + 2352 <= bin.size(); at += 2352)
        ASSERT_TRUE(cdcodec::edcValid(reinterpret_cast<const uint8_t*>(bin.data()) + at)) << at / 2352;
    EXPECT_NE(capture({ "vcd-info", "--no-banner", "--cue-file", image.cue }).find("VCD 2.0 detected"),
        std::string::npos);

    // Other dates are kept: a second pass changes nothing.
    ASSERT_TRUE(outside::RestampIsoDates(image.bin, when + 3600, &error)) << error;
    // The second pass was given a time one hour later, so a date stamped again would show up as a
    // difference.
    EXPECT_EQ(testing_support::TempDir::read(image.bin), bin);
}

TEST(IsoDates, ImagesWithoutAFileSystemAreRefusedUnchanged)
{
    testing_support::TempDir dir;
    std::string error;
    EXPECT_FALSE(outside::RestampIsoDates(dir.file("missing.bin"), 0, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;

    // 40 sectors reach past sector 16, so the file is long enough and fails for want of a
    // descriptor.
    const std::string zeros(40 * 2352, '\0');
    const std::string path = dir.write("zeros.bin", zeros);
    EXPECT_FALSE(outside::RestampIsoDates(path, 0, &error));
    EXPECT_NE(error.find("no ISO 9660 volume descriptor"), std::string::npos) << error;
    EXPECT_EQ(testing_support::TempDir::read(path), zeros);

    // A root directory pointing past the end: nothing is written.
    VcdxbuildImage image;
    std::string bin = testing_support::TempDir::read(image.bin);
    // The root directory record sits at byte 156 of the descriptor, and its bytes 2 to 5 hold the
    // start sector, low byte first. Three bytes of 7F make that at least 0x7F7F7F = 8355711, far
    // past the end of this image.
    const size_t root = 16 * 2352 + 24 + 156;
    bin[root + 2] = bin[root + 3] = bin[root + 4] = '\x7F';
    const std::string broken = dir.write("broken.bin", bin);
    EXPECT_FALSE(outside::RestampIsoDates(broken, 0, &error));
    EXPECT_NE(error.find("directory"), std::string::npos) << error;
    EXPECT_EQ(testing_support::TempDir::read(broken), bin);
}
