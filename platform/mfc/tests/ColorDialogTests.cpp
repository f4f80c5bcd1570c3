// The colour dialog: what DoModal gives back, scripted as the label designer's tests do.
#include "platform/mfc/afxdlgs.h"
#include "platform/mfc/mfctesting.h"

#include <gtest/gtest.h>

TEST(ColorDialog, ScriptedAnswersAndCancel)
{
    mfc_testing::scriptColorDialogs({ RGB(12, 34, 56), std::nullopt });
    CColorDialog first;
    EXPECT_EQ(first.m_cc.rgbResult, 0u);
    ASSERT_EQ(first.DoModal(), IDOK);
    EXPECT_EQ(first.GetColor(), RGB(12, 34, 56));

    CColorDialog second(RGB(200, 0, 0), CC_FULLOPEN);
    EXPECT_EQ(second.DoModal(), IDCANCEL);
    EXPECT_EQ(second.GetColor(), RGB(200, 0, 0)); // a cancelled dialog leaves the colour

    CColorDialog unscripted; // the script ran out: cancelled
    EXPECT_EQ(unscripted.DoModal(), IDCANCEL);

    auto calls = mfc_testing::colorDialogCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].initial, 0u);
    EXPECT_EQ(calls[1].initial, RGB(200, 0, 0));
    EXPECT_TRUE(calls[1].flags & CC_FULLOPEN);
    EXPECT_TRUE(calls[1].flags & CC_RGBINIT);
}
