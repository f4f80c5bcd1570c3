// The dialog's label-edit and layout-copy state on their own.
#include "datadisc/LabelEditState.h"
#include "datadisc/LayoutCopyState.h"
#include "platform/mfc/afxstr.h"

#include <gtest/gtest.h>

TEST(TessalyLabelEdit, WhatTheEditStandsForFollowsTheLastBeginningUntilItEnds)
{
    CLabelEditState edit;
    EXPECT_FALSE(edit.Active());

    edit.BeginRename(true);
    edit.SetOldName("Music");
    EXPECT_TRUE(edit.Active());
    EXPECT_TRUE(edit.Rename());
    EXPECT_TRUE(edit.OfFolder());
    EXPECT_STREQ(edit.OldName(), "Music");

    // Begun without ending the rename before it; the new beginning replaces the old state.
    edit.BeginRename(false);
    EXPECT_FALSE(edit.OfFolder()); // a file now

    // OfFolder was false from the file rename just above, so a true result here has to come from
    // the new folder itself.
    edit.BeginNewFolder();
    EXPECT_TRUE(edit.NewFolder());
    EXPECT_FALSE(edit.Rename());
    EXPECT_TRUE(edit.OfFolder()); // whatever the last rename was

    edit.End();
    EXPECT_FALSE(edit.Active());
    EXPECT_FALSE(edit.NewFolder());
}

TEST(TessalyLayoutCopy, NestedFoldersComeBackToTheirParentsTargetAndUncopiedFilesAreCounted)
{
    CLayoutCopyState copy;
    copy.Begin("\\C\\A");
    EXPECT_TRUE(copy.Active());
    copy.EnterFolder("\\C\\A\\B");
    copy.EnterFolder("\\C\\A\\B\\D");
    // The depth counts the folders entered below the starting target, so Begin alone gives 0.
    EXPECT_EQ(copy.Depth(), 2u);
    EXPECT_STREQ(copy.Target(), "\\C\\A\\B\\D");
    copy.CountUncopied();
    copy.LeaveFolder();
    EXPECT_STREQ(copy.Target(), "\\C\\A\\B");
    copy.CountUncopied();
    copy.LeaveFolder();
    EXPECT_STREQ(copy.Target(), "\\C\\A");
    copy.LeaveFolder(); // one too many: the target stays
    EXPECT_STREQ(copy.Target(), "\\C\\A");
    // One file was counted at depth 2 and one at depth 1; leaving folders does not reset the
    // count, so End returns the total of 2.
    EXPECT_EQ(copy.End(), 2);
    EXPECT_FALSE(copy.Active());

    copy.Begin("\\E"); // a new copy counts afresh
    EXPECT_EQ(copy.End(), 0);
}
