// The burner's own playlist reading: lines end at CR LF, LF or CR, blank and comment lines are
// passed over, PLS takes the text after "=", MP3 and WAVE entries in any case count and others
// are counted as skipped, relative entries are taken from the playlist's folder.
#include "audiocd/Playlist.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxstr.h"
#include "platform/win/wintypes.h"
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

TEST(CantrelPlaylist, ReadsM3uAndPlsWithAnyLineEnd)
{
    testing_support::TempDir folder;
    const std::string dir = folder.path().string() + "/";
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> entries;
        int skipped = 0;
    } cases[] = {
        // CR LF, LF (Linux players and tools), CR, mixed; a last line without an end counts.
        { "crlf.m3u", "/a/one.mp3\r\n/a/two.mp3\r\n", { "/a/one.mp3", "/a/two.mp3" } },
        { "lf.m3u", "/a/one.mp3\n/a/two.mp3\n", { "/a/one.mp3", "/a/two.mp3" } },
        { "cr.m3u", "/a/one.mp3\r/a/two.mp3\r", { "/a/one.mp3", "/a/two.mp3" } },
        { "mixed.m3u", "/a/one.mp3\r\n/a/two.mp3\n/a/three.mp3\r/a/four.mp3",
            { "/a/one.mp3", "/a/two.mp3", "/a/three.mp3", "/a/four.mp3" } },
        // Blank lines and comment lines are no entries and end nothing; MP3 and WAVE entries
        // count in any case, other kinds are counted as skipped.
        { "two.m3u", "#EXTM3U\n#EXTINF:1,x.mp3\n/a/one.mp3\n/a/three.wav\n\n \t\n/a/four.mp3\n",
            { "/a/one.mp3", "/a/three.wav", "/a/four.mp3" } },
        { "kinds.m3u", "/a/ONE.MP3\r\n/a/two.Wav\r\n/a/x.ogg\r\n/a/y.mp3.txt\r\n",
            { "/a/ONE.MP3", "/a/two.Wav" }, 2 },
        // Relative entries are taken from the playlist's folder, '\' separators included; a
        // path with a drive letter stays as it is.
        { "relative.m3u", "one.mp3\nsub/two.mp3\nsub\\three.mp3\n../up.mp3\n",
            { dir + "one.mp3", dir + "sub/two.mp3", dir + "sub/three.mp3", dir + "../up.mp3" } },
        // A PLS takes every line naming an MP3 or WAVE file, cut after its first "=" (the whole
        // line without one); only its "File" keys count as skipped.
        { "list.pls",
            "[playlist]\nFile1=/a/one.mp3\nTitle1=Song.mp3\n\nFile2=C:\\m\\two.mp3\nloose.mp3\nfile4=/a/"
            "x.ogg\n"
            "NumberOfEntries=4\nFile3=/a/last.mp3",
            { "/a/one.mp3", dir + "Song.mp3", "C:/m/two.mp3", dir + "loose.mp3", "/a/last.mp3" }, 1 },
        // The text ends at its first NUL byte.
        { "nul.pls", std::string("File1=/a/one.mp3\r\nFile2=/a/t\0wo.mp3\r\n", 37), { "/a/one.mp3" }, 1 },
        { "empty.m3u", "", {} },
    };
    for (const auto& c : cases) {
        int skipped = 0;
        std::unique_ptr<CStringArray> entries(ReadPlaylist(folder.write(c.name, c.bytes).c_str(), &skipped));
        ASSERT_TRUE(entries) << c.name;
        EXPECT_EQ(entriesOf(*entries), c.entries) << c.name;
        EXPECT_EQ(skipped, c.skipped) << c.name;
    }
}

TEST(CantrelPlaylist, GivesNothingForOtherKindsAndUnreadableFiles)
{
    testing_support::TempDir folder;
    // The playlist's own extension counts in any case.
    std::unique_ptr<CStringArray> upper(ReadPlaylist(folder.write("upper.M3U", "/a/one.mp3\r\n").c_str()));
    ASSERT_TRUE(upper);
    EXPECT_EQ(entriesOf(*upper), std::vector<std::string> { "/a/one.mp3" });
    EXPECT_EQ(ReadPlaylist(folder.write("list.txt", "/a/one.mp3\r\n").c_str()), nullptr);
    EXPECT_EQ(ReadPlaylist(folder.file("missing.pls").c_str()), nullptr);
    std::filesystem::create_directory(folder.file("folder.m3u"));
    EXPECT_EQ(ReadPlaylist(folder.file("folder.m3u").c_str()), nullptr);
}
