// The saturating conversions drawing code uses for values from files.
#include "labeldoc/objects/Numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

TEST(Numbers, TruncationSaturatesAndMapsNanToZero)
{
    const struct {
        double in;
        int out;
    } cases[] = { { 2.9, 2 }, { -2.9, -2 }, { 1e300, INT_MAX }, { -1e300, INT_MIN },
        { std::numeric_limits<double>::infinity(), INT_MAX },
        { -std::numeric_limits<double>::infinity(), INT_MIN }, { std::nan(""), 0 },
        { 2147483647.5, INT_MAX } };
    for (const auto& c : cases)
        EXPECT_EQ(TruncToInt(c.in), c.out) << c.in;
    EXPECT_EQ(AddSat(INT_MAX, 5), INT_MAX);
    EXPECT_EQ(AddSat(INT_MIN, -5), INT_MIN);
}

TEST(Numbers, ZoomIsAppliedInSinglePrecision)
{
    const float saved = g_fZoom;
    g_fZoom = 1.4f;
    // 30000 * 1.4f rounds to 42000 in float; in double it would truncate to 41999.
    EXPECT_EQ(Zoomed(30000), 42000);
    EXPECT_EQ(Zoomed(-500), -700);
    g_fZoom = 2.0f;
    EXPECT_EQ(Zoomed(INT_MAX), INT_MAX);
    g_fZoom = saved;
}
