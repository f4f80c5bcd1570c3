/*
 * Records whole discs in raw mode on a simulated drive and checks what the drive makes of them.
 * RawSession fixes the layout once and then produces the bytes of a block on demand; writeRaw
 * streams those blocks from the lead-in on. The tests compare the drive's Disc, and the sectors it
 * reads back, with the same generator. A block depends only on the layout and its address, so an
 * expected sector can be rebuilt after recording.
 */
#include "platform/aspi/tests/SimSupport.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

using namespace simtest;

namespace
{

struct RawTrack {
    int control;
    int mode; // 0 audio, 1 mode 1
    int pregap; // blocks before index 1 (150 for the first track)
    int length;
    // -1 means the track has no index 2. Zero would count as present and give index 2 from the
    // track's first block.
    int index2 = -1; // offset of index 2 from index 1
    std::string isrc;
};

// What a raw-writing host sends: every block from the lead-in start through the lead-out,
// main data and sub-channel (16-byte P-Q for block type 1, 96-byte P-W otherwise). Data
// sectors go out scrambled as they lie on the disc; `plain` gives them as a drive reads them.
class RawSession
{
public:
    RawSession(std::vector<RawTrack> tracks, int leadIn, std::string mcn, std::vector<uint8_t> cdText)
        : tracks_(std::move(tracks))
        , leadIn_(leadIn)
        , mcn_(std::move(mcn))
        , cdText_(std::move(cdText))
    {
        // Lays the tracks end to end from block -150, each pre-gap ahead of its index 1. Pre-gap
        // and length of 150/900 and 150/600 give starts 0 and 1050 and a lead-out at 1650.
        int lba = -150;
        for (RawTrack& t : tracks_) {
            starts_.push_back(lba + t.pregap);
            lba += t.pregap + t.length;
        }
        leadOut_ = lba;
    }
    int first() const { return leadIn_; }
    // One past the last block sent: 6750 lead-out blocks are 90 seconds at 75 blocks a second.
    int end() const { return leadOut_ + 6750; }
    int leadOut() const { return leadOut_; }

    // Chooses main data, Q bytes and the P flag by the area the address falls in, then packs the
    // sub-channel in the layout of blockType. Main data stays zero outside the tracks. The address
    // must not lie below first(), or the lead-in counter turns negative.
    std::vector<uint8_t> block(int lba, int blockType, bool plain = false) const
    {
        std::vector<uint8_t> main(2352, 0), pw(96, 0);
        uint8_t q[12] = {};
        bool p = false;
        if (lba < -150) { // lead-in: the table of contents, each entry three times
            std::vector<std::array<uint8_t, 4>> entries;
            for (size_t i = 0; i < tracks_.size(); ++i) {
                uint8_t m, s, f;
                lbaToMsf(starts_[i], m, s, f);
                entries.push_back({ toBcd(int(i) + 1), toBcd(m), toBcd(s), toBcd(f) });
            }
            uint8_t m, s, f;
            lbaToMsf(leadOut_, m, s, f);
            entries.push_back({ 0xA0, 0x01, 0x00, 0x00 });
            entries.push_back({ 0xA1, toBcd(int(tracks_.size())), 0x00, 0x00 });
            entries.push_back({ 0xA2, toBcd(m), toBcd(s), toBcd(f) });
            int n = lba - leadIn_;
            // Two tracks give five entries, so the table comes round every 15 blocks; n = 7 picks
            // entries[2], the A0 row.
            const auto& e = entries[(n / 3) % entries.size()];
            int control = e[0] == 0xA2 || e[0] == toBcd(int(tracks_.size())) ? tracks_.back().control
                                                                             : tracks_.front().control;
            if (e[0] <= 0x99)
                control = tracks_[fromBcd(e[0]) - 1].control;
            q[0] = uint8_t(control << 4 | 1);
            q[2] = e[0];
            q[3] = toBcd(n / 4500);
            q[4] = toBcd(n / 75 % 60);
            q[5] = toBcd(n % 75);
            q[7] = e[1];
            q[8] = e[2];
            q[9] = e[3];
            if (!cdText_.empty()) {
                // Generates the records up to the wanted one and keeps the last, so successive
                // blocks carry records 0 to 3 and start over. The copy overwrites whole bytes of
                // pw, so it has to come before putQ and putP add their channels.
                auto r = cdTextRecords(cdText_, 1 + n % 4);
                std::memcpy(pw.data(), r.data() + size_t(n % 4) * 96, 96);
            }
        } else if (lba >= leadOut_) {
            int rel = lba - leadOut_;
            uint8_t am, as, af;
            lbaToMsf(lba, am, as, af);
            q[0] = uint8_t(tracks_.back().control << 4 | 1);
            q[1] = 0xAA;
            q[2] = 0x01;
            q[3] = toBcd(rel / 4500);
            q[4] = toBcd(rel / 75 % 60);
            q[5] = toBcd(rel % 75);
            q[7] = toBcd(am);
            q[8] = toBcd(as);
            q[9] = toBcd(af);
            // P alternates every 37 blocks: clear for rel 0 to 36, set for 37 to 73.
            p = (rel / 37) % 2;
        } else {
            size_t i = 0;
            // A pre-gap belongs to the track that follows it. With a second start of 1050 and a
            // pre-gap of 150, block 899 is still track 1 and block 900 is track 2.
            while (i + 1 < tracks_.size() && lba >= starts_[i + 1] - tracks_[i + 1].pregap)
                ++i;
            const RawTrack& t = tracks_[i];
            int start = starts_[i];
            int index = lba < start ? 0 : (t.index2 >= 0 && lba >= start + t.index2) ? 2 : 1;
            uint8_t am, as, af;
            lbaToMsf(lba, am, as, af);
            // The pre-gap of a mode 1 track takes this branch too, so it is sent as data sectors
            // and not as silence.
            if (t.mode == 1) {
                for (int k = 0; k < 2048; ++k)
                    main[16 + k] = uint8_t(lba + k);
                completeMode1(main.data(), lba);
                if (!plain)
                    unscrambleDataSector(main.data()); // the same mask scrambles
            } else {
                for (int k = 0; k < 2352; ++k)
                    main[k] = uint8_t(lba * 3 + k);
            }
            // The catalogue number displaces the position in blocks 10, 110, 210 and so on, the
            // ISRC in 60, 160, 260. Such blocks keep only the frame of the absolute time, so a
            // test that checks positions should read other addresses.
            if (!mcn_.empty() && lba % 100 == 10 && index > 0) {
                q[0] = uint8_t(t.control << 4 | 2);
                encodeCatalog(mcn_, q + 1);
                q[9] = toBcd(af);
            } else if (!t.isrc.empty() && lba % 100 == 60 && index > 0) {
                q[0] = uint8_t(t.control << 4 | 3);
                encodeIsrc(t.isrc, q + 1);
                q[9] = toBcd(af);
            } else {
                // Relative time counts down through a pre-gap: for a start of 1050, block 900
                // gives 150 and block 1049 gives 1. From block 1050 it counts up from 0.
                int rel = index == 0 ? start - lba : lba - start;
                q[0] = uint8_t(t.control << 4 | 1);
                q[1] = toBcd(int(i) + 1);
                q[2] = toBcd(index);
                q[3] = toBcd(rel / 4500);
                q[4] = toBcd(rel / 75 % 60);
                q[5] = toBcd(rel % 75);
                q[7] = toBcd(am);
                q[8] = toBcd(as);
                q[9] = toBcd(af);
            }
            p = index == 0;
        }
        std::vector<uint8_t> out = main;
        if (blockType == 1) {
            uint8_t pq[16] = {};
            std::memcpy(pq, q, 10);
            // The CRC covers the ten Q bytes and goes high byte first; P shrinks to the top bit of
            // the last byte. pw is not used here, so CD-TEXT is not sent with block type 1.
            uint16_t crc = crc16(q, 10);
            pq[10] = uint8_t(crc >> 8);
            pq[11] = uint8_t(crc);
            pq[15] = p ? 0x80 : 0;
            out.insert(out.end(), pq, pq + 16);
        } else {
            finishQ(q);
            putQ(pw.data(), q);
            putP(pw.data(), p);
            out.insert(out.end(), pw.begin(), pw.end());
        }
        return out;
    }

private:
    std::vector<RawTrack> tracks_;
    std::vector<int> starts_;
    int leadIn_;
    int leadOut_ = 0;
    std::string mcn_;
    std::vector<uint8_t> cdText_;
};

// Selects write type 3, sends the blocks before `until` and ends with SYNCHRONIZE CACHE. It
// returns the first failing answer, or else the one to that last command. An `until` short of
// s.end() makes a truncated recording.
Answer writeRaw(SimDevice& drive, const RawSession& s, int blockType, int until)
{
    Answer a = setWriteParameters(drive, 3, blockType);
    if (!a.good())
        return a;
    int size = blockType == 1 ? 2368 : 2448;
    // At most 26 blocks a command: 26 x 2448 is 63648 bytes, just under 64 KiB.
    for (int lba = s.first(); lba < until; lba += 26) {
        int n = std::min(26, until - lba);
        std::vector<uint8_t> data;
        data.reserve(size_t(n) * size);
        for (int k = 0; k < n; ++k) {
            auto b = s.block(lba + k, blockType);
            data.insert(data.end(), b.begin(), b.end());
        }
        if (!(a = run(drive, cdb10(0x2A, lba, n), data)).good())
            return a;
    }
    return run(drive, cdb10(0x35));
}

struct Drive {
    // Declared ahead of the drive so that it is destroyed after it, since the image file lies in
    // this directory.
    testing_support::TempDir dir;
    std::shared_ptr<SimDevice> drive;
    explicit Drive(DriveOptions o = {})
    {
        std::string error;
        drive = makeDrive(dir.file("raw.simcd"), o, "cdr", std::make_shared<ManualClock>(), error);
    }
};

} // namespace

TEST(SimRaw, RecordingWith96ByteSubChannelBuildsTheDiscFromTheLeadIn)
{
    Drive d;
    auto packs = pack(0x80, 0, 0, "Raw title");
    RawSession s({ { 0, 0, 150, 900, 300, "GBAYE0000351" }, { 4, 1, 150, 600, -1, "" } },
        d.drive->disc().nextLeadIn(), "0123456789012", packs);
    ASSERT_EQ(writeRaw(*d.drive, s, 3, s.end()).sk(), "GOOD");

    Disc disc = d.drive->disc();
    ASSERT_EQ(disc.tracks.size(), 2u);
    EXPECT_TRUE(disc.closed);
    EXPECT_EQ(disc.sessions[0].leadOut, s.leadOut());
    EXPECT_EQ(disc.sessions[0].mcn, "0123456789012");
    EXPECT_EQ(disc.sessions[0].cdText, packs);
    EXPECT_EQ(disc.tracks[0].pregap, -150);
    EXPECT_EQ(disc.tracks[0].start, 0);
    EXPECT_EQ(disc.tracks[0].indexes, std::vector<int> { 300 });
    EXPECT_EQ(disc.tracks[0].isrc, "GBAYE0000351");
    // The second pre-gap begins where the first track ends, at block 900, and index 1 follows 150
    // blocks later.
    EXPECT_EQ(disc.tracks[1].pregap, 900);
    EXPECT_EQ(disc.tracks[1].start, 1050);
    EXPECT_EQ(disc.tracks[1].mode, 1);
    EXPECT_EQ(disc.tracks[1].control, 4);

    // What was sent is what is read, sub-channel included, and data sectors unscrambled.
    Answer back = run(*d.drive, readCd(1100, 1, 1), {}, 2448);
    EXPECT_EQ(back.data, s.block(1100, 3, true));
    // Gives the check above its weight: if scrambling left the sector unchanged, a drive returning
    // it as sent would pass as well.
    EXPECT_NE(back.data, s.block(1100, 3));
    Answer audio = run(*d.drive, readCd(100, 1, 1), {}, 2448);
    EXPECT_EQ(audio.data, s.block(100, 3));
    Answer rw = run(*d.drive, readCd(10, 1, 4), {}, 2448);
    EXPECT_EQ(rw.data[2352], 0); // no R-W data in the program area
}

TEST(SimRaw, RecordingWith16BytePqBlocks)
{
    Drive d;
    RawSession s({ { 0, 0, 150, 450, -1, "" } }, d.drive->disc().nextLeadIn(), "", {});
    ASSERT_EQ(writeRaw(*d.drive, s, 1, s.end()).sk(), "GOOD");
    Disc disc = d.drive->disc();
    ASSERT_EQ(disc.tracks.size(), 1u);
    EXPECT_EQ(disc.tracks[0].end, 450);
    // Sub-channel 2 asks for the 16-byte P-Q form. Only the ten Q bytes are compared below, not
    // the CRC or the P byte; for block 200 they hold the relative time 00:02:50.
    Answer q = run(*d.drive, readCd(200, 1, 2), {}, 2368);
    ASSERT_EQ(q.data.size(), 2368u);
    std::vector<uint8_t> sent = s.block(200, 1);
    EXPECT_EQ(std::vector<uint8_t>(q.data.begin() + 2352, q.data.begin() + 2362),
        std::vector<uint8_t>(sent.begin() + 2352, sent.begin() + 2362));
}

TEST(SimRaw, StoppingBeforeTheLeadOutSpoilsTheSession)
{
    Drive d;
    RawSession s({ { 0, 0, 150, 450, -1, "" } }, d.drive->disc().nextLeadIn(), "", {});
    // Stops 250 blocks before the lead-out at 450. The writes and the final flush still answer
    // GOOD, so the loss shows only in the disc's state, where 1 is incomplete.
    ASSERT_EQ(writeRaw(*d.drive, s, 3, 200).sk(), "GOOD");
    EXPECT_EQ(d.drive->disc().status(), 1);
    EXPECT_FALSE(d.drive->disc().appendable());
}

TEST(SimRaw, BlockTypesTheDriveRefuses)
{
    DriveOptions o;
    std::string error;
    // Leaves type 3 as the one block type accepted below; 5/26/00 is an invalid field in the
    // parameter list.
    ASSERT_TRUE(o.set("raw-modes", "3", error));
    Drive d(o);
    EXPECT_EQ(setWriteParameters(*d.drive, 3, 1).sk(), "5/26/00");
    EXPECT_EQ(setWriteParameters(*d.drive, 3, 2).sk(), "5/26/00");
    EXPECT_TRUE(setWriteParameters(*d.drive, 3, 3).good());
    // Raw writing starts at the lead-in.
    EXPECT_EQ(run(*d.drive, cdb10(0x2A, -150, 1), std::vector<uint8_t>(2448)).sk(), "5/21/02");
}
