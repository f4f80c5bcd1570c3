// Burns through the main dialog that meet a fault: damaged and cut MP3s (named once, burned as
// far as they decode, the disc compared with ffmpeg's decodes), a list that ends exactly at the
// disc's last lead-out and one a sector longer, a drive changed in the middle of a burn, a file
// replaced after it was added, and a write error of the drive.
#include "CantrelTestSupport.h"
#include "RecordingDlg.h"
#include "platform/aspi/sim/Disc.h"
#include "platform/win/DropFiles.h"
#include "testing/ShellCommands.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace cantrel_test;
using morvell_test::quote;
using morvell_test::run;
namespace fs = std::filesystem;

namespace
{

constexpr size_t kSectorBytes = 2352;

// A 16-bit stereo 44.1 kHz WAVE file of `frames` frames of noise that differs with `seed`.
std::string writeWave(TempDir& dir, const std::string& name, uint32_t frames, unsigned seed)
{
    std::string data(size_t(frames) * 4, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (char& c : data) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    auto le = [](uint32_t v, int bytes) {
        std::string s;
        for (int i = 0; i < bytes; ++i)
            s += char((v >> (8 * i)) & 0xFF);
        return s;
    };
    const uint32_t size = uint32_t(data.size());
    const std::string header = "RIFF" + le(36 + size, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(2, 2)
        + le(44100, 4) + le(176400, 4) + le(4, 2) + le(16, 2) + "data" + le(size, 4);
    return dir.write(name, header + data);
}

std::vector<int16_t> samples(const std::string& bytes, size_t from = 0, size_t count = std::string::npos)
{
    const std::string part = bytes.substr(from, count);
    std::vector<int16_t> out(part.size() / 2);
    std::memcpy(out.data(), part.data(), out.size() * 2);
    return out;
}

// The largest difference of two runs of samples (as far as the shorter goes).
int largestDifference(const std::vector<int16_t>& a, const std::vector<int16_t>& b)
{
    int most = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

bool silent(const std::string& bytes, size_t from, size_t to)
{
    return bytes.find_first_not_of('\0', from) >= to;
}

} // namespace

class CantrelBurnFaults : public CantrelFixture
{
protected:
    CRecordingDlg& openRecording()
    {
        auto* dlg = new CRecordingDlg;
        dlg_.reset(dlg);
        EXPECT_TRUE(dlg->Create(CCantrelDlg::IDD));
        pump();
        return *dlg;
    }
    void drop(const std::vector<std::string>& paths)
    {
        dlg_->SendMessage(WM_DROPFILES, (WPARAM)platform::MakeDropFiles(paths), 0);
    }
    bool waitEnd(CRecordingDlg& dlg)
    {
        return pumpUntil([&] { return dlg.ended() && g_burnState == kBurnIdle; });
    }
    // The audio of drive `index`'s disc as `simdisc export` writes it.
    std::string discAudio(size_t index = 0)
    {
        const std::string cue = files_.file("disc" + std::to_string(index) + ".cue");
        int exitStatus = -1;
        const std::string said = run(
            quote(SIMDISC_PATH) + " export " + quote(sim_.imagePath(index)) + " " + quote(cue), &exitStatus);
        EXPECT_EQ(exitStatus, 0) << said;
        return TempDir::read(cue.substr(0, cue.size() - 4) + ".bin");
    }
    std::string listStatus()
    {
        CCDWriterXP& writer = dlg_->Writer();
        return std::string((LPCTSTR)writer.FormatTime(writer.GetTotalTime())) + " of "
            + std::string((LPCTSTR)writer.FormatTime(writer.GetFreeSpace(0))) + " Used";
    }
    static int yesToBurn(const std::string& text)
    {
        return text.find("CD burning will be started?") != std::string::npos ? IDYES : 0;
    }
};

TEST_F(CantrelBurnFaults, DamagedAndCutMp3sAreNamedOnceThenBurnedAsFarAsTheyDecode)
{
    sim_.addDrive("cdr");
    const std::string damaged = files_.file("damaged.mp3"), cut = files_.file("half.mp3");
    fs::copy_file(madeAudio("damaged_44k_stereo.mp3"), damaged);
    fs::copy_file(madeAudio("half_44k_stereo.mp3"), cut);
    AnsweringBoxes boxes(yesToBurn);
    CRecordingDlg& dlg = openRecording();
    drop({ damaged, cut });
    ASSERT_EQ(dlg.List().GetItemCount(), 2);
    // The 30 s file lost a few frames, not its second half.
    EXPECT_EQ(std::string((LPCTSTR)dlg.List().GetItemText(0, 3)), "00:29");
    EXPECT_EQ(std::string((LPCTSTR)dlg.List().GetItemText(1, 3)), "00:15");
    EXPECT_TRUE(boxes.shown.empty());

    press(dlg, IDC_BURN);
    ASSERT_TRUE(waitEnd(dlg)) << ::testing::PrintToString(dlg.events);
    EXPECT_EQ(boxes.texts(),
        (std::vector<std::string> { "These music files are damaged; what can be decoded of them is burned:\n"
                + damaged + " (damaged frames are left out)\n" + cut + " (the file ends early)",
            "Make sure your time to burn do not exceed the \ndimension \t\tof the disk,or burning will "
            "FAIL!\nCD burning will be started?",
            "Writing is successful!" }));

    const std::string disc = discAudio();
    const aspi::sim::Disc written = sim_.drive(0).disc();
    ASSERT_EQ(written.tracks.size(), 2u);
    const size_t secondStart = size_t(written.tracks[1].start) * kSectorBytes;
    const size_t discEnd = size_t(written.tracks[1].end) * kSectorBytes;
    ASSERT_EQ(disc.size(), discEnd);

    // The damaged file: ffmpeg's decode of the intact file from its first sample (no encoder
    // delay) to the damage, and after it the intact file's samples whole frames later to its
    // last one (no padding); then silence to the track's end.
    const std::string intact = TempDir::read(madeAudio("long_44k_stereo.ref"));
    const size_t second = 44100 * 4, frame = 1152 * 4;
    EXPECT_LE(largestDifference(samples(disc, 0, 14 * second), samples(intact, 0, 14 * second)), 1);
    bool aligned = false;
    for (size_t lost = 1; lost <= 12 && !aligned; ++lost) {
        const size_t end = intact.size() - lost * frame;
        if (end > secondStart)
            continue;
        aligned = largestDifference(samples(disc, end - 14 * second, 14 * second),
                      samples(intact, intact.size() - 14 * second))
                <= 1
            && silent(disc, end, secondStart);
    }
    EXPECT_TRUE(aligned);

    // The cut file: ffmpeg's decode of it, its cut last frame included; then silence.
    const std::string half = TempDir::read(madeAudio("half_44k_stereo.ref"));
    ASSERT_FALSE(half.empty());
    EXPECT_LE(largestDifference(samples(disc, secondStart, half.size()), samples(half)), 1);
    EXPECT_TRUE(silent(disc, secondStart + half.size(), discEnd));
    EXPECT_FALSE(silent(disc, secondStart + half.size() - 4 * 1000, secondStart + half.size()));
}

TEST_F(CantrelBurnFaults, AListEndingAtTheLastLeadOutFitsAndOneTrackMoreIsRefusedUntouched)
{
    // A disc of 20 seconds: its last lead-out may start at block 1500.
    aspi::sim::Disc small;
    ASSERT_TRUE(aspi::sim::blankDisc("cdr", small));
    small.atip.lastLeadOut = 1500;
    sim_.addDrive(small, {});
    const std::string one = writeWave(files_, "one.wav", 441000, 1),
                      two = writeWave(files_, "two.wav", 441000, 2);
    {
        AnsweringBoxes boxes(yesToBurn);
        CRecordingDlg& dlg = openRecording();
        drop({ one, two });
        EXPECT_EQ(status(), "00:20 of 00:20 Used");
        press(dlg, IDC_BURN);
        ASSERT_TRUE(waitEnd(dlg)) << ::testing::PrintToString(dlg.events);
        EXPECT_EQ(boxes.texts().back(), "Writing is successful!");
        const std::string disc = discAudio();
        ASSERT_EQ(disc.size(), 1500 * kSectorBytes);
        EXPECT_TRUE(disc.compare(750 * kSectorBytes, 441000 * 4, TempDir::read(two), 44, 441000 * 4) == 0);
        closeMain();
    }
    sim_.removeDrive(0);
    sim_.addDrive(small, {});
    AnsweringBoxes boxes(yesToBurn);
    CRecordingDlg& dlg = openRecording();
    drop({ one, two, writeWave(files_, "three.wav", 44100, 3) });
    EXPECT_EQ(status(), "00:24 of 00:20 Used");
    press(dlg, IDC_BURN);
    ASSERT_TRUE(waitEnd(dlg)) << ::testing::PrintToString(dlg.events);
    EXPECT_EQ(boxes.texts().back(), "Error trying to write past the end of the media.");
    EXPECT_TRUE(sim_.drive(1).disc().blank()); // the first drive's place stays empty
}

TEST_F(CantrelBurnFaults, TheDriveChoiceStaysFixedWhileABurnRuns)
{
    sim_.addDrive("cdr");
    sim_.addDrive("cdr");
    AnsweringBoxes boxes(yesToBurn);
    CRecordingDlg& dlg = openRecording();
    drop({ writeWave(files_, "one.wav", 44100, 1) });
    ASSERT_EQ(dlg.DriveBox().GetCount(), 2);
    bool tried = false;
    dlg.hook = [&](const std::string& event) {
        if (event != "TrackWriteStart 1")
            return;
        // The user picks the other drive in the middle of the burn.
        tried = true;
        EXPECT_FALSE(dlg.DriveBox().IsWindowEnabled());
        EXPECT_FALSE(dlg.SpeedBox().IsWindowEnabled());
        dlg.DriveBox().SetCurSel(1);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1011, CBN_SELCHANGE), (LPARAM)dlg.DriveBox().m_hWnd);
        EXPECT_EQ(dlg.DriveBox().GetCurSel(), 0);
        EXPECT_EQ(dlg.SelectedDrive(), 0);
    };
    press(dlg, IDC_BURN);
    ASSERT_TRUE(waitEnd(dlg)) << ::testing::PrintToString(dlg.events);
    ASSERT_TRUE(tried);
    EXPECT_EQ(dlg.events.back(), "WriteComplete");
    EXPECT_TRUE(dlg.DriveBox().IsWindowEnabled());
    EXPECT_TRUE(dlg.SpeedBox().IsWindowEnabled());
    EXPECT_EQ(dlg.SelectedDrive(), 0);
    EXPECT_EQ(sim_.drive(0).disc().tracks.size(), 1u);

    // Idle again, the other drive is chosen and its blank disc burned.
    dlg.hook = nullptr;
    dlg.DriveBox().SetCurSel(1);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1011, CBN_SELCHANGE), (LPARAM)dlg.DriveBox().m_hWnd);
    EXPECT_EQ(dlg.SelectedDrive(), 1);
    dlg.RefreshTrackList();
    EXPECT_EQ(status(), listStatus());
    EXPECT_EQ(status(), "00:04 of 79:57 Used");
    dlg.events.clear();
    boxes.shown.clear();
    press(dlg, IDC_BURN);
    ASSERT_TRUE(waitEnd(dlg)) << ::testing::PrintToString(dlg.events);
    EXPECT_EQ(boxes.texts().back(), "Writing is successful!");
    EXPECT_EQ(sim_.drive(1).disc().tracks.size(), 1u);
}

// A chmod or a new hard link after adding moves the file's change time, not its samples: the
// burn takes it, bit for bit (before, "Error reading file: ..." ended it).
TEST_F(CantrelBurnFaults, AFileWhoseAttributesChangedAfterItWasAddedIsBurned)
{
    sim_.addDrive("cdr");
    const std::string song = writeWave(files_, "song.wav", 5 * 44100, 4);
    AnsweringBoxes boxes(yesToBurn);
    CRecordingDlg& dlg = openRecording();
    drop({ song });
    fs::permissions(song, fs::perms(0600));
    fs::create_hard_link(song, files_.file("song-link.wav"));
    press(dlg, IDC_BURN);
    ASSERT_TRUE(waitEnd(dlg)) << ::testing::PrintToString(dlg.events);
    EXPECT_EQ(dlg.events.back(), "WriteComplete");
    EXPECT_EQ(boxes.texts().back(), "Writing is successful!");
    const std::string pcm = TempDir::read(song).substr(44);
    EXPECT_EQ(discAudio().substr(0, pcm.size()), pcm);
}

TEST_F(CantrelBurnFaults, AFileReplacedInPlaceAfterItWasAddedEndsTheBurnWithOneBoxNamingIt)
{
    sim_.addDrive("cdr");
    const std::string first = writeWave(files_, "first.wav", 5 * 44100, 1);
    const std::string song = writeWave(files_, "song.wav", 5 * 44100, 2);
    const std::string other = writeWave(files_, "other.wav", 5 * 44100, 3);
    AnsweringBoxes boxes(yesToBurn);
    CRecordingDlg& dlg = openRecording();
    drop({ first, song });
    const std::string before = status();

    // cp other.wav song.wav && touch -r first.wav song.wav: the same size, the same time.
    const auto time = fs::last_write_time(song);
    {
        std::ofstream out(song, std::ios::binary | std::ios::trunc);
        out << TempDir::read(other);
    }
    fs::last_write_time(song, time);
    ASSERT_EQ(fs::file_size(song), fs::file_size(other));

    press(dlg, IDC_BURN);
    ASSERT_TRUE(waitEnd(dlg)) << ::testing::PrintToString(dlg.events);
    EXPECT_EQ(dlg.events, (std::vector<std::string> { "FileError 1", "WriteError 1000" }));
    const std::vector<std::string> shown = boxes.texts();
    ASSERT_EQ(shown.size(), 2u) << ::testing::PrintToString(shown);
    EXPECT_EQ(shown[1],
        "Error reading file: " + song + "\r\n\r\n" + song + " changed after it was added; add it again");
    // Nothing was written, and the status says so.
    EXPECT_TRUE(sim_.drive(0).disc().blank());
    EXPECT_EQ(status(), before);
    EXPECT_TRUE(dlg.DriveBox().IsWindowEnabled());
}

TEST_F(CantrelBurnFaults, AWriteErrorIsOneBoxAndTheStatusTellsWhatTheDiscHoldsNow)
{
    auto& drive = sim_.addDrive("cdr");
    aspi::sim::Fault fault;
    fault.kind = aspi::sim::Fault::WriteError;
    fault.lba = 400; // in the second track
    drive.addFault(fault);
    AnsweringBoxes boxes(yesToBurn);
    CRecordingDlg& dlg = openRecording();
    drop({ writeWave(files_, "one.wav", 5 * 44100, 1), writeWave(files_, "two.wav", 5 * 44100, 2) });
    EXPECT_EQ(status(), "00:10 of 79:57 Used");

    press(dlg, IDC_BURN);
    ASSERT_TRUE(waitEnd(dlg)) << ::testing::PrintToString(dlg.events);
    ASSERT_EQ(dlg.events.back().rfind("WriteError", 0), 0u) << dlg.events.back();
    const std::vector<std::string> shown = boxes.texts();
    ASSERT_EQ(shown.size(), 2u) << ::testing::PrintToString(shown);
    // The drive's own report follows the code's text.
    EXPECT_EQ(shown[1],
        "Writing error of unknown origin.\r\n\r\nThe drive reports: Medium Error, write error (3/0C/00).");
    // Not the last step of the write, nor the blank disc's free time.
    EXPECT_EQ(status(), listStatus());
    EXPECT_NE(status(), "00:10 of 79:57 Used");
    EXPECT_FALSE(dlg.Progress().IsWindowVisible());
}
