// vcdxbuild's CUE/BIN of a VideoCD, and the same sectors as a toc file over one data file per
// piece (DATAFILE lines without lengths, a bare START before the track's own data): both must
// read to equal tables of contents that deliver the same sectors.
#include "engine/disc/Toc.h"
#include "engine/disc/TrackBlockReader.h"

#include "testing/LogCapture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

using testing_support::LogCapture;
using testing_support::sourcePath;
using testing_support::TempDir;

namespace
{

// Relative to the source tree, so it goes through sourcePath before use. The trailing slash
// matters, as file names are appended directly.
const std::string kFixtures = "engine/disc/tests/fixtures/vcd/";

// The cd happens in the shell that std::system starts, so the test process keeps its own working
// directory. Each call overwrites run.log. A failure ends only this helper, not the test that
// called it.
void run(const TempDir& dir, const std::string& command)
{
    const std::string line = "cd '" + dir.path().string() + "' && " + command + " > run.log 2>&1";
    ASSERT_EQ(std::system(line.c_str()), 0) << command << "\n" << TempDir::read(dir.file("run.log"));
}

// Splits the BIN of `cue` into a data file per pre-gap and per track and writes a toc file
// that names them; returns its path.
std::string tocOverDataFiles(const TempDir& dir, const Toc& cue, const std::string& kind)
{
    const std::string bin = TempDir::read(dir.file(kind + ".bin"));
    std::string text = "CD_ROM_XA\n";
    for (const TocTrackEntry* e = cue.firstEntry(); e; e = e->next) {
        char number[8];
        snprintf(number, sizeof number, "%02d", e->number);
        // absoluteStart is where the pre-gap begins, so it gives the byte position in the BIN at
        // 2352 bytes a sector: block 1000 begins at byte 2352000.
        const size_t begin = size_t(e->absoluteStart.blocks()) * 2352;
        const size_t pregap = size_t(e->track->start().blocks()) * 2352;
        // The length includes the pre-gap, which is why the track's own data is length - pregap
        // bytes from begin + pregap.
        const size_t length = size_t(e->track->length().blocks()) * 2352;
        text += "TRACK MODE2_RAW\n";
        if (e->track->copyPermitted())
            text += " COPY\n";
        if (pregap > 0) {
            const std::string name = kind + "_" + number + "_pregap.img";
            dir.write(name, bin.substr(begin, pregap));
            // A START without a position marks the point reached so far, so the line has to stand
            // between the pre-gap's file and the track's own. File names are bare, which works
            // because the toc file is written to the same folder.
            text += " DATAFILE \"" + name + "\"\n START\n";
        }
        const std::string name = kind + "_" + number + ".img";
        dir.write(name, bin.substr(begin + pregap, length - pregap));
        text += " DATAFILE \"" + name + "\"\n";
    }
    return dir.write(kind + "-toc.toc", text);
}

// Reads every track block by block in disc order, pre-gaps included. On a failed read it records
// the failure and returns the sectors gathered until then.
std::vector<uint8_t> rawSectors(const Toc& toc)
{
    std::vector<uint8_t> all;
    std::vector<uint8_t> block(2352);
    for (const TocTrackEntry* e = toc.firstEntry(); e; e = e->next) {
        TrackBlockReader reader(e->track);
        // Not an ASSERT, since those can only be used in functions returning void.
        EXPECT_EQ(reader.openData(), 0);
        for (int i = 0; i < e->track->length().blocks(); ++i) {
            // Disc addresses run 150 blocks, or two seconds, ahead of positions in the table of
            // contents, so block 0 is requested as 150.
            if (reader.readData(0, 0, e->absoluteStart.blocks() + i + 150, block.data(), 1) != 1) {
                ADD_FAILURE() << "track " << e->number << " block " << i;
                return all;
            }
            all.insert(all.end(), block.begin(), block.end());
        }
    }
    return all;
}

} // namespace

TEST(TocFileVcdImager, TocAndCueOfOneImageAgree)
{
    TempDir dir;
    // Run once for both images; "." is the temporary folder, because run changes into it first.
    run(dir, "sh '" + sourcePath(kFixtures + "make-vcd-fixtures.sh") + "' mpeg .");
    for (const std::string kind : { "vcd", "svcd" }) {
        SCOPED_TRACE(kind);
        std::filesystem::copy_file(sourcePath(kFixtures + kind + ".xml"), dir.path() / (kind + ".xml"));
        run(dir,
            "vcdxbuild -q -T '2000-01-01 00:00:00' -c " + kind + ".cue -b " + kind + ".bin " + kind + ".xml");

        LogCapture log;
        std::unique_ptr<Toc> fromCue(Toc::read(dir.file(kind + ".cue").c_str()));
        ASSERT_NE(fromCue, nullptr) << log.dump();
        // The toc file is derived from the parsed CUE, so the comparison shows that both readers
        // agree, not that the CUE was understood correctly.
        const std::string tocText = TempDir::read(tocOverDataFiles(dir, *fromCue, kind));
        // Guards the fixture: if no track had a pre-gap, no bare START would be written and the
        // test would pass without covering it.
        ASSERT_NE(tocText.find(" START\n"), std::string::npos) << tocText;
        std::unique_ptr<Toc> fromToc(Toc::read(dir.file(kind + "-toc.toc").c_str()));
        ASSERT_NE(fromToc, nullptr) << log.dump();

        EXPECT_EQ(fromToc->discType(), fromCue->discType());
        ASSERT_EQ(fromToc->trackCount(), fromCue->trackCount());
        EXPECT_EQ(fromToc->length(), fromCue->length());
        for (int n = 1; n <= fromCue->trackCount(); ++n) {
            const TocTrackEntry* a = fromCue->findTrackEntry(n);
            const TocTrackEntry* b = fromToc->findTrackEntry(n);
            EXPECT_EQ(b->track->mode(), a->track->mode()) << n;
            EXPECT_EQ(b->track->length(), a->track->length()) << n;
            EXPECT_EQ(b->track->start(), a->track->start()) << n;
            EXPECT_EQ(b->track->copyPermitted(), a->track->copyPermitted()) << n;
            EXPECT_EQ(b->track->indexCount(), a->track->indexCount()) << n;
            EXPECT_EQ(b->absoluteStart, a->absoluteStart) << n;
            EXPECT_EQ(b->start, a->start) << n;
        }
        EXPECT_EQ(fromToc->checkTracks(), 0) << log.dump();

        const std::vector<uint8_t> cueSectors = rawSectors(*fromCue);
        const std::vector<uint8_t> tocSectors = rawSectors(*fromToc);
        // Needed beside the comparison: two reads that broke off at the same block would give
        // equal but truncated vectors.
        EXPECT_EQ(cueSectors.size(), size_t(fromCue->length().blocks()) * 2352);
        // Compares inside EXPECT_TRUE so that a mismatch prints one sentence rather than sector
        // bytes.
        EXPECT_TRUE(cueSectors == tocSectors) << "the two images deliver different sectors";
    }
}
