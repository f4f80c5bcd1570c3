// "cantrel.ini" is saved in one replace: a reader never meets half the settings, and a save
// that fails leaves the old file.
#include "audiocd/CantrelSettings.h"
#include "testing/FileWrites.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

TEST(CantrelSettingsFile, SavingReplacesTheFileOnce)
{
    testing_support::TempDir dir;
    const std::string ini = dir.write("cantrel.ini", "[settings]\nburnproof=0\nskin=3\nother=kept\n");
    CCantrelSettings::SetFilePathForTests(ini.c_str());
    CCantrelSettings settings;
    settings.Load();
    settings.m_bBurnProof = 1;
    settings.m_nSkin = 4;
    testing_support::FileWrites writes(ini);
    settings.Save();
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(testing_support::TempDir::read(ini),
        "[settings]\nburnproof=1\nskin=4\nother=kept\ncacheimagefile=1\n");
    CCantrelSettings::SetFilePathForTests("");
}
