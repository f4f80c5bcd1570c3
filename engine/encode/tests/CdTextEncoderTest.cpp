/*
 * Checks the CD-TEXT encoder byte by byte. Each test builds a small disc in memory, attaches text
 * items to the disc (track 0) or to a track, runs `encode()` and then inspects `packs()`, the
 * 18-byte packs, or `subChannels()`, the records that carry them. Expected packs are written out
 * by hand as four header bytes (type, track, sequence number, block and position) and twelve
 * payload bytes. The CRC is left out of that comparison and recomputed separately by a bitwise
 * routine. Results are read after `encode()`, whose return value is checked first: 0 for success,
 * including nothing to do, and 1 for a refusal.
 */
#include "engine/encode/CdTextEncoder.h"
#include "engine/disc/Toc.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using testing_support::LogCapture;
using Pack = CdTextEncoder::Pack;

namespace
{

// A disc of `tracks` silent tracks with the given language in block 0.
std::unique_ptr<Toc> disc(int tracks, int language = 9)
{
    auto toc = std::make_unique<Toc>();
    for (int i = 0; i < tracks; ++i) {
        Track t(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
        // 588 stereo samples make one sector, so each track is 300 sectors long, four seconds at
        // 75 sectors per second.
        t.appendPiece(TrackData(uint64_t(300) * 588));
        toc->appendTrack(&t);
    }
    // A negative language leaves block 0 without a language code, which the tests for unencoded
    // blocks rely on.
    if (language >= 0)
        toc->setCdTextLanguage(0, language);
    return toc;
}

void text(Toc& toc, int track, int type, const std::string& s, int block = 0)
{
    // Track 0 addresses the disc itself; tracks count from 1.
    toc.addCdTextItem(track, new CdTextItem(type, block, s.c_str()));
}

// CRC-16-CCITT bit by bit, independent of the encoder's table.
uint16_t crcBitwise(const uint8_t* p, size_t n)
{
    // The register starts at 0 and takes the most significant bit first. The result is not
    // complemented here, so callers invert it before comparing it with pack bytes 16 and 17.
    uint16_t r = 0;
    for (size_t i = 0; i < n; ++i) {
        r ^= uint16_t(p[i] << 8);
        for (int b = 0; b < 8; ++b)
            r = (r & 0x8000) ? uint16_t((r << 1) ^ 0x1021) : uint16_t(r << 1);
    }
    return r;
}

Pack pack(std::initializer_list<int> head, const std::string& payload)
{
    // Value-initialised, so a short head or payload leaves zeros behind it, as do the two CRC
    // bytes. The copy below does not clip: a payload is meant to be at most 12 bytes.
    Pack p {};
    int i = 0;
    for (int b : head)
        p[size_t(i++)] = uint8_t(b);
    std::memcpy(p.data() + 4, payload.data(), payload.size());
    return p;
}

// Compares packs without their CRC, which is checked on its own.
void expectPacks(const std::vector<Pack>& actual, const std::vector<Pack>& expected)
{
    // A fatal assertion leaves only this helper, not the calling test, but it keeps the loop from
    // indexing past the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        for (int b = 0; b < 16; ++b)
            EXPECT_EQ(actual[i][size_t(b)], expected[i][size_t(b)]) << "pack " << i << " byte " << b;
}

// The packs carried by a record's R-W bits.
std::vector<Pack> unpackRecord(const PWSubChannel96& r)
{
    // Four 6-bit symbols give three bytes, so 96 symbols give 72 bytes, which is four packs of 18.
    // Masking with 0x3F drops the P and Q bits. For example, the symbols 20 00 00 00 (hex) become
    // the bytes 80 00 00.
    uint8_t bytes[72];
    for (int g = 0; g < 24; ++g) {
        const uint8_t* s = r.data() + 4 * g;
        const uint32_t bits = uint32_t(s[0] & 0x3F) << 18 | uint32_t(s[1] & 0x3F) << 12
            | uint32_t(s[2] & 0x3F) << 6 | uint32_t(s[3] & 0x3F);
        bytes[3 * g] = uint8_t(bits >> 16);
        bytes[3 * g + 1] = uint8_t(bits >> 8);
        bytes[3 * g + 2] = uint8_t(bits);
    }
    std::vector<Pack> packs(4);
    for (int k = 0; k < 4; ++k)
        std::memcpy(packs[size_t(k)].data(), bytes + 18 * k, 18);
    return packs;
}

std::string zeros(size_t n)
{
    // Built by count, because a literal converted from a plain pointer would end at its first zero
    // byte.
    return std::string(n, '\0');
}

} // namespace

TEST(CdTextEncoder, DiscAndTrackTitleGoldenPacks)
{
    auto toc = disc(1);
    // Eleven characters and the zero byte fill the first pack exactly, so "B" has to open a new
    // pack with its own track number and position 0.
    text(*toc, 0, CdTextItem::TITLE, "Eleven Char");
    text(*toc, 1, CdTextItem::TITLE, "B");
    CdTextEncoder enc(&toc->cdText(), toc->trackCdTexts());
    ASSERT_EQ(enc.encode(), 0);

    // Size record: 2 TITLE packs, 3 SIZE_INFO packs (not 4: the record is read before the
    // size packs count themselves), last sequence number of block 0 is 4, language 9.
    const std::string size = std::string("\x00\x01\x01\x00", 4) + "\x02" + zeros(14) + "\x03" + "\x04"
        + zeros(7) + "\x09" + zeros(7);
    // The size record spans three 12-byte payloads. Bytes 1 and 2 are the first and last track,
    // byte 4 + n counts the packs of type 0x80 + n, byte 20 + b is the last sequence number of
    // block b and byte 28 + b its language. Byte 19 is therefore the count for 0x8F itself.
    ASSERT_EQ(size.size(), 36u);
    expectPacks(enc.packs(),
        {
            pack({ 0x80, 0, 0, 0x00 }, std::string("Eleven Char") + '\0'),
            pack({ 0x80, 1, 1, 0x00 }, std::string("B") + zeros(11)),
            pack({ 0x8F, 0, 2, 0x00 }, size.substr(0, 12)),
            pack({ 0x8F, 1, 3, 0x00 }, size.substr(12, 12)),
            pack({ 0x8F, 2, 4, 0x00 }, size.substr(24, 12)),
        });
    for (const Pack& p : enc.packs()) {
        // The CRC covers header and payload, 16 bytes, and is stored complemented with the high
        // byte first.
        const uint16_t crc = crcBitwise(p.data(), 16);
        EXPECT_EQ(p[16], uint8_t(~(crc >> 8)));
        EXPECT_EQ(p[17], uint8_t(~crc));
    }
}

TEST(CdTextEncoder, TextsShareAndSpanPacks)
{
    {
        auto toc = disc(2);
        text(*toc, 0, CdTextItem::TITLE, "A");
        text(*toc, 1, CdTextItem::TITLE, "B");
        text(*toc, 2, CdTextItem::TITLE, "C");
        CdTextEncoder enc(&toc->cdText(), toc->trackCdTexts());
        ASSERT_EQ(enc.encode(), 0);
        const auto packs = enc.packs();
        ASSERT_EQ(packs.size(), 4u);
        // Three texts of two bytes share one pack. The header names the track of the text at the
        // start of the payload, here the disc.
        expectPacks({ packs[0] }, { pack({ 0x80, 0, 0, 0 }, std::string("A\0B\0C\0", 6) + zeros(6)) });
        EXPECT_EQ(packs[1][2], 1); // size packs follow with sequence numbers 1-3
    }
    {
        // 29 characters and the zero byte: positions 0, 12 and 15 (for 24).
        auto toc = disc(0);
        const std::string t = "abcdefghijklmnopqrstuvwxyz012";
        text(*toc, 0, CdTextItem::PERFORMER, t);
        CdTextEncoder enc(&toc->cdText(), toc->trackCdTexts());
        ASSERT_EQ(enc.encode(), 0);
        const auto packs = enc.packs();
        ASSERT_EQ(packs.size(), 6u);
        // The position counts the characters of the text already sent, but its field is four bits
        // wide, so 24 is capped at 15. The 30 bytes split into 12, 12 and 6.
        expectPacks({ packs[0], packs[1], packs[2] },
            { pack({ 0x81, 0, 0, 0 }, t.substr(0, 12)), pack({ 0x81, 0, 1, 12 }, t.substr(12, 12)),
                pack({ 0x81, 0, 2, 15 }, t.substr(24) + zeros(7)) });
    }
    {
        // A track text continuing into a second pack keeps the track number; the next text
        // starting in that pack does not change it.
        auto toc = disc(2);
        text(*toc, 0, CdTextItem::TITLE, "Disc");
        text(*toc, 1, CdTextItem::TITLE, "First track!");
        text(*toc, 2, CdTextItem::TITLE, "Two");
        CdTextEncoder enc(&toc->cdText(), toc->trackCdTexts());
        ASSERT_EQ(enc.encode(), 0);
        // "Disc" and its zero take five bytes, leaving room for seven characters of track 1's
        // title. The second pack therefore starts at position 7 of that title.
        expectPacks({ enc.packs()[0], enc.packs()[1] },
            { pack({ 0x80, 0, 0, 0 }, std::string("Disc\0First t", 12)),
                pack({ 0x80, 1, 1, 7 }, std::string("rack!\0Two\0", 10) + zeros(2)) });
    }
}

TEST(CdTextEncoder, TrackTextsFallBackToTheDiscText)
{
    auto toc = disc(3);
    text(*toc, 0, CdTextItem::PERFORMER, "Band");
    // Tracks 1 and 3 have no performer, so the disc's "Band" is expected in their place. "Guest"
    // is cut after "Gu", which gives the second pack track 2 and position 2.
    text(*toc, 2, CdTextItem::PERFORMER, "Guest");
    text(*toc, 0, CdTextItem::SONGWRITER, "Nobody"); // no track has one: disc only
    // The empty disc text costs one zero byte, so only 11 of the 12 code characters fit in the
    // first ISRC pack and the last one continues at position 11.
    toc->addCdTextItem(2, new CdTextItem(CdTextItem::ISRC, 0, "DEA123456789"));
    CdTextEncoder enc(&toc->cdText(), toc->trackCdTexts());
    ASSERT_EQ(enc.encode(), 0);
    const auto packs = enc.packs();
    // PERFORMER: Band, Band, Guest, Band; SONGWRITER: Nobody; ISRC: empty disc text, then
    // tracks 1 and 3 have none and the disc has none, so only track 2's code.
    expectPacks({ packs[0], packs[1], packs[2], packs[3], packs[4] },
        {
            pack({ 0x81, 0, 0, 0 }, std::string("Band\0Band\0Gu", 12)),
            pack({ 0x81, 2, 1, 2 }, std::string("est\0Band\0", 9) + zeros(3)),
            pack({ 0x82, 0, 2, 0 }, std::string("Nobody") + zeros(6)),
            pack({ 0x8E, 0, 3, 0 }, std::string("\0DEA12345678", 12)),
            pack({ 0x8E, 2, 4, 11 }, std::string("9") + zeros(11)),
        });
    // Five text packs and three size packs.
    EXPECT_EQ(packs.size(), 8u);
}

TEST(CdTextEncoder, DataItemsAreCutIntoOwnPacks)
{
    auto toc = disc(1);
    text(*toc, 0, CdTextItem::TITLE, "T");
    toc->addCdTextItem(0, new CdTextItem(0, 0, 23, "Rock Music and more"));
    std::vector<uint8_t> info(30);
    // Values start at 1 so that payload bytes can be told from zero padding.
    for (size_t i = 0; i < info.size(); ++i)
        info[i] = uint8_t(i + 1);
    toc->addCdTextItem(0, new CdTextItem(CdTextItem::TOC_INFO1, 0, info.data(), int(info.size())));
    // One byte more than a pack holds, which forces a second pack with 11 bytes of padding.
    toc->addCdTextItem(0, new CdTextItem(CdTextItem::TOC_INFO2, 0, info.data(), 13));
    CdTextEncoder enc(&toc->cdText(), toc->trackCdTexts());
    ASSERT_EQ(enc.encode(), 0);
    const auto packs = enc.packs();
    // The genre code 23 (0x17) comes first as two bytes, high byte first, then the text and its
    // zero: 2 + 19 + 1 = 22 bytes. The second pack is at position 10, not 12, because the code
    // bytes do not count as characters.
    const std::string genre = std::string("\x00\x17", 2) + "Rock Music and more" + '\0';
    const std::string bytes(info.begin(), info.end());
    // The title pack at index 0 is skipped. The third 0x88 pack carries track number 5 because the
    // pack before it starts at track 1 and holds four three-byte times. The size record counts one
    // TITLE pack in byte 4 and two genre packs in byte 11.
    expectPacks({ packs[1], packs[2], packs[3], packs[4], packs[5], packs[6], packs[7], packs[8] },
        {
            pack({ 0x87, 0, 1, 0 }, genre.substr(0, 12)),
            pack({ 0x87, 0, 2, 10 }, genre.substr(12, 12)),
            pack({ 0x88, 0, 3, 0 }, bytes.substr(0, 12)),
            pack({ 0x88, 1, 4, 0 }, bytes.substr(12, 12)),
            pack({ 0x88, 5, 5, 0 }, bytes.substr(24) + zeros(6)),
            pack({ 0x89, 0, 6, 0 }, bytes.substr(0, 12)),
            pack({ 0x89, 1, 7, 0 }, bytes.substr(12, 1) + zeros(11)),
            pack({ 0x8F, 0, 8, 0 }, std::string("\x00\x01\x01\x00\x01\x00\x00\x00\x00\x00\x00\x02", 12)),
        });
}

TEST(CdTextEncoder, RecordsRepeatThePackListToFillWholeRecords)
{
    // The title's packs plus three size packs give the pack count, and the list repeats until its
    // length is a multiple of four. Five packs need 20 slots, so five records; six need 12 slots,
    // so three.
    struct Case {
        int titleBytes; // disc title with its zero byte
        size_t packs, records;
    } cases[] = { { 12, 4, 1 }, { 24, 5, 5 }, { 36, 6, 3 }, { 48, 7, 7 }, { 60, 8, 2 } };
    for (const Case& c : cases) {
        auto toc = disc(0);
        text(*toc, 0, CdTextItem::TITLE, std::string(size_t(c.titleBytes - 1), 'x'));
        CdTextEncoder enc(&toc->cdText(), toc->trackCdTexts());
        ASSERT_EQ(enc.encode(), 0);
        const auto packs = enc.packs();
        ASSERT_EQ(packs.size(), c.packs);
        const auto records = enc.subChannels();
        ASSERT_EQ(records.size(), c.records) << c.packs << " packs";
        for (size_t r = 0; r < records.size(); ++r) {
            // No ADR is written, since these records carry only R-W data.
            EXPECT_EQ(records[r].qMode(), SubChannel::QMODE_INVALID);
            const auto carried = unpackRecord(records[r]);
            // With five packs, record 1 carries packs 4, 0, 1 and 2: the list wraps in the middle
            // of a record.
            for (size_t k = 0; k < 4; ++k)
                EXPECT_EQ(carried[k], packs[(4 * r + k) % packs.size()]) << "record " << r << " slot " << k;
            for (int i = 0; i < 96; ++i)
                ASSERT_EQ(records[r].data()[i] & 0xC0, 0) << "P and Q stay clear";
        }
    }
}

TEST(CdTextEncoder, LanguageBlocksAndSizeInformation)
{
    auto toc = disc(1);
    toc->setCdTextLanguage(1, 0x69);
    text(*toc, 0, CdTextItem::TITLE, "Album");
    text(*toc, 1, CdTextItem::TITLE, "Song");
    text(*toc, 0, CdTextItem::TITLE, "Ja", 1); // a block of one pack, sequence number 0
    CdTextEncoder enc(&toc->cdText(), toc->trackCdTexts());
    ASSERT_EQ(enc.encode(), 0);
    const auto packs = enc.packs();
    ASSERT_EQ(packs.size(), 8u);
    // Each block has one title pack and three size packs. Track 1 has no title in block 1 and
    // falls back to "Ja", which still fits in the same pack.
    const int blocks[] = { 0, 0, 0, 0, 1, 1, 1, 1 };
    const int sequence[] = { 0, 1, 2, 3, 0, 1, 2, 3 };
    for (size_t i = 0; i < packs.size(); ++i) {
        // Byte 3 holds the block number in bits 6-4 and the position in bits 3-0. Sequence numbers
        // restart at 0 in each block.
        EXPECT_EQ((packs[i][3] >> 4) & 7, blocks[i]) << i;
        EXPECT_EQ(packs[i][2], sequence[i]) << i;
    }
    // Both blocks are sized, each record knowing the last sequence numbers and languages of both.
    for (int b = 0; b < 2; ++b) {
        // Joins the payloads of the block's three size packs, at indexes 1-3 and 5-7. Block 0's
        // record already names the last sequence number of block 1, so both blocks must be counted
        // before either record is final.
        std::string size;
        for (int k = 0; k < 3; ++k)
            size.append(reinterpret_cast<const char*>(packs[size_t(4 * b + 1 + k)].data() + 4), 12);
        EXPECT_EQ(size[4], 1) << "TITLE packs";
        EXPECT_EQ(size[19], 3);
        EXPECT_EQ(size[20], 3);
        EXPECT_EQ(size[21], 3);
        EXPECT_EQ(uint8_t(size[28]), 9);
        EXPECT_EQ(uint8_t(size[29]), 0x69);
    }
}

TEST(CdTextEncoder, NothingToEncode)
{
    auto plain = disc(2, -1);
    CdTextEncoder a(&plain->cdText(), plain->trackCdTexts());
    // A disc without any language code is a success with empty results, not an error.
    EXPECT_EQ(a.encode(), 0);
    EXPECT_TRUE(a.packs().empty());
    EXPECT_TRUE(a.subChannels().empty());

    // Items in a block without a language code are not encoded.
    auto unused = disc(1, -1);
    text(*unused, 0, CdTextItem::TITLE, "Hidden");
    CdTextEncoder b(&unused->cdText(), unused->trackCdTexts());
    EXPECT_EQ(b.encode(), 0);
    EXPECT_TRUE(b.packs().empty());
}

TEST(CdTextEncoder, RefusesMorePacksThanSequenceNumbers)
{
    // 253 text packs and 3 size packs use sequence numbers 0-255; one byte more is refused.
    for (int bytes : { 253 * 12, 253 * 12 + 1 }) {
        // With no tracks there are no fallback copies, so the message length alone decides the
        // pack count.
        auto toc = disc(0);
        text(*toc, 0, CdTextItem::MESSAGE, std::string(size_t(bytes - 1), 'm'));
        LogCapture log;
        CdTextEncoder enc(&toc->cdText(), toc->trackCdTexts());
        if (bytes == 253 * 12) {
            ASSERT_EQ(enc.encode(), 0);
            const auto packs = enc.packs();
            ASSERT_EQ(packs.size(), 256u);
            EXPECT_EQ(packs.back()[2], 255);
            // Byte 20 of the size record is byte 8 of its second payload, hence pack byte 4 + 20 -
            // 12 = 12. The size packs are at indexes 253-255, so 254 is the second.
            EXPECT_EQ(packs[254][4 + 20 - 12], 255); // last sequence number in the size record
        } else {
            // 3037 bytes need 254 text packs, 257 with the size packs. A refusal leaves no partial
            // output behind.
            EXPECT_EQ(enc.encode(), 1);
            EXPECT_TRUE(enc.packs().empty());
            EXPECT_TRUE(enc.subChannels().empty());
            EXPECT_TRUE(log.contains(
                "CD-TEXT of language block 0 needs 257 packs, more than the 256 it can hold.", logERR))
                << log.dump();
        }
    }
}

TEST(CdTextEncoder, LogsEveryPack)
{
    auto toc = disc(0);
    text(*toc, 0, CdTextItem::TITLE, "Hello");
    // The capture has to exist before `encode()` runs, as that is where the lines are logged.
    LogCapture log;
    CdTextEncoder enc(&toc->cdText(), toc->trackCdTexts());
    ASSERT_EQ(enc.encode(), 0);
    ASSERT_EQ(log.lines.size(), 4u);
    // The CRC in the expected line is taken from the pack itself, so this test fixes the log
    // format and not the CRC value.
    const Pack p = enc.packs()[0];
    char expected[160];
    std::snprintf(expected, sizeof expected,
        "CD-TEXT packs: 80 00 00 00: 48 65 6c 6c 6f 00 00 00 00 00 00 00  CRC: %02x %02x", p[16], p[17]);
    EXPECT_EQ(log.lines[0].text, expected);
    EXPECT_EQ(log.lines[0].where, "CdTextEncoder::encode");
    EXPECT_EQ(log.lines[0].level, logDEBUG);
}
