// The burner's own playlist reading: lines end at CR LF only, M3U stops at an empty line, PLS
// takes the text after "=", any line with ".mp3" counts, nothing is joined to a folder.
#include "audiocd/Playlist.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> entriesOf(const CStringArray& array)
{
    std::vector<std::string> out;
    for (int i = 0; i < array.GetSize(); ++i)
        out.emplace_back((LPCTSTR)array[i]);
    return out;
}

} // namespace

TEST(CantrelPlaylist, TheExtensionIsTheTextAfterTheLastDotOfTheWholePath)
{
    const struct {
        const char* path;
        const char* extension;
    } cases[] = {
        { "/music/a.mp3", "mp3" },
        { "/music/A.MP3", "MP3" },
        { "/music/a.b.wav", "wav" },
        { "/music.d/readme", "d/readme" }, // a dot in a folder counts when the name has none
        { "/music/noext", "" },
        { "/music/trailing.", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string((LPCTSTR)GetFileExtension(c.path)), c.extension) << c.path;
}

TEST(CantrelPlaylist, ReadsM3uAndPlsAsTheyStand)
{
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> entries;
    } cases[] = {
        // An M3U ends at its first empty line; comment lines with ".mp3" count; other kinds do not.
        { "two.m3u",
            "#EXTM3U\r\n#EXTINF:1,x.mp3\r\n/a/one.mp3\r\nrel/two.mp3\r\n/a/three.wav\r\n\r\n/a/four.mp3\r\n",
            { "#EXTINF:1,x.mp3", "/a/one.mp3", "rel/two.mp3" } },
        // Lines end at CR LF only: LF alone leaves one long line; text after the last CR LF is lost.
        { "lf.m3u", "/a/one.mp3\n/a/two.mp3\n", {} },
        { "tail.m3u", "/a/one.mp3\r\n/a/two.mp3", { "/a/one.mp3" } },
        // A PLS takes every line with ".mp3", cut after its first "=" (the whole line without one).
        { "list.pls",
            "[playlist]\r\nFile1=/a/"
            "one.mp3\r\nTitle1=Song.mp3\r\n\r\nFile2=C:\\m\\two.mp3\r\nloose.mp3\r\nFile3=/a/"
            "last.mp3",
            { "/a/one.mp3", "Song.mp3", "C:\\m\\two.mp3", "loose.mp3" } },
        // The text ends at its first NUL byte.
        { "nul.pls", std::string("File1=/a/one.mp3\r\nFile2=/a/t\0wo.mp3\r\n", 37), { "/a/one.mp3" } },
        { "empty.m3u", "", {} },
    };
    testing_support::TempDir folder;
    for (const auto& c : cases) {
        std::unique_ptr<CStringArray> entries(ReadPlaylist(folder.write(c.name, c.bytes).c_str()));
        ASSERT_TRUE(entries) << c.name;
        EXPECT_EQ(entriesOf(*entries), c.entries) << c.name;
    }
}

TEST(CantrelPlaylist, GivesNothingForOtherKindsAndUnreadableFiles)
{
    testing_support::TempDir folder;
    // The extension is compared exactly.
    EXPECT_EQ(ReadPlaylist(folder.write("upper.M3U", "/a/one.mp3\r\n").c_str()), nullptr);
    EXPECT_EQ(ReadPlaylist(folder.write("list.txt", "/a/one.mp3\r\n").c_str()), nullptr);
    EXPECT_EQ(ReadPlaylist(folder.file("missing.pls").c_str()), nullptr);
    std::filesystem::create_directory(folder.file("folder.m3u"));
    EXPECT_EQ(ReadPlaylist(folder.file("folder.m3u").c_str()), nullptr);
}
