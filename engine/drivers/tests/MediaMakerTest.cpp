/*
 * Checks the lookup that turns a disc's lead-in start time into a maker name and a strategy text,
 * then the rules its table has to keep. Minute, second and the frame's tens pick the maker, while
 * the frame's last digit picks the strategy.
 */
#include "engine/drivers/MediaMakers.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

// Expected for last frame digits 0, 1 and 4 in the cases below; 5, 7 and 9 expect kShort. So
// 97:27:15 matches code 97:27:10, and its 5 gives kShort.
const char* const kLong = "Long Strategy Type, e.g. Cyanine";
const char* const kShort = "Short Strategy Type, e.g. Phthalocyanine";

} // namespace

TEST(MediaMakers, LeadInStartNamesTheMakerAndTheStrategy)
{
    struct Case {
        MsfTime start;
        const char* maker; // null: not found
        const char* strategy;
    };
    const Case cases[] = {
        { MsfTime(97, 24, 1), "Taiyo Yuden Company Limited", kLong },
        { MsfTime(97, 24, 7), "Taiyo Yuden Company Limited", kShort },
        { MsfTime(97, 46, 4), "Taiyo Yuden Company Limited", kLong }, // its second code
        { MsfTime(97, 27, 15), "Plasmon Data systems Ltd.", kShort }, // frame rounded down to 10
        { MsfTime(97, 29, 0), "Harmonic Hall Optical Disc Ltd.", kLong }, // first of two rows
        { MsfTime(97, 46, 40), "FUJI Photo Film Co., Ltd.", kLong }, // both codes equal
        { MsfTime(97, 22, 9), "Woongjin Media corp.", kShort }, // the last row
        { MsfTime(97, 28, 30), "Auvistar Industry Co.,Ltd.", kLong }, // the first row
        { MsfTime(97, 40, 0), nullptr, nullptr },
        // Makers with one code hold 00:00:00 as the second: a disc without ATIP matches none.
        { MsfTime(0, 0, 0), nullptr, nullptr },
        { MsfTime(0, 0, 5), nullptr, nullptr },
    };
    for (const Case& c : cases) {
        // Both start non-null to show what a miss does: maker must become null, strategy must keep
        // its old text.
        const char* maker = "stale";
        const char* strategy = "untouched";
        const int found = mediaManufacturer(c.start, &maker, &strategy);
        EXPECT_EQ(found, c.maker ? 1 : 0) << c.start.text();
        EXPECT_STREQ(maker, c.maker) << c.start.text();
        EXPECT_STREQ(strategy, c.maker ? c.strategy : "untouched") << c.start.text();
    }
}

TEST(MediaMakers, TableHoldsSixtyNineRowsOfTenFrameCodes)
{
    int rows = 0;
    // A row with a null name ends the table and is not counted.
    for (const MediaMakerRow* r = mediaMakerRows(); r->name; ++r, ++rows) {
        // Since the lookup rounds frames down to ten, a code ending in another digit could never
        // match.
        EXPECT_EQ(r->f1 % 10, 0) << r->name;
        EXPECT_EQ(r->f2 % 10, 0) << r->name;
        EXPECT_EQ(r->m1, 97) << r->name;
        EXPECT_TRUE(r->m2 == 97 || (r->m2 == 0 && r->s2 == 0 && r->f2 == 0)) << r->name;
    }
    EXPECT_EQ(rows, 69);
}
