// ISO images made by xorriso, streamed through a source piece of an in-memory toc onto a
// simulated CD-R as two sessions, the second made for the disc's next writable address and
// holding the first's files; xorriso, isoinfo and iso-info read both sessions back from the
// flat export of the disc, and its CUE/BIN export reads back as a cue sheet.
#include "SimBurn.h"
#include "StringSource.h"
#include "engine/disc/Toc.h"
#include "engine/disc/Track.h"
#include "engine/jobs/DriveQuery.h"
#include "engine/jobs/tests/JobsTestSupport.h"
#include "platform/aspi/sim/CueExport.h"
#include "platform/aspi/sim/FlatExport.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace jobs_test;
using testing_support::TempDir;

namespace
{

std::string output(const std::string& command)
{
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    std::array<char, 512> line;
    while (pipe && fgets(line.data(), line.size(), pipe.get()))
        out += line.data();
    return out;
}

// A one-track XA data toc whose track is streamed from `image`, padded to whole blocks and to the
// shortest track a disc takes (4 s).
struct StreamedToc {
    std::shared_ptr<StringSource> source;
    Toc toc;

    explicit StreamedToc(std::string image)
    {
        image.resize(std::max<size_t>((image.size() + 2047) / 2048 * 2048, 300 * 2048), '\0');
        const uint64_t length = image.size();
        source = std::make_shared<StringSource>(std::move(image), "session image");
        toc.setDiscType(Toc::CD_ROM_XA); // multi-session
        Track track(TrackData::MODE2_FORM1, TrackData::SUBCHAN_NONE);
        track.appendPiece(
            TrackData::streamed(TrackData::MODE2_FORM1, TrackData::SUBCHAN_NONE, source, length));
        toc.appendTrack(&track);
    }
};

// The disc as the drive reports it now, through a quick query.
CdrDriveQuery query(SimBurn& burn)
{
    CdrDriveQuery found;
    CdrJob job = burn.job(QUERY_DRIVE);
    job.query = &found;
    std::vector<Received> seen;
    EXPECT_EQ(burn.run(job, seen), 0) << describe(seen);
    return found;
}

} // namespace

TEST(StreamedSessions, TwoXorrisoSessionsReadBackFromTheFlatExport)
{
    TempDir dir;
    const std::string first = pattern(700 * 1024, 3), second = pattern(90 * 1024, 4);
    dir.write("one/first.bin", first);
    dir.write("two/second.bin", second);
    const std::string xorriso = "xorriso -as mkisofs -quiet -J -R ";
    ASSERT_EQ(
        std::system((xorriso + "-V ONE -o '" + dir.file("s1.iso") + "' '" + dir.file("one") + "'").c_str()),
        0);

    SimBurn burn("cdr");
    CdrDriveQuery drive = query(burn);
    ASSERT_TRUE(drive.discKnown);
    EXPECT_TRUE(drive.disc.state.empty);

    // Session 1, left open.
    StreamedToc one(TempDir::read(dir.file("s1.iso")));
    CdrJob write = burn.job(WRITE);
    write.toc = &one.toc;
    write.multiSession = 1;
    std::vector<Received> seen;
    ASSERT_EQ(burn.run(write, seen), 0) << describe(seen);
    EXPECT_FALSE(one.source->cancelled());

    drive = query(burn);
    ASSERT_TRUE(drive.discKnown);
    ASSERT_TRUE(drive.disc.valid.appendable && drive.disc.state.appendable);
    const int next = drive.disc.thisSessionLba;
    EXPECT_GT(next, 300 + 6750);

    // Session 2: the first session's tree and new files, addressed from the next writable block.
    std::string error;
    const std::string flat = dir.file("flat.iso");
    ASSERT_TRUE(aspi::sim::exportFlat(burn.drive().image(), flat, error)) << error;
    ASSERT_EQ(std::system((xorriso + "-V TWO -M '" + flat + "' -C 0," + std::to_string(next) + " -o '"
                  + dir.file("s2.iso") + "' '" + dir.file("two") + "'")
                              .c_str()),
        0);
    StreamedToc two(TempDir::read(dir.file("s2.iso")));
    write.toc = &two.toc;
    write.multiSession = 0;
    ASSERT_EQ(burn.run(write, seen), 0) << describe(seen);
    const aspi::sim::Disc disc = burn.drive().disc();
    ASSERT_EQ(disc.sessions.size(), 2u);
    EXPECT_EQ(disc.tracks[1].start, next);

    ASSERT_TRUE(aspi::sim::exportFlat(burn.drive().image(), flat, error)) << error;
    // xorriso: each session's files, extracted.
    struct Session {
        int start;
        std::vector<std::pair<std::string, const std::string*>> files;
    };
    for (const Session& s : { Session { 0, { { "first.bin", &first } } },
             Session { next, { { "first.bin", &first }, { "second.bin", &second } } } }) {
        SCOPED_TRACE(s.start);
        const std::string out = dir.file("x" + std::to_string(s.start));
        const std::string log = output("xorriso -osirrox on -indev '" + flat + "' -load sbsector "
            + std::to_string(s.start) + " -extract / '" + out + "'");
        for (const auto& [name, content] : s.files)
            EXPECT_EQ(TempDir::read(out + "/" + name), *content) << name << "\n" << log;
        EXPECT_EQ(std::filesystem::exists(out + "/second.bin"), s.files.size() == 2) << log;
    }
    // isoinfo (genisoimage) with Rock Ridge and Joliet names; iso-info (libcdio) for the first.
    const std::string isoinfo = "isoinfo -i '" + flat + "' -f -R";
    EXPECT_EQ(output(isoinfo), "/first.bin\n");
    EXPECT_EQ(output(isoinfo + " -T " + std::to_string(next)), "/first.bin\n/second.bin\n");
    const std::string joliet = output("isoinfo -i '" + flat + "' -T " + std::to_string(next) + " -l -J");
    EXPECT_NE(joliet.find("second.bin"), std::string::npos) << joliet;
    const std::string libcdio = output("iso-info --no-header -f -i '" + flat + "'");
    EXPECT_NE(libcdio.find("/first.bin"), std::string::npos) << libcdio;

    // The CUE/BIN export (a REM SESSION line before each session's tracks) reads as a cue sheet.
    const std::string cue = dir.file("disc.cue");
    ASSERT_TRUE(aspi::sim::exportCueBin(burn.drive().image(), cue, dir.file("disc.bin"), error)) << error;
    EXPECT_NE(TempDir::read(cue).find("REM SESSION 02"), std::string::npos) << TempDir::read(cue);
    std::unique_ptr<Toc> sheet(Toc::read(cue.c_str()));
    ASSERT_TRUE(sheet) << TempDir::read(cue);
    EXPECT_EQ(sheet->trackCount(), 2);
}
