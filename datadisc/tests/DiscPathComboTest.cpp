/*
 * Puts the folder combo box in a real window and reads its rows back after its two ways of
 * filling: the levels of a disc path under a labelled root, and the drives of the computer. The
 * fixture creates the combo as a child of the host window and then gives it its image list, so a
 * test starts with a combo ready to be filled. The tests check rows through Level and the choice
 * through GetSelectedPath.
 */
#include "datadisc/DiscPathCombo.h"
#include "datadisc/tests/HostWindow.h"

#include <gtest/gtest.h>

namespace
{

struct ComboFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(combo.Create(
            CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VISIBLE, CRect(0, 0, 300, 200), &host, 1012));
        combo.CreateImageList();
    }
    // Declared before the combo, so it is constructed first and destroyed last; the parent
    // outlives the control created in it.
    datadisc_test::HostWindow host;
    CDiscPathCombo combo;
};

} // namespace

TEST_F(ComboFixture, LevelsRunFromTheLabelledRootToTheCurrentFolder)
{
    combo.ShowFolderLevels("\\A\\My Folder", "New Disk");
    ASSERT_EQ(combo.GetCount(), 3);
    // Row i has level i + 1, and its path is the full path down to that level, not just its name.
    // The root takes image 0 and the folders image 1.
    const struct {
        int image, level;
        const char* path;
        const char* text;
    } want[] = {
        { 0, 1, "\\", "New Disk" },
        { 1, 2, "\\A", "A" },
        { 1, 3, "\\A\\My Folder", "My Folder" },
    };
    for (int i = 0; i < 3; ++i) {
        const DiscPathLevel* level = combo.Level(i);
        ASSERT_TRUE(level);
        EXPECT_EQ(level->m_nImage, want[i].image);
        EXPECT_EQ(level->m_nLevel, want[i].level);
        EXPECT_STREQ(level->m_strPath, want[i].path);
        EXPECT_STREQ(level->m_strText, want[i].text);
    }
    // The deepest level, row 2 of 3, is selected by the filling itself.
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_STREQ(combo.GetSelectedPath(), "\\A\\My Folder");
}

TEST_F(ComboFixture, TheRootAloneAndAnEmptyLabel)
{
    combo.ShowFolderLevels("\\", "");
    ASSERT_EQ(combo.GetCount(), 1);
    EXPECT_STREQ(combo.Level(0)->m_strText, "");
    EXPECT_STREQ(combo.GetSelectedPath(), "\\");
    combo.ShowFolderLevels("\\", "Backup");
    EXPECT_STREQ(combo.Level(0)->m_strText, "Backup");
}

// The second filling: the computer's drives, the file system's root among them, each at
// level 1 with its path; the levels before are replaced.
TEST_F(ComboFixture, FillWithDrivesListsTheRootOfTheFileSystem)
{
    combo.ShowFolderLevels("\\A", "New Disk");
    combo.FillWithDrives();
    ASSERT_GT(combo.GetCount(), 0);
    bool root = false;
    for (int i = 0; i < combo.GetCount(); ++i) {
        const DiscPathLevel* level = combo.Level(i);
        ASSERT_TRUE(level);
        EXPECT_EQ(level->m_nLevel, 1);
        EXPECT_FALSE(level->m_strText.IsEmpty());
        EXPECT_EQ(level->m_strPath[0], '/') << (LPCTSTR)level->m_strPath;
        EXPECT_STRNE(level->m_strPath, getenv("HOME"));
        root = root || level->m_strPath == "/";
    }
    EXPECT_TRUE(root);
}
