// Rows from MP3 files (made by ffmpeg and lame, tagged by id3v2 and eyeD3, and the MP3 reader's
// fixtures) and from hand-written PLS and M3U playlists, through the import command's file
// dialog; the files that give no row are named.
#include "labelapp/tracksdlg/tests/DialogFixture.h"

#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/dialogs/FileDialog.h"
#include "platform/mfc/mfctesting.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/wintypes.h"
#include "testing/FileOverride.h"
#include "testing/TempDir.h"

#include <sys/stat.h>

#include <cstdlib>

using namespace tracks_test;
using testing_support::sourcePath;
using testing_support::TempDir;

namespace
{

// Imports MP3 files and playlists into the track list and compares the resulting rows, and the
// message about files that gave none, with known tags and lengths. The sound files are built once
// for the suite by command-line tools; each test then works on its own copy of the short one in
// its own folder and starts with a dialog without tracks. Some tests call the dialog's import
// functions directly, while others send the import command with a scripted file dialog, which also
// covers the choice by extension. Ready-made files with particular tags come from the reader's
// fixture folder.
std::string readerFixture(const std::string& name)
{
    return sourcePath("labelapp/tracks/tests/fixtures/mp3/" + name);
}

class TrackImport : public DialogTest
{
protected:
    // Made once for the suite: three seconds of sound with an ID3v1 tag that names the artist
    // (blanks after it) and no title; 9.5 seconds from lame behind the ID3v2 tags of eyeD3,
    // with Japanese texts and cover art, at a constant and a variable bitrate.
    static void SetUpTestSuite()
    {
        // One folder for all tests of the suite, since encoding the files is slow compared with
        // copying them.
        made = new TempDir;
        const std::string folder = made->path().string();
        // The commands are chained with &&, so the first that fails or is not installed ends the
        // chain and gives a status other than zero. The folder stands in single quotes, so its
        // path must not contain one. "-write_xing 0" leaves out the header that would state the
        // length of Song.mp3, while lame writes one into the other two.
        const std::string make = "cd '" + folder
            + "' && ffmpeg -loglevel error -nostdin -y -f lavfi -i sine=frequency=440:duration=3 "
              "-c:a libmp3lame -b:a 32k -ar 22050 -write_xing 0 Song.mp3 && id3v2 -1 -a 'The Band   ' "
              "Song.mp3"
              " && ffmpeg -loglevel error -nostdin -y -f lavfi -i sine=frequency=440:duration=9.5 -ac 2 "
              "long.wav"
              " && convert -size 300x300 plasma:fractal -quality 90 cover.jpg"
              " && lame --quiet -b 160 long.wav Nine.mp3 && lame --quiet -V 3 long.wav Varied.mp3"
              " && eyeD3 --quiet --to-v2.3 -a 'アーティスト' -t '九秒' --add-image cover.jpg:FRONT_COVER "
              "Nine.mp3"
              " >/dev/null 2>&1 && eyeD3 --quiet -t '題名' --add-image cover.jpg:FRONT_COVER Varied.mp3"
              " >/dev/null 2>&1";
        ASSERT_EQ(std::system(make.c_str()), 0);
    }

    // ffprobe's play time of a file, as the list shows it.
    static std::string ffprobeTime(const std::string& path)
    {
        // ffprobe prints the length in seconds, as "9.5". The result of fgets is kept before
        // pclose, because the pipe cannot be read afterwards; a pipe that did not open is neither
        // read nor closed.
        FILE* probe = popen(
            ("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'").c_str(), "r");
        char line[64] = {};
        const bool read = probe && fgets(line, sizeof line, probe);
        if (probe)
            pclose(probe);
        // No row shows this text as a play time, so a failed probe fails the comparison.
        if (!read)
            return "no duration";
        // The fraction is dropped, not rounded: 9.5 seconds become 9 and then "0:09"; 125.9 would
        // give "2:05".
        const int seconds = int(std::atof(line));
        return std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "")
            + std::to_string(seconds % 60);
    }
    static void TearDownTestSuite()
    {
        delete made;
        made = nullptr;
    }

    // The copy lies in the folder of this test, where playlists can name it without a path and
    // files can be added or locked without touching those of the suite.
    void SetUp() override
    {
        std::filesystem::copy_file(made->file("Song.mp3"), dir.file("Song.mp3"));
        Open();
    }

    // Runs the import command as the button would. The choice has to be scripted before the
    // command is sent, because the file dialog is asked while the message is being handled; an
    // empty list stands for Cancel.
    void Import(const std::vector<std::string>& chosen)
    {
        mfc_testing::scriptFileDialogs({ chosen });
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TRACK_IMPORT, BN_CLICKED), 0);
        pump();
    }

    // Shared by the suite and only read by its tests; the member below is made anew for each test.
    static TempDir* made;
    TempDir dir;
};

TempDir* TrackImport::made = nullptr;

// Three files are accepted and two refused, and a refused file must add no row, so the count of 3
// checks both.
TEST_F(TrackImport, Mp3FilesGiveTagTextsAndTheFileNameForAMissingTitle)
{
    EXPECT_TRUE(dlg->AddMp3File(CString(dir.file("Song.mp3"))));
    EXPECT_TRUE(dlg->AddMp3File(CString(readerFixture("tag_v11.mp3"))));
    EXPECT_TRUE(dlg->AddMp3File(CString(readerFixture("tag_v10.mp3")))); // a title of blanks
    EXPECT_FALSE(dlg->AddMp3File(CString(dir.file("missing.mp3"))));
    EXPECT_FALSE(dlg->AddMp3File(CString(dir.write("text.mp3", "neither frames nor a tag"))));
    const std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    // The blanks behind the artist in the tag are gone, and the missing title is replaced by the
    // file name without its extension.
    EXPECT_EQ(rows[0], (Row { "1", "The Band", "Song", "0:03" }));
    // Texts in the list are UTF-8: the two escaped bytes are one letter.
    EXPECT_EQ(rows[1][1], "Bj\xc3\xb6rk");
    EXPECT_EQ(rows[1][2], "Title");
    EXPECT_EQ(rows[2][2], "tag_v10");

    // A name too short to lose an extension gives an empty title.
    std::filesystem::copy_file(dir.file("Song.mp3"), dir.file("x.m"));
    EXPECT_TRUE(dlg->AddMp3File(CString(dir.file("x.m"))));
    EXPECT_EQ(Rows().back()[2], "");
}

TEST_F(TrackImport, FilesBehindId3v2TagsWithCoverArtGetFfprobesTime)
{
    // Titles and artists are the ID3v1 tag's only: these files have none, so the file names
    // stand.
    Import({ made->file("Nine.mp3"), made->file("Varied.mp3") });
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Rows()[0], (Row { "1", "", "Nine", ffprobeTime(made->file("Nine.mp3")) }));
    EXPECT_EQ(Rows()[1], (Row { "2", "", "Varied", ffprobeTime(made->file("Varied.mp3")) }));
    // Pins one time to a fixed value, so the test does not rest on ffprobe alone.
    EXPECT_EQ(Rows()[0][3], "0:09");
}

TEST_F(TrackImport, ChosenFilesThatGiveNoRowAreNamedInOneBox)
{
    // The empty file is then overwritten by a real MP3, so that only its permissions can keep it
    // from giving a row.
    const std::string locked = dir.write("locked.mp3", "");
    std::filesystem::copy_file(
        dir.file("Song.mp3"), locked, std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    dir.write("notes.mp3", "a text, no sound");
    dir.write("empty.pls", "[playlist]\nNumberOfEntries=0\n");
    platform::ScriptedMessageBoxes boxes({ IDOK });
    {
        // Mode 0 does not stop a process with the right to override file permissions, as root has.
        // That right is set aside for this import, so the locked file really is refused.
        testing_support::WithoutFileOverride asUser;
        Import({ dir.file("gone.mp3"), dir.file("Song.mp3"), locked, dir.file("notes.mp3"),
            dir.file("gone.m3u"), dir.file("empty.pls") });
    }
    ASSERT_EQ(Rows().size(), 1u);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    // The lines follow the order of choosing and leave out Song.mp3, which gave the one row. A
    // line break stands between lines but not after the last.
    EXPECT_EQ(boxes.boxes()[0].text,
        "Some of the chosen files could not be imported:\r\n\r\n" + dir.file("gone.mp3")
            + " was not found.\r\n" + "Access to " + locked + " was denied.\r\n" + dir.file("notes.mp3")
            + " holds no MPEG audio.\r\n" + dir.file("gone.m3u") + " was not found.\r\n"
            + dir.file("empty.pls") + " lists no tracks.");
    // The type also carries the buttons, so the mask picks out the icon bits before the
    // comparison.
    EXPECT_EQ(boxes.boxes()[0].type & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));

    // Past ten, the rest are counted.
    std::vector<std::string> missing;
    // Of the files 0 to 12, ten are named, 0 to 9, and the remaining three appear only as "and 3
    // more."
    for (int i = 0; i < 13; ++i)
        missing.push_back(dir.file("missing " + std::to_string(i) + ".mp3"));
    // The first answer was used up by the box above; this one needs its own.
    boxes.answer(IDOK);
    Import(missing);
    ASSERT_EQ(boxes.boxes().size(), 2u);
    const std::string text = boxes.boxes()[1].text;
    EXPECT_NE(text.find("missing 9.mp3 was not found.\r\n\r\nand 3 more."), std::string::npos) << text;
    EXPECT_EQ(text.find("missing 10.mp3"), std::string::npos);
}

TEST_F(TrackImport, PlaylistEntriesWithoutAReadableMp3KeepTheirOwnTitleAndLength)
{
    // All four files give rows although NumberOfEntries says 3. Song.mp3 is found beside the
    // playlist, and its tag wins over "ignored". The others use their entry: 125 seconds become
    // "2:05", 61 become "1:01", and the -1 of a stream becomes "0:00".
    const std::string pls = dir.write("list.pls",
        "[playlist]\r\nNumberOfEntries=3\r\nFile1=Song.mp3\r\nTitle1=ignored\r\nLength1=3\r\n"
        "File2=gone.mp3\r\nTitle2=Gone "
        "Song\r\nLength2=125\r\nFile3=notes.txt\r\nTitle3=Notes\r\nLength3=61\r\n"
        "File4=http://example.org/radio\r\nTitle4=Radio\r\nLength4=-1\r\n");
    dir.write("notes.txt", "not sound");
    // A byte order mark before #EXTM3U.
    const std::string m3u = dir.write("list.m3u",
        "\xEF\xBB\xBF#EXTM3U\n#EXTINF:200,Remote - Stream\nhttp://example.org/stream.mp3\nSong.mp3\n");
    dlg->ImportPlaylist(CString(pls), CTrackInfoDlg::playlistPls);
    dlg->ImportPlaylist(CString(m3u), CTrackInfoDlg::playlistM3u);
    // A playlist that does not exist adds nothing: the six rows below are four from the first list
    // and two from the second.
    dlg->ImportPlaylist(CString(dir.file("none.pls")), CTrackInfoDlg::playlistPls);
    EXPECT_EQ(Rows(),
        (std::vector<Row> { { "1", "The Band", "Song", "0:03" }, { "2", "", "Gone Song", "2:05" },
            { "3", "", "Notes", "1:01" }, { "4", "", "Radio", "0:00" }, { "5", "", "stream", "0:00" },
            { "6", "The Band", "Song", "0:03" } }));
}

TEST_F(TrackImport, TheImportCommandTakesEachChosenFileByItsExtension)
{
    // The extension in capitals must be recognised too, and the file count may come after the
    // entries.
    dir.write("one.PLS", "[playlist]\nFile1=Song.mp3\nNumberOfEntries=1\n");
    dir.write("two.m3u", "Song.mp3\n");
    dir.write("cover.jpg", "picture");
    Import({ dir.file("one.PLS"), dir.file("cover.jpg"), dir.file("Song.mp3"), dir.file("two.m3u") });
    // One row from each playlist and one from the MP3 file; the picture gives none.
    EXPECT_EQ(Rows().size(), 3u);
    for (const Row& row : Rows())
        EXPECT_EQ(row[2], "Song");

    // The last recorded call belongs to the import above, as the cancelled one comes later.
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
    // Each name is at least 47 characters long, so the forty hold over 1,800 even without their
    // folders.
    for (int i = 0; i < 40; ++i) {
        const std::string name
            = dir.file("a rather long file name for a song number " + std::to_string(i) + ".mp3");
        std::filesystem::copy_file(dir.file("Song.mp3"), name);
        chosen.push_back(name);
    }
    Import(chosen);
    ASSERT_EQ(Rows().size(), 40u);
    // The last file chosen is the last row, so the order of choosing is kept.
    EXPECT_EQ(Rows()[39][2], "a rather long file name for a song number 39");
}

} // namespace
