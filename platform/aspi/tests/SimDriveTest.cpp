/*
 * Sends SCSI commands to the simulated CD writer and checks its answers, its sense and the disc it
 * leaves behind. Sim bundles a temporary disc image, a clock that tests can advance and the drive
 * on that image. Many tests first record a session with recordSession and then read it back
 * through several commands, which must agree with each other. Sense is compared as text,
 * key/ASC/ASCQ in hex. Drive and disc keep their state between commands, so the order within a
 * test matters: a unit attention is told once, and a fault can be used up.
 */
#include "platform/aspi/tests/SimSupport.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

using namespace simtest;
using testing_support::TempDir;

namespace
{

// A drive with its image and clock. Members are destroyed in reverse order, so the drive is
// released before the directory that holds its image.
struct Sim {
    TempDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<SimDevice> drive;
    explicit Sim(const std::string& media = "cdr", DriveOptions options = {})
    {
        std::string error;
        drive = makeDrive(dir.file("disc.simcd"), options, media, clock, error);
        // Thrown because the ASSERT macros return from the function, which a constructor does not
        // allow.
        if (!drive)
            throw std::runtime_error(error);
    }
    SimDevice& d() { return *drive; }
    void reopen(DriveOptions options = {})
    {
        // The old drive is released before the new one opens the same image. The clock is kept,
        // and so is a recorded disc: the media name passed below does not turn it into a blank
        // one.
        drive.reset();
        std::string error;
        drive = makeDrive(dir.file("disc.simcd"), options, "cdr", clock, error);
        if (!drive)
            throw std::runtime_error(error);
    }
};

// The layout that many expected numbers rest on: track 1 covers blocks 0 to 599 with index 2 at
// 200 and index 3 at 400, the pause of track 2 begins at 600, its data at 600 + 150 = 750, and the
// lead-out at 750 + 300 = 1050. A changed length shifts them all.
TestSession audioAndData()
{
    TestSession s;
    TestTrack audio;
    audio.length = 600;
    audio.indexes = { 200, 400 };
    audio.isrc = "DEA123456789";
    TestTrack data;
    // Control 4 marks a data track, and form 0x10 stands for mode-1 sectors of which the host
    // sends the user data only.
    data.control = 4;
    data.form = 0x10;
    data.pregap = 150;
    data.length = 300;
    s.tracks = { audio, data };
    s.mcn = "4006381333931";
    return s;
}

} // namespace

TEST(SimDrive, BlankCdrDescribesItself)
{
    Sim sim;
    Answer inquiry = run(sim.d(), { 0x12, 0, 0, 0, 36, 0 }, {}, 36);
    ASSERT_TRUE(inquiry.good());
    EXPECT_EQ(inquiry.data[0], 0x05);
    EXPECT_EQ(
        std::string(inquiry.data.begin() + 8, inquiry.data.begin() + 36), "CDSUITE SIM CD-RW       1.00");

    Answer info = run(sim.d(), cdb10(0x51, 0, 34), {}, 34);
    ASSERT_TRUE(info.good());
    EXPECT_EQ(info.data[2] & 0x03, 0); // empty
    EXPECT_EQ(info.data[2] & 0x10, 0); // not erasable
    // The start of the lead-in, written as a time before zero that counts back from 100:00:00:
    // 97:26:66 is block 438516 of 450000, so the lead-in begins 11484 blocks before zero.
    EXPECT_EQ(std::vector<uint8_t>(info.data.begin() + 17, info.data.begin() + 20),
        (std::vector<uint8_t> { 97, 26, 66 }));
    // The last possible start of the lead-out, the limit that a cue sheet is held to in a later
    // test.
    EXPECT_EQ(std::vector<uint8_t>(info.data.begin() + 21, info.data.begin() + 24),
        (std::vector<uint8_t> { 79, 59, 74 }));

    Answer atip = run(sim.d(), readToc(4, 0, false, 28), {}, 28);
    ASSERT_TRUE(atip.good());
    // The ATIP must name the same lead-in start as the disc information above.
    EXPECT_EQ(atip.data[8], 97);
    EXPECT_EQ(atip.data[9], 26);
    EXPECT_EQ(atip.data[10], 66);
    EXPECT_EQ(atip.data[6] & 0x40, 0); // CD-R

    EXPECT_EQ(run(sim.d(), readToc(0), {}, 100).sk(), "5/24/00"); // nothing recorded
    Answer track = run(sim.d(), cdb10(0x52, 0xFF, 36, 0x01), {}, 36);
    ASSERT_TRUE(track.good());
    EXPECT_EQ(track.data[6] & 0x40, 0x40); // blank
    EXPECT_EQ(track.data[7] & 0x01, 0x01); // next writable address valid
    EXPECT_EQ(be32(track.data.data() + 12), 0); // track-at-once until told otherwise: after the pre-gap
    ASSERT_TRUE(setWriteParameters(sim.d(), 2, 0).good());
    // In session-at-once the host sends the first pre-gap itself, so the next writable address
    // moves back by 150 blocks.
    EXPECT_EQ(be32(run(sim.d(), cdb10(0x52, 0xFF, 36, 0x01), {}, 36).data.data() + 12), -150);
}

// The full table of contents of a disc of data and audio tracks, every descriptor whole: the
// points A0 and A1 carry the control of the first and the last track, A0 the disc type.
TEST(SimDrive, FullTocOfAMixedDiscDescribesEachPointWhole)
{
    TestTrack audio;
    audio.length = 600;
    TestTrack data;
    data.control = 4;
    data.form = 0x10;
    data.length = 300;
    TestTrack xa = data;
    xa.form = 0x20;
    TestTrack audioAfterData = audio;
    // A track that follows one of another kind needs a pause, so these copies differ from their
    // originals in the pre-gap alone.
    audioAfterData.pregap = 150;
    TestTrack dataAfterAudio = data;
    dataAfterAudio.pregap = 150;
    TestTrack xaAfterAudio = xa;
    xaAfterAudio.pregap = 150;
    using Entry = std::vector<uint8_t>;
    // The times are block addresses plus 150. In the first case the data track starts at 0, which
    // is 0:02:00, the audio at 300 + 150 = 450, which is 0:08:00, and the lead-out at 450 + 600 =
    // 1050, which is 0:16:00.
    const struct {
        const char* disc;
        std::vector<TestTrack> tracks;
        int format;
        std::vector<Entry> entries; // control, point, pmin, psec, pframe
    } cases[] = {
        { "data then audio", { data, audioAfterData }, 0x00,
            { { 0x14, 0xA0, 1, 0x00, 0 }, { 0x10, 0xA1, 2, 0, 0 }, { 0x10, 0xA2, 0, 16, 0 },
                { 0x14, 1, 0, 2, 0 }, { 0x10, 2, 0, 8, 0 } } },
        { "audio then data", { audio, dataAfterAudio }, 0x00,
            { { 0x10, 0xA0, 1, 0x00, 0 }, { 0x14, 0xA1, 2, 0, 0 }, { 0x14, 0xA2, 0, 16, 0 },
                { 0x10, 1, 0, 2, 0 }, { 0x14, 2, 0, 12, 0 } } },
        { "audio then XA", { audio, xaAfterAudio }, 0x20,
            { { 0x10, 0xA0, 1, 0x20, 0 }, { 0x14, 0xA1, 2, 0, 0 }, { 0x14, 0xA2, 0, 16, 0 },
                { 0x10, 1, 0, 2, 0 }, { 0x14, 2, 0, 12, 0 } } },
    };
    for (const auto& c : cases) {
        Sim sim;
        TestSession s;
        s.tracks = c.tracks;
        s.sessionFormat = c.format;
        ASSERT_EQ(recordSession(sim.d(), s).sk(), "GOOD") << c.disc;
        Answer full = run(sim.d(), readToc(2, 1), {}, 200);
        ASSERT_TRUE(full.good()) << c.disc;
        // Four bytes of header and eleven for each descriptor, so five entries make 59 bytes.
        ASSERT_EQ(full.data.size(), 4u + 11 * c.entries.size()) << c.disc;
        for (size_t i = 0; i < c.entries.size(); ++i) {
            const uint8_t* e = full.data.data() + 4 + 11 * i;
            const Entry& want = c.entries[i];
            // All eleven bytes are compared. What the table leaves out must be 1 for the session
            // number and 0 for the other fields.
            EXPECT_EQ(Entry({ e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10] }),
                Entry({ 1, want[0], 0, want[1], 0, 0, 0, 0, want[2], want[3], want[4] }))
                << c.disc << ", descriptor " << i;
        }
    }
}

TEST(SimDrive, UnsupportedCommandsAreIllegalRequests)
{
    Sim sim;
    for (uint8_t op : { 0x01, 0x04, 0x2B, 0x53, 0xAD })
        EXPECT_EQ(run(sim.d(), { op, 0, 0, 0, 0, 0 }).sk(), "5/20/00") << int(op);
}

TEST(SimDrive, SessionAtOnceRecordingReadsBack)
{
    Sim sim;
    TestSession s = audioAndData();
    // Each pack has 18 bytes, so the two make the 36 bytes expected on the disc and in the answer
    // to READ TOC.
    s.cdTextPacks = pack(0x80, 0, 0, "Disc\0One\0Two");
    auto second = pack(0x80, 2, 1, "");
    s.cdTextPacks.insert(s.cdTextPacks.end(), second.begin(), second.end());
    ASSERT_EQ(recordSession(sim.d(), s).sk(), "GOOD");

    Disc disc = sim.d().disc();
    ASSERT_EQ(disc.tracks.size(), 2u);
    EXPECT_EQ(disc.status(), 2);
    const Track& t1 = disc.tracks[0];
    // On the disc, pregap is the address where the pause begins, whereas in TestTrack it is a
    // length: 150 blocks after track 1 give 600 for track 2.
    EXPECT_EQ(t1.pregap, -150);
    EXPECT_EQ(t1.start, 0);
    EXPECT_EQ(t1.end, 600);
    EXPECT_EQ(t1.indexes, (std::vector<int> { 200, 400 }));
    EXPECT_EQ(t1.isrc, "DEA123456789");
    const Track& t2 = disc.tracks[1];
    EXPECT_EQ(t2.pregap, 600);
    EXPECT_EQ(t2.start, 750);
    EXPECT_EQ(t2.mode, 1);
    EXPECT_EQ(disc.sessions[0].leadOut, 1050);
    EXPECT_EQ(disc.sessions[0].mcn, "4006381333931");
    EXPECT_EQ(disc.sessions[0].cdText.size(), 36u);

    // Table of contents, LBA and MSF forms.
    Answer toc = run(sim.d(), readToc(0), {}, 100);
    ASSERT_TRUE(toc.good());
    // Four bytes of header, then eight for each of the two tracks and for the lead-out, which goes
    // by the number 0xAA. A descriptor has its control in byte 1, its track in byte 2 and its
    // address from byte 4.
    ASSERT_EQ(toc.data.size(), 4u + 3 * 8);
    EXPECT_EQ(toc.data[2], 1);
    EXPECT_EQ(toc.data[3], 2);
    EXPECT_EQ(toc.data[5], 0x10);
    EXPECT_EQ(be32(toc.data.data() + 8), 0);
    EXPECT_EQ(toc.data[13], 0x14);
    EXPECT_EQ(be32(toc.data.data() + 16), 750);
    EXPECT_EQ(toc.data[22], 0xAA);
    EXPECT_EQ(be32(toc.data.data() + 24), 1050);
    Answer msf = run(sim.d(), readToc(0, 0, true), {}, 100);
    // Block 750 plus 150 is 900, which is 12 seconds of 75 blocks.
    EXPECT_EQ(std::vector<uint8_t>(msf.data.begin() + 16, msf.data.begin() + 20),
        (std::vector<uint8_t> { 0, 0, 12, 0 }));

    // Full table of contents: A0, A1, A2 and the two tracks, in binary.
    Answer full = run(sim.d(), readToc(2, 1), {}, 200);
    ASSERT_TRUE(full.good());
    ASSERT_EQ(full.data.size(), 4u + 5 * 11);
    EXPECT_EQ(full.data[4 + 3], 0xA0);
    EXPECT_EQ(full.data[4 + 8], 1);
    // Descriptors are 11 bytes long, so the third one starts 22 bytes after the header. Its time
    // is the lead-out: 1050 + 150 = 1200 blocks, or 0:16:00.
    EXPECT_EQ(full.data[4 + 22 + 3], 0xA2);
    EXPECT_EQ(std::vector<uint8_t>(full.data.begin() + 4 + 22 + 8, full.data.begin() + 4 + 22 + 11),
        (std::vector<uint8_t> { 0, 16, 0 }));

    // CD-TEXT as written into the lead-in.
    Answer text = run(sim.d(), readToc(5), {}, 200);
    ASSERT_EQ(text.data.size(), 4u + 36);
    EXPECT_EQ(std::vector<uint8_t>(text.data.begin() + 4, text.data.end()), s.cdTextPacks);

    // The data track's blocks are complete mode-1 sectors with the host's user data.
    Answer raw = run(sim.d(), readCd(760, 1, 0), {}, 2352);
    ASSERT_TRUE(raw.good());
    EXPECT_TRUE(edcValid(raw.data.data()));
    auto host = hostBlock(0x10, 760);
    EXPECT_TRUE(std::equal(host.begin(), host.end(), raw.data.begin() + 16));
    Answer cooked = run(sim.d(), cdb10(0x28, 760, 2), {}, 4096);
    ASSERT_TRUE(cooked.good());
    EXPECT_TRUE(std::equal(host.begin(), host.end(), cooked.data.begin()));
    EXPECT_EQ(run(sim.d(), cdb10(0x28, 10, 1), {}, 2048).sk(), "5/64/00"); // audio through READ(10)
    EXPECT_EQ(run(sim.d(), cdb10(0x28, 1050, 1), {}, 2048).sk(), "5/21/00"); // past the last track
    EXPECT_EQ(run(sim.d(), readCd(10, 1, 0, 2), {}, 2352).sk(), "5/64/00"); // not a mode-1 sector

    // Audio blocks come back as written; the formatted Q tells track, index and times.
    Answer audio = run(sim.d(), readCd(401, 1, 2), {}, 2368);
    ASSERT_TRUE(audio.good());
    auto hostAudio = hostBlock(0, 401);
    EXPECT_TRUE(std::equal(hostAudio.begin(), hostAudio.end(), audio.data.begin()));
    const uint8_t* q = audio.data.data() + 2352;
    EXPECT_EQ(q[0], 0x01);
    EXPECT_EQ(q[1], 0x01);
    EXPECT_EQ(q[2], 0x03); // index 3 began at 400
    // Times are in BCD. 401 blocks are 5 seconds and 26 blocks; the absolute time adds the 150
    // blocks before zero, and 551 is 7 seconds and 26 blocks.
    EXPECT_EQ(
        std::vector<uint8_t>(q + 3, q + 6), (std::vector<uint8_t> { 0x00, 0x05, 0x26 })); // 401 blocks in
    EXPECT_EQ(std::vector<uint8_t>(q + 7, q + 10), (std::vector<uint8_t> { 0x00, 0x07, 0x26 })); // 551
    // This form returns all 96 bytes of raw sub-channel, 2352 + 96 = 2448. Each byte holds one bit
    // of every channel, so getQ has to gather the Q bits before the checksum can be tested.
    Answer pregap = run(sim.d(), readCd(-100, 1, 1), {}, 2448);
    ASSERT_TRUE(pregap.good());
    uint8_t pq[12];
    getQ(pregap.data.data() + 2352, pq);
    EXPECT_TRUE(qCrcValid(pq));
    EXPECT_EQ(pq[2], 0x00); // index 0
    // The relative time counts down to index 1 during a pause, and 100 blocks are one second and
    // 25 blocks.
    EXPECT_EQ(pq[5], 0x25); // 100 blocks before index 1: 00:01:25
    EXPECT_EQ(pregap.data[2352] & 0x80, 0x80); // P on in the pause

    // Catalog number and ISRC through READ SUB-CHANNEL; the sub-channel carries them too.
    Answer mcn = run(sim.d(), { 0x42, 0, 0x40, 2, 0, 0, 0, 0, 24, 0 }, {}, 24);
    EXPECT_EQ(mcn.data[8], 0x80);
    EXPECT_EQ(std::string(mcn.data.begin() + 9, mcn.data.begin() + 22), "4006381333931");
    Answer isrc = run(sim.d(), { 0x42, 0, 0x40, 3, 0, 0, 1, 0, 24, 0 }, {}, 24);
    EXPECT_EQ(isrc.data[8], 0x80);
    EXPECT_EQ(std::string(isrc.data.begin() + 9, isrc.data.begin() + 21), "DEA123456789");
    // Now and then the Q channel carries the ISRC (mode 3) or the catalog number (mode 2) in place
    // of the position. Blocks 160 and 110 are such places, so these numbers depend on how the
    // drive spreads them.
    Answer mode3 = run(sim.d(), readCd(160, 1, 2), {}, 2368);
    EXPECT_EQ(mode3.data[2352] & 0x0F, 3);
    Answer mode2 = run(sim.d(), readCd(110, 1, 2), {}, 2368);
    EXPECT_EQ(mode2.data[2352] & 0x0F, 2);

    // Track information of a recorded track.
    Answer info = run(sim.d(), cdb10(0x52, 2, 36, 0x01), {}, 36);
    EXPECT_EQ(info.data[5] & 0x0F, 4);
    EXPECT_EQ(be32(info.data.data() + 8), 750);
    EXPECT_EQ(be32(info.data.data() + 24), 300);
    // READ CAPACITY names the last block, one before the lead-out at 1050.
    EXPECT_EQ(be32(run(sim.d(), { 0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0 }, {}, 8).data.data()), 1049);

    // The disc outlives the drive.
    sim.reopen();
    EXPECT_EQ(sim.d().disc().serialize(), disc.serialize());
    Answer again = run(sim.d(), readCd(760, 1, 0), {}, 2352);
    EXPECT_EQ(again.data, raw.data);
}

TEST(SimDrive, DataSentAsAudioBlocksReadsBackUnscrambled)
{
    // A Video CD written as audio blocks: whole XA sectors, scrambled by the host.
    Sim sim;
    TestSession s;
    TestTrack track;
    track.control = 4;
    // The builder sends whole scrambled sectors for such a track, so the drive has to complete
    // nothing; it has to recognise them.
    track.scrambled = true;
    track.length = 100;
    TestTrack movie = track;
    movie.pregap = 150;
    s.tracks = { track, movie };
    ASSERT_EQ(recordSession(sim.d(), s).sk(), "GOOD");

    Disc disc = sim.d().disc();
    ASSERT_EQ(disc.tracks.size(), 2u);
    // XA sectors are mode 2, and the disc must show that although the host sent them as audio.
    EXPECT_EQ(disc.tracks[0].mode, 2);
    EXPECT_EQ(disc.tracks[1].mode, 2);
    // The first and the last block of track 1 and one inside track 2, which starts at 100 + 150 =
    // 250.
    for (int lba : { 0, 99, disc.tracks[1].start + 5 }) {
        SCOPED_TRACE(lba);
        std::vector<uint8_t> plain = scrambledSector(lba);
        unscrambleDataSector(plain.data());
        Answer raw = run(sim.d(), readCd(lba, 1, 0, 4), {}, 2352); // expected: form 1
        ASSERT_TRUE(raw.good()) << raw.sk();
        EXPECT_EQ(raw.data, plain);
        Answer cooked = run(sim.d(), cdb10(0x28, lba, 1), {}, 2048);
        ASSERT_TRUE(cooked.good()) << cooked.sk();
        // READ(10) leaves out 12 sync, 4 header and 8 subheader bytes, so its data begin at byte
        // 24 of the sector.
        EXPECT_TRUE(std::equal(cooked.data.begin(), cooked.data.end(), plain.begin() + 24));
    }
}

TEST(SimDrive, PlayAudioMovesTheHeadForReadSubChannel)
{
    Sim sim;
    ASSERT_TRUE(recordSession(sim.d(), audioAndData()).good());
    struct Case {
        int lba, track, index;
    };
    // Blocks at both sides of an index change, the last block of the audio track and the first of
    // the pause after it, which already belongs to track 2 with index 0.
    for (Case c : { Case { 199, 1, 1 }, Case { 200, 1, 2 }, Case { 599, 1, 3 }, Case { 600, 2, 0 } }) {
        Answer play = run(sim.d(), cdb10(0x45, c.lba, 1));
        if (c.track == 2) {
            EXPECT_EQ(play.sk(), "5/64/00"); // a data track does not play
            continue;
        }
        ASSERT_TRUE(play.good());
        Answer mech = run(sim.d(), { 0xBD, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0 }, {}, 8);
        EXPECT_EQ(mech.data[1] >> 5, 0); // not playing any more
        // The one-block play is over, yet the position must still be that block, with track, index
        // and address all matching.
        Answer pos = run(sim.d(), { 0x42, 0, 0x40, 1, 0, 0, 0, 0, 16, 0 }, {}, 16);
        EXPECT_EQ(pos.data[6], c.track) << c.lba;
        EXPECT_EQ(pos.data[7], c.index) << c.lba;
        EXPECT_EQ(be32(pos.data.data() + 8), c.lba);
    }
}

TEST(SimDrive, MultiSessionDiscTakesASecondSession)
{
    Sim sim("cdrw");
    TestSession first;
    // In order: control 4, form 0x20, no pre-gap, 400 blocks, no further indexes and no ISRC.
    first.tracks = { TestTrack { 4, 0x20, 0, 400, {}, "" } };
    // This value keeps the disc open for another session. The second session below leaves the
    // field at its default, and the disc is then complete.
    first.multiSession = 3;
    first.sessionFormat = 0x20;
    ASSERT_TRUE(recordSession(sim.d(), first).good());

    Disc disc = sim.d().disc();
    EXPECT_TRUE(disc.appendable());
    Answer info = run(sim.d(), cdb10(0x51, 0, 34), {}, 34);
    EXPECT_EQ(info.data[2] & 0x1F, 0x10 | 0x01); // erasable, incomplete disc, empty last session
    // Both counts include the empty session that is still to come: session 2 and track 2 are
    // reported while one of each is recorded.
    EXPECT_EQ(info.data[4], 2);
    EXPECT_EQ(info.data[6], 2);
    EXPECT_EQ(info.data[8], 0x20);
    // The next lead-in follows the 6750-block lead-out of the first session.
    uint8_t m, s, f;
    lbaToMsf(400 + 6750, m, s, f);
    EXPECT_EQ(std::vector<uint8_t>(info.data.begin() + 17, info.data.begin() + 20),
        (std::vector<uint8_t> { m, s, f }));
    ASSERT_TRUE(setWriteParameters(sim.d(), 2, 0, 3, false, 0x20).good());
    // After the lead-out come 4500 blocks of lead-in, so recording goes on at 400 + 6750 + 4500 =
    // 11650. The track itself starts 150 blocks later, at 11800.
    EXPECT_EQ(be32(run(sim.d(), cdb10(0x52, 0xFF, 36, 0x01), {}, 36).data.data() + 12), 400 + 6750 + 4500);
    Answer full = run(sim.d(), readToc(2), {}, 300);
    bool b0 = false;
    // The loop stops before a descriptor that is cut off. Point 0xB0 is the entry that tells of a
    // possible next session.
    for (size_t i = 4; i + 11 <= full.data.size(); i += 11)
        b0 = b0 || full.data[i + 3] == 0xB0;
    EXPECT_TRUE(b0);

    TestSession second;
    second.tracks = { TestTrack { 4, 0x20, 0, 300, {}, "" } };
    second.sessionFormat = 0x20;
    ASSERT_EQ(recordSession(sim.d(), second).sk(), "GOOD");
    disc = sim.d().disc();
    ASSERT_EQ(disc.sessions.size(), 2u);
    EXPECT_EQ(disc.tracks[1].number, 2);
    EXPECT_EQ(disc.tracks[1].start, 400 + 6750 + 4500 + 150);
    // Later sessions get a lead-out of 2250 blocks, against 6750 for the first.
    EXPECT_EQ(disc.sessions[1].leadOutLength, 2250);
    EXPECT_EQ(disc.status(), 2);
    Answer last = run(sim.d(), readToc(1), {}, 12);
    EXPECT_EQ(last.data[3], 2);
    EXPECT_EQ(last.data[6], 2);
    EXPECT_EQ(be32(last.data.data() + 8), 400 + 6750 + 4500 + 150);
    // Form-1 sectors of an XA track are completed by the drive.
    EXPECT_TRUE(edcValid(run(sim.d(), readCd(disc.tracks[1].start + 5, 1, 0), {}, 2352).data.data()));
}

TEST(SimDrive, CueSheetsTheDriveRefuses)
{
    Sim sim;
    // Cue sheets belong to session-at-once, so the write type is set before any sheet is sent.
    ASSERT_TRUE(setWriteParameters(sim.d(), 2, 0).good());
    auto send = [&](std::vector<uint8_t> sheet) {
        std::vector<uint8_t> c
            = { 0x5D, 0, 0, 0, 0, 0, 0, uint8_t(sheet.size() >> 8), uint8_t(sheet.size()), 0 };
        return run(sim.d(), c, sheet).sk();
    };
    // A row has eight bytes: control and address mode, track, index, data form, a byte left at 0
    // here, then minute, second and block. Index 1 stands at 0:02:00 because the pause of 150
    // blocks starts at zero.
    const std::vector<uint8_t> leadIn = { 0x01, 0, 0, 0x01, 0, 0, 0, 0 };
    const std::vector<uint8_t> pregap = { 0x01, 1, 0, 0, 0, 0, 0, 0 };
    const std::vector<uint8_t> index1 = { 0x01, 1, 1, 0, 0, 0, 2, 0 };
    const std::vector<uint8_t> leadOut = { 0x01, 0xAA, 1, 0x01, 0, 0, 10, 0 };
    auto join = [](std::initializer_list<std::vector<uint8_t>> rows) {
        std::vector<uint8_t> v;
        for (auto& r : rows)
            v.insert(v.end(), r.begin(), r.end());
        return v;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> sheet;
    };
    std::vector<uint8_t> odd = join({ leadIn, pregap, index1, leadOut });
    // Four rows are 32 bytes, and without the last byte 31.
    odd.pop_back();
    // Each sheet breaks one rule and keeps the rest of the valid one, so that the refusal can be
    // put down to that rule. A lead-out at 81 minutes lies beyond the disc's limit of 79:59:74.
    const Case cases[] = {
        { "length not a multiple of 8", odd },
        { "no lead-out", join({ leadIn, pregap, index1 }) },
        { "no lead-in", join({ pregap, index1, leadOut }) },
        { "first track numbered 2",
            join({ leadIn, { 0x01, 2, 0, 0, 0, 0, 0, 0 }, { 0x01, 2, 1, 0, 0, 0, 2, 0 }, leadOut }) },
        { "first pre-gap elsewhere",
            join({ leadIn, { 0x01, 1, 0, 0, 0, 0, 1, 0 }, { 0x01, 1, 1, 0, 0, 0, 3, 0 }, leadOut }) },
        { "times backwards", join({ leadIn, pregap, index1, { 0x01, 1, 2, 0, 0, 0, 1, 0 }, leadOut }) },
        { "index skipped", join({ leadIn, pregap, index1, { 0x01, 1, 3, 0, 0, 0, 5, 0 }, leadOut }) },
        { "unknown data form",
            join({ leadIn, { 0x01, 1, 0, 0x05, 0, 0, 0, 0 }, { 0x01, 1, 1, 0x05, 0, 0, 2, 0 }, leadOut }) },
        { "longer than the disc", join({ leadIn, pregap, index1, { 0x01, 0xAA, 1, 0x01, 0, 81, 0, 0 } }) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(send(c.sheet), "5/26/00") << c.name;
    // The valid sheet is accepted after all those refusals, so a refused one must leave nothing
    // behind in the drive.
    EXPECT_EQ(send(join({ leadIn, pregap, index1, leadOut })), "GOOD");
    EXPECT_EQ(send(join({ leadIn, pregap, index1, leadOut })), "5/2C/00"); // one at a time
}

TEST(SimDrive, WritesMustFollowTheCueSheet)
{
    Sim sim;
    EXPECT_EQ(run(sim.d(), cdb10(0x2A, -150, 1), hostBlock(0, 0)).sk(), "5/2C/00"); // no cue sheet
    TestSession s;
    s.tracks = { TestTrack { 0, 0, 0, 100, {}, "" } };
    ASSERT_TRUE(setWriteParameters(sim.d(), 2, 0).good());
    int leadOut;
    // The builder also returns the start of the lead-out through its last argument, though this
    // test has no use for it.
    auto sheet = cueSheet(s, -150, 1, 0, leadOut);
    // Only the low length byte of the CDB is filled in, which is enough while a sheet stays below
    // 256 bytes.
    ASSERT_TRUE(run(sim.d(), { 0x5D, 0, 0, 0, 0, 0, 0, 0, uint8_t(sheet.size()), 0 }, sheet).good());
    EXPECT_EQ(run(sim.d(), cdb10(0x2A, -149, 1), hostBlock(0, 0)).sk(), "5/21/02"); // not the next block
    std::vector<uint8_t> shortData(2000);
    // One block of audio needs 2352 bytes. Neither this refusal nor the one before it moves the
    // position, for -150 is accepted next.
    EXPECT_EQ(run(sim.d(), cdb10(0x2A, -150, 1), shortData).sk(), "5/24/00");
    EXPECT_TRUE(run(sim.d(), cdb10(0x2A, -150, 1), hostBlock(0, -150)).good());
    // Stopping early spoils the session: the disc is neither empty nor appendable.
    EXPECT_TRUE(run(sim.d(), cdb10(0x35)).good());
    Disc disc = sim.d().disc();
    EXPECT_EQ(disc.status(), 1);
    EXPECT_FALSE(disc.appendable());
    Answer info = run(sim.d(), cdb10(0x51, 0, 34), {}, 34);
    EXPECT_EQ(info.data[2] & 0x0F, 0x05); // incomplete disc, incomplete last session
    EXPECT_EQ(run(sim.d(), readToc(0), {}, 100).sk(), "5/24/00");
}

TEST(SimDrive, TestWriteLeavesTheDiscBlank)
{
    Sim sim;
    TestSession s = audioAndData();
    s.test = true;
    ASSERT_TRUE(recordSession(sim.d(), s).good());
    // The whole sequence must succeed as a real recording does, and still nothing may be left on
    // the disc.
    EXPECT_TRUE(sim.d().disc().blank());
}

TEST(SimDrive, BlankingRewritableDiscs)
{
    Sim rw("cdrw");
    ASSERT_TRUE(recordSession(rw.d(), audioAndData()).good());
    EXPECT_EQ(rw.d().disc().status(), 2);
    EXPECT_TRUE(run(rw.d(), { 0xA1, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }).good()); // minimal
    EXPECT_TRUE(rw.d().disc().blank());
    // Recorded again so that full blanking has something to erase.
    ASSERT_TRUE(recordSession(rw.d(), audioAndData()).good());
    EXPECT_TRUE(run(rw.d(), { 0xA1, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }).good()); // full
    EXPECT_TRUE(rw.d().disc().blank());
    // Byte 1 picks the kind of blanking. Kinds other than full and minimal count as a bad field in
    // the CDB, not as an unknown command.
    EXPECT_EQ(run(rw.d(), { 0xA1, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }).sk(), "5/24/00");

    Sim r("cdr");
    // A CD-R gets a different sense: the command is known, but the medium does not suit it.
    EXPECT_EQ(run(r.d(), { 0xA1, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }).sk(), "5/30/05");
}

TEST(SimDrive, TrayAndLock)
{
    Sim sim;
    // Bit 0 of byte 4 locks the tray. In the START STOP UNIT commands below, 0x02 in the same byte
    // ejects and 0x03 loads.
    EXPECT_TRUE(run(sim.d(), { 0x1E, 0, 0, 0, 1, 0 }).good());
    EXPECT_EQ(run(sim.d(), { 0x1B, 0, 0, 0, 0x02, 0 }).sk(), "5/53/02"); // removal prevented
    EXPECT_TRUE(run(sim.d(), { 0x1E, 0, 0, 0, 0, 0 }).good());
    EXPECT_TRUE(run(sim.d(), { 0x1B, 0, 0, 0, 0x02, 0 }).good());
    EXPECT_EQ(run(sim.d(), { 0, 0, 0, 0, 0, 0 }).sk(), "2/3A/02");
    EXPECT_TRUE(run(sim.d(), { 0x12, 0, 0, 0, 36, 0 }, {}, 36).good()); // identification still answers
    EXPECT_TRUE(run(sim.d(), { 0x1B, 0, 0, 0, 0x03, 0 }).good());
    EXPECT_EQ(run(sim.d(), { 0, 0, 0, 0, 0, 0 }).sk(), "6/28/00"); // the medium may have changed
    // The change of medium is told once, and the command after it finds the drive ready.
    EXPECT_TRUE(run(sim.d(), { 0, 0, 0, 0, 0, 0 }).good());
}

TEST(SimDrive, AnEjectedTrayClosesByItselfUnlessManual)
{
    for (const char* tray : { "auto", "manual" }) {
        SCOPED_TRACE(tray);
        DriveOptions o;
        std::string error;
        ASSERT_TRUE(o.set("tray", tray, error)) << error;
        Sim sim("cdr", o);
        const bool manual = std::string(tray) == "manual";
        ASSERT_TRUE(run(sim.d(), { 0x1B, 0, 0, 0, 0x02, 0 }).good()); // eject
        // One millisecond short of the limit both kinds of tray must still be open; the next
        // millisecond decides.
        sim.clock->advance(SimDevice::kTrayCloseMs - 1);
        EXPECT_EQ(run(sim.d(), { 0, 0, 0, 0, 0, 0 }).sk(), "2/3A/02");
        sim.clock->advance(1);
        EXPECT_EQ(run(sim.d(), { 0, 0, 0, 0, 0, 0 }).sk(), manual ? "2/3A/02" : "6/28/00");
        EXPECT_EQ(sim.d().trayOpen(), manual);
        // A load command closes it in either case.
        ASSERT_TRUE(run(sim.d(), { 0x1B, 0, 0, 0, 0x03, 0 }).good());
        // Only the manual tray was moved by the load command, so only here is a change of medium
        // still to be told. The other one closed by itself and told it above.
        if (manual) {
            EXPECT_EQ(run(sim.d(), { 0, 0, 0, 0, 0, 0 }).sk(), "6/28/00");
        }
        EXPECT_TRUE(run(sim.d(), { 0, 0, 0, 0, 0, 0 }).good());
    }
    DriveOptions o;
    std::string error;
    EXPECT_FALSE(o.set("tray", "open", error));
}

TEST(SimDrive, InjectedFaults)
{
    Sim sim;
    ASSERT_TRUE(recordSession(sim.d(), audioAndData()).good());
    Fault notReady;
    notReady.kind = Fault::NotReady;
    // Two media commands use this up. The INQUIRY between them is answered and must not count as
    // one of the two.
    notReady.times = 2;
    sim.d().addFault(notReady);
    EXPECT_EQ(run(sim.d(), { 0, 0, 0, 0, 0, 0 }).sk(), "2/04/01");
    EXPECT_TRUE(run(sim.d(), { 0x12, 0, 0, 0, 36, 0 }, {}, 36).good()); // not a media command
    EXPECT_EQ(run(sim.d(), cdb10(0x51, 0, 34), {}, 34).sk(), "2/04/01");
    EXPECT_TRUE(run(sim.d(), { 0, 0, 0, 0, 0, 0 }).good());

    Fault attention;
    attention.kind = Fault::UnitAttention;
    sim.d().addFault(attention);
    EXPECT_EQ(run(sim.d(), { 0, 0, 0, 0, 0, 0 }).sk(), "6/29/00");
    EXPECT_TRUE(run(sim.d(), { 0, 0, 0, 0, 0, 0 }).good());

    Fault medium;
    medium.kind = Fault::MediumError;
    medium.lba = 300;
    // -1 keeps the fault for good, so it has to be cleared before the next part of the test.
    medium.times = -1;
    sim.d().addFault(medium);
    // Blocks 290 to 309 include the bad one. The valid bit in byte 0 says that the information
    // field names it: 300, not the start of the read. The read from 280 ends at 299 and passes.
    Answer read = run(sim.d(), readCd(290, 20, 0), {}, 20 * 2352);
    EXPECT_EQ(read.sk(), "3/11/00");
    EXPECT_EQ(read.sense[0] & 0x80, 0x80);
    EXPECT_EQ(be32(read.sense.data() + 3), 300);
    EXPECT_TRUE(run(sim.d(), readCd(280, 20, 0), {}, 20 * 2352).good());
    EXPECT_EQ(run(sim.d(), readCd(300, 1, 0), {}, 2352).sk(), "3/11/00"); // again: it stays
    sim.d().clearFaults();

    Fault hang;
    hang.kind = Fault::Hang;
    hang.opcode = 0x00;
    sim.d().addFault(hang);
    // The command gets no answer at all and stays pending in the trace. With times left at its
    // default the fault strikes once, and the drive answers the next command.
    EXPECT_FALSE(run(sim.d(), { 0, 0, 0, 0, 0, 0 }).completed);
    EXPECT_TRUE(sim.d().trace().back().pending);
    EXPECT_TRUE(run(sim.d(), { 0, 0, 0, 0, 0, 0 }).good());

    Fault check;
    check.kind = Fault::CheckCondition;
    check.opcode = 0x51;
    check.key = 0x04;
    check.asc = 0x44;
    sim.d().addFault(check);
    EXPECT_EQ(run(sim.d(), cdb10(0x51, 0, 34), {}, 34).sk(), "4/44/00");
}

// "bad=" makes a scratched disc: reads of those blocks end with their sense, every time and
// by any read command; the blocks around them read.
TEST(SimDrive, UnreadableBlocksOfTheBadOption)
{
    // The value is a block or a range, then optionally key, ASC and ASCQ in hex. Refused are a
    // range that runs backwards, the keys 0 and 13, fewer or more than three sense parts, and
    // block 450000, which is 100 minutes of 60 * 75 blocks.
    const struct {
        const char* value;
        bool ok;
    } values[] = { { "300", true }, { "310-320:3/02/00", true }, { "5:3/11/5", true }, { "", false },
        { "320-310", false }, { "x", false }, { "300:0/11/00", false }, { "300:3/11", false },
        { "300:3/11/00/1", false }, { "300:13/11/00", false }, { "-5", false }, { "450000", false } };
    for (const auto& v : values) {
        DriveOptions o;
        std::string error;
        EXPECT_EQ(o.set("bad", v.value, error), v.ok) << v.value << ": " << error;
        if (!v.ok) {
            EXPECT_EQ(error, std::string("bad value '") + v.value + "' for bad");
        }
    }

    Sim sim;
    // The recording is made by a drive without bad blocks; the options come into force when the
    // image is opened again.
    ASSERT_TRUE(recordSession(sim.d(), audioAndData()).good());
    DriveOptions o;
    std::string error;
    ASSERT_TRUE(o.set("bad", "300", error));
    // A second "bad" adds to the first and does not replace it: block 300 still fails below.
    ASSERT_TRUE(o.set("bad", "905-910:3/02/00", error));
    sim.reopen(o);
    const struct {
        int lba, count;
        const char* sense; // "" reads
    } reads[] = { { 290, 10, "" }, { 290, 20, "3/11/00" }, { 300, 1, "3/11/00" }, { 301, 20, "" },
        { 900, 5, "" }, { 900, 6, "3/02/00" }, { 910, 1, "3/02/00" }, { 911, 10, "" } };
    // The reads stop just before, reach into and start just after each bad spot. Five blocks from
    // 900 end at 904 and pass, while six include 905 and fail.
    for (const auto& r : reads) {
        const Answer read = run(sim.d(), readCd(r.lba, r.count, 0), {}, uint32_t(r.count) * 2352);
        EXPECT_EQ(read.good() ? std::string() : read.sk(), r.sense) << "READ CD at " << r.lba;
    }
    // The data track's blocks through READ(10) too, with the first bad block as the information.
    const Answer data = run(sim.d(), cdb10(0x28, 900, 20), {}, 20 * 2048);
    EXPECT_EQ(data.sk(), "3/02/00");
    EXPECT_EQ(be32(data.sense.data() + 3), 905u);
}

TEST(SimDrive, WriteErrorSpoilsTheSession)
{
    Sim sim;
    Fault f;
    f.kind = Fault::WriteError;
    f.lba = 100;
    sim.d().addFault(f);
    Answer a = recordSession(sim.d(), audioAndData());
    EXPECT_EQ(a.sk(), "3/0C/00");
    // The information field names the block that failed, and the session ends there: the disc is
    // no longer blank and cannot be continued either.
    EXPECT_EQ(be32(a.sense.data() + 3), 100);
    EXPECT_FALSE(sim.d().disc().appendable());
    EXPECT_FALSE(sim.d().disc().blank());
}

TEST(SimDrive, RefusedCueSheetVariant)
{
    Sim sim;
    Fault f;
    f.kind = Fault::RefuseCueSheet;
    // This fault refuses a sheet for its form, not its contents: a row with the ISRC must not
    // carry the track's control bits.
    f.cue = Fault::IsrcWithControl;
    f.times = -1;
    sim.d().addFault(f);
    TestSession s = audioAndData(); // its ISRC rows carry the track's control nibble
    s.tracks[0].control = 0x2; // copy permitted
    EXPECT_EQ(recordSession(sim.d(), s).sk(), "5/26/00");
    // Without an ISRC the sheet has no such row, so it passes although the fault is still in
    // force.
    s.tracks[0].isrc.clear();
    EXPECT_EQ(recordSession(sim.d(), s).sk(), "GOOD");
}

TEST(SimDrive, TimedDriveIsBusyWhileItWritesTheLeadOut)
{
    DriveOptions o;
    o.speed = 4; // 300 blocks a second
    Sim sim("cdrw", o);
    uint64_t before = sim.clock->nowMs();
    TestSession s;
    s.tracks = { TestTrack { 0, 0, 0, 3000, {}, "" } };
    // Write everything but the synchronisation by hand to watch the drive between.
    ASSERT_TRUE(setWriteParameters(sim.d(), 2, 0).good());
    int leadOut;
    auto sheet = cueSheet(s, -150, 1, 0, leadOut);
    ASSERT_TRUE(run(sim.d(), { 0x5D, 0, 0, 0, 0, 0, 0, 0, uint8_t(sheet.size()), 0 }, sheet).good());
    // While the drive writes its lead-in its buffer does not drain: once the buffer is full it
    // answers "long write in progress" (a host tries again shortly) instead of holding the
    // command for the whole lead-in.
    int busyWrites = 0;
    uint64_t longestHold = 0;
    // The 3000 blocks and the pause of 150 go out in 126 writes of 25 blocks. The clock is read
    // around each write, because the drive may hold a command until its buffer has room.
    for (int lba = -150; lba < leadOut; lba += 25) {
        std::vector<uint8_t> data;
        for (int k = 0; k < 25; ++k) {
            auto b = hostBlock(0, lba + k);
            data.insert(data.end(), b.begin(), b.end());
        }
        for (;;) {
            uint64_t sent = sim.clock->nowMs();
            Answer a = run(sim.d(), cdb10(0x2A, lba, 25), data);
            longestHold = std::max(longestHold, sim.clock->nowMs() - sent);
            if (a.good())
                break;
            ASSERT_EQ(a.sk(), "2/04/08") << lba;
            ++busyWrites;
            // The same 25 blocks are sent again 40 ms later; any answer other than good or this
            // busy sense ends the test.
            sim.clock->advance(40);
        }
    }
    // The lead-in (10929 blocks from 97:34:21) and the blocks beyond the 2 MiB buffer took
    // their time, the lead-in mostly in busy answers.
    uint64_t writing = sim.clock->nowMs() - before;
    // 2 MiB hold about 892 blocks of 2352 bytes, which may still be in the buffer after the last
    // write. So the time lies between 13187 blocks, 43956 ms at 300 a second, and all 14079
    // blocks, 46930 ms, with 100 ms to spare.
    EXPECT_GE(writing, (10929 + 3150 - 892) * 1000ull / 300);
    EXPECT_LE(writing, (10929 + 3150) * 1000ull / 300 + 100);
    // The lead-in takes 10929 / 300 seconds, or 36430 ms, which is 910 pauses of 40 ms. A hundred
    // of them are allowed to be missing.
    EXPECT_GT(busyWrites, 10929 * 1000 / 300 / 40 - 100);
    EXPECT_LE(longestHold, 1000u);

    Answer busy = run(sim.d(), { 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ(busy.sk(), "2/04/08");
    // Disc information is refused too while the drive is busy, not just the test for readiness.
    EXPECT_EQ(run(sim.d(), cdb10(0x51, 0, 4), {}, 4).sk(), "2/04/08");
    sim.clock->advance(60000);
    EXPECT_TRUE(run(sim.d(), { 0, 0, 0, 0, 0, 0 }).good());
    EXPECT_TRUE(run(sim.d(), cdb10(0x35)).good());
    EXPECT_EQ(sim.d().disc().status(), 2);

    // Blanking with Immed: busy with progress until it is done.
    ASSERT_TRUE(run(sim.d(), { 0xA1, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }).good());
    sim.clock->advance(3000);
    Answer blanking = run(sim.d(), { 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ(blanking.sk(), "2/04/07");
    // 0x80 marks the progress value in the following two bytes as valid; it must have left zero
    // after three seconds.
    EXPECT_EQ(blanking.sense[15], 0x80);
    EXPECT_GT(blanking.sense[16], 0);
    sim.clock->advance(60000);
    EXPECT_TRUE(run(sim.d(), { 0, 0, 0, 0, 0, 0 }).good());
}

TEST(SimDrive, TraceRecordsEveryCommand)
{
    Sim sim;
    sim.d().clearTrace();
    run(sim.d(), { 0, 0, 0, 0, 0, 0 });
    run(sim.d(), { 0x12, 0, 0, 0, 36, 0 }, {}, 36);
    run(sim.d(), readToc(0, 0, false, 12), {}, 12);
    auto trace = sim.d().trace();
    ASSERT_EQ(trace.size(), 3u);
    EXPECT_EQ(trace[0].opcode(), 0x00);
    EXPECT_EQ(trace[1].dataIn, 36u);
    // The line holds the command's number, the CDB in hex, the bytes asked for and the result, so
    // a changed format shows up here.
    EXPECT_EQ(trace[2].text(), "000003 43 00 00 00 00 00 00 00 0c 00 in=12 -> CHECK CONDITION 5/24/00");
}

TEST(SimDrive, ModePagesAndBlockLength)
{
    Sim sim;
    Answer caps = run(sim.d(), { 0x5A, 0x08, 0x2A, 0, 0, 0, 0, 0, 64, 0 }, {}, 64);
    ASSERT_TRUE(caps.good());
    // The page comes straight after the 8-byte header, because 0x08 in the CDB turns the block
    // descriptor off.
    const uint8_t* p = caps.data.data() + 8;
    EXPECT_EQ(p[0], 0x2A);
    EXPECT_EQ(p[4] & 0x80, 0x80); // BURN-Proof
    EXPECT_EQ((p[18] << 8 | p[19]), 16 * 176);
    ASSERT_TRUE(run(sim.d(), { 0xBB, 0, 0xFF, 0xFF, 0x02, 0xC4, 0, 0, 0, 0, 0, 0 }).good()); // 708 kB/s
    caps = run(sim.d(), { 0x5A, 0x08, 0x2A, 0, 0, 0, 0, 0, 64, 0 }, {}, 64);
    // The 708 kB/s asked for are reported as 4 * 176 = 704, the writing speed that fits below
    // them.
    EXPECT_EQ((caps.data[8 + 20] << 8 | caps.data[8 + 21]), 4 * 176);

    Answer page5 = run(sim.d(), { 0x1A, 0, 0x05, 0, 255, 0 }, {}, 255);
    ASSERT_TRUE(page5.good());
    // This CDB leaves the block descriptor on, so the page starts after 4 bytes of header and 8 of
    // descriptor.
    EXPECT_EQ(page5.data[3], 8); // block descriptor
    EXPECT_EQ(page5.data[4 + 8], 0x05);
    EXPECT_EQ(page5.data[4 + 9], 0x32);
    EXPECT_EQ(run(sim.d(), { 0x1A, 0, 0x3E, 0, 255, 0 }, {}, 255).sk(), "5/24/00");
    EXPECT_EQ(setWriteParameters(sim.d(), 0, 0).sk(), "5/26/00"); // packet writing is not offered

    // A 2340-byte block length gives header and data without the sync bytes.
    ASSERT_TRUE(recordSession(sim.d(), audioAndData()).good());
    // A 4-byte header that announces 8 bytes of block descriptor. The last three bytes are the
    // block length: 0x000924 is 2340.
    std::vector<uint8_t> select = { 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0x09, 0x24 };
    ASSERT_TRUE(run(sim.d(), { 0x15, 0x10, 0, 0, 12, 0 }, select).good());
    Answer r = run(sim.d(), cdb10(0x28, 800, 1), {}, 2340);
    ASSERT_TRUE(r.good());
    EXPECT_EQ(r.data[3], 1); // mode byte after the header address
    Answer raw = run(sim.d(), readCd(800, 1, 0), {}, 2352);
    // Without the 12 sync bytes the two answers must be the same: 12 + 2340 = 2352.
    EXPECT_TRUE(std::equal(r.data.begin(), r.data.end(), raw.data.begin() + 12));
}

TEST(SimDrive, ADriveWithoutCdRwWritingRefusesRewritableDiscs)
{
    DriveOptions o;
    std::string error;
    ASSERT_TRUE(o.set("cdrw-write", "no", error)) << error;
    const std::vector<uint8_t> blankMinimal = { 0xA1, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    struct Case {
        const char* media;
        const char* cueSheet; // the first answer of a session-at-once recording
    };
    // The CD-R shows that the option takes away rewritable discs only; recording in
    // session-at-once still works.
    for (const Case& c : { Case { "cdrw", "5/30/05" }, Case { "cdr", "GOOD" } }) {
        SCOPED_TRACE(c.media);
        Sim sim(c.media, o);
        Answer caps = run(sim.d(), { 0x5A, 0x08, 0x2A, 0, 0, 0, 0, 0, 34, 0 }, {}, 34);
        ASSERT_TRUE(caps.good());
        EXPECT_EQ(caps.data[8 + 3], 0x05); // writes CD-R and test writes, not CD-RW
        // The drive does not know the command at all, whatever disc is in, so the sense is that of
        // an unknown operation code and not of an unsuitable medium.
        EXPECT_EQ(run(sim.d(), blankMinimal).sk(), "5/20/00");
        EXPECT_EQ(recordSession(sim.d(), audioAndData()).sk(), c.cueSheet);
    }
    // The same CD-RW in a drive that writes it.
    Sim rw("cdrw");
    // The same page with bit 0x02 set as well, the one for writing CD-RW.
    EXPECT_EQ(run(rw.d(), { 0x5A, 0x08, 0x2A, 0, 0, 0, 0, 0, 34, 0 }, {}, 34).data[8 + 3], 0x07);
    EXPECT_EQ(recordSession(rw.d(), audioAndData()).sk(), "GOOD");
    EXPECT_TRUE(run(rw.d(), blankMinimal).good());
}

TEST(SimDrive, EmptyTrayAndChangedDiscs)
{
    DriveOptions o;
    std::string error;
    ASSERT_TRUE(o.set("media", "none", error)) << error;
    // The option wins over the "cdr" argument: the drive starts with an empty tray.
    Sim sim("cdr", o);
    const std::vector<uint8_t> ready = { 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(run(sim.d(), ready).sk(), "2/3A/01"); // tray closed, no disc
    EXPECT_EQ(run(sim.d(), cdb10(0x51, 0, 34), {}, 34).sk(), "2/3A/01");
    // REQUEST SENSE succeeds and returns the sense as data, so it is read from the data and not
    // from the answer's own sense.
    Answer sense = run(sim.d(), { 0x03, 0, 0, 0, 18, 0 }, {}, 18);
    EXPECT_EQ(sense.data[12], 0x3A);
    EXPECT_EQ(sense.data[13], 0x01);
    Answer config = run(sim.d(), { 0x46, 0, 0, 0, 0, 0, 0, 0, 8, 0 }, {}, 8);
    EXPECT_EQ(config.data[6] << 8 | config.data[7], 0); // no current profile

    // A person puts a recorded disc in: the host hears of the change once.
    TempDir other;
    auto recorded = makeDrive(other.file("recorded.simcd"), {}, "cdr", sim.clock, error);
    ASSERT_TRUE(recorded) << error;
    ASSERT_EQ(recordSession(*recorded, audioAndData()).sk(), "GOOD");
    // The second drive is released before its image is opened for the first one.
    recorded.reset();
    sim.d().changeMedium(ImageFile::open(other.file("recorded.simcd"), error));
    EXPECT_EQ(run(sim.d(), ready).sk(), "6/28/00");
    EXPECT_TRUE(run(sim.d(), ready).good());
    EXPECT_EQ(sim.d().disc().tracks.size(), 2u);

    // The tray cannot be opened while the host locks it; taking the disc out empties it.
    ASSERT_TRUE(run(sim.d(), { 0x1E, 0, 0, 0, 1, 0 }).good());
    // This stands for a hand on the drive's button rather than a command, and the host's lock
    // holds against it as well.
    EXPECT_FALSE(sim.d().ejectTray());
    ASSERT_TRUE(run(sim.d(), { 0x1E, 0, 0, 0, 0, 0 }).good());
    EXPECT_TRUE(sim.d().ejectTray());
    EXPECT_EQ(run(sim.d(), ready).sk(), "2/3A/02");
    sim.d().changeMedium(nullptr);
    // Taking the disc out is a change of medium too. It is told once, and then the sense is that
    // of a closed, empty tray.
    EXPECT_EQ(run(sim.d(), ready).sk(), "6/28/00");
    EXPECT_EQ(run(sim.d(), ready).sk(), "2/3A/01");
}

TEST(SimDrive, PressedDiscReadsButTakesNoRecording)
{
    Sim sim("cdrw");
    ASSERT_EQ(recordSession(sim.d(), audioAndData()).sk(), "GOOD");
    DriveOptions o;
    std::string error;
    ASSERT_TRUE(o.set("media", "rom", error)) << error;
    sim.reopen(o);
    EXPECT_EQ(sim.d().disc().media, Media::Rom);
    Answer info = run(sim.d(), cdb10(0x51, 0, 34), {}, 34);
    ASSERT_TRUE(info.good());
    // The mask keeps the disc status in the two low bits and the erasable bit 0x10. It must be
    // gone although the disc was recorded as a CD-RW.
    EXPECT_EQ(info.data[2] & 0x13, 0x02); // complete, not erasable
    EXPECT_EQ(run(sim.d(), readToc(4, 0, false, 28), {}, 28).sk(), "5/24/00"); // no ATIP
    Answer config = run(sim.d(), { 0x46, 0, 0, 0, 0, 0, 0, 0, 8, 0 }, {}, 8);
    EXPECT_EQ(config.data[6] << 8 | config.data[7], 0x0008); // CD-ROM
    EXPECT_TRUE(run(sim.d(), readToc(0), {}, 100).good());
    // The first block of the data track, after 600 blocks of audio and a pause of 150.
    EXPECT_TRUE(run(sim.d(), cdb10(0x28, 600 + 150, 1), {}, 2048).good());
    // Blanking and recording fail for the medium, not for the command, which the drive itself
    // still knows.
    EXPECT_EQ(run(sim.d(), { 0xA1, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }).sk(), "5/30/05");
    EXPECT_EQ(recordSession(sim.d(), audioAndData()).sk(), "5/30/05");
    // It stays pressed for a drive that does not ask for it.
    sim.reopen();
    EXPECT_EQ(sim.d().disc().status(), 2);
    EXPECT_FALSE(sim.d().disc().appendable());
}
