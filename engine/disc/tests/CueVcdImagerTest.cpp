// Images written by vcdxbuild (the imager the S/VCD burner calls), read back as a Toc and
// checked against libcdio's independent reading of the same cue sheet (cd-info).
#include "engine/disc/Toc.h"
#include "engine/disc/TrackBlockReader.h"

#include "testing/LogCapture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

using testing_support::LogCapture;
using testing_support::sourcePath;
using testing_support::TempDir;

namespace
{

const std::string kFixtures = "engine/disc/tests/fixtures/vcd/";

// Builds <kind>.cue and <kind>.bin from MPEG files made by the fixture script and the
// committed XML description.
void buildImage(const TempDir& dir, const std::string& kind)
{
    namespace fs = std::filesystem;
    std::string mpeg = "sh '" + sourcePath(kFixtures + "make-vcd-fixtures.sh") + "' mpeg '"
        + dir.path().string() + "' > '" + dir.file("mpeg.log") + "' 2>&1";
    ASSERT_EQ(std::system(mpeg.c_str()), 0) << TempDir::read(dir.file("mpeg.log"));
    fs::copy_file(sourcePath(kFixtures + kind + ".xml"), dir.path() / (kind + ".xml"));
    std::string cmd = "cd '" + dir.path().string() + "' && vcdxbuild -q -T '2000-01-01 00:00:00' -c " + kind
        + ".cue -b " + kind + ".bin " + kind + ".xml > build.log 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << TempDir::read(dir.file("build.log"));
}

// Track number (170 for the lead-out) -> LSN, as cd-info lists them.
std::map<int, int> cdInfoTracks(const TempDir& dir, const std::string& cue)
{
    std::string out = dir.file("cd-info.txt");
    std::string cmd = "cd-info --no-header --no-device-info -A -v -c '" + cue + "' > '" + out + "' 2>&1";
    int rc = std::system(cmd.c_str());
    std::string text = TempDir::read(out);
    EXPECT_EQ(rc, 0) << text;
    // Lines such as "  2: 00:08:00  000450 XA ..." and "170: 00:11:38  000713 leadout ...".
    std::map<int, int> tracks;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        int number = 0, m = 0, s = 0, f = 0, lsn = 0;
        char tail = 0;
        if (std::sscanf(l.c_str(), " %d: %d:%d:%d %d %c", &number, &m, &s, &f, &lsn, &tail) == 6)
            tracks[number] = lsn;
    }
    return tracks;
}

uint8_t bcd(int v)
{
    return uint8_t((v / 10) << 4 | (v % 10));
}

class VcdImage : public ::testing::TestWithParam<const char*>
{
};

TEST_P(VcdImage, AgreesWithCdInfoAndLandsOnTheBinSectors)
{
    const std::string kind = GetParam();
    TempDir dir;
    buildImage(dir, kind);
    const std::string cue = dir.file(kind + ".cue");
    EXPECT_EQ(TempDir::read(cue), TempDir::read(sourcePath(kFixtures + kind + ".cue")))
        << "the committed cue sheet is what vcdxbuild writes";

    LogCapture log;
    std::unique_ptr<Toc> toc(Toc::read(cue.c_str()));
    ASSERT_NE(toc, nullptr) << log.dump();
    EXPECT_EQ(toc->checkTracks(), 0) << log.dump();
    EXPECT_EQ(toc->discType(), Toc::CD_ROM_XA);
    ASSERT_EQ(toc->trackCount(), 2);
    const TocTrackEntry* first = toc->findTrackEntry(1);
    const TocTrackEntry* second = toc->findTrackEntry(2);
    EXPECT_EQ(first->track->length().blocks(), 300);
    EXPECT_EQ(first->start.blocks(), 0);
    EXPECT_EQ(second->track->start().blocks(), 150);
    EXPECT_EQ(second->absoluteStart.blocks(), 300);

    std::map<int, int> reference = cdInfoTracks(dir, cue);
    ASSERT_EQ(reference.size(), 3u) << "two tracks and the lead-out";
    EXPECT_EQ(reference[1], first->start.blocks());
    EXPECT_EQ(reference[2], second->start.blocks());
    EXPECT_EQ(reference[170], toc->length().blocks());

    // Every cooked block is the BIN sector of its address without sync and header, and the
    // stored header of that sector carries the address the reader was given.
    const std::string bin = TempDir::read(dir.file(kind + ".bin"));
    ASSERT_EQ(bin.size(), size_t(toc->length().blocks()) * 2352);
    for (const TocTrackEntry* e = toc->firstEntry(); e; e = e->next) {
        TrackBlockReader reader(e->track);
        ASSERT_EQ(reader.openData(), 0);
        std::vector<uint8_t> block(2336);
        for (int i = 0; i < e->track->length().blocks(); ++i) {
            const int lba = e->absoluteStart.blocks() + i;
            const int address = lba + 150;
            ASSERT_EQ(reader.readData(1, 0, address, block.data(), 1), 1) << lba;
            const char* sector = bin.data() + size_t(lba) * 2352;
            ASSERT_EQ(std::memcmp(block.data(), sector + 16, 2336), 0)
                << "track " << e->number << " lba " << lba;
            ASSERT_EQ(uint8_t(sector[12]), bcd(address / 4500)) << lba;
            ASSERT_EQ(uint8_t(sector[13]), bcd(address / 75 % 60)) << lba;
            ASSERT_EQ(uint8_t(sector[14]), bcd(address % 75)) << lba;
        }
        EXPECT_EQ(reader.readData(1, 0, 0, block.data(), 1), 0) << "the track is exhausted";
    }
}

INSTANTIATE_TEST_SUITE_P(Imager, VcdImage, ::testing::Values("vcd", "svcd"));

} // namespace
