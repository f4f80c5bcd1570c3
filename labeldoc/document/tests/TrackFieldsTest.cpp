// Track placeholders in texts.
#include "labeldoc/document/TrackInfo.h"

#include <gtest/gtest.h>

namespace
{
// The three tracks are static because the vector holds pointers to them. Numbers in placeholders
// count from 1, so "01" is Ann's track.
CString expand(const char* text)
{
    static CTrackInfo t1 { "Ann", "First", "3:01" }, t2 { "Bo", "Second", "4:02" },
        t3 { "Cy", "Third", "5:03" };
    static const std::vector<CTrackInfo*> tracks { &t1, &t2, &t3 };
    static const CString title = "Album", artist = "Band", year = "1999";
    CString s = text;
    ExpandTrackFields(s, AlbumFields { tracks, title, artist, year });
    return s;
}
} // namespace

TEST(TrackFields, PlaceholdersExpandAsTheScanReadsThem)
{
    // A track number is the two characters after the name, so "1x" gives track 1. Text that is no
    // placeholder stays as it is and the scan goes on behind it, as the last two cases show.
    // `<albumtime>` gives the year.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        { "<artist01>-<title01>-<playtime01>", "Ann-First-3:01" },
        { "<title03>", "Third" },
        { "<title04> <title00>", "<title04> <title00>" }, // outside the tracks
        { "<TITLE1x>", "First" }, // case and atoi's leading digits
        { "<title1>", "<title1>" }, // one character after the name is not enough
        { "<title123>", "<title123>" }, // reads "12": no track 12
        { "<albumtime>/<albumtitle>/<albumartist>", "1999/Album/Band" },
        { "a <", "a <" },
        { "<no end", "<no end" },
        { "<<title02>>", "<Second>" },
        { "<unknown><title02>", "<unknown>Second" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ((LPCTSTR)expand(c.in), c.out) << c.in;
}

TEST(TrackFields, InsertedValuesAreNotScannedAgain)
{
    // The title is itself a placeholder, and so is the artist. A second scan would turn
    // `<title01>` into `<albumtitle>` and that into "T".
    CTrackInfo tricky { "<title01>", "<albumtitle>", "" };
    const std::vector<CTrackInfo*> tracks { &tricky };
    const CString title = "T", artist = "A", year = "Y";
    CString s = "<artist01>|<title01>";
    ExpandTrackFields(s, AlbumFields { tracks, title, artist, year });
    EXPECT_STREQ((LPCTSTR)s, "<title01>|<albumtitle>");
}
