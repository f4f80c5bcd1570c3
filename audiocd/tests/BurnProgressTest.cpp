// The progress bar's position over the tracks of a burn.
#include "audiocd/BurnProgress.h"
#include "platform/win/wintypes.h"

#include <gtest/gtest.h>

TEST(CantrelBurnProgress, EachTrackAnEqualShareInWholePercentages)
{
    struct Case {
        int tracks;
        LONG size;
        short track;
        LONG done;
        int position;
    } cases[] = {
        { 1, 100, 1, 29, 29 }, // multiplied before dividing
        { 1, 100, 1, 100, 100 },
        { 2, 1000, 2, 500, 75 },
        { 3, 300, 1, 299, 33 },
        { 4, 2000000000, 4, 2000000000, 100 }, // no overflow in the product
        { 0, 100, 1, 50, -1 }, // no tracks
        { 2, 0, 1, 50, -1 }, // before a track with a size
        { 2, -5, 1, 50, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tracks << " tracks, " << c.done << " of " << c.size);
        CBurnProgress progress;
        progress.SetTrackCount(c.tracks);
        progress.StartTrack(c.size);
        EXPECT_EQ(progress.Position(c.track, c.done), c.position);
    }
}
