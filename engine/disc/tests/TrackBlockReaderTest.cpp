/*
 * Checks how blocks and samples are taken from a track, using small files whose bytes are known.
 * Most tests build a track, open a reader on it and compare what readData, readBlock or
 * readSamples delivers. Raw sectors come out byte-swapped and scrambled, so they first go through
 * descramble, which relies on a scrambler sequence that has a test of its own. After that, header,
 * user data and EDC can be checked at their fixed offsets. A reader has a position that moves with
 * each read, so calls within a test depend on their order, and opening again starts at the first
 * block.
 */
#include "engine/disc/TrackBlockReader.h"
#include "engine/disc/TocSampleReader.h"

#include "testing/LogCapture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using testing_support::LogCapture;
using testing_support::TempDir;

namespace
{

using Bytes = std::vector<uint8_t>;

// The ECMA-130 scrambler sequence, made here independently of the sector encoder.
Bytes scramblerSequence()
{
    // 2340 is the sector size of 2352 without the 12 sync bytes, which are never scrambled.
    Bytes seq(2340);
    // A 15-bit shift register that gives its lowest bit first. The starting 1 makes the first byte
    // 0x01, and the bit fed back at position 14 needs 14 more shifts to come out, as bit 7 of the
    // second byte, hence 0x80.
    uint16_t reg = 1;
    for (uint8_t& byte : seq) {
        byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
            byte |= uint8_t((reg & 1) << bit);
            uint16_t feedback = (reg ^ (reg >> 1)) & 1;
            // The new bit enters at position 14, not 15, because the register is 15 bits wide.
            reg = uint16_t((reg >> 1) | (feedback << 14));
        }
    }
    return seq;
}

// Undoes the byte swap and the scrambling of a raw sector as drivers take it.
Bytes descramble(const uint8_t* raw)
{
    // Built at the first call and shared by the later ones, as the sequence is the same for every
    // sector.
    static const Bytes seq = scramblerSequence();
    Bytes s(2352);
    for (int k = 0; k < 1176; ++k) {
        s[2 * k] = raw[2 * k + 1];
        s[2 * k + 1] = raw[2 * k];
        // Pair 6 begins at byte 12, the first one after the sync pattern. The swap has to come
        // first, because the sequence applies to the bytes in sector order; byte 12 of the result
        // pairs with sequence byte 0.
        if (k >= 6) {
            s[2 * k] ^= seq[2 * k - 12];
            s[2 * k + 1] ^= seq[2 * k + 1 - 12];
        }
    }
    return s;
}

// Holds for 0 to 99, the two digits that fit a byte: 61 becomes 0x61.
uint8_t bcd(int v)
{
    return uint8_t((v / 10) << 4 | (v % 10));
}

// Checks the sync pattern, the address as BCD minute, second and frame, and the mode byte. With 75
// frames a second a minute has 4500 blocks, so address 4577 must read 01 01 02: 4577 / 4500 = 1,
// 4577 / 75 = 61 and 61 % 60 = 1, 4577 % 75 = 2.
void expectHeader(const Bytes& sector, int address, int mode)
{
    static const uint8_t sync[12] = { 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0 };
    EXPECT_EQ(std::memcmp(sector.data(), sync, 12), 0);
    EXPECT_EQ(sector[12], bcd(address / 4500));
    EXPECT_EQ(sector[13], bcd(address / 75 % 60));
    EXPECT_EQ(sector[14], bcd(address % 75));
    EXPECT_EQ(sector[15], mode);
}

// Puts the four bytes together lowest first. The casts come before the shifts so that a high byte
// moved by 24 does not land in the sign bit of an int.
uint32_t storedEdc(const Bytes& s, size_t at)
{
    return uint32_t(s[at]) | uint32_t(s[at + 1]) << 8 | uint32_t(s[at + 2]) << 16 | uint32_t(s[at + 3]) << 24;
}

// Bytes 0, 1, 2, ... (mod 251) so that misplaced bytes show.
std::string pattern(size_t n, int seed = 0)
{
    // 251 does not divide the block sizes, so blocks of one pattern differ from each other: with
    // seed 0 the second 2048-byte block starts with 40, not 0. A reader that delivered the wrong
    // block would be noticed.
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char((i + size_t(seed)) % 251);
    return s;
}

// A track with one piece for each given string, each piece covering its whole file. The directory
// is a member, so the files exist as long as the track that names them.
struct DataTrack {
    TempDir dir;
    Track track;
    DataTrack(TrackData::Mode mode, TrackData::SubChannelMode sub, const std::vector<std::string>& files)
        : track(mode, sub)
    {
        int i = 0;
        for (const std::string& content : files) {
            // The running number keeps the file names apart; without it a later piece would
            // overwrite the file of an earlier one.
            std::string path = dir.write("f" + std::to_string(i++), content);
            track.appendPiece(TrackData(mode, sub, path.c_str(), 0, content.size()));
        }
    }
};

// The other tests trust descramble, so the sequence is compared with known bytes first. If this
// test fails, failures in the raw sector tests say little about the reader.
TEST(TrackBlockReader, ScramblerSequenceOfTheTestIsRight)
{
    Bytes seq = scramblerSequence();
    EXPECT_EQ(
        Bytes(seq.begin(), seq.begin() + 8), (Bytes { 0x01, 0x80, 0x00, 0x60, 0x00, 0x28, 0x00, 0x1E }));
}

// The first argument of readData selects user data with 1 and whole raw sectors with 0. The third
// is the disc address, which goes into sector headers and does not choose the block: the first
// block of the track is read here at address 150.
TEST(TrackBlockReader, DeliversOnlyTheBlocksOfTheTrack)
{
    DataTrack d(TrackData::MODE1, TrackData::SUBCHAN_NONE, { pattern(2048 * 3) });
    TrackBlockReader reader(&d.track);
    ASSERT_EQ(reader.openData(), 0);
    Bytes buf(2048 * 5);
    EXPECT_EQ(reader.readData(1, 0, 150, buf.data(), 2), 2);
    // Five blocks are requested but the track has three and two are gone, so the count returned is
    // 1. At the end of the track the result is 0, which is not an error.
    EXPECT_EQ(reader.readData(1, 0, 152, buf.data() + 2048 * 2, 5), 1);
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + 2048 * 3), pattern(2048 * 3));
    EXPECT_EQ(reader.readData(1, 0, 153, buf.data(), 1), 0);

    // A reader without a track refuses to open.
    TrackBlockReader none;
    EXPECT_EQ(none.openData(), 1);
}

TEST(TrackBlockReader, Mode1RawSectorIsCompleteScrambledAndSwapped)
{
    // The second sector is examined, to show that the address advances within one call: the read
    // starts at 4576, so this sector must carry 4577.
    DataTrack d(TrackData::MODE1, TrackData::SUBCHAN_NONE, { pattern(2048 * 2) });
    TrackBlockReader reader(&d.track);
    ASSERT_EQ(reader.openData(), 0);
    Bytes raw(2352 * 2);
    ASSERT_EQ(reader.readData(0, 0, 4576, raw.data(), 2), 2);
    Bytes s = descramble(raw.data() + 2352);
    expectHeader(s, 4577, 1);
    EXPECT_EQ(std::string(s.begin() + 16, s.begin() + 2064), pattern(2048 * 2).substr(2048));
    // The EDC of a mode 1 sector covers sync, header and user data, 16 + 2048 = 2064 bytes, and
    // follows directly after them. The expected value comes from the encoder's own edc(), so this
    // checks the range covered and the place of storage.
    EXPECT_EQ(storedEdc(s, 2064), SectorEncoder::edc(s.data(), 2064));
    // The eight bytes between EDC and ECC must be zero.
    EXPECT_EQ(Bytes(s.begin() + 2068, s.begin() + 2076), Bytes(8, 0));
}

TEST(TrackBlockReader, Mode2FormsCookedAndRaw)
{
    DataTrack form2(TrackData::MODE2_FORM2, TrackData::SUBCHAN_NONE, { pattern(2324) });
    TrackBlockReader reader(&form2.track);
    ASSERT_EQ(reader.openData(), 0);
    // The ten extra bytes keep their 0xAA unless the reader writes too far.
    Bytes cooked(2336 + 10, 0xAA);
    // A form 2 block grows from the 2324 stored bytes to 2336: 8 bytes of sub-header in front and
    // 4 bytes for the EDC behind.
    ASSERT_EQ(reader.readBlock(1, 0, 150, cooked.data()), 2336);
    // The sub-header is four bytes given twice. 0x20 in the third byte of each copy marks form 2.
    EXPECT_EQ(Bytes(cooked.begin(), cooked.begin() + 8), (Bytes { 0, 0, 0x20, 0, 0, 0, 0x20, 0 }));
    EXPECT_EQ(std::string(cooked.begin() + 8, cooked.begin() + 2332), pattern(2324));
    // In a cooked block the place of the EDC stays zero.
    EXPECT_EQ(Bytes(cooked.begin() + 2332, cooked.begin() + 2336), Bytes(4, 0));
    EXPECT_EQ(cooked[2336], 0xAA) << "nothing is written past the block";

    // Form-mix sectors carry their sub-header: the form-2 bit picks the encoding.
    std::string mix = pattern(2336 * 2);
    // Byte 2 of a stored block is in the first copy of its sub-header. 0x20 makes the first sector
    // form 2, and 0x08 leaves that bit clear, so the second one is form 1.
    mix[2] = 0x20;
    mix[2336 + 2] = 0x08;
    DataTrack xa(TrackData::MODE2_FORM_MIX, TrackData::SUBCHAN_NONE, { mix });
    TrackBlockReader xaReader(&xa.track);
    ASSERT_EQ(xaReader.openData(), 0);
    Bytes raw(2352 * 2);
    ASSERT_EQ(xaReader.readData(0, 0, 300, raw.data(), 2), 2);
    Bytes f2 = descramble(raw.data()), f1 = descramble(raw.data() + 2352);
    expectHeader(f2, 300, 2);
    expectHeader(f1, 301, 2);
    // The EDC leaves out sync and header in both forms. Form 2 covers 8 + 2324 = 2332 bytes and
    // stores the result at 16 + 2332 = 2348; form 1 covers 8 + 2048 = 2056 bytes and stores it at
    // 2072.
    EXPECT_EQ(storedEdc(f2, 2348), SectorEncoder::edc(f2.data() + 16, 2332));
    EXPECT_EQ(storedEdc(f1, 2072), SectorEncoder::edc(f1.data() + 16, 2056));
    EXPECT_EQ(std::string(f1.begin() + 16, f1.begin() + 2072), mix.substr(2336, 2056));
}

TEST(TrackBlockReader, RawModesKeepOrRepairTheirHeaders)
{
    // A stored mode-1 sector with a right header and made-up parity, and one with a wrong header.
    const SectorEncoder encoder;
    std::string good = pattern(2352, 7), bad = pattern(2352, 9);
    // The encoder fills in what surrounds the user data, so both strings become full sectors. The
    // first one's header fits the address it will be read at, while the second one says 999 and
    // will be read at 151.
    encoder.encodeMode1Sector(150, reinterpret_cast<uint8_t*>(good.data()));
    encoder.encodeMode1Sector(999, reinterpret_cast<uint8_t*>(bad.data()));
    // Byte 2200 lies in the ECC area. With it changed, the sector differs from what a fresh
    // encoding would give, so finding it unchanged proves that the reader did not encode it again.
    good[2200] = char(good[2200] ^ 0xFF);
    DataTrack d(TrackData::MODE1_RAW, TrackData::SUBCHAN_NONE, { good + bad });
    TrackBlockReader reader(&d.track);
    ASSERT_EQ(reader.openData(), 0);
    Bytes raw(2352 * 2);
    ASSERT_EQ(reader.readData(0, 0, 150, raw.data(), 2), 2);
    Bytes kept = descramble(raw.data()), repaired = descramble(raw.data() + 2352);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), good) << "a matching header keeps the stored EDC/ECC";
    expectHeader(repaired, 151, 1);
    Bytes expected(bad.begin(), bad.end());
    // Only the address differs from the stored sector, so the expected result is the same user
    // data encoded anew for 151.
    encoder.encodeMode1Sector(151, expected.data());
    EXPECT_EQ(repaired, expected);

    // Opening a reader that is still open is allowed, as is closing it and opening it again. The
    // earlier read used up both blocks, so the cooked read below works only because opening goes
    // back to the start.
    ASSERT_EQ(reader.openData(), 0);
    reader.closeData();
    ASSERT_EQ(reader.openData(), 0);
    Bytes cooked(2048 * 2);
    ASSERT_EQ(reader.readData(1, 0, 150, cooked.data(), 2), 2);
    // The user data of a stored raw sector begins after 12 bytes of sync and 4 of header.
    EXPECT_EQ(std::string(cooked.begin(), cooked.begin() + 2048), good.substr(16, 2048));

    // Mode 2 raw sectors get the header of their address.
    DataTrack m2(TrackData::MODE2_RAW, TrackData::SUBCHAN_NONE, { pattern(2352) });
    TrackBlockReader m2Reader(&m2.track);
    ASSERT_EQ(m2Reader.openData(), 0);
    ASSERT_EQ(m2Reader.readBlock(0, 0, 4576, raw.data()), 2352);
    Bytes s = descramble(raw.data());
    // Address 4576 is minute 1, second 1, frame 1.
    EXPECT_EQ(s[12], 0x01);
    EXPECT_EQ(s[13], 0x01);
    EXPECT_EQ(s[14], 0x01);
    // The comparison starts at the mode byte: only the three address bytes before it are made
    // anew, and the mode is kept as stored, here the 15 of the pattern.
    EXPECT_EQ(std::string(s.begin() + 15, s.end()), pattern(2352).substr(15));
}

// Stored blocks have 2048 bytes of user data followed by 96 bytes of sub-channel data, 2144 in
// all. Cooked blocks with sub-channel data come out just as stored; in raw ones the 96 bytes move
// behind the 2352 bytes of the sector.
TEST(TrackBlockReader, SplitsOffSubChannelData)
{
    std::string stored = pattern(2144 * 2, 3);
    DataTrack d(TrackData::MODE1, TrackData::SUBCHAN_RW, { stored });
    TrackBlockReader reader(&d.track);
    ASSERT_EQ(reader.openData(), 0);
    Bytes cooked(2144 * 2);
    ASSERT_EQ(reader.readData(1, 1, 150, cooked.data(), 2), 2);
    EXPECT_EQ(std::string(cooked.begin(), cooked.end()), stored);

    ASSERT_EQ(reader.seekSample(0), 0);
    reader.closeData();
    ASSERT_EQ(reader.openData(), 0);
    Bytes raw(2448);
    ASSERT_EQ(reader.readBlock(0, 1, 150, raw.data()), 2448);
    EXPECT_EQ(std::string(raw.begin() + 2352, raw.end()), stored.substr(2048, 96));
    Bytes s = descramble(raw.data());
    expectHeader(s, 150, 1);
    EXPECT_EQ(storedEdc(s, 2064), SectorEncoder::edc(s.data(), 2064))
        << "the sub-channel bytes are not user data";
}

TEST(TrackBlockReader, BlocksStraddlePieces)
{
    std::string a = pattern(3000, 1), b = pattern(1096, 2);
    // 3000 + 1096 bytes make exactly two blocks. The second block takes its first 952 bytes from
    // one file and the remaining 1096 from the other.
    DataTrack d(TrackData::MODE1, TrackData::SUBCHAN_NONE, { a, b });
    ASSERT_EQ(d.track.length().blocks(), 2);
    TrackBlockReader reader(&d.track);
    ASSERT_EQ(reader.openData(), 0);
    Bytes buf(4096);
    ASSERT_EQ(reader.readData(1, 0, 150, buf.data(), 2), 2);
    EXPECT_EQ(std::string(buf.begin(), buf.end()), a + b);

    // Audio runs into its padding: 1000 samples, then 176 samples of silence.
    TempDir dir;
    std::string raw = dir.write("a.raw", pattern(4000));
    Track audio(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
    TrackData piece(raw.c_str(), 0, 0, 1000);
    audio.appendPiece(piece);
    TrackBlockReader audioReader(&audio);
    ASSERT_EQ(audioReader.openData(), 0);
    Bytes blocks(2352 * 2, 0xAA);
    // Two blocks hold 1176 samples and the file has 1000. Three blocks are requested and two
    // delivered, the second one filled up with 176 * 4 = 704 zero bytes.
    ASSERT_EQ(audioReader.readData(0, 0, 150, blocks.data(), 3), 2);
    EXPECT_EQ(std::string(blocks.begin(), blocks.begin() + 4000), pattern(4000));
    EXPECT_EQ(Bytes(blocks.begin() + 4000, blocks.end()), Bytes(704, 0));
}

TEST(TrackBlockReader, MissingSuccessorFailsTheBlock)
{
    DataTrack d(TrackData::MODE1, TrackData::SUBCHAN_NONE, { pattern(2048 * 2) });
    TrackBlockReader reader(&d.track);
    ASSERT_EQ(reader.openData(), 0);
    // Positioned one block in by sample reading, the block count still expects two blocks.
    ASSERT_EQ(reader.seekSample(588), 0);
    Bytes buf(2048 * 2);
    LogCapture log;
    // One block of data is left, yet the result is -1 and not 1: running out of data before the
    // expected count fails the whole call.
    EXPECT_EQ(reader.readData(1, 0, 150, buf.data(), 2), -1);
    EXPECT_TRUE(log.contains("Track data ends before the end of the track.", logERR)) << log.dump();
}

TEST(TrackBlockReader, SamplesOfDataTracksAndByteAddressedAudio)
{
    DataTrack d(TrackData::MODE1, TrackData::SUBCHAN_NONE, { pattern(2048 * 2) });
    TrackBlockReader reader(&d.track);
    ASSERT_EQ(reader.openData(), 0);
    // A block counts as 588 samples of 4 bytes in data tracks too, whatever the size of its user
    // data.
    Bytes samples(4 * 588 * 2);
    EXPECT_EQ(reader.readSamples(samples.data(), 2000), 588 * 2);
    // Samples of a data track do not show its contents: each one has the same fixed value in both
    // channels.
    for (size_t i = 0; i < samples.size(); i += 4)
        ASSERT_EQ(Bytes(samples.begin() + long(i), samples.begin() + long(i) + 4),
            (Bytes { 0x3E, 0x80, 0x3E, 0x80 }));
    EXPECT_EQ(reader.readSamples(samples.data(), 1), 0);
    // The position right after the last sample is already out of range.
    EXPECT_EQ(reader.seekSample(588 * 2), 10);

    // Audio stored with sub-channel data: samples skip the 96 bytes after each block.
    std::string block1 = pattern(2352, 1), block2 = pattern(2352, 2), sub(96, 'S');
    DataTrack rw(TrackData::AUDIO, TrackData::SUBCHAN_RW, { block1 + sub + block2 + sub });
    TrackBlockReader rwReader(&rw.track);
    ASSERT_EQ(rwReader.openData(), 0);
    ASSERT_EQ(rwReader.seekSample(500), 0);
    Bytes out(4 * 200);
    EXPECT_EQ(rwReader.readSamples(out.data(), 200), 200);
    // Sample 500 is byte 2000 of the first block, which leaves 352 bytes or 88 samples there. The
    // other 112 samples are the first 448 bytes of the second block, with none of the 'S' bytes in
    // between.
    EXPECT_EQ(std::string(out.begin(), out.end()), block1.substr(2000) + block2.substr(0, 448));
}

TEST(TrackBlockReader, ZeroDataForGapsInRawSectors)
{
    struct Case {
        int mode;
        int sectorMode;
    } cases[] = { { TrackData::MODE1, 1 }, { TrackData::MODE2_FORM1, 2 }, { TrackData::MODE2_FORM2, 2 },
        { TrackData::MODE0, 0 }, { TrackData::MODE2, 2 } };
    for (const Case& c : cases) {
        // The buffer starts as 0xAA, so zero bytes in the result must have been written by the
        // call.
        Bytes raw(2448, 0xAA);
        // Address 450 is second 6, frame 0. The encoded sector still has a full header, as only
        // its user data is zero.
        Track::encodeZeroData(0, c.mode, TrackData::SUBCHAN_RW, 450, raw.data());
        Bytes s = descramble(raw.data());
        expectHeader(s, 450, c.sectorMode);
        EXPECT_EQ(Bytes(raw.begin() + 2352, raw.end()), Bytes(96, 0)) << c.mode;
        if (c.mode == TrackData::MODE2_FORM2) {
            // Byte 18 is the third byte of the sub-header that begins at 16.
            EXPECT_EQ(s[18], 0x20);
            EXPECT_EQ(storedEdc(s, 2348), SectorEncoder::edc(s.data() + 16, 2332));
        }
    }
    Bytes audio(2352, 0xAA);
    Track::encodeZeroData(0, TrackData::AUDIO, TrackData::SUBCHAN_NONE, 450, audio.data());
    // Audio has neither header nor scrambling, so silence is plain zeros.
    EXPECT_EQ(audio, Bytes(2352, 0));
}

} // namespace
