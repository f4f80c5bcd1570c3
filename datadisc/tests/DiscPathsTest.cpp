/*
 * Checks the path functions on strings alone, without a window or a disc. Two kinds of path meet
 * here: disc paths, whose parts are separated by backslashes, and local paths, which use slashes.
 * The special case is the disc root, a lone backslash that already ends in a separator, so joining
 * to it must not add a second one.
 */
#include "datadisc/DiscPaths.h"
#include "platform/mfc/afxstr.h"
#include "platform/win/wintypes.h"

#include <gtest/gtest.h>

TEST(DiscPaths, JoinsByTheRootRule)
{
    EXPECT_STREQ(JoinDiscPath("\\", "A"), "\\A");
    EXPECT_STREQ(JoinDiscPath("\\A", "B"), "\\A\\B");
    CString root = "\\";
    AppendPathSeparator(root);
    EXPECT_STREQ(root, "\\");
}

TEST(DiscPaths, NamePartSplitsLocalPathsAtSlashAndDiscPathsAtBackslash)
{
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        { "/home/me/Music/a.mp3", "a.mp3" },
        { "/home/me/Photos/", "Photos" },
        { "/home/me/odd\\name.txt", "odd\\name.txt" },
        { "\\A\\B", "B" },
        { "\\A", "A" },
        { "plain", "plain" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GetFileNamePart(c.path), c.name) << c.path;
}

TEST(DiscPaths, AddTargetIsTheNameInTheCurrentFolder)
{
    EXPECT_STREQ(AddTarget("\\", "/music/a.mp3"), "\\a.mp3");
    EXPECT_STREQ(AddTarget("\\A", "/music/a.mp3"), "\\A\\a.mp3");
    EXPECT_STREQ(AddTarget("\\C", "\\A"), "\\C\\A");
    // A local name as names inside added folders: a backslash stays in the name (no folder),
    // bytes that are not UTF-8 become "_".
    EXPECT_STREQ(AddTarget("\\", "/music/a\\b.mp3"), "\\a_b.mp3");
    // The byte E9 would open a three-byte UTF-8 sequence, but a dot follows, so it is invalid and
    // becomes one underscore.
    EXPECT_STREQ(AddTarget("\\A", "/music/caf\xe9.txt"), "\\A\\caf_.txt");
    EXPECT_STREQ(LocalFolderPattern("/photos"), "/photos/*.*");
    EXPECT_STREQ(LocalFolderPattern("/photos/"), "/photos/*.*");
}

TEST(DiscPaths, CopyIntoRefusesTheFolderItselfAndItsSubfolders)
{
    // Whole path parts decide: \AB shares its first letters with \A but is another folder, so it
    // is allowed. Copying \A\B up into its parent \A is allowed too.
    const struct {
        const char* target;
        const char* source;
        BOOL allowed;
    } cases[] = {
        { "\\A", "\\A", FALSE },
        { "\\A\\B", "\\A", FALSE },
        { "\\A\\B\\C", "\\A", FALSE },
        { "\\AB", "\\A", TRUE },
        { "\\C", "\\A", TRUE },
        { "", "\\A", TRUE },
        { "\\A", "\\A\\B", TRUE },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanCopyInto(c.target, c.source), c.allowed) << c.target << " <- " << c.source;
}
