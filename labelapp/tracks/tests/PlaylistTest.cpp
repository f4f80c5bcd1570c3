// PLS and M3U playlists with Linux and Windows paths, URLs, long lines and odd line ends.
#include "labelapp/tracks/Playlist.h"

#include "platform/mfc/afxfile.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::TempDir;

namespace
{

struct Entry {
    std::string path, title, time;
    bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& e)
{
    return out << "{" << e.path << " | " << e.title << " | " << e.time << "}";
}

std::vector<Entry> entriesOf(const CPlaylist& list)
{
    std::vector<Entry> entries;
    for (int i = 0; i < list.GetCount(); ++i) {
        const CPlaylistEntry& e = list.GetEntry(i);
        entries.push_back({ e.m_strPath.str(), e.m_strTitle.str(), e.m_strTime.str() });
    }
    return entries;
}

enum Kind { PLS, M3U };

struct Case {
    const char* name;
    Kind kind;
    std::string text;
    // "F" at the start of a path stands for the playlist's folder.
    std::vector<Entry> expected;
};

std::vector<Entry> read(const TempDir& dir, const Case& c)
{
    const std::string path = dir.write(c.kind == PLS ? "list.pls" : "list.m3u", c.text);
    CPlaylist list;
    if (c.kind == PLS)
        list.ReadPls(CString(path));
    else
        list.ReadM3u(CString(path));
    return entriesOf(list);
}

std::vector<Entry> inFolder(std::vector<Entry> entries, const std::string& folder)
{
    for (Entry& e : entries)
        if (e.path.rfind("F", 0) == 0)
            e.path = folder + e.path.substr(1);
    return entries;
}

TEST(Playlist, ReadsPlsAndM3uTables)
{
    const Case cases[] = {
        { "pls", PLS,
            "[playlist]\nFile1=a.mp3\nTitle1=First Song\nLength1=245\nFile2=sub\\b.mp3\n"
            "NumberOfEntries=2\nVersion=2\n",
            { { "Fa.mp3", "First Song", "4:05" }, { "Fsub/b.mp3", "b", "0:00" } } },
        { "pls with CR LF and blanks", PLS,
            "  [playlist]  \r\n\r\n  File1=a.mp3\r\nTitle1=First Song\r\nLength1=245\r\n",
            { { "Fa.mp3", "First Song", "4:05" } } },
        // A stream's length (-1) is no length.
        { "a stream's length", PLS, "[playlist]\nFile1=s.mp3\nLength1=-1\nFile2=t.mp3\nLength2=-75\n",
            { { "Fs.mp3", "s", "0:00" }, { "Ft.mp3", "t", "0:00" } } },
        // Keys apply to the latest File, whatever their numbers say; Latin-1 titles are read as such.
        { "numbers not read", PLS, "File2=x.mp3\nTitle1=Caf\xe9\nFile1=y.mp3\n",
            { { "Fx.mp3", "Caf\xc3\xa9", "0:00" }, { "Fy.mp3", "y", "0:00" } } },
        { "windows paths and urls", PLS,
            "File1=C:\\Music\\x.mp3\nFile2=\\Music\\y.mp3\nFile3=/home/u/z.mp3\nFile4=..\\up\\w.mp3\n"
            "File5=http://host/live.mp3\n",
            { { "C:/Music/x.mp3", "x", "0:00" }, { "/Music/y.mp3", "y", "0:00" },
                { "/home/u/z.mp3", "z", "0:00" }, { "F../up/w.mp3", "w", "0:00" },
                { "Fhttp://host/live.mp3", "live", "0:00" } } },
        { "empty values", PLS, "File1=a.b.mp3\nTitle1=\nLength1=\nFile2=\nTitle2=lost\nFile3=c\n",
            { { "Fa.b.mp3", "a.b", "0:00" }, { "Fc", "c", "0:00" } } },
        { "no file keys", PLS, "[playlist]\nTitle1=x\nLength1=5\nnonsense\n=value\n", {} },
        { "m3u", M3U,
            "#EXTM3U\n#EXTINF:123,Artist - Title\n../up/a.mp3\nhttp://radio/live.mp3\n  \nb.mp3  \t \n"
            "/abs/c.mp3\nC:\\Music\\d.mp3\n\\Music\\e.mp3\nsub\\f.mp3\r\nrtp://x/g\nfile:///h.mp3\n",
            { { "F../up/a.mp3", "a", "0:00" }, { "http://radio/live.mp3", "live", "0:00" },
                { "Fb.mp3", "b", "0:00" }, { "/abs/c.mp3", "c", "0:00" }, { "C:/Music/d.mp3", "d", "0:00" },
                { "/Music/e.mp3", "e", "0:00" }, { "Fsub/f.mp3", "f", "0:00" }, { "rtp://x/g", "g", "0:00" },
                { "file:///h.mp3", "h", "0:00" } } },
        { "m3u with a byte order mark and CR line ends", M3U,
            "\xEF\xBB\xBF"
            "a.mp3\rb.mp3\r\rc.mp3",
            { { "Fa.mp3", "a", "0:00" }, { "Fb.mp3", "b", "0:00" }, { "Fc.mp3", "c", "0:00" } } },
        // A byte order mark is no part of the first line, whatever that line is.
        { "pls with a byte order mark", PLS, "\xEF\xBB\xBF[playlist]\r\nFile1=a.mp3\r\n",
            { { "Fa.mp3", "a", "0:00" } } },
        { "pls with a byte order mark before its first key", PLS,
            "\xEF\xBB\xBF"
            "File1=a.mp3\nTitle1=A\n",
            { { "Fa.mp3", "A", "0:00" } } },
        { "m3u with a byte order mark before #EXTM3U", M3U, "\xEF\xBB\xBF#EXTM3U\n#EXTINF:5,x\na.mp3\n",
            { { "Fa.mp3", "a", "0:00" } } },
        { "a NUL ends its line", M3U, std::string("a.mp3\0junk\nb.mp3\n", 17),
            { { "Fa.mp3", "a", "0:00" }, { "Fb.mp3", "b", "0:00" } } },
    };
    TempDir dir;
    const std::string folder = dir.path().string() + "/";
    for (const Case& c : cases)
        EXPECT_EQ(read(dir, c), inFolder(c.expected, folder)) << c.name;
}

TEST(Playlist, LeavesOutPathsTooLongToKeepWholeAndCutsLongTitles)
{
    TempDir dir;
    const std::string folder = dir.path().string() + "/";
    // A path of 259 bytes is kept. A longer one would have to be cut, and a cut path can name
    // another file: such an entry is left out, and the next one read.
    const std::string fits(259 - folder.size(), 'n'), over(260 - folder.size(), 'o'), far(1000, 'f');
    EXPECT_EQ(read(dir, { "m3u", M3U, fits + "\n" + over + "\n" + far + "\n/" + far + "\nnext\n", {} }),
        (std::vector<Entry> { { folder + fits, fits, "0:00" }, { folder + "next", "next", "0:00" } }));
    // A byte order mark does not count against the first line's length (an absolute path of
    // 259 bytes).
    for (Kind kind : { M3U, PLS }) {
        const std::string first = kind == PLS ? "File1=" + folder + fits : folder + fits;
        EXPECT_EQ(read(dir, { "bom", kind, "\xEF\xBB\xBF" + first + "\n", {} }),
            (std::vector<Entry> { { folder + fits, fits, "0:00" } }))
            << kind;
    }
    const std::string longTitle(1000, 't');
    EXPECT_EQ(read(dir,
                  { "pls", PLS,
                      "File1=" + fits + "\nTitle1=" + longTitle + "\nLength1=61\nFile2=" + over
                          + "\nTitle2=x\nFile3=" + far + "\nFile4=next\n",
                      {} }),
        (std::vector<Entry> {
            { folder + fits, longTitle.substr(0, 259), "1:01" }, { folder + "next", "next", "0:00" } }));
}

TEST(Playlist, AppendsOnEveryReadAndReadsNothingItCannotOpen)
{
    TempDir dir;
    CPlaylist list;
    list.ReadPls(CString(dir.file("missing.pls")));
    list.ReadM3u(CString(dir.path().string()));
    EXPECT_EQ(list.GetCount(), 0);
    const std::string path = dir.write("a.m3u", "x.mp3\n");
    list.ReadM3u(CString(path));
    list.ReadM3u(CString(path));
    EXPECT_EQ(list.GetCount(), 2);

    // A playlist named without a folder keeps its entries as they are; a path without a
    // separator has no default title.
    std::string text = "[playlist]\nFile1=y.mp3\n";
    CMemFile file(reinterpret_cast<BYTE*>(text.data()), UINT(text.size()));
    CPlaylist relative;
    relative.ReadPls(file, "list.pls");
    EXPECT_EQ(entriesOf(relative), (std::vector<Entry> { { "y.mp3", "", "0:00" } }));
}

} // namespace
