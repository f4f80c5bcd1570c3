// The CD-TEXT we write, decoded by two independent readers: libburn (its CD-TEXT pack file
// reader and its conversion of packs into a Sony input sheet) and libcdio (the decoder it
// uses for a drive's CD-TEXT). The packs are taken back out of the sub-channel records, as
// a recorder receives them.
#include "engine/disc/Toc.h"
#include "engine/encode/CdTextEncoder.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cdio/cdtext.h>
#include <libburn/libburn.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// A three-track disc in two languages, chosen so that the readers meet the harder cases: a
// 46-character title that needs several packs, tracks without a performer, a genre with a numeric
// code, and a second block that holds titles only.
struct Album {
    std::unique_ptr<Toc> toc = std::make_unique<Toc>();

    Album()
    {
        for (int i = 0; i < 3; ++i) {
            Track t(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
            t.appendPiece(TrackData(uint64_t(300) * 588));
            toc->appendTrack(&t);
        }
        // A block is encoded only if it has a language code, so both codes are needed for two
        // blocks to reach the readers.
        toc->setCdTextLanguage(0, 0x09); // English
        toc->setCdTextLanguage(1, 0x08); // German
        add(0, CdTextItem::TITLE, "Songs of the Lighthouse");
        add(0, CdTextItem::PERFORMER, "The Keepers");
        add(1, CdTextItem::TITLE, "Fog Horn");
        add(2, CdTextItem::TITLE, "A Rather Longer Title That Spans Several Packs");
        add(3, CdTextItem::TITLE, "Dawn");
        // Tracks 1 and 3 get no performer of their own. Both readers are expected to report the
        // disc's performer there, which shows that the encoder wrote the fallback into the packs.
        add(2, CdTextItem::PERFORMER, "Guest Singer");
        add(0, CdTextItem::SONGWRITER, "M. Weaver");
        add(1, CdTextItem::SONGWRITER, "M. Weaver");
        add(2, CdTextItem::SONGWRITER, "J. Pike");
        add(3, CdTextItem::SONGWRITER, "M. Weaver");
        add(0, CdTextItem::MESSAGE, "Recorded live");
        add(0, CdTextItem::DISC_ID, "LH-0042");
        add(0, CdTextItem::UPC_EAN, "4006381333931");
        add(1, CdTextItem::ISRC, "DEA120000001");
        add(2, CdTextItem::ISRC, "DEA120000002");
        add(3, CdTextItem::ISRC, "DEA120000003");
        // The code 23 and the text travel in the same item; the libcdio test reads them back
        // separately.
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
};

// The pack stream carried by the records' R-W channels.
std::vector<uint8_t> packsFromRecords(std::span<const PWSubChannel96> records, size_t packCount)
{
    // Each group of four symbols yields three bytes, so a record adds 72 bytes, or four packs, in
    // sending order.
    std::vector<uint8_t> stream;
    for (const PWSubChannel96& r : records) {
        for (int g = 0; g < 24; ++g) {
            const uint8_t* s = r.data() + 4 * g;
            const uint32_t bits = uint32_t(s[0] & 0x3F) << 18 | uint32_t(s[1] & 0x3F) << 12
                | uint32_t(s[2] & 0x3F) << 6 | uint32_t(s[3] & 0x3F);
            stream.push_back(uint8_t(bits >> 16));
            stream.push_back(uint8_t(bits >> 8));
            stream.push_back(uint8_t(bits));
        }
    }
    // Records repeat the pack list to fill whole records, so the repeats are cut off here. Taking
    // the minimum keeps `resize` from padding a short stream with zeros; the shortfall then shows
    // in the size check of `SetUp`.
    stream.resize(std::min(stream.size(), packCount * 18));
    return stream;
}

int crcMismatches(const std::vector<uint8_t>& stream)
{
    // Counts packs whose last two bytes differ from the complemented CRC of the first 16. An
    // all-zero pack counts as bad, because its CRC is 0 and the stored bytes would have to be FF
    // FF.
    int bad = 0;
    // Steps by whole packs; a tail shorter than 18 bytes is ignored.
    for (size_t at = 0; at + 18 <= stream.size(); at += 18) {
        uint16_t r = 0;
        for (int i = 0; i < 16; ++i) {
            r ^= uint16_t(stream[at + size_t(i)] << 8);
            for (int b = 0; b < 8; ++b)
                r = (r & 0x8000) ? uint16_t((r << 1) ^ 0x1021) : uint16_t(r << 1);
        }
        bad += stream[at + 16] != uint8_t(~(r >> 8)) || stream[at + 17] != uint8_t(~r);
    }
    return bad;
}

// "Key = value" lines of each block's input sheet.
std::vector<std::map<std::string, std::string>> parseSheets(const std::string& text)
{
    std::vector<std::map<std::string, std::string>> blocks;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first " = ", so a value may contain the separator itself. Lines without it
        // are skipped.
        const size_t eq = line.find(" = ");
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq);
        // Removes the spaces that pad the key before the equals sign. For a key of spaces alone
        // the search returns npos, and npos + 1 wraps to 0, which leaves an empty key.
        key.erase(key.find_last_not_of(' ') + 1);
        // The version line opens a new block, so it has to come first in each sheet; pairs before
        // the first one are dropped. A key repeated within a block keeps its last value.
        if (key == "Input Sheet Version")
            blocks.emplace_back();
        if (!blocks.empty())
            blocks.back()[key] = line.substr(eq + 3);
    }
    return blocks;
}

// GoogleTest creates the fixture anew for each test, so every test gets its own album and its own
// stream. A fatal failure in `SetUp` keeps the test body from running on a bad stream.
class CdTextPeers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CdTextEncoder enc(&album.toc->cdText(), album.toc->trackCdTexts());
        ASSERT_EQ(enc.encode(), 0);
        // The stream is a separate copy of the bytes, so it outlives the encoder, which is local
        // to this function.
        stream = packsFromRecords(enc.subChannels(), enc.packs().size());
        ASSERT_EQ(stream.size(), enc.packs().size() * 18);
        // Guards against a near-empty result: with no packs at all, the CRC test would count no
        // mismatches and pass.
        ASSERT_GT(enc.packs().size(), 20u);
    }
    Album album;
    std::vector<uint8_t> stream;
};

} // namespace

TEST_F(CdTextPeers, EveryPackHasItsCrc)
{
    EXPECT_EQ(crcMismatches(stream), 0);
}

TEST_F(CdTextPeers, LibburnReadsBackTheTexts)
{
    testing_support::TempDir dir;
    // The file holds the bare 18-byte packs one after another, CRC included.
    const std::string path = dir.write("album.cdt", std::string(stream.begin(), stream.end()));
    unsigned char* packs = nullptr;
    int count = 0;
    // libburn allocates the pack buffer and reports its size in packs, not bytes; the caller frees
    // it.
    ASSERT_GT(burn::burn_cdtext_from_packfile(const_cast<char*>(path.c_str()), &packs, &count, 0), 0);
    ASSERT_EQ(size_t(count) * 18, stream.size());
    char* sheet = nullptr;
    // Starts at -1 so that the later check for 0 proves libburn stored a character code.
    int charCode = -1;
    // The arguments 1 and 3 are the first track number and the number of tracks. A positive result
    // is the length of the sheet text.
    const int length = burn::burn_make_input_sheet_v07t(packs, count, 1, 3, &sheet, &charCode, 0);
    // The text has to be copied before the buffers are freed. Freeing them ahead of the next
    // assertions means a failure there leaks neither buffer.
    const std::string text = (length > 0 && sheet) ? std::string(sheet, size_t(length)) : std::string();
    std::free(packs);
    std::free(sheet);
    ASSERT_GT(length, 0);
    EXPECT_EQ(charCode, 0);

    const auto blocks = parseSheets(text);
    ASSERT_EQ(blocks.size(), 2u) << text;
    // Copied because `operator[]` needs a non-const map. A missing key then yields an empty
    // string, and the comparison fails with a readable message.
    std::map<std::string, std::string> english = blocks[0];
    EXPECT_EQ(english["Language Code"], "English");
    EXPECT_EQ(english["Album Title"], "Songs of the Lighthouse");
    EXPECT_EQ(english["Artist Name"], "The Keepers");
    EXPECT_EQ(english["Songwriter"], "M. Weaver");
    EXPECT_EQ(english["Album Message"], "Recorded live");
    EXPECT_EQ(english["Catalog Number"], "LH-0042");
    EXPECT_EQ(english["Genre Information"], "Rock Music");
    EXPECT_EQ(english["UPC / EAN"], "4006381333931");
    EXPECT_EQ(english["Track 01 Title"], "Fog Horn");
    EXPECT_EQ(english["Track 02 Title"], "A Rather Longer Title That Spans Several Packs");
    EXPECT_EQ(english["Track 03 Title"], "Dawn");
    // Track 1 has no performer item, so this is the disc's text, as sent in the track's own place.
    EXPECT_EQ(english["Track 01 Artist"], "The Keepers");
    EXPECT_EQ(english["Track 02 Artist"], "Guest Singer");
    EXPECT_EQ(english["Track 02 Songwriter"], "J. Pike");
    EXPECT_EQ(english["ISRC 03"], "DEA120000003");
    // Blocks come out in encoding order, so index 1 is language block 1.
    std::map<std::string, std::string> german = blocks[1];
    EXPECT_EQ(german["Language Code"], "German");
    EXPECT_EQ(german["Album Title"], "Lieder vom Leuchtturm");
    EXPECT_EQ(german["Track 02 Title"], "Ein eher langer Titel");
    EXPECT_EQ(german["Track 03 Title"], "Morgengrauen");
}

TEST_F(CdTextPeers, LibcdioReadsBackTheTexts)
{
    cdtext_t* text = cdtext_init();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(cdtext_data_init(text, stream.data(), stream.size()), 0);
    auto field = [&](cdtext_field_t f, int track) {
        // libcdio returns a null pointer for an absent field, and a `std::string` must not be
        // built from null. The placeholder makes such a field visible in the failure output.
        const char* s = cdtext_get_const(text, f, track_t(track));
        return std::string(s ? s : "(none)");
    };
    cdtext_lang_t* languages = cdtext_list_languages_v2(text);
    ASSERT_NE(languages, nullptr);
    EXPECT_EQ(languages[0], CDTEXT_LANGUAGE_ENGLISH);
    EXPECT_EQ(languages[1], CDTEXT_LANGUAGE_GERMAN);
    EXPECT_EQ(cdtext_get_first_track(text), 1);
    EXPECT_EQ(cdtext_get_last_track(text), 3);

    // Selects the block that the following lookups read, so it must come before them; index 0 is
    // the English block.
    ASSERT_TRUE(cdtext_set_language_index(text, 0));
    EXPECT_EQ(field(CDTEXT_FIELD_TITLE, 0), "Songs of the Lighthouse");
    EXPECT_EQ(field(CDTEXT_FIELD_PERFORMER, 0), "The Keepers");
    EXPECT_EQ(field(CDTEXT_FIELD_TITLE, 1), "Fog Horn");
    EXPECT_EQ(field(CDTEXT_FIELD_TITLE, 2), "A Rather Longer Title That Spans Several Packs");
    EXPECT_EQ(field(CDTEXT_FIELD_TITLE, 3), "Dawn");
    EXPECT_EQ(field(CDTEXT_FIELD_PERFORMER, 2), "Guest Singer");
    EXPECT_EQ(field(CDTEXT_FIELD_PERFORMER, 3), "The Keepers");
    EXPECT_EQ(field(CDTEXT_FIELD_SONGWRITER, 2), "J. Pike");
    EXPECT_EQ(field(CDTEXT_FIELD_MESSAGE, 0), "Recorded live");
    EXPECT_EQ(field(CDTEXT_FIELD_DISCID, 0), "LH-0042");
    EXPECT_EQ(field(CDTEXT_FIELD_UPC_EAN, 0), "4006381333931");
    EXPECT_EQ(field(CDTEXT_FIELD_ISRC, 1), "DEA120000001");
    EXPECT_EQ(field(CDTEXT_FIELD_GENRE, 0), "Rock Music");
    // Compares the numeric genre code 23, which is decoded apart from the genre text checked
    // above.
    EXPECT_EQ(cdtext_get_genre(text), CDTEXT_GENRE_ROCK);

    // From here on the same lookups return the German texts.
    ASSERT_TRUE(cdtext_set_language_index(text, 1));
    EXPECT_EQ(field(CDTEXT_FIELD_TITLE, 0), "Lieder vom Leuchtturm");
    EXPECT_EQ(field(CDTEXT_FIELD_TITLE, 1), "Nebelhorn");
    EXPECT_EQ(field(CDTEXT_FIELD_TITLE, 3), "Morgengrauen");
    cdtext_destroy(text);
}
