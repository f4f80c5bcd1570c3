// Adding at the edges through the main dialog: playlists as other systems write them, what
// cannot be added told in one message with what it is, the disc's track limit, hundreds of
// files chosen at once in the open dialog, and the files opened away from the window's thread.
#include "CantrelTestSupport.h"
#include "platform/win/DropFiles.h"
#include "testing/FileOverride.h"
#include "testing/gui/LoopWatcher.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>

using namespace cantrel_test;
namespace fs = std::filesystem;

class CantrelAdding : public CantrelFixture
{
protected:
    void SetUp() override
    {
        CantrelFixture::SetUp();
        sim_.addDrive("cdr");
        fs::create_directory(files_.file("music"));
        mp3_ = files_.file("music/tune.mp3");
        fs::copy_file(madeAudio("cbr_44k_stereo.mp3"), mp3_);
        wav_ = files_.file("music/song.wav");
        fs::copy_file(madeAudio("s16_44k_stereo.wav"), wav_);
        fs::create_hard_link(mp3_, files_.file("music/TUNE.MP3"));
        fs::create_hard_link(wav_, files_.file("music/SONG.WAV"));
    }
    // The rows and the messages after adding `chosen` through the open dialog.
    void add(const std::vector<std::string>& chosen)
    {
        mfc_testing::scriptFileDialogs({ chosen });
        press(*dlg_, IDC_ADD_MUSIC);
        mfc_testing::endFileDialogScript();
    }
    std::string mp3_, wav_;
};

TEST_F(CantrelAdding, PlaylistsWithAnyLineEndCommentsKindsRelativeMissingEmptyOrLong)
{
    std::string many;
    for (int i = 0; i < 10000; ++i)
        many += "tune.mp3\n";
    const struct {
        const char* name;
        std::string bytes;
        size_t rows;
        std::string message; // "" for none; "@" stands for the playlist's path
    } cases[] = {
        { "crlf.m3u", mp3_ + "\r\n" + mp3_ + "\r\n", 2, "" },
        { "lf.m3u", "#EXTM3U\n" + mp3_ + "\n" + mp3_ + "\n", 2, "" },
        { "cr.m3u", mp3_ + "\r" + mp3_, 2, "" },
        // Blank lines and comments (#EXTINF too) are passed over, not taken as the end or as paths.
        { "blank.m3u", "#EXTM3U\n\n" + mp3_ + "\n\n#EXTINF:12,Artist - Title.mp3\n" + mp3_ + "\n", 2, "" },
        // WAVE entries are added as Add Music adds them, capitals or not; other kinds are counted.
        { "kinds.m3u", "TUNE.MP3\nsong.wav\nSONG.WAV\nclip.ogg\nother.m3u\n", 3,
            "2 playlist entries name neither MP3 nor WAV files: skipped." },
        { "upper.PLS", "[playlist]\nFile1=TUNE.MP3\nTitle1=Tune\nFile2=clip.ogg\n", 1,
            "1 playlist entry names neither MP3 nor WAV files: skipped." },
        { "relative.pls", "[playlist]\nFile1=tune.mp3\nFile2=../music/tune.mp3\nNumberOfEntries=2\n", 2, "" },
        { "missing.m3u", mp3_ + "\nlost.mp3\n", 1, "File not found : " + files_.file("music/lost.mp3") },
        { "empty.m3u", "", 0, "Empty playlist (no MP3 or WAV entries) : @" },
        { "comments.m3u", "#EXTM3U\n#EXTINF:1,x.mp3\n\n", 0, "Empty playlist (no MP3 or WAV entries) : @" },
        { "long.m3u", many, 99, "The list is full: an audio CD holds 99 tracks. 9901 more were not added." },
        // A UTF-8 byte-order mark before the header or the first entry is no part of them.
        { "bom.m3u", "\xEF\xBB\xBF#EXTM3U\n#EXTINF:1,Tune\n" + mp3_ + "\n", 1, "" },
        { "bom-entry.m3u", "\xEF\xBB\xBF" + mp3_ + "\n", 1, "" },
        { "bom.pls",
            "\xEF\xBB\xBF"
            "File1=tune.mp3\n[playlist]\nFile2=clip.ogg\n",
            1, "1 playlist entry names neither MP3 nor WAV files: skipped." },
    };
    openMain();
    for (const auto& c : cases) {
        const std::string path = files_.write(std::string("music/") + c.name, c.bytes);
        AnsweringBoxes boxes;
        add({ path });
        EXPECT_EQ(dlg_->List().GetItemCount(), (int)c.rows) << c.name;
        for (const std::string& row : rows())
            EXPECT_TRUE(fs::equivalent(row, mp3_) || fs::equivalent(row, wav_)) << c.name << ": " << row;
        std::string message = c.message;
        if (const size_t at = message.find('@'); at != std::string::npos)
            message.replace(at, 1, path);
        EXPECT_EQ(boxes.texts(), message.empty() ? std::vector<std::string> {} : std::vector { message })
            << c.name;
        while (dlg_->Writer().GetTrackCount() > 0)
            dlg_->Writer().RemoveTrack(1);
        dlg_->RefreshTrackList();
    }
}

TEST_F(CantrelAdding, FilesThatCannotBeAddedAreToldInOneMessage)
{
    openMain();
    const std::string broken = files_.write("music/broken.mp3", "not audio at all");
    const std::string text = files_.write("music/notes.txt", "x");
    AnsweringBoxes boxes;
    dlg_->SendMessage(WM_DROPFILES,
        (WPARAM)platform::MakeDropFiles({ broken, files_.file("music/gone.wav"), text, mp3_ }), 0);
    EXPECT_EQ(rows(), (std::vector<std::string> { mp3_ }));
    EXPECT_EQ(boxes.texts(),
        (std::vector<std::string> { "Unsupport file : " + broken
            + "\nFile not found : " + files_.file("music/gone.wav") + "\nUnsupport file : " + text }));
}

// Everyday files: a WAVE file streamed with its sizes left at 0 is taken whole; files named as
// the other kind are refused with what they are; a name of another kind typed into Add Music is
// said, once, with the rest.
TEST_F(CantrelAdding, StreamedWavesAreTakenAndMisnamedOrOtherFilesAreSaidWithTheirReason)
{
    const std::string streamed = files_.file("music/streamed.wav");
    fs::copy_file(madeAudio("streamed0_44k_stereo.wav"), streamed);
    const std::string mp3AsWav = files_.file("music/mp3.wav");
    fs::copy_file(madeAudio("mp3_named.wav"), mp3AsWav);
    const std::string wavAsMp3 = files_.file("music/wav.mp3");
    fs::copy_file(madeAudio("wav_named.mp3"), wavAsMp3);
    const std::string m4a = files_.write("music/song.m4a", "....ftypM4A ");
    openMain();
    AnsweringBoxes boxes;
    add({ streamed, mp3AsWav, wavAsMp3, m4a });
    EXPECT_EQ(rows(), (std::vector<std::string> { streamed }));
    EXPECT_EQ(boxes.texts(),
        (std::vector<std::string> { "Unsupport file : " + mp3AsWav
            + " (the file is an MP3)\nUnsupport file : " + wavAsMp3
            + " (the file is a WAVE file)\nUnsupport file : " + m4a }));
}

// A playlist entry of 10 MB: the report holds both ends of the name in a few hundred
// characters, and nothing of the rest (before, the box laid out the whole name, the window
// dead for minutes).
TEST_F(CantrelAdding, AHugeNameInAPlaylistIsShortenedInTheReport)
{
    const std::string huge = "/nowhere/" + std::string(10 << 20, 'n') + "/end.mp3";
    const std::string list = files_.write("music/huge.m3u", huge + "\n" + mp3_ + "\n");
    openMain();
    AnsweringBoxes boxes;
    add({ list });
    EXPECT_EQ(rows(), (std::vector<std::string> { mp3_ }));
    const std::vector<std::string> said = boxes.texts();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_LT(said[0].size(), 500u);
    EXPECT_EQ(said[0].rfind("File not found : /nowhere/nnn", 0), 0u) << said[0].substr(0, 200);
    EXPECT_NE(said[0].find("\xE2\x80\xA6"), std::string::npos);
    EXPECT_EQ(said[0].substr(said[0].size() - 12), "nnnn/end.mp3");
}

TEST_F(CantrelAdding, FiveHundredFilesChosenAtOnceAllReachTheList)
{
    // 500 names of 60 characters: far more than the dialog's first buffer holds.
    std::vector<std::string> chosen;
    for (int i = 0; i < 500; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%03d-%s.mp3", i, std::string(52, 'a' + i % 26).c_str());
        ASSERT_EQ(std::strlen(name), 60u);
        const std::string path = files_.file(std::string("music/") + name);
        fs::create_hard_link(mp3_, path);
        chosen.push_back(path);
    }
    openMain();
    AnsweringBoxes boxes;
    add(chosen);
    const std::vector<std::string> listed = rows();
    ASSERT_EQ(listed.size(), 99u);
    EXPECT_EQ(listed.front(), chosen.front());
    EXPECT_EQ(listed.back(), chosen[98]);
    EXPECT_EQ(boxes.texts(),
        (std::vector<std::string> {
            "The list is full: an audio CD holds 99 tracks. 401 more were not added." }));
}

// What cannot be opened is said as what it is, dropped or named by a playlist: a folder (its
// files are not taken from it), a folder or a pipe named as an MP3, a file the user may not read,
// a link to nothing (before: "Unsupport file" or "File not found" alone).
TEST_F(CantrelAdding, WhatCannotBeOpenedIsSaidAsWhatItIs)
{
    const std::string album = files_.file("music/album");
    fs::create_directory(album);
    fs::copy_file(mp3_, album + "/inside.mp3");
    const std::string folderMp3 = files_.file("music/folder.mp3");
    fs::create_directory(folderMp3);
    const std::string pipe = files_.file("music/pipe.mp3");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const std::string locked = files_.file("music/locked.mp3");
    fs::copy_file(mp3_, locked);
    fs::permissions(locked, fs::perms::none);
    const std::string dangling = files_.file("music/dangling.mp3");
    fs::create_symlink(files_.file("music/nowhere.mp3"), dangling);
    const std::string list = files_.write("music/list.m3u", pipe + "\n" + dangling + "\n" + mp3_ + "\n");
    openMain();
    AnsweringBoxes boxes;
    {
        testing_support::WithoutFileOverride asUser;
        dlg_->SendMessage(WM_DROPFILES,
            (WPARAM)platform::MakeDropFiles({ album, folderMp3, pipe, locked, dangling, list, wav_ }), 0);
        EXPECT_TRUE(pumpUntil([&] { return !boxes.texts().empty(); }));
    }
    EXPECT_EQ(rows(), (std::vector<std::string> { mp3_, wav_ }));
    const std::string special = " (it is a special file: a pipe, a device or a socket)";
    EXPECT_EQ(boxes.texts(),
        (std::vector<std::string> { "Unsupport file : " + album + " (it is a folder)\nUnsupport file : "
            + folderMp3 + " (it is a folder)\nUnsupport file : " + pipe + special
            + "\nUnsupport file : " + locked + " (permission denied)\nFile not found : " + dangling
            + " (the link is broken)\nUnsupport file :" + pipe + special + "\nFile not found : " + dangling
            + " (the link is broken)" }));
}

// The files of an add are opened away from the window's thread: its loop turns meanwhile, the
// dialog taking no input, and a drop that arrives waits for the add (before, the window's thread
// stayed in the command until every file was read).
TEST_F(CantrelAdding, AnAddOpensItsFilesAwayFromTheWindowsThreadAndADropMeanwhileWaits)
{
    std::vector<std::string> chosen;
    for (int i = 0; i < 20; ++i) {
        chosen.push_back(files_.file("music/t" + std::to_string(i) + ".mp3"));
        fs::create_hard_link(mp3_, chosen.back());
    }
    openMain();
    AnsweringBoxes boxes;
    bool seen = false;
    gui_test::LoopWatcher watcher([&] {
        if (dlg_->IsWindowEnabled())
            return false;
        seen = true;
        dlg_->SendMessage(WM_DROPFILES, (WPARAM)platform::MakeDropFiles({ wav_ }), 0);
        EXPECT_EQ(dlg_->Writer().GetTrackCount(), 0);
        return true;
    });
    add(chosen);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(pumpUntil([&] { return dlg_->List().GetItemCount() == 21; }));
    chosen.push_back(wav_);
    EXPECT_EQ(rows(), chosen);
    EXPECT_TRUE(dlg_->IsWindowEnabled());
    EXPECT_EQ(boxes.texts(), std::vector<std::string> {});
}
