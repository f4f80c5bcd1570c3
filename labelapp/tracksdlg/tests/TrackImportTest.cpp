// Rows from MP3 files (made by ffmpeg and tagged by id3v2, and the MP3 reader's fixtures) and
// from hand-written PLS and M3U playlists, through the import command's file dialog.
#include "labelapp/tracksdlg/tests/DialogFixture.h"

#include "testing/TempDir.h"

#include <cstdlib>

using namespace tracks_test;
using testing_support::sourcePath;
using testing_support::TempDir;

namespace
{

std::string readerFixture(const std::string& name)
{
    return sourcePath("labelapp/tracks/tests/fixtures/mp3/" + name);
}

class TrackImport : public DialogTest
{
protected:
    // Three seconds of sound with an ID3v1 tag that names the artist (blanks after it) and no
    // title, made once for the suite.
    static void SetUpTestSuite()
    {
        made = new TempDir;
        const std::string song = made->file("Song.mp3");
        const std::string make
            = "ffmpeg -loglevel error -nostdin -y -f lavfi -i sine=frequency=440:duration=3 "
              "-c:a libmp3lame -b:a 32k -ar 22050 -write_xing 0 '"
            + song + "' && id3v2 -1 -a 'The Band   ' '" + song + "'";
        ASSERT_EQ(std::system(make.c_str()), 0);
    }
    static void TearDownTestSuite()
    {
        delete made;
        made = nullptr;
    }

    void SetUp() override
    {
        std::filesystem::copy_file(made->file("Song.mp3"), dir.file("Song.mp3"));
        Open();
    }

    void Import(const std::vector<std::string>& chosen)
    {
        mfc_testing::scriptFileDialogs({ chosen });
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TRACK_IMPORT, BN_CLICKED), 0);
        pump();
    }

    static TempDir* made;
    TempDir dir;
};

TempDir* TrackImport::made = nullptr;

TEST_F(TrackImport, Mp3FilesGiveTagTextsAndTheFileNameForAMissingTitle)
{
    EXPECT_TRUE(dlg->AddMp3File(CString(dir.file("Song.mp3"))));
    EXPECT_TRUE(dlg->AddMp3File(CString(readerFixture("tag_v11.mp3"))));
    EXPECT_TRUE(dlg->AddMp3File(CString(readerFixture("tag_v10.mp3")))); // a title of blanks
    EXPECT_FALSE(dlg->AddMp3File(CString(dir.file("missing.mp3"))));
    EXPECT_FALSE(dlg->AddMp3File(CString(dir.write("text.mp3", "neither frames nor a tag"))));
    const std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (Row { "1", "The Band", "Song", "0:03" }));
    EXPECT_EQ(rows[1][1], "Bj\xc3\xb6rk");
    EXPECT_EQ(rows[1][2], "Title");
    EXPECT_EQ(rows[2][2], "tag_v10");

    // A name too short to lose an extension gives an empty title.
    std::filesystem::copy_file(dir.file("Song.mp3"), dir.file("x.m"));
    EXPECT_TRUE(dlg->AddMp3File(CString(dir.file("x.m"))));
    EXPECT_EQ(Rows().back()[2], "");
}

TEST_F(TrackImport, PlaylistEntriesWithoutAReadableMp3KeepTheirOwnTitleAndLength)
{
    const std::string pls = dir.write("list.pls",
        "[playlist]\r\nNumberOfEntries=3\r\nFile1=Song.mp3\r\nTitle1=ignored\r\nLength1=3\r\n"
        "File2=gone.mp3\r\nTitle2=Gone "
        "Song\r\nLength2=125\r\nFile3=notes.txt\r\nTitle3=Notes\r\nLength3=61\r\n");
    dir.write("notes.txt", "not sound");
    const std::string m3u = dir.write(
        "list.m3u", "#EXTM3U\n#EXTINF:200,Remote - Stream\nhttp://example.org/stream.mp3\nSong.mp3\n");
    dlg->ImportPlaylist(CString(pls), CTrackInfoDlg::playlistPls);
    dlg->ImportPlaylist(CString(m3u), CTrackInfoDlg::playlistM3u);
    dlg->ImportPlaylist(CString(dir.file("none.pls")), CTrackInfoDlg::playlistPls);
    EXPECT_EQ(Rows(),
        (std::vector<Row> { { "1", "The Band", "Song", "0:03" }, { "2", "", "Gone Song", "2:05" },
            { "3", "", "Notes", "1:01" }, { "4", "", "stream", "0:00" },
            { "5", "The Band", "Song", "0:03" } }));
}

TEST_F(TrackImport, TheImportCommandTakesEachChosenFileByItsExtension)
{
    dir.write("one.PLS", "[playlist]\nFile1=Song.mp3\nNumberOfEntries=1\n");
    dir.write("two.m3u", "Song.mp3\n");
    dir.write("cover.jpg", "picture");
    Import({ dir.file("one.PLS"), dir.file("cover.jpg"), dir.file("Song.mp3"), dir.file("two.m3u") });
    EXPECT_EQ(Rows().size(), 3u);
    for (const Row& row : Rows())
        EXPECT_EQ(row[2], "Song");

    const auto calls = mfc_testing::fileDialogCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_TRUE(calls.back().open);
    EXPECT_EQ(calls.back().title, "Get Track Information");
    for (const char* kind :
        { "mp3 files (*.mp3)", "pls files (*.pls)", "m3u files (*.m3u)", "All files (*.*)" })
        EXPECT_NE(calls.back().filter.find(kind), std::string::npos) << kind;
    EXPECT_NE(calls.back().flags & OFN_ALLOWMULTISELECT, 0u);

    Import({}); // cancelled
    EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(TrackImport, ManyChosenFilesAreAllImported)
{
    // Far more names than one path's length holds.
    std::vector<std::string> chosen;
    for (int i = 0; i < 40; ++i) {
        const std::string name
            = dir.file("a rather long file name for a song number " + std::to_string(i) + ".mp3");
        std::filesystem::copy_file(dir.file("Song.mp3"), name);
        chosen.push_back(name);
    }
    Import(chosen);
    ASSERT_EQ(Rows().size(), 40u);
    EXPECT_EQ(Rows()[39][2], "a rather long file name for a song number 39");
}

} // namespace
