/*
 * Checks CD-Text items and the sets that hold them through their accessors and their printed form.
 * Sets are filled with items made by `new`, which the tests never delete, and are then searched,
 * copied, reduced and printed. The printed text is compared character by character, so a change in
 * spacing, escaping or line breaks shows up here. The pack type and genre helpers are tried at the
 * edges of their ranges and with null arguments.
 */
#include "engine/core/CdText.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

std::string printed(const CdTextSet& set, bool isTrack)
{
    std::ostringstream out;
    set.print(isTrack, out);
    return out.str();
}

TEST(CdTextSet, KeepsItemsOrderedByBlockThenPackTypeAndReplaces)
{
    CdTextSet set;
    // The items are added out of order; the set has to bring them to title 0, performer 0, title
    // 1.
    set.add(new CdTextItem(CdTextItem::TITLE, 1, "t1"));
    set.add(new CdTextItem(CdTextItem::PERFORMER, 0, "p0"));
    set.add(new CdTextItem(CdTextItem::TITLE, 0, "t0"));
    ASSERT_EQ(set.itemCount(), 3);
    EXPECT_EQ(set.item(0)->block(), 0);
    EXPECT_EQ(set.item(0)->packType(), CdTextItem::TITLE);
    EXPECT_EQ(set.item(1)->packType(), CdTextItem::PERFORMER);
    EXPECT_EQ(set.item(2)->block(), 1);

    // The same block and pack type again: the new item takes the old one's place, so the count
    // stays 3.
    set.add(new CdTextItem(CdTextItem::TITLE, 0, "again"));
    ASSERT_EQ(set.itemCount(), 3);
    EXPECT_EQ(set.find(0, CdTextItem::TITLE)->text(), "again");
    EXPECT_EQ(set.item(0)->text(), "again");

    // The copy is made before the removal and must keep its three items, so the two sets cannot
    // share one list.
    CdTextSet copy(set);
    set.remove(CdTextItem::TITLE, 0);
    EXPECT_EQ(set.itemCount(), 2);
    EXPECT_EQ(copy.itemCount(), 3);
    EXPECT_EQ(set.find(0, CdTextItem::TITLE), nullptr);
}

TEST(CdTextItem, PrintsBinaryDataTwelveValuesPerLine)
{
    // Thirteen values are one more than a line holds, which forces exactly one break.
    uint8_t bytes[13];
    for (int i = 0; i < 13; ++i)
        bytes[i] = uint8_t(i + 1);
    CdTextItem item(CdTextItem::SIZE_INFO, 0, bytes, 13);
    std::ostringstream out;
    item.print(false, out);
    EXPECT_EQ(out.str(),
        "SIZE_INFO { 1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12,\n"
        "               13}");
}

TEST(CdTextItem, EscapesQuotesControlBytesAndBackslashes)
{
    // The backslash is written in octal so "\123" in a text is read back as four characters.
    CdTextItem item(CdTextItem::TITLE, 0, "a\"\t\xE9\\123");
    std::ostringstream out;
    item.print(true, out);
    // The quote gets a backslash, while the other bytes become three octal digits: tab 9 is 011,
    // 0xE9 is 351 and the backslash 0x5C is 134.
    EXPECT_EQ(out.str(), "TITLE \"a\\\"\\011\\351\\134123\"");

    std::ostringstream isrc;
    CdTextItem(CdTextItem::ISRC, 0, "X").print(true, isrc);
    EXPECT_EQ(isrc.str(), "ISRC \"X\"");
    std::ostringstream upc;
    CdTextItem(CdTextItem::UPC_EAN, 0, "X").print(false, upc);
    EXPECT_EQ(upc.str(), "UPC_EAN \"X\"");
}

TEST(CdTextItem, PackTypeHelpers)
{
    EXPECT_STREQ(CdTextItem::packTypeName(false, 0x90), "UNKNOWN");
    EXPECT_EQ(CdTextItem::packTypeFromInt(0x8F), 0x8F);
    // Values just outside 0x80 to 0x8F on either side fall back to TITLE.
    EXPECT_EQ(CdTextItem::packTypeFromInt(0x90), CdTextItem::TITLE);
    EXPECT_EQ(CdTextItem::packTypeFromInt(0x7F), CdTextItem::TITLE);
    for (int p = 0x80; p <= 0x8F; ++p) {
        bool binary = p == 0x87 || p == 0x88 || p == 0x89 || p == 0x8F;
        bool track = p <= 0x85 || p == 0x8E;
        EXPECT_EQ(CdTextItem::isBinaryPack(p), binary) << p;
        EXPECT_EQ(CdTextItem::isTrackPack(p), track) << p;
    }
    CdTextItem genre(2, 0, 23, "Rock Music");
    EXPECT_EQ(genre.packType(), CdTextItem::GENRE);
    EXPECT_EQ(genre.dataKind(), CdTextItem::BINARY);
    // Two code bytes, ten characters and the terminating zero make 13; with a null description
    // only the two code bytes remain.
    EXPECT_EQ(genre.dataLength(), 2 + 10 + 1);
    EXPECT_EQ(CdTextItem(2, 0, 1, nullptr).dataLength(), 2);
    EXPECT_EQ(CdTextItem(CdTextItem::TOC_INFO1, 0, nullptr, 0).data(), nullptr);
}

TEST(CdTextItem, GenreFromCddbCategory)
{
    struct Case {
        const char* category;
        int found, high, low;
        const char* description;
    } cases[] = {
        { "Rock", 1, 0, 23, "Rock Music" },
        { "blues", 1, 0, 1, "Not Defined" },
        { "DATA", 1, 0, 1, "Not Defined" },
        { "soundtrack", 1, 0, 26, "Sound Track" },
        { "pop", 0, 0, 0, "" },
        { "", 0, 0, 0, "" },
    };
    for (const Case& c : cases) {
        int high = 0, low = 0;
        std::string description;
        EXPECT_EQ(CdTextItem::genreFromCddbCategory(c.category, &high, &low, &description), c.found)
            << c.category;
        // The outputs are compared only for categories that are found, so the zeros in the other
        // rows are never checked.
        if (c.found) {
            EXPECT_EQ(high, c.high);
            EXPECT_EQ(low, c.low);
            EXPECT_EQ(description, c.description);
        }
    }
    int high, low;
    std::string d;
    EXPECT_EQ(CdTextItem::genreFromCddbCategory(nullptr, &high, &low, &d), 0);
    EXPECT_EQ(CdTextItem::genreFromCddbCategory("rock", nullptr, &low, &d), 0);
}

TEST(CdTextSet, PrintsLanguageMapOnlyAtDiscLevel)
{
    CdTextSet set;
    EXPECT_EQ(printed(set, false), "");
    set.setLanguage(0, 9);
    set.setLanguage(1, 8);
    EXPECT_EQ(printed(set, false), "") << "a set without items prints nothing";

    set.add(new CdTextItem(CdTextItem::TITLE, 0, "A"));
    set.add(new CdTextItem(CdTextItem::TITLE, 1, "B"));
    EXPECT_EQ(printed(set, false),
        "CD_TEXT {\n"
        "  LANGUAGE_MAP {\n"
        "    0: 9\n"
        "    1: 8\n"
        "  }\n"
        "  LANGUAGE 0 {\n"
        "    TITLE \"A\"\n"
        "  }\n"
        "  LANGUAGE 1 {\n"
        "    TITLE \"B\"\n"
        "  }\n"
        "}\n");
    // With isTrack set the language map is left out, but the items of both blocks are still
    // printed.
    EXPECT_EQ(printed(set, true),
        "CD_TEXT {\n"
        "  LANGUAGE 0 {\n"
        "    TITLE \"A\"\n"
        "  }\n"
        "  LANGUAGE 1 {\n"
        "    TITLE \"B\"\n"
        "  }\n"
        "}\n");
    // CD-Text has blocks 0 to 7, so 8 is the first index out of range.
    EXPECT_EQ(set.language(8), -1);
}

} // namespace
