// What an add leaves out of the layout is said in one box after it, by reason, counted, with
// the first paths; a folder that cannot be read is never burned as an empty folder. Real files
// and modes (read as an ordinary user), the user's paste and the File Explorer's road, the disc
// read back with xorriso.
#include "datadisc/LeftOutText.h"
#include "datadisc/tests/TessalyHarness.h"
#include "testing/FileOverride.h"

#include <sys/stat.h>

using datadisc_test::burnAndReadBack;
using datadisc_test::copyLikeAFileManager;
using datadisc_test::Harness;
using Rows = std::vector<std::string>;
namespace fs = std::filesystem;

// Before: the disc held an empty /ur/locked, and nothing was said at the add or the burn.
TEST(TessalyLeftOut, APastedFolderSaysWhatItLeftOutAndNoUnreadableFolderIsBurnedEmpty)
{
    Harness h;
    const std::string ur = h.localFolder("ur");
    h.localFile("ur/open/a.txt", "a\n");
    h.localFile("ur/locked/b.txt", "b\n");
    fs::permissions(ur + "/locked", fs::perms::none);
    ASSERT_EQ(mkfifo((ur + "/fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/null", ur + "/dev");
    fs::create_symlink(ur + "/nothing", ur + "/dangling");
    fs::create_symlink(ur + "/loop2", ur + "/loop1");
    fs::create_symlink(ur + "/loop1", ur + "/loop2");
    // 120 levels: \ur and \ur\deep are two, so the folder at level 101 is ur/deep + 99 levels.
    fs::path deep = fs::path(ur) / "deep";
    fs::path cut;
    for (int level = 3; level <= 122; ++level) {
        deep /= "d";
        if (level == 101)
            cut = deep;
    }
    fs::create_directories(deep);
    testing_support::WithoutFileOverride asUser;

    copyLikeAFileManager({ ur });
    h.command(ID_EDIT_PASTE_ROWS);
    EXPECT_EQ(h.boxTexts(),
        Rows { "7 files and folders were left out of the disk layout:\r\n\r\n"
               "Folders that cannot be read: 1\r\n    "
            + ur + "/locked\r\n\r\nSpecial files (pipes, devices, sockets): 2\r\n    " + ur + "/dev\r\n    "
            + ur + "/fifo\r\n\r\nLinks to files that do not exist: 1\r\n    " + ur
            + "/dangling\r\n\r\nLinks that loop: 2\r\n    " + ur + "/loop1\r\n    " + ur
            + "/loop2\r\n\r\nFolders nested deeper than 100 levels: 1\r\n    "
            + (LPCTSTR)ShortenMiddle(cut.string().c_str(), 96) });
    EXPECT_FALSE(h.dlg.Writer().LayoutPathExists("\\ur\\locked"));

    EXPECT_EQ(burnAndReadBack(h), (datadisc_test::DiscFiles { { "ur/open/a.txt", "a\n" } }));
    const fs::path out = h.dir.file("out0");
    EXPECT_FALSE(fs::exists(out / "ur" / "locked"));
    EXPECT_TRUE(fs::is_directory(out / fs::relative(cut.parent_path(), h.dir.path())));
    EXPECT_FALSE(fs::exists(out / fs::relative(cut, h.dir.path())));
    fs::permissions(ur + "/locked", fs::perms::owner_all);
}

// Before: each of these was dropped without a word. Added one by one, each says why in a box
// of its own; past five paths of a reason the box counts the rest.
TEST(TessalyLeftOut, EntriesAddedOneByOneSayWhyTheyAreLeftOut)
{
    Harness h;
    const std::string fifo = h.dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string dangling = h.dir.file("dangling");
    fs::create_symlink(h.dir.file("nothing"), dangling);
    const std::string loop = h.dir.file("loop");
    fs::create_symlink(loop, loop);
    const std::string locked = h.localFolder("locked");
    h.localFile("locked/inside.txt", "x");
    fs::permissions(locked, fs::perms::none);
    testing_support::WithoutFileOverride asUser;
    struct Case {
        std::string path;
        const char* heading;
    } cases[] = {
        { fifo, "Special files (pipes, devices, sockets)" },
        { dangling, "Links to files that do not exist" },
        { loop, "Links that loop" },
        { locked, "Folders that cannot be read" },
    };
    for (const Case& c : cases) {
        const size_t before = h.boxTexts().size();
        h.addLocal(c.path);
        ASSERT_EQ(h.boxTexts().size(), before + 1) << c.path;
        EXPECT_EQ(h.boxTexts().back(),
            std::string("1 file or folder was left out of the disk layout:\r\n\r\n") + c.heading
                + ": 1\r\n    " + c.path);
    }
    EXPECT_EQ(h.dlg.Writer().GetLayoutFileCount() + h.dlg.Writer().GetLayoutFolderCount(), 0);
    EXPECT_EQ(h.rows(), Rows {});

    const std::string pipes = h.localFolder("pipes");
    for (int i = 1; i <= 7; ++i)
        ASSERT_EQ(mkfifo((pipes + "/p" + std::to_string(i)).c_str(), 0600), 0);
    h.localFile("pipes/kept.txt", "kept");
    h.addLocal(pipes);
    std::string named;
    for (int i = 1; i <= 5; ++i)
        named += "\r\n    " + pipes + "/p" + std::to_string(i);
    EXPECT_EQ(h.boxTexts().back(),
        "7 files and folders were left out of the disk layout:\r\n\r\nSpecial files (pipes, devices, "
        "sockets): 7"
            + named + "\r\n    and 2 more");
    EXPECT_EQ(h.rows(), Rows { "pipes" });
    fs::permissions(locked, fs::perms::owner_all);
}

// A path in the box keeps its start and its end, and its characters whole.
TEST(TessalyLeftOut, LongPathsAreShortenedInTheMiddleWithCharactersWhole)
{
    struct Case {
        std::string text;
        std::string shortened;
    } cases[] = {
        { "/short/path", "/short/path" },
        { "/" + std::string(20, 'a') + "/" + std::string(20, 'b'), "/aaaaaaaaa...bbbbbbbbbbb" },
        { std::string(9, 'x') + "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9" + std::string(12, 'y'),
            "xxxxxxxxx...yyyyyyyyyyy" },
        { "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
          "\xc3\xa9",
            "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9...\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9" },
    };
    for (const Case& c : cases) {
        const std::string shortened = (LPCTSTR)ShortenMiddle(c.text.c_str(), 24);
        EXPECT_EQ(shortened, c.shortened) << c.text;
        EXPECT_LE(shortened.size(), 24u) << c.text;
    }
}
