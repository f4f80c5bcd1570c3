// "cantrel.ini" that cannot be written: the user is told which file and why.
#include "audiocd/CantrelSettings.h"
#include "platform/win/MessageBox.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

// Before, a changed skin was lost at exit without a word.
TEST(CantrelSettingsSave, AFileThatCannotBeWrittenIsSaidWithTheReason)
{
    testing_support::TempDir dir;
    const std::string notAFolder = dir.write("not-a-folder", "a file");
    CCantrelSettings::SetFilePathForTests((notAFolder + "/cantrel.ini").c_str());
    platform::ScriptedMessageBoxes boxes;
    CCantrelSettings settings;
    settings.m_nSkin = 3;
    settings.Save();
    CCantrelSettings::SetFilePathForTests("");
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
        "The settings cannot be saved to " + notAFolder + "/cantrel.ini: Not a directory.");
    EXPECT_EQ(testing_support::TempDir::read(notAFolder), "a file");
}
