// The burners' skin settings: the file each value names, and what loading one does.
#include "controls/Skins.h"
#include "platform/mfc/afxstr.h"
#include "platform/outside/skin/SkinTesting.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using Calls = std::vector<std::string>;

// Checks which skin file each setting value names, and, by recording the skin library calls, that
// a value without a file loads nothing.
TEST(BurnerSkins, SettingValuesNameTheirSkinFiles)
{
    // Find gives -1 for no match and 0 for a match at the start, so the file name must follow some
    // leading path.
    EXPECT_TRUE(SkinFilePath(1).Find("devior.smf") > 0);
    EXPECT_TRUE(SkinFilePath(2).Find("x-plus.smf") > 0);
    EXPECT_TRUE(SkinFilePath(3).Find("kromo.smf") > 0);
    for (int other : { 0, 4, 7, -1 })
        EXPECT_TRUE(SkinFilePath(other).IsEmpty()) << other;

    skin_testing::SkinCallRecorder recorder;
    EXPECT_TRUE(LoadSkinForAllDialogs(2));
    EXPECT_FALSE(LoadSkinForAllDialogs(7));
    // Only the load with value 2 leaves calls, the file first and then its use on dialogs; 7 has
    // an empty path and adds none.
    EXPECT_EQ(recorder.functions(), (Calls { "SkinLoadFile", "SkinApplyToAllDialogs" }));
    EXPECT_EQ(recorder.calls()[1].text, "Dialog");
}
