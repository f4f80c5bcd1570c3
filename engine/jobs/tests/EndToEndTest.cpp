// A VideoCD image made by the outside imager from an ffmpeg movie, written by a WRITE job on
// the engine thread to a simulated recorder, and read back block for block; the disc
// information before and after the write.
#include "SimBurn.h"
#include "engine/disc/Toc.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using jobs_test::describe;
using jobs_test::Received;
using jobs_test::SimBurn;

namespace
{

// tiny-vcd.mpg (ffmpeg) as vcd.cue/vcd.bin (vcdxbuild), and as vcd.toc over the same BIN.
class VcdImage
{
public:
    VcdImage()
    {
        const std::string dir = folder.path().string();
        const std::string script
            = testing_support::sourcePath("engine/disc/tests/fixtures/vcd/make-vcd-fixtures.sh");
        const std::string command = "cd '" + dir + "' && '" + script + "' mpeg . && "
            + "vcdxgen -t vcd2 -o vcd.xml tiny-vcd.mpg >/dev/null && "
            + "vcdxbuild -q -T '2000-01-01 00:00:00' -c vcd.cue -b vcd.bin vcd.xml";
        ok = std::system(command.c_str()) == 0;
        cue = folder.file("vcd.cue");
        toc = folder.file("vcd.toc");
        // The same image as a toc file over the BIN.
        std::unique_ptr<Toc> fromCue(ok ? Toc::read(cue.c_str()) : nullptr);
        ok = fromCue && fromCue->write(toc.c_str()) == 0;
        bin = testing_support::TempDir::read(folder.file("vcd.bin"));
    }

    testing_support::TempDir folder;
    bool ok = false;
    std::string cue;
    std::string toc;
    std::string bin;
};

const VcdImage& image()
{
    static VcdImage made;
    return made;
}

void writeAndReadBack(const std::string& tocFile)
{
    ASSERT_TRUE(image().ok) << "ffmpeg, vcdxgen or vcdxbuild failed";
    const std::string& bin = image().bin;
    ASSERT_EQ(bin.size() % 2352, 0u);
    const long blocks = long(bin.size() / 2352);

    SimBurn burn;
    std::vector<Received> seen;
    using namespace disk_info_lines;

    ASSERT_EQ(burn.run(DISK_INFO, "", seen), 0) << describe(seen);
    EXPECT_EQ(SimBurn::value(seen, kRewritable), kNo);
    EXPECT_EQ(SimBurn::value(seen, kEmpty), kYes);
    EXPECT_EQ(SimBurn::value(seen, kAppendable), "(none)");

    ASSERT_EQ(burn.run(WRITE, tocFile, seen), 0) << describe(seen);
    std::vector<CdrProgress> progress;
    for (const Received& r : seen)
        if (r.level == logPROGRESS)
            progress.push_back(r.progress);
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front().status, 3);
    EXPECT_EQ(progress.front().totalProgress, 0);
    int last = 0;
    for (size_t i = 1; i + 1 < progress.size(); ++i) {
        EXPECT_EQ(progress[i].status, 4);
        EXPECT_EQ(progress[i].totalTracks, 2);
        EXPECT_GE(progress[i].totalProgress, last);
        last = progress[i].totalProgress;
    }
    EXPECT_EQ(last, 1000); // the last slot ends with the last block
    EXPECT_EQ(progress.back().status, 5);
    EXPECT_EQ(progress.back().track, 170);
    bool wroteAll = false;
    for (const Received& r : seen)
        wroteAll |= r.text.rfind("Wrote " + std::to_string(blocks) + " blocks.", 0) == 0;
    EXPECT_TRUE(wroteAll) << describe(seen);

    // The disc as recorded: two tracks whose blocks are the image's, from block 0 on.
    const aspi::sim::Disc disc = burn.sim.drive(0).disc();
    ASSERT_EQ(disc.tracks.size(), 2u);
    EXPECT_EQ(disc.tracks[0].start, 0);
    EXPECT_EQ(disc.sessions.back().leadOut, blocks);
    std::vector<uint8_t> block(aspi::sim::ImageFile::kBlock);
    for (long lba = 0; lba < blocks; ++lba) {
        ASSERT_TRUE(burn.sim.drive(0).image().read(int(lba), block.data())) << lba;
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(block.data()), 2352),
            bin.substr(size_t(lba) * 2352, 2352))
            << "block " << lba;
    }

    ASSERT_EQ(burn.run(DISK_INFO, "", seen), 0) << describe(seen);
    EXPECT_EQ(SimBurn::value(seen, kEmpty), kNo);
    EXPECT_EQ(SimBurn::value(seen, kAppendable), kNo);
    EXPECT_EQ(SimBurn::value(seen, kSessions), "1");
    EXPECT_EQ(SimBurn::value(seen, kLastTrack), "2");
}

} // namespace

TEST(EndToEnd, AVcdCueSheetIsWrittenToTheRecorderBlockForBlock)
{
    writeAndReadBack(image().cue);
}

TEST(EndToEnd, TheSameImageThroughItsTocFile)
{
    writeAndReadBack(image().toc);
}
