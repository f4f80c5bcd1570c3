// The disc toc of the read side: the generic READ TOC, the choice between BCD and binary
// numbers of the raw toc with its fallbacks, and the toc listing.
#include "engine/encode/SubChannel.h"
#include "engine/read/tests/TocDriver.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using read_test::Entry;
using read_test::TocDriver;
using testing_support::LogCapture;

namespace
{

// A raw descriptor with ADR 1; the point and its time as given (already BCD or binary).
CdRawTocEntry rawEntry(int session, int ctl, int point, int m, int s, int f)
{
    CdRawTocEntry e;
    e.session = session;
    // ADR goes in the high four bits and control in the low four, so a data track's control of 4
    // gives 0x14.
    e.adrCtl = uint8_t(0x10 | ctl);
    e.point = point;
    e.pmin = m;
    e.psec = s;
    e.pframe = f;
    return e;
}

int bcd(int v)
{
    return SubChannel::bcd(v);
}

// The descriptors a drive gives for tracks starting at the given blocks and a lead-out.
std::vector<CdRawTocEntry> rawToc(
    int session, int firstTrack, const std::vector<long>& starts, long leadOut, bool asBcd)
{
    // Converts just the numbers a drive may report in either form. The points 0xA0 to 0xA2 are
    // passed as they stand, because they are the same bytes in both forms.
    auto conv = [asBcd](int v) { return asBcd ? bcd(v) : v; };
    std::vector<CdRawTocEntry> out;
    const int last = firstTrack + int(starts.size()) - 1;
    // Points A0 and A1 carry the first and last track number in the minute field; A2 carries the
    // lead-out's time. These three come first, so track descriptors begin at index 3, which the
    // edits in RawTocNumberFormsAndFallbacks depend on.
    out.push_back(rawEntry(session, 0, 0xA0, conv(firstTrack), 0, 0));
    out.push_back(rawEntry(session, 0, 0xA1, conv(last), 0, 0));
    const MsfTime lo(int32_t(leadOut + 150));
    out.push_back(rawEntry(session, 0, 0xA2, conv(lo.minute()), conv(lo.second()), conv(lo.frame())));
    for (size_t i = 0; i < starts.size(); ++i) {
        // Descriptor times count from 150 blocks before block 0. A start at 1200 becomes 1350
        // blocks, which is 00:18:00 at 75 blocks a second; the seconds byte is then 0x18 in BCD
        // and 0x12 in binary.
        const MsfTime t(int32_t(starts[i] + 150));
        out.push_back(rawEntry(
            session, 0, conv(firstTrack + int(i)), conv(t.minute()), conv(t.second()), conv(t.frame())));
    }
    return out;
}

std::vector<Entry> entries(const CdTocEntry* toc, int count)
{
    std::vector<Entry> out;
    // Keeps the control bits and drops ADR, so entries from either kind of toc can be compared
    // with the short lists in the tests.
    for (int i = 0; i < count; ++i)
        out.push_back({ toc[i].track, toc[i].adrCtl & 0x0F, toc[i].start });
    return out;
}

} // namespace

TEST(GetTocGeneric, TracksAndLeadOutFromReadToc)
{
    TocDriver d;
    d.setGeneric({ { 1, 0, 0 }, { 2, 0, 16000 }, { 3, 4, 30000 }, { 0xAA, 4, 45000 } }, 1, 3);
    LogCapture log;
    int count = 0;
    std::unique_ptr<CdTocEntry[]> toc(d.getTocGeneric(&count));
    ASSERT_TRUE(toc);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(entries(toc.get(), count),
        (std::vector<Entry> { { 1, 0, 0 }, { 2, 0, 16000 }, { 3, 4, 30000 }, { 0xAA, 4, 45000 } }));
    // The first request fetches the 4-byte header to learn the length, the second the whole
    // answer: 4 header bytes and 8 for each of the four descriptors, 36 in all.
    EXPECT_EQ(d.allocations, (std::vector<int> { 4, 4 + 4 * 8 }));
    EXPECT_TRUE(log.contains("data len 36", logDEBUG));

    // A length below 12 is read again with 804 bytes.
    d.setGeneric({ { 1, 0, 0 }, { 0xAA, 0, 300 } }, 1, 1);
    // Overwrites the low byte of the length in the prepared answer, so the header claims less than
    // the two descriptors that follow it.
    d.generic[1] = 2;
    d.allocations.clear();
    std::unique_ptr<CdTocEntry[]> small(d.getTocGeneric(&count));
    EXPECT_EQ(d.allocations, (std::vector<int> { 4, 804 }));
    EXPECT_FALSE(small); // ... and then holds too few descriptors for its track numbers
}

TEST(GetTocGeneric, HeadersThatDoNotFitTheAnswerAreRefused)
{
    struct Case {
        const char* what;
        int first;
        int last;
        int descriptors;
    };
    // descriptors counts the lead-out as well. The second case claims tracks 1 to 9, which would
    // need ten descriptors with the lead-out, but the answer holds three.
    const Case cases[] = {
        { "last track below the first", 5, 3, 2 },
        { "more tracks than descriptors", 1, 9, 3 },
        { "99 tracks or more", 1, 100, 3 },
    };
    for (const Case& c : cases) {
        TocDriver d;
        std::vector<Entry> e;
        for (int i = 0; i < c.descriptors - 1; ++i)
            e.push_back({ c.first + i, 0, 1000L * i });
        e.push_back({ 0xAA, 0, 90000 });
        d.setGeneric(e, c.first, c.last);
        LogCapture log;
        int count = 0;
        std::unique_ptr<CdTocEntry[]> toc(d.getTocGeneric(&count));
        EXPECT_FALSE(toc) << c.what;
        EXPECT_TRUE(log.contains("Got illegal toc data.", logERR)) << c.what;
    }
}

TEST(GetToc, RawTocNumberFormsAndFallbacks)
{
    const std::vector<Entry> generic3 = { { 1, 0, 0 }, { 2, 0, 13500 }, { 3, 0, 27000 }, { 0xAA, 0, 40000 } };
    struct Case {
        const char* what;
        std::vector<Entry> generic;
        std::vector<CdRawTocEntry> raw;
        int options;
        const char* line; // a log line to find
        bool fromRaw; // the result was built from the raw toc (else the generic toc)
    };
    // Track 2 at 00:18:00 (0x18 seconds) agrees with the generic toc only when read as BCD.
    const std::vector<Entry> genericBcd
        = { { 1, 0, 0 }, { 2, 0, 1200 }, { 3, 0, 27000 }, { 0xAA, 0, 40000 } };
    std::vector<CdRawTocEntry> noLeadOut = rawToc(1, 1, { 0, 13500, 27000 }, 40000, false);
    // Index 2 is the A2 descriptor, after A0 and A1.
    noLeadOut.erase(noLeadOut.begin() + 2);
    std::vector<CdRawTocEntry> outOfOrder = rawToc(1, 1, { 0, 13500, 27000 }, 40000, false);
    // Indexes 3 to 5 are tracks 1 to 3, so this swaps the last two tracks.
    std::swap(outOfOrder[4], outOfOrder[5]); // tracks 1, 3, 2
    std::vector<Entry> generic10;
    std::vector<long> starts10;
    for (int i = 0; i < 10; ++i) {
        generic10.push_back({ i + 1, 0, 4500L * i });
        starts10.push_back(4500L * i);
    }
    generic10.push_back({ 0xAA, 0, 45000 });
    std::vector<CdRawTocEntry> skewed = rawToc(1, 1, { 0, 13500, 27000 }, 40000, false);
    // Moves track 3 from 27000 to 27003. The byte 3 reads the same as BCD and as binary, so
    // neither reading can match the generic toc.
    skewed.back().pframe += 3;

    // In the "binary" case the track times, such as 3:02:00 for block 13500, are the same bytes in
    // both forms. Only the lead-out tells them apart: 40000 + 150 blocks is 8:55:25, whose bytes
    // 0x37 and 0x19 would read as 37 and 19 in BCD.
    const Case cases[] = {
        { "BCD", genericBcd, rawToc(1, 1, { 0, 1200, 27000 }, 40000, true), 0, "Raw toc contains BCD values.",
            true },
        { "binary", generic3, rawToc(1, 1, { 0, 13500, 27000 }, 40000, false), 0,
            "Raw toc contains HEX values.", true },
        { "point 0x0A is not BCD", generic10, rawToc(1, 1, starts10, 45000, false), 0,
            "Raw toc contains HEX values.", true },
        { "no A2 descriptor", generic3, noLeadOut, 0, "(no lead-out entry in raw data)", false },
        { "broken track sequence", generic3, outOfOrder, 0, "(track number sequence)", false },
        { "neither form agrees", generic3, skewed, 0, "Could not determine if raw toc data is BCD or HEX.",
            false },
        { "forced binary", generic3, rawToc(1, 1, { 0, 13500, 27000 }, 40000, false), OPT_DRV_RAW_TOC_HEX,
            "Raw toc contains HEX values.", true },
    };
    for (const Case& c : cases) {
        TocDriver d(c.options);
        // The lead-out is the last entry, so the one before it holds the last track's number.
        d.setGeneric(c.generic, 1, c.generic[c.generic.size() - 2].track);
        d.raw = c.raw;
        LogCapture log;
        int count = 0;
        std::unique_ptr<CdTocEntry[]> toc(d.getToc(1, &count));
        ASSERT_TRUE(toc) << c.what << "\n" << log.dump();
        EXPECT_EQ(d.rawSession, 1);
        if (*c.line) {
            EXPECT_TRUE(log.contains(c.line)) << c.what << "\n" << log.dump();
        }
        // The result has to equal the generic toc whichever source was used, so the entries alone
        // cannot show the source; the check for the fallback message does.
        EXPECT_EQ(entries(toc.get(), count), c.generic) << c.what;
        // The raw toc keeps the descriptor's whole ADR/control byte; the generic one too.
        EXPECT_EQ(log.contains("Using TOC data retrieved with generic method"), !c.fromRaw) << c.what;
    }
}

TEST(GetToc, ForcedBcdOnNonBcdDataFallsBackToTheGenericToc)
{
    TocDriver d(OPT_DRV_RAW_TOC_BCD);
    d.setGeneric({ { 1, 0, 0 }, { 2, 0, 15985 }, { 0xAA, 0, 40000 } }, 1, 2);
    d.raw = rawToc(1, 1, { 0, 15985 }, 40000, false); // frame 10: 0x0A is no BCD byte
    LogCapture log;
    int count = 0;
    std::unique_ptr<CdTocEntry[]> toc(d.getToc(1, &count));
    ASSERT_TRUE(toc);
    // Two tracks and the lead-out. The forced form fails with an error in the log, yet the caller
    // still gets a usable toc.
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(log.contains("The driver option 0x80000 indicates", logERR)) << log.dump();
    EXPECT_TRUE(log.contains("Using TOC data retrieved with generic method", logWARN));
}

TEST(GetToc, TheRequestedSessionOfATwoSessionDisc)
{
    TocDriver d;
    // The generic toc runs through both sessions and has a single lead-out, at 60000. The end of
    // session 1 at 20000 appears just in the raw toc.
    d.setGeneric({ { 1, 0, 0 }, { 2, 0, 13500 }, { 3, 4, 40000 }, { 0xAA, 4, 60000 } }, 1, 3);
    d.raw = rawToc(1, 1, { 0, 13500 }, 20000, false);
    for (const CdRawTocEntry& e : rawToc(2, 3, { 40000 }, 60000, false)) {
        CdRawTocEntry data = e;
        // rawToc writes control 0, so the second session's descriptors are changed to control 4 to
        // agree with the generic entries.
        data.adrCtl = 0x14;
        d.raw.push_back(data);
    }
    LogCapture log;
    int count = 0;
    std::unique_ptr<CdTocEntry[]> second(d.getToc(2, &count));
    ASSERT_TRUE(second) << log.dump();
    EXPECT_EQ(entries(second.get(), count), (std::vector<Entry> { { 3, 4, 40000 }, { 0xAA, 4, 60000 } }));
    EXPECT_EQ(d.rawSession, 1); // the raw toc is always asked from session 1 on
    std::unique_ptr<CdTocEntry[]> first(d.getToc(1, &count));
    ASSERT_TRUE(first);
    EXPECT_EQ(entries(first.get(), count),
        (std::vector<Entry> { { 1, 0, 0 }, { 2, 0, 13500 }, { 0xAA, 0, 20000 } }));

    // A session without tracks falls back to the generic toc.
    std::unique_ptr<CdTocEntry[]> third(d.getToc(3, &count));
    ASSERT_TRUE(third);
    // Three tracks and the lead-out: the fallback returns the whole disc, not a part cut to the
    // session asked for.
    EXPECT_EQ(count, 4);
    EXPECT_TRUE(log.contains("(0 or > 99 tracks)", logWARN));
}

TEST(GetToc, GenericOptionAndMissingRawTocAndMissingLeadOut)
{
    const std::vector<Entry> generic = { { 1, 0, 0 }, { 2, 0, 13500 }, { 0xAA, 0, 40000 } };
    {
        TocDriver d(OPT_DRV_GET_TOC_GENERIC);
        d.setGeneric(generic, 1, 2);
        int count = 0;
        std::unique_ptr<CdTocEntry[]> toc(d.getToc(1, &count));
        ASSERT_TRUE(toc);
        // With the generic option set the raw toc is not even requested, which the result alone
        // would not show.
        EXPECT_EQ(d.rawCalls, 0);
        EXPECT_EQ(entries(toc.get(), count), generic);
    }
    {
        TocDriver d;
        d.setGeneric(generic, 1, 2);
        d.rawAvailable = false;
        int count = 0;
        std::unique_ptr<CdTocEntry[]> toc(d.getToc(1, &count));
        ASSERT_TRUE(toc);
        EXPECT_EQ(entries(toc.get(), count), generic);
    }
    for (bool asBcd : { true, false }) {
        // Generic toc without a lead-out entry: the comparison cannot be made.
        TocDriver d;
        // The header names tracks 1 to 2, so the third descriptor stands where the lead-out
        // belongs but carries track number 3 instead of 0xAA. No toc is returned then, and the
        // message is an error for BCD data and a warning for binary.
        d.setGeneric({ { 1, 0, 0 }, { 2, 0, 1200 }, { 3, 0, 27000 } }, 1, 2);
        d.raw = rawToc(1, 1, { 0, 1200 }, 27000, asBcd);
        LogCapture log;
        int count = 0;
        std::unique_ptr<CdTocEntry[]> toc(d.getToc(1, &count));
        EXPECT_FALSE(toc);
        EXPECT_TRUE(log.contains("Found bogus toc data (no lead-out entry).", asBcd ? logERR : logWARN))
            << log.dump();
    }
    {
        TocDriver d;
        LogCapture log;
        int count = 0;
        EXPECT_EQ(d.getToc(1, &count), nullptr); // READ TOC fails
        EXPECT_TRUE(log.contains("Cannot read disc toc.", logERR));
    }
}

TEST(PrintCdToc, OneLinePerTrackAndTheLeadOut)
{
    TocDriver d;
    // The fields here are track, start, ADR/control, whereas the Entry lists above put the control
    // before the start.
    const CdTocEntry toc[] = { { 1, 0, 0x10 }, { 2, 150, 0x14 }, { 0xAA, 450, 0x14 } };
    LogCapture log;
    d.printCdToc(toc, 3, logTOC);
    ASSERT_EQ(log.lines.size(), 5u);
    for (const auto& l : log.lines) {
        EXPECT_EQ(l.level, logTOC);
        EXPECT_EQ(l.where, "CdrDriverRead::printCdToc");
    }
    EXPECT_EQ(log.lines[0].text, "Track   Mode    Flags  Start                Length");
    EXPECT_EQ(log.lines[2].text, " 1      AUDIO   0      00:00:00(     0)     00:02:00(   150)");
    // A length is the next entry's start minus this one's: 450 - 150 = 300 blocks, or 4 seconds.
    // The lead-out has no successor and so shows no length.
    EXPECT_EQ(log.lines[3].text, " 2      DATA    4      00:02:00(   150)     00:04:00(   300)");
    EXPECT_EQ(log.lines[4].text, "Leadout DATA    4      00:06:00(   450)");
}
