// The movie record chain and the time splitting of the list.
#include "videocd/project/MovieList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

std::string order(const CMovieList& list)
{
    // Walks the links rather than calling At(), and checks that the indexes run 0, 1, 2 without a
    // gap along the way.
    std::string s;
    int expected = 0;
    for (MovieRecord* r = list.First(); r; r = r->next) {
        EXPECT_EQ(r->index, expected++) << "numbering";
        s += r->name;
    }
    return s;
}

void fill(CMovieList& list, const std::string& names)
{
    // The counter is raised before the length is computed, so 'a' has index 0 and 60 seconds, and
    // 'e' has index 4 and 300.
    int i = 0;
    for (char c : names) {
        MovieRecord r;
        r.index = i++;
        r.name = std::string(1, c);
        r.path = "/m/" + r.name + ".mpg";
        r.seconds = 60 * i;
        r.lengthText = MovieLengthText(r.seconds);
        // Set so that the test can show Append leaves it behind.
        r.stillPath = "not copied";
        list.Append(r);
    }
}

TEST(MovieList, SwapRemoveAndRenumber)
{
    struct Step {
        char op; // s swap, r remove
        int a, b;
        const char* want;
    };
    // The steps build on each other: `want` is the order after all steps so far, starting from
    // "abcde".
    const Step steps[] = {
        { 's', 0, 1, "bacde" },
        { 's', 4, 3, "baced" },
        { 's', 2, 2, "baced" }, // the same row: nothing
        { 's', 0, 9, "baced" }, // out of range: nothing
        { 'r', 0, 0, "aced" },
        { 'r', 3, 0, "ace" },
        { 'r', 7, 0, "ace" },
        { 'r', 1, 0, "ae" },
    };
    CMovieList list;
    fill(list, "abcde");
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.First()->stillPath, "");
    for (const Step& s : steps) {
        if (s.op == 's')
            list.Swap(s.a, s.b);
        else
            list.Remove(s.a);
        EXPECT_EQ(order(list), s.want) << s.op << s.a << s.b;
    }
    // Contents travel with a swap, the links stay.
    MovieRecord* first = list.First();
    // The list is "ae" here. The first record keeps its address but now holds what 'e' had, so a
    // pointer to a record follows the row and not the movie.
    list.Swap(0, 1);
    EXPECT_EQ(list.First(), first);
    EXPECT_EQ(first->path, "/m/e.mpg");
    EXPECT_EQ(first->seconds, 300);
    EXPECT_EQ(list.At(1)->path, "/m/a.mpg");
    EXPECT_EQ(list.At(2), nullptr);
    EXPECT_EQ(list.At(-1), nullptr);

    // The path has 16 characters; the result is one more. A row that does not exist gives 0.
    EXPECT_EQ(list.SetStill(1, "/tmp/still_0.mpg"), 17);
    EXPECT_EQ(list.At(1)->stillPath, "/tmp/still_0.mpg");
    EXPECT_EQ(list.SetStill(5, "x"), 0);

    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Count(), 0);
}

TEST(MovieList, LengthTextsAndFileNames)
{
    EXPECT_EQ(MovieLengthText(0), "0:00:00");
    EXPECT_EQ(MovieLengthText(1000), "0:16:40");
    EXPECT_EQ(MovieLengthText(3725), "1:02:05");
    // 108059 seconds: the hours run on past 24 instead of wrapping.
    EXPECT_EQ(MovieLengthText(36000 * 3 + 59), "30:00:59");
    EXPECT_EQ(MovieFileName("/home/a/clip one.mpg"), "clip one.mpg");
    EXPECT_EQ(MovieFileName("C:\\clips\\b.mpg"), "b.mpg");
    EXPECT_EQ(MovieFileName("plain.mpg"), "plain.mpg");
}

// The limit of 99 hours, 356400 seconds, is itself still known. -7 is a marker: it must survive
// when the length is unknown, which shows that the output is left alone.
TEST(MovieList, PlayLengthsAreWholeSecondsOrUnknown)
{
    const struct {
        double seconds;
        bool known;
        int whole;
    } cases[] = {
        { 0.0, true, 0 },
        { 3725.9, true, 3725 },
        { 99 * 3600.0, true, 356400 },
        { 99 * 3600.0 + 1, false, -7 },
        { 9.2e12, false, -7 }, // beyond any int
        { -1.0, false, -7 },
        { std::nan(""), false, -7 },
        { HUGE_VAL, false, -7 },
    };
    for (const auto& c : cases) {
        int whole = -7;
        EXPECT_EQ(WholeMovieSeconds(c.seconds, &whole), c.known) << c.seconds;
        EXPECT_EQ(whole, c.whole) << c.seconds;
    }
}

// The second pair is rounded up to the next ten seconds with a carry into the minutes: 175 is 2:55
// and becomes 3:00, while 120 is already even and stays 2:00.
TEST(MovieList, SplitMinutes)
{
    struct Case {
        int total, minutes, seconds, upMinutes, upSeconds;
    };
    const Case cases[] = {
        { 125, 2, 5, 2, 10 },
        { 175, 2, 55, 3, 0 },
        { 120, 2, 0, 2, 0 },
        { 59, 0, 59, 1, 0 },
        { 0, 0, 0, 0, 0 },
        { 4369, 72, 49, 72, 50 },
    };
    for (const Case& c : cases) {
        int m = -1, s = -1;
        SplitMinutes(c.total, &m, &s);
        EXPECT_EQ(m, c.minutes) << c.total;
        EXPECT_EQ(s, c.seconds) << c.total;
        SplitMinutesRoundUp(&m, &s, c.total);
        EXPECT_EQ(m, c.upMinutes) << c.total;
        EXPECT_EQ(s, c.upSeconds) << c.total;
    }
    // A negative total rounds what the caller holds.
    int m = 1, s = 51;
    // 1:51 held by the caller becomes 2:00; the total of -1 plays no part in it.
    SplitMinutesRoundUp(&m, &s, -1);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 0);
}

} // namespace
