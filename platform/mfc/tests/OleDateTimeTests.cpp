// COleDateTime: DATE values, calendar fields and formatting as the burners show dates.
#include "platform/mfc/OleDateTime.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

// Day counts become calendar fields and go back again, then values and dates outside the calendar
// must come out invalid. The second test formats under a German locale and converts a time_t under
// a changed time zone. Both settings belong to the whole process, so it sets them again before it
// ends.
TEST(OleDateTime, DatesAndTheirFields)
{
    struct Case {
        DATE dt;
        int y, mo, d, h, mi, s, dow;
    };
    const Case cases[] = {
        { 0.0, 1899, 12, 30, 0, 0, 0, 7 }, // Saturday
        { 2.5, 1900, 1, 1, 12, 0, 0, 2 },
        { -1.25, 1899, 12, 29, 6, 0, 0, 6 }, // before day 0 the time counts forward
        { 36526.0, 2000, 1, 1, 0, 0, 0, 7 },
        { 36585.75, 2000, 2, 29, 18, 0, 0, 3 },
        { 45000.999999, 2023, 3, 16, 0, 0, 0, 5 }, // 23:59:59.9 rounds into the next day
        { 2958465.0, 9999, 12, 31, 0, 0, 0, 6 },
    };
    for (const Case& c : cases) {
        COleDateTime t(c.dt);
        ASSERT_EQ(t.GetStatus(), COleDateTime::valid) << c.dt;
        EXPECT_EQ(t.GetYear(), c.y) << c.dt;
        EXPECT_EQ(t.GetMonth(), c.mo) << c.dt;
        EXPECT_EQ(t.GetDay(), c.d) << c.dt;
        EXPECT_EQ(t.GetHour(), c.h) << c.dt;
        EXPECT_EQ(t.GetMinute(), c.mi) << c.dt;
        EXPECT_EQ(t.GetSecond(), c.s) << c.dt;
        EXPECT_EQ(t.GetDayOfWeek(), c.dow) << c.dt;
        // 45000.999999 is left out of the way back: its fields were rounded up to midnight of
        // March 16, which gives 45001.
        if (c.dt == std::floor(c.dt) || c.dt == 2.5 || c.dt == 36585.75 || c.dt == -1.25) {
            COleDateTime back(c.y, c.mo, c.d, c.h, c.mi, c.s);
            EXPECT_DOUBLE_EQ(DATE(back), c.dt);
        }
    }
    // One day past the last date, one day before January 1 of the year 100, and a number too large
    // for an integer day count.
    for (DATE bad : { 2958466.0, -657435.0, 1e300 })
        EXPECT_EQ(COleDateTime(bad).GetStatus(), COleDateTime::invalid) << bad;
    COleDateTime t;
    EXPECT_EQ(t.SetDateTime(2023, 2, 29, 0, 0, 0), 0);
    EXPECT_EQ(t.GetStatus(), COleDateTime::invalid);
    // An invalid object answers -1 for the year and empty text for a format.
    EXPECT_EQ(t.GetYear(), -1);
    EXPECT_STREQ(t.Format("%m-%d-%y"), "");
}

TEST(OleDateTime, FormatUsesTheCLocaleAndLocalTime)
{
    // The user's locale must not change AM and PM.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    COleDateTime t(2007, 3, 4, 15, 6, 7);
    EXPECT_STREQ(t.Format("%m-%d-%y, %I:%M:%S %p"), "03-04-07, 03:06:07 PM");
    EXPECT_STREQ(COleDateTime(2007, 3, 4, 0, 5, 0).Format("%I:%M:%S %p"), "12:05:00 AM");
    std::setlocale(LC_ALL, "C");

    // time_t is converted to the local calendar.
    const char* old = std::getenv("TZ");
    // POSIX offsets count westwards, so UTC-2 is two hours ahead of UTC and midnight UTC reads as
    // 02:00.
    setenv("TZ", "UTC-2", 1);
    tzset();
    COleDateTime local(time_t(86400 * 365)); // 1971-01-01 00:00 UTC
    EXPECT_EQ(local.GetHour(), 2);
    EXPECT_EQ(local.GetYear(), 1971);
    if (old)
        setenv("TZ", old, 1);
    else
        unsetenv("TZ");
    tzset();
}
