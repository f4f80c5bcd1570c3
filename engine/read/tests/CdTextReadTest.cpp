// CD-TEXT read from a drive (READ TOC format 5) into a toc: packs made by the engine's own
// encoder decode to the texts they came from, and libcdio's decoder reads the same packs
// to the same titles; hand-made packs show the grouping rules and the refusals.
#include "engine/disc/Toc.h"
#include "engine/encode/CdTextEncoder.h"
#include "engine/encode/SubChannel.h"
#include "engine/read/tests/TocDriver.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cdio/cdtext.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using read_test::TocDriver;
using testing_support::LogCapture;

namespace
{

// Checks readCdTextData from end to end without a drive: a pack sequence is wrapped as a READ TOC
// answer, given to a TocDriver, and the decoded toc, the return value and the log are examined.
// Packs come either from CdTextEncoder, through Album, or from group, which allows faults and odd
// layouts that the encoder would not be asked for. The toc to be filled must already have its
// tracks, which is what tocOfTracks provides.
std::unique_ptr<Toc> tocOfTracks(int count)
{
    auto toc = std::make_unique<Toc>();
    for (int i = 0; i < count; ++i) {
        Track t(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
        t.appendPiece(TrackData(uint64_t(300) * 588));
        toc->appendTrack(&t);
    }
    return toc;
}

// READ TOC format 5: the header and the packs.
std::vector<uint8_t> cdTextAnswer(const std::vector<uint8_t>& packs)
{
    std::vector<uint8_t> answer(4, 0);
    // The length counts the two reserved bytes and the packs but not itself: two packs give 36 + 2
    // = 38.
    answer[0] = uint8_t((packs.size() + 2) >> 8);
    answer[1] = uint8_t(packs.size() + 2);
    answer.insert(answer.end(), packs.begin(), packs.end());
    return answer;
}

// Packs of one group carrying `bytes` (cut into 12-byte pieces) with correct CRCs.
std::vector<uint8_t> group(uint8_t type, int block, const std::vector<uint8_t>& bytes, int& sequence)
{
    // The sequence number is taken by reference, so it runs on over several groups of one answer.
    // It is stored in one byte and wraps after 255.
    std::vector<uint8_t> packs;
    for (size_t at = 0; at < bytes.size(); at += 12) {
        // The array is zeroed first, so a short last piece is padded with NULs. 13 bytes become
        // two packs, the second with one byte and 11 zeros.
        uint8_t p[18] = { type, 0, uint8_t(sequence++), uint8_t(block << 4) };
        for (size_t k = 0; k < 12 && at + k < bytes.size(); ++k)
            p[4 + k] = bytes[at + k];
        // The CRC covers the four header and twelve data bytes and is stored inverted, high byte
        // first.
        const uint16_t crc = uint16_t(~SubChannel::crc16(p, 16));
        p[16] = uint8_t(crc >> 8);
        p[17] = uint8_t(crc);
        packs.insert(packs.end(), p, p + 18);
    }
    return packs;
}

// Takes the length explicitly because the texts contain NULs, at which a plain string conversion
// would stop.
std::vector<uint8_t> bytesOf(const char* text, size_t length)
{
    return std::vector<uint8_t>(text, text + length);
}

// A missing item and an empty one both give "(none)", so two tocs compare equal in either case.
std::string textOf(const Toc& toc, int track, int block, int type)
{
    const CdTextItem* item = toc.findCdTextItem(track, block, type);
    return item && !item->text().empty() ? item->text() : "(none)";
}

// A toc with two language blocks: block 0 has titles, performers, a message, a disc id and a
// genre, block 1 has titles alone. The tests rely on that difference.
struct Album {
    std::unique_ptr<Toc> toc = tocOfTracks(3);
    Album()
    {
        toc->setCdTextLanguage(0, 0x09);
        toc->setCdTextLanguage(1, 0x08);
        add(0, CdTextItem::TITLE, "Songs of the Lighthouse");
        add(0, CdTextItem::PERFORMER, "The Keepers");
        add(1, CdTextItem::TITLE, "Fog Horn");
        // 46 characters and the NUL need at least four packs of 12 bytes, so this title has to be
        // joined across pack borders.
        add(2, CdTextItem::TITLE, "A Rather Longer Title That Spans Several Packs");
        add(3, CdTextItem::TITLE, "Dawn");
        add(1, CdTextItem::PERFORMER, "The Keepers");
        add(2, CdTextItem::PERFORMER, "Guest Singer");
        add(3, CdTextItem::PERFORMER, "The Keepers");
        add(0, CdTextItem::MESSAGE, "Recorded live");
        add(0, CdTextItem::DISC_ID, "LH-0042");
        // The genre is binary data, a code followed by a description, so it is built differently
        // and later compared byte by byte.
        toc->addCdTextItem(0, new CdTextItem(0, 0, 23, "Rock Music"));
        add(0, CdTextItem::TITLE, "Lieder vom Leuchtturm", 1);
        add(1, CdTextItem::TITLE, "Nebelhorn", 1);
        add(2, CdTextItem::TITLE, "Ein eher langer Titel", 1);
        add(3, CdTextItem::TITLE, "Morgengrauen", 1);
    }
    void add(int track, int type, const char* text, int block = 0)
    {
        toc->addCdTextItem(track, new CdTextItem(type, block, text));
    }
    std::vector<uint8_t> packs() const
    {
        CdTextEncoder encoder(&toc->cdText(), toc->trackCdTexts());
        // EXPECT is needed here: a fatal ASSERT returns without a value, which does not compile in
        // a function that returns one.
        EXPECT_EQ(encoder.encode(), 0);
        std::vector<uint8_t> out;
        for (const CdTextEncoder::Pack& p : encoder.packs())
            out.insert(out.end(), p.begin(), p.end());
        return out;
    }
};

} // namespace

TEST(CdTextRead, EncodedAlbumDecodesToItsTextsAndAgreesWithLibcdio)
{
    Album album;
    const std::vector<uint8_t> packs = album.packs();
    TocDriver d;
    d.cdText = cdTextAnswer(packs);
    auto toc = tocOfTracks(3);
    LogCapture log;
    ASSERT_EQ(d.readCdTextData(toc.get()), 0) << log.dump();
    EXPECT_TRUE(log.contains("Found CD-TEXT data.", logINFO));

    EXPECT_EQ(toc->cdTextLanguage(0), 0x09);
    EXPECT_EQ(toc->cdTextLanguage(1), 0x08);
    // Block 2 was not written, so its language must read as -1 and not as some default.
    EXPECT_EQ(toc->cdTextLanguage(2), -1);
    // The loops also cover combinations the album does not have, such as performers in block 1;
    // both sides must then say "(none)", which shows that nothing was invented.
    for (int block = 0; block < 2; ++block)
        for (int track = 0; track <= 3; ++track)
            for (int type :
                { CdTextItem::TITLE, CdTextItem::PERFORMER, CdTextItem::MESSAGE, CdTextItem::DISC_ID })
                EXPECT_EQ(textOf(*toc, track, block, type), textOf(*album.toc, track, block, type))
                    << "track " << track << " block " << block << " type " << std::hex << type;
    const CdTextItem* genre = toc->findCdTextItem(0, 0, CdTextItem::GENRE);
    ASSERT_NE(genre, nullptr);
    const CdTextItem* written = album.toc->findCdTextItem(0, 0, CdTextItem::GENRE);
    // Must hold before the memcmp, which would otherwise read past the shorter item.
    ASSERT_EQ(genre->dataLength(), written->dataLength());
    EXPECT_EQ(std::memcmp(genre->data(), written->data(), size_t(genre->dataLength())), 0);

    // libcdio, given the same packs, reads the same titles block by block.
    cdtext_t* peer = cdtext_init();
    ASSERT_NE(peer, nullptr);
    // The library gets the bare packs without the four-byte answer header. Its parameter is not
    // const, hence the cast.
    ASSERT_EQ(cdtext_data_init(peer, const_cast<uint8_t*>(packs.data()), packs.size()), 0);
    for (int block = 0; block < 2; ++block) {
        // Selects the language block that the following lookups read from.
        ASSERT_TRUE(cdtext_set_language_index(peer, block));
        for (int track = 0; track <= 3; ++track) {
            const char* title = cdtext_get_const(peer, CDTEXT_FIELD_TITLE, track_t(track));
            EXPECT_EQ(textOf(*toc, track, block, CdTextItem::TITLE), title ? title : "(none)")
                << "track " << track << " block " << block;
            const char* performer = cdtext_get_const(peer, CDTEXT_FIELD_PERFORMER, track_t(track));
            // Performers are compared in block 0 alone, since the album stores none in block 1.
            if (block == 0) {
                EXPECT_EQ(
                    textOf(*toc, track, block, CdTextItem::PERFORMER), performer ? performer : "(none)");
            }
        }
    }
    cdtext_destroy(peer);
}

TEST(CdTextRead, TextsEndWithTheirNulAcrossPacksAndGoToDiscAndTracksInOrder)
{
    int sequence = 0;
    // 13 bytes on purpose: "Two" fills the first pack to its last byte and its NUL arrives alone
    // in the second, so the text must stay open across the border.
    std::vector<uint8_t> packs = group(0x80, 0, bytesOf("Disc\0One\0Two\0", 13), sequence);
    // Two code bytes, "Pop" and zero padding up to a full pack. The decoder must cut the padding
    // off after the first NUL, leaving 2 + 3 + 1 = 6 bytes.
    const auto genre = group(0x87, 0, bytesOf("\0\x01Pop\0\0\0\0\0\0\0", 12), sequence);
    packs.insert(packs.end(), genre.begin(), genre.end());
    // Size information fills three packs, 36 bytes in all, with the language codes of the eight
    // blocks in bytes 28 to 35.
    std::vector<uint8_t> size(36, 0);
    size[28] = 0x09; // block 0 English, block 1 unused
    size[29] = 0x00;
    const auto sizePacks = group(0x8F, 0, size, sequence);
    packs.insert(packs.end(), sizePacks.begin(), sizePacks.end());

    TocDriver d;
    d.cdText = cdTextAnswer(packs);
    auto toc = tocOfTracks(2);
    LogCapture log;
    ASSERT_EQ(d.readCdTextData(toc.get()), 0) << log.dump();
    EXPECT_EQ(textOf(*toc, 0, 0, CdTextItem::TITLE), "Disc");
    EXPECT_EQ(textOf(*toc, 1, 0, CdTextItem::TITLE), "One");
    EXPECT_EQ(textOf(*toc, 2, 0, CdTextItem::TITLE), "Two");
    const CdTextItem* g = toc->findCdTextItem(0, 0, CdTextItem::GENRE);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->dataLength(), 6); // code, "Pop" and its NUL
    EXPECT_EQ(toc->cdTextLanguage(0), 0x09);
    EXPECT_EQ(toc->cdTextLanguage(1), -1);
    // The language came from the 0x8F packs, so the warning about a default mapping must not
    // appear.
    EXPECT_FALSE(log.contains("Cannot determine language mapping"));
}

TEST(CdTextRead, DamagedOrOversizedPackGroupsAreRefused)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> packs;
        const char* line;
        bool keepsDiscTitle; // items stored before the fault stay
    };
    int seq = 0;
    const auto title = group(0x80, 0, bytesOf("Disc\0One\0\0", 10), seq);
    // Each faulty sequence starts with this good title pack, so the test can tell whether items
    // decoded before the fault are kept.
    auto withBadType = title;
    // Pack types start at 0x80, so 0x70 must be refused even though its CRC is right.
    auto bad = group(0x70, 0, bytesOf("xx", 2), seq);
    withBadType.insert(withBadType.end(), bad.begin(), bad.end());
    auto withBadCrc = title;
    // Flips one bit of the stored CRC in the very first pack. Decoding has to stop before the
    // title is stored, so this case expects no disc title.
    withBadCrc[18 * 0 + 17] ^= 1;
    std::vector<uint8_t> tooLongBinary = title;
    // 300 packs carry 3600 bytes, more than the 3072 that a group may have.
    const auto binary = group(0x88, 0, std::vector<uint8_t>(300 * 12, 0x11), seq);
    tooLongBinary.insert(tooLongBinary.end(), binary.begin(), binary.end());
    std::vector<uint8_t> tooLongText = title;
    // The text holds no NUL, so it keeps growing until it passes the limit.
    const auto text = group(0x81, 0, std::vector<uint8_t>(300 * 12, 'a'), seq);
    tooLongText.insert(tooLongText.end(), text.begin(), text.end());

    const Case cases[] = {
        { "invalid pack type", withBadType, "CD-TEXT: Found invalid pack type: 70", true },
        { "CRC error", withBadCrc, "CRC error in pack 0", false },
        { "binary group over 3072 bytes", tooLongBinary, "pack group too long", true },
        { "text over 3072 bytes", tooLongText, "text too long", true },
    };
    for (const Case& c : cases) {
        // Driver, toc and log are new for each case, so a title left by one cannot satisfy the
        // next.
        TocDriver d;
        d.cdText = cdTextAnswer(c.packs);
        auto toc = tocOfTracks(2);
        LogCapture log;
        EXPECT_EQ(d.readCdTextData(toc.get()), 1) << c.what;
        EXPECT_TRUE(log.contains(c.line)) << c.what << "\n" << log.dump();
        EXPECT_EQ(textOf(*toc, 0, 0, CdTextItem::TITLE), c.keepsDiscTitle ? "Disc" : "(none)") << c.what;
    }
}

TEST(CdTextRead, DrivesWithoutCrcsOrWithoutCdText)
{
    int seq = 0;
    auto packs = group(0x80, 0, bytesOf("Disc\0One\0\0", 10), seq);
    // Zeroed CRC bytes count as absent, not as wrong, so these packs must decode, unlike the pack
    // with one flipped bit in the test above.
    for (size_t at = 0; at < packs.size(); at += 18)
        packs[at + 16] = packs[at + 17] = 0; // this drive reports no CRCs
    TocDriver d;
    d.cdText = cdTextAnswer(packs);
    auto toc = tocOfTracks(1);
    LogCapture log;
    EXPECT_EQ(d.readCdTextData(toc.get()), 0);
    EXPECT_EQ(textOf(*toc, 1, 0, CdTextItem::TITLE), "One");
    // There is no 0x8F group here, so the languages are unknown and the decoder has to say that it
    // falls back.
    EXPECT_TRUE(
        log.contains("Cannot determine language mapping from CD-TEXT data. Using default mapping.", logWARN));

    TocDriver none; // READ TOC format 5 refused
    LogCapture log2;
    EXPECT_EQ(none.readCdTextData(toc.get()), 1);
    EXPECT_TRUE(log2.contains("Cannot read CD-TEXT data - maybe not supported by drive.", logWARN));

    TocDriver empty;
    // The length field says 2, which is the reserved bytes and no pack. readCdTextPacks gives up
    // after the header, and the result is 1 as for a refused command.
    empty.cdText = { 0, 2, 0, 0 };
    EXPECT_EQ(empty.readCdTextData(toc.get()), 1);
}
