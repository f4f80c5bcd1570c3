// The drive list and the quick looks at the recorder, over simulated drives.
#include "WriterBurn.h"
#include "testing/drive/SimAspi.h"
#include "writer/CdWriterControl.h"
#include "writer/drive/DiscState.h"

#include <gtest/gtest.h>

using namespace writer;

using writer_test::driveOption;

TEST(WriterDrives, TheRecordersAreListedAndSelected)
{
    // Declared before the control, so the simulated drives are destroyed after it.
    testing_support::SimAspi sim;
    sim.addDrive("cdr");
    sim.addDrive("cdrw");
    CdWriterControl control;
    ASSERT_EQ(control.GetDriveCount(), 2);
    EXPECT_EQ(control.GetDriveName(0), "[0,0,0]");
    EXPECT_EQ(control.GetDriveName(1), "[0,1,0]");
    EXPECT_FALSE(control.GetDriveVendor(0).empty());
    EXPECT_FALSE(control.GetDriveProduct(0).empty());
    // An index past the last drive gives an empty name, not a failure.
    EXPECT_EQ(control.GetDriveName(2), "");

    // Without a drive nothing is known.
    EXPECT_EQ(control.GetDiscStatus(), 3);
    EXPECT_EQ(control.IsWritableMediaLoaded(), FALSE);
    EXPECT_EQ(control.GetFreeSpace(1), 0);

    // A refused index, too high or negative, leaves the selection at -1.
    EXPECT_EQ(control.SelectDrive(2), FALSE);
    EXPECT_EQ(control.SelectDrive(-1), FALSE);
    EXPECT_EQ(control.GetSelectedDrive(), -1);
    ASSERT_EQ(control.SelectDrive(1), TRUE);
    // The answer follows the selected drive: index 1 holds the CD-RW, index 0 the CD-R.
    EXPECT_EQ(control.IsDiscRewritable(), TRUE);
    ASSERT_EQ(control.SelectDrive(0), TRUE);
    EXPECT_EQ(control.IsDiscRewritable(), FALSE);
}

TEST(WriterDrives, QuickLooksAtTheDisc)
{
    // `rewritable` is about the disc and `writesCdRw` about the drive, so the two can differ: the
    // "CD-R drive" row has a CD-RW disc in a drive that cannot write CD-RW, and a blank CD-R
    // leaves a drive's own ability at TRUE. `media` picks the simulated disc, and `options` may
    // then replace it with no disc or a pressed one.
    struct Case {
        const char* name;
        const char* media;
        aspi::sim::DriveOptions options;
        BOOL writable;
        LONG status;
        BOOL rewritable, writesCdRw;
        LONG freeBlocks;
    };
    const Case cases[] = {
        { "blank CD-R", "cdr", {}, TRUE, 0, FALSE, TRUE, 359849 },
        { "blank CD-RW", "cdrw", {}, TRUE, 0, TRUE, TRUE, 359849 },
        { "CD-R drive", "cdrw", driveOption("cdrw-write", "no"), TRUE, 0, TRUE, FALSE, 359849 },
        { "empty tray", "cdr", driveOption("media", "none"), FALSE, 3, FALSE, TRUE, 0 },
        { "pressed disc", "cdr", driveOption("media", "rom"), FALSE, 2, FALSE, TRUE, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::SimAspi sim;
        sim.addDrive(c.media, c.options);
        CdWriterControl control;
        ASSERT_EQ(control.GetDriveCount(), 1);
        ASSERT_EQ(control.SelectDrive(0), TRUE);
        EXPECT_EQ(control.IsWritableMediaLoaded(), c.writable);
        EXPECT_EQ(control.GetDiscStatus(), c.status);
        EXPECT_EQ(control.IsDiscRewritable(), c.rewritable);
        EXPECT_EQ(control.DriveSupports(7), c.writesCdRw);
        EXPECT_EQ(control.DriveSupports(1), FALSE);
        EXPECT_EQ(control.GetFreeSpace(1), c.freeBlocks);
        // Both arguments give the same count here, 359849 on a blank disc and 0 where nothing can
        // be written.
        EXPECT_EQ(control.GetFreeSpace(0), c.freeBlocks);
        EXPECT_EQ(control.GetMaxWriteSpeed(), 16);
    }
}

// Fills the query by hand, so the rules of DiscState are checked without a drive. The steps share
// one query, each changing a few fields and keeping the rest.
TEST(WriterDrives, DiscStateOfAppendableAndClosedDiscs)
{
    CdrDriveQuery query;
    query.unitReady = 0;
    query.discKnown = true;
    // The `valid` bits say which facts are known and `state` holds their values, so a fact counts
    // only with its valid bit set.
    query.disc.valid.empty = query.disc.valid.appendable = query.disc.valid.capacity = 1;
    query.disc.capacity = 359849;
    query.disc.thisSessionLba = 20000;

    query.disc.state.appendable = 1;
    EXPECT_EQ(discStatus(query), DISC_APPENDABLE);
    // The free space runs from the start of the open session to the capacity: 359849 - 20000 =
    // 339849 blocks.
    EXPECT_EQ(freeBlocks(query), 359849 - 20000);
    EXPECT_TRUE(writableMediaLoaded(query));

    query.disc.state.appendable = 0;
    EXPECT_EQ(discStatus(query), DISC_CLOSED);
    // A closed disc has no free blocks although the capacity and session start are still set.
    EXPECT_EQ(freeBlocks(query), 0);
    EXPECT_FALSE(writableMediaLoaded(query));
    query.disc.valid.rewritable = query.disc.state.rewritable = 1;
    EXPECT_TRUE(writableMediaLoaded(query)); // a closed CD-RW can be erased and written

    // A non-zero `unitReady` outweighs the disc facts, which are all still filled in.
    query.unitReady = 2;
    EXPECT_EQ(discStatus(query), DISC_UNKNOWN);
    EXPECT_FALSE(writableMediaLoaded(query));
}
