// The reporting operations: disc information, multi-session addresses, the toc listing and
// its summaries, and the sample dump.
#include "JobRun.h"
#include "engine/jobs/DiskInfoLines.h"

#include <gtest/gtest.h>

using namespace jobs_test;
namespace lines = disk_info_lines;

namespace
{

// Picks one function's report by its exact `where`, in order, so information lines from other
// parts of the engine don't disturb the comparison.
std::vector<std::string> infoLines(const JobRun& r, const char* where)
{
    std::vector<std::string> out;
    for (const auto& l : r.t.log.lines)
        if (l.level == logINFO && l.where == where)
            out.push_back(l.text);
    return out;
}

DiskInfo appendableDisc()
{
    // blankCdr() already sets the appendable state; clearing `empty` and adding one session turns
    // it into a disc that can take another.
    DiskInfo d = blankCdr();
    d.state.empty = 0;
    d.sessionCount = 1;
    d.lastTrackNr = 1;
    d.lastSessionLba = 0;
    d.thisSessionLba = 11400;
    d.diskTocType = 0x20;
    return d;
}

} // namespace

// Each row is compared as a whole list, so the order of the lines and the absence of extra ones
// count too. Between them the rows cover known values, values whose valid bit is off, and codes
// the engine has no name for.
TEST(DiskInfo, LinesForBlankClosedAndAppendableDiscs)
{
    DiskInfo blank = blankCdr();
    blank.valid.manufacturerId = 1;
    blank.manufacturerId = MsfTime(97, 26, 66);
    blank.valid.speeds = 1;
    blank.recSpeedLow = 4;
    blank.recSpeedHigh = 16;

    DiskInfo closedRw = closedDisc(true);
    // The number itself stays in the structure; with the valid bit off the report has to say n/a
    // regardless.
    closedRw.valid.capacity = 0;

    DiskInfo unknownMaker = closedDisc();
    unknownMaker.valid.manufacturerId = 1;
    // A code without a known maker: the report prints the code itself and says so.
    unknownMaker.manufacturerId = MsfTime(97, 0, 0);
    // 0x42 is 66 in decimal, the number in the expected "invalid" line.
    unknownMaker.diskTocType = 0x42;

    struct Case {
        const char* name;
        DiskInfo disc;
        std::vector<std::string> expected;
    };
    // Sizes are given at 2048 and at 2352 bytes a block, rounded down: 359849 blocks are 702 and
    // 807 MB. Session starts are shown with the 150 blocks of lead time added, so 11400 becomes
    // 11550, or 02:34:00. Remaining capacity is 359849 - 11400 = 348449 blocks and is a plain
    // length, 77:25:74, without those 150.
    const Case cases[] = {
        { "blank CD-R", blank,
            { "CD-RW                : no", "Total Capacity       : 79:57:74 (359849 blocks, 702/807 MB)",
                "CD-R medium          : CMC Magnetics Corporation                       Short Strategy Type, "
                "e.g. "
                "Phthalocyanine\n",
                "Recording Speed      : 4X - 16X", "CD-R empty           : yes" } },
        { "closed CD-RW", closedRw,
            { "CD-RW                : yes", "Total Capacity       : n/a", "CD-R medium          : n/a",
                "Recording Speed      : n/a", "CD-R empty           : no",
                "Toc Type             : CD-DA or CD-ROM", "Sessions             : 1",
                "Last Track           : 2", "Appendable           : no" } },
        { "appendable", appendableDisc(),
            { "CD-RW                : no", "Total Capacity       : 79:57:74 (359849 blocks, 702/807 MB)",
                "CD-R medium          : n/a", "Recording Speed      : n/a", "CD-R empty           : no",
                "Toc Type             : CD-ROM XA", "Sessions             : 1", "Last Track           : 1",
                "Appendable           : yes", "Start of last session: 0 (00:02:00)",
                "Start of new session : 11400 (02:34:00)",
                "Remaining Capacity   : 77:25:74 (348449 blocks, 680/781 MB)" } },
        { "unknown maker", unknownMaker,
            { "CD-RW                : no", "Total Capacity       : 79:57:74 (359849 blocks, 702/807 MB)",
                "CD-R medium          : 97:00:00: unknown vendor ID", "Recording Speed      : n/a",
                "CD-R empty           : no", "Toc Type             : invalid: 66", "Sessions             : 1",
                "Last Track           : 2", "Appendable           : no" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobRun r(DISK_INFO);
        r.script.disc = c.disc;
        // The capacity line at the end comes from the device, not from the scripted driver, so it
        // needs a SCSI reply. The first four bytes are 359848 in big-endian order, the last block
        // of a 359849-block disc; the other four are the block length, 2048.
        r.t.aspi.replies
            = { FakeAspi::Reply { SS_COMP, 0, {}, { 0x00, 0x05, 0x7D, 0xA8, 0x00, 0x00, 0x08, 0x00 } } };
        ASSERT_EQ(r.run(), 0) << r.t.log.dump();
        EXPECT_EQ(infoLines(r, "cdrEngine::showDiskInfo"), c.expected);
        EXPECT_TRUE(r.has("The data below may not reflect the real status of the inserted medium", logDEBUG));
        // The device's capacity line closes the report.
        EXPECT_EQ(r.t.log.lines[r.t.log.lines.size() - 2].where, "scsiTransp::scg_print_capacity");
        // This closing line comes after the capacity line, hence the index size() - 2 above.
        EXPECT_EQ(r.texts(logDEBUG).back(), "End of DISK_INFO");
    }
}

// Runs the report through valueOf(), which returns the text after a label, or null when the line
// doesn't carry that label. Writer and reader share the label constants, so a changed label can't
// break one without the other.
TEST(DiskInfo, TheBurnersParserReadsTheStateFromTheSharedLabels)
{
    JobRun r(DISK_INFO);
    r.script.disc = closedDisc(true);
    ASSERT_EQ(r.run(), 0);
    std::string rewritable, empty, appendable;
    for (const auto& l : r.t.log.lines) {
        if (const char* v = lines::valueOf(l.text.c_str(), lines::kRewritable))
            rewritable = v;
        if (const char* v = lines::valueOf(l.text.c_str(), lines::kEmpty))
            empty = v;
        if (const char* v = lines::valueOf(l.text.c_str(), lines::kAppendable))
            appendable = v;
    }
    EXPECT_EQ(rewritable, lines::kYes);
    EXPECT_EQ(empty, lines::kNo);
    EXPECT_EQ(appendable, lines::kNo);
    // Without the padding before the colon the label doesn't match; a similar text is not enough.
    EXPECT_EQ(lines::valueOf("CD-R empty: yes", lines::kEmpty), nullptr);
}

// The result tells the caller why there are no addresses: 3 when a needed state is unknown, 2 when
// the disc is closed. A blank disc gives 0 with no line, as it has no earlier session to point to.
// The line itself is the start of the last session and the start of the new one.
TEST(MsInfo, ResultsByDiscState)
{
    DiskInfo unknown = blankCdr();
    // Just the valid bit is cleared; the state still says empty, so the row fails if the bit is
    // ignored.
    unknown.valid.empty = 0;
    DiskInfo appendableUnknown = appendableDisc();
    appendableUnknown.valid.appendable = 0;
    struct Case {
        const char* name;
        DiskInfo disc;
        int result;
        const char* line; // null: no output
    };
    const Case cases[] = {
        { "state unknown", unknown, 3, nullptr },
        { "empty", blankCdr(), 0, nullptr },
        { "appendable state unknown", appendableUnknown, 3, nullptr },
        { "closed", closedDisc(), 2, nullptr },
        { "appendable", appendableDisc(), 0, "0,11400" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobRun r(MSINFO);
        r.script.disc = c.disc;
        EXPECT_EQ(r.run(), c.result);
        const auto out = infoLines(r, "cdrEngine::showMultiSessionInfo");
        // A null `line` turns into an empty list, so those rows check that nothing at all is
        // printed.
        EXPECT_EQ(out, c.line ? std::vector<std::string> { c.line } : std::vector<std::string> {});
    }
}

TEST(ShowToc, ListsEveryTrackWithItsMarksAndFlags)
{
    // Both long files hold 300 blocks, four seconds at 75 a second, while short.bin has 1000
    // bytes, less than one 2048-byte block.
    testing_support::TempDir dir;
    dir.write("data.bin", std::string(2048 * 300, '\1'));
    dir.write("a.raw", std::string(2352 * 300, '\2'));
    dir.write("short.bin", std::string(1000, '\3'));
    const std::string toc = dir.write("disc.toc", R"(CD_ROM
CATALOG "1234567890123"
TRACK MODE1
  COPY
  PREGAP 00:02:00
  DATAFILE "data.bin"
  INDEX 00:01:00
TRACK AUDIO
  PRE_EMPHASIS FOUR_CHANNEL_AUDIO
  ISRC "DEA123456789"
  FILE "a.raw" 0 00:04:00
TRACK MODE1
  DATAFILE "short.bin"
)");
    // The positions add up from the 150-block pregap: 150 + 300 = 450, + 300 = 750, and the 1000
    // bytes of the last track take one whole block, up to 751, marked END*. INDEX is relative to
    // the track's start, so 00:01:00 is listed at 00:03:00, and numbering begins at 2. COPY must
    // be asked for: tracks without it are listed as not permitted.
    const std::vector<std::string> expected = {
        "TOC TYPE: CD_ROM",
        "CATALOG NUMBER: 1234567890123",
        "TRACK  1  Mode MODE1",
        "          COPY PERMITTED",
        "          PREGAP 00:02:00(   150)",
        "          START  00:02:00(   150)",
        "          INDEX  2 00:03:00(   225)",
        "          END    00:06:00(   450)",
        "",
        "TRACK  2  Mode AUDIO",
        "          ISRC DE A12 34 56789",
        "          COPY NOT PERMITTED",
        "          PRE-EMPHASIS",
        "          FOUR CHANNEL AUDIO",
        "          START  00:06:00(   450)",
        "          END    00:10:00(   750)",
        "",
        "TRACK  3  Mode MODE1",
        "          COPY NOT PERMITTED",
        "          START  00:10:00(   750)",
        "          END*   00:10:01(   751)",
    };
    {
        JobRun r(SHOW_TOC, toc);
        ASSERT_EQ(r.run(), 0) << r.t.log.dump();
        EXPECT_EQ(infoLines(r, "cdrEngine::showToc"), expected);
        // Listing a toc needs no drive, so no driver may be created.
        EXPECT_EQ(r.script.driversMade, 0);
        EXPECT_EQ(r.texts(logDEBUG), (std::vector<std::string> { "Start of SHOW_TOC", "End of SHOW_TOC" }));
    }
    {
        JobRun r(TOC_INFO, toc);
        r.job.force = 1; // the last track is shorter than four seconds
        ASSERT_EQ(r.run(), 0) << r.t.log.dump();
        // The 751 blocks include the pregap. They come to less than 2 MB, and the fraction is
        // dropped.
        EXPECT_EQ(infoLines(r, "cdrEngine::showTocInfo"),
            std::vector<std::string> { toc + ": 3 tracks, length 00:10:01, 751 blocks, 1 MB" });
    }
    {
        JobRun r(TOC_SIZE, toc);
        r.job.force = 1;
        ASSERT_EQ(r.run(), 0);
        EXPECT_EQ(infoLines(r, "cdrEngine::showTocSize"), std::vector<std::string> { "751 blocks, 1 MB" });
    }
}

TEST(ShowToc, AnInconsistentTocIsListedAndThenReported)
{
    testing_support::TempDir dir;
    dir.write("a.raw", std::string(2352 * 300, '\2'));
    // The length is spelled out in the toc, so the track still claims 300 blocks after the file
    // has been cut to 10.
    const std::string toc = dir.write("disc.toc", "TRACK AUDIO\nFILE \"a.raw\" 0 00:04:00\n");
    std::filesystem::resize_file(dir.file("a.raw"), 2352 * 10); // the file no longer holds the track

    JobRun r(SHOW_TOC, toc);
    // The listing is printed in full, yet the job fails: the consistency check comes after it.
    EXPECT_EQ(r.run(), 1);
    EXPECT_TRUE(r.has("TRACK  1  Mode AUDIO", logINFO));
    EXPECT_TRUE(r.has("Toc file \"" + toc + "\" is inconsistent.", logERR)) << r.t.log.dump();
}

namespace
{

// Asks the running job to stop once `limit` lines of the sample dump arrived.
class AbortAfter : public testing_support::LogCapture
{
public:
    AbortAfter(cdrEngine* engine, int limit)
        : engine_(engine)
        , limit_(limit)
    {
    }
    void line(int level, const char* where, const char* text) override
    {
        // The line is stored before the stop is requested, so the one that reaches the limit is
        // still among those captured.
        LogCapture::line(level, where, text);
        // `where` may be null and is tested first. The counter moves just for dump lines, and
        // comparing with == raises the flag once.
        if (where && std::string(where) == "cdrEngine::showData" && ++seen_ == limit_)
            engine_->abortFlag.store(1);
    }

private:
    cdrEngine* engine_;
    int limit_;
    int seen_ = 0;
};

} // namespace

// A dump has no natural short end here, as 300 blocks hold 176400 samples, so the test stops it
// after three lines and compares those with values worked out from the audio bytes.
TEST(ShowData, DumpsSamplesUntilAborted)
{
    SmallImage image(300, 0);
    for (int swap : { 0, 1 }) {
        SCOPED_TRACE(swap);
        JobRun r(SHOW_DATA, image.tocPath);
        r.job.swapSamples = swap;
        CdrAbortSlot slot { nullptr };
        r.job.abortFlagSlot = &slot;
        // Built after `r`, because it needs its engine; the dump lines are then read from here
        // rather than from the log in `r`.
        AbortAfter dump(r.t.engine.get(), 3);
        // A stopped dump counts as success, while a stopped write returns 1.
        ASSERT_EQ(r.run(), 0);

        std::vector<std::string> expected;
        // Twelve bytes are three stereo samples of four bytes, one for each line before the stop.
        const std::string bytes = swap ? swapped(image.audio.substr(0, 12)) : image.audio.substr(0, 12);
        for (int i = 0; i < 3; ++i) {
            // Reads a 16-bit value high byte first and unsigned: bytes 0x12 0x34 give 4660, and
            // with swapped samples 13330.
            auto u
                = [&](int at) { return (uint8_t(bytes[size_t(at)]) << 8) | uint8_t(bytes[size_t(at) + 1]); };
            char line[64];
            // Sample number, then its two channels: sample 1 takes its values from bytes 4 and 6.
            std::snprintf(line, sizeof line, "%7d:%6d %6d", i, u(i * 4), u(i * 4 + 2));
            expected.push_back(line);
        }
        std::vector<std::string> got;
        for (const auto& l : dump.lines)
            if (l.where == "cdrEngine::showData")
                got.push_back(l.text);
        EXPECT_EQ(got, expected);
        EXPECT_TRUE(dump.contains("Process can be aborted with QUIT signal.", logDEBUG));
        // The job has to take its flag out of the slot before it returns, or a late abort request
        // would reach a job that is over.
        EXPECT_EQ(slot.load(), nullptr);
    }
}
