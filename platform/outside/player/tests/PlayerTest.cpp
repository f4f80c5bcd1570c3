// The MP3 player control hosted by its class id in a dialog, on the null and file sinks with
// the fake clock: Open's results, Play returning at once and PlayEnded after the file's
// length, stale ends dropped after Stop and after a new playback, destruction mid-playback,
// and the file sink holding exactly the decoder's output.
#include "platform/outside/audio/AudioDecoder.h"
#include "platform/outside/player/AudioSink.h"
#include "platform/outside/player/Mp3Play.h"
#include "platform/outside/player/Mp3PlayControl.h"
#include "platform/outside/player/tests/resource.h"
#include "platform/win/Clock.h"
#include "testing/TempDir.h"
#include "testing/gui/GuiSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <thread>

using gui_test::pump;
using gui_test::pumpUntil;

namespace
{

const std::string kMade = AUDIO_MADE_DIR;
const std::string kMp3 = kMade + "/cbr_44k_stereo.mp3"; // 3 s
const std::string kWav = kMade + "/s16_44k_stereo.wav"; // 3 s

// Waits (without delivering messages) until the player has posted that many ends.
bool waitForEnds(player::Mp3PlayControl* c, unsigned count)
{
    QElapsedTimer t;
    t.start();
    while (c->endsPosted() < count) {
        if (t.elapsed() > 10000)
            return false;
        std::this_thread::yield();
    }
    return true;
}

class CPlayerDlg : public CDialog
{
public:
    CPlayerDlg()
        : CDialog(IDD_PLAYER)
    {
    }
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, IDC_PLAYER, m_player);
    }
    void OnPlayEnded()
    {
        ++ended;
        endedAt.push_back(GetTickCount64());
        if (onEnded)
            onEnded();
    }
    player::Mp3PlayControl* control() { return AfxGetHostedControl<player::Mp3PlayControl>(&m_player); }

    CMp3Play m_player;
    int ended = 0;
    std::vector<ULONGLONG> endedAt;
    std::function<void()> onEnded;
    DECLARE_EVENTSINK_MAP()
};
BEGIN_EVENTSINK_MAP(CPlayerDlg, CDialog)
ON_EVENT(CPlayerDlg, IDC_PLAYER, 2, OnPlayEnded, VTS_NONE)
END_EVENTSINK_MAP()

class PlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RegisterMp3PlayControl());
        setenv("CDSUITE_AUDIO", "null", 1);
        clock.setAutoAdvanceWaits(true);
    }
    void TearDown() override
    {
        if (dlg.m_hWnd)
            dlg.DestroyWindow();
        unsetenv("CDSUITE_AUDIO");
    }
    void create() { ASSERT_TRUE(dlg.Create(IDD_PLAYER)); }

    platform::FakeClock clock;
    CPlayerDlg dlg;
};

TEST_F(PlayerTest, OpenTellsWhetherTheFileCanBePlayed)
{
    create();
    testing_support::TempDir dir;
    std::ofstream(dir.file("text.mp3")) << "not audio at all, only words";
    std::ofstream(dir.file("text.wav")) << "RIFF....WAVEjunk";
    std::ofstream(dir.file("song.ogg")) << "OggS";
    ::mkdir(dir.file("folder.mp3").c_str(), 0700);
    struct Case {
        std::string mp3, wav;
        short result;
    } cases[] = {
        { kMp3, "", 0 }, { "", kWav, 0 }, { "", "", 3 }, { kMp3, kWav, 3 },
        { dir.file("missing.mp3"), "", 1 }, { "", dir.file("missing.wav"), 1 },
        { dir.file("folder.mp3"), "", 1 }, { dir.file("text.mp3"), "", 2 }, { "", dir.file("text.wav"), 2 },
        { "", dir.file("song.ogg"), 2 }, { kWav, "", 2 }, // a WAVE file given as the MP3 file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mp3 + " | " + c.wav);
        EXPECT_EQ(dlg.m_player.Open(c.mp3.c_str(), c.wav.c_str()), c.result);
        // Only an opened file plays.
        EXPECT_EQ(dlg.m_player.Play(), c.result == 0 ? 0 : 1);
        dlg.m_player.Stop();
    }
    pump();
    EXPECT_EQ(dlg.ended, 0);
}

TEST_F(PlayerTest, PlayReturnsAtOnceAndPlayEndedFollowsTheFilesLength)
{
    create();
    for (const std::string& file : { kMp3, kWav }) {
        SCOPED_TRACE(file);
        int before = dlg.ended;
        bool mp3 = file == kMp3;
        ASSERT_EQ(dlg.m_player.Open(mp3 ? file.c_str() : "", mp3 ? "" : file.c_str()), 0);
        ULONGLONG start = GetTickCount64();
        EXPECT_EQ(dlg.m_player.Play(), 0);
        EXPECT_EQ(dlg.ended, before); // events come through the message loop only
        ASSERT_TRUE(pumpUntil([&] { return dlg.ended == before + 1; }, 10000));
        EXPECT_GE(dlg.endedAt.back() - start, 3000u);
        EXPECT_LE(dlg.endedAt.back() - start, 3100u);
        pump();
        EXPECT_EQ(dlg.ended, before + 1); // once
    }
    // Played again from the start.
    EXPECT_EQ(dlg.m_player.Play(), 0);
    ASSERT_TRUE(pumpUntil([&] { return dlg.ended == 3; }, 10000));
}

TEST_F(PlayerTest, AnEndAlreadyQueuedIsDroppedAfterStopOrANewPlayback)
{
    create();
    player::Mp3PlayControl* c = dlg.control();
    ASSERT_NE(c, nullptr);
    // Stop after the end was posted, before it is delivered: nothing arrives.
    ASSERT_EQ(dlg.m_player.Open(kMp3.c_str(), ""), 0);
    dlg.m_player.Play();
    ASSERT_TRUE(waitForEnds(c, 1));
    dlg.m_player.Stop();
    pump();
    EXPECT_EQ(dlg.ended, 0);

    // The queue's race: the first file's end is on its way when the user starts again; the
    // new first file must not be skipped by it.
    ASSERT_EQ(dlg.m_player.Open(kMp3.c_str(), ""), 0);
    dlg.m_player.Play();
    ASSERT_TRUE(waitForEnds(c, 2));
    clock.setAutoAdvanceWaits(false);
    ASSERT_EQ(dlg.m_player.Open("", kWav.c_str()), 0);
    ULONGLONG start = GetTickCount64();
    dlg.m_player.Play();
    pump();
    EXPECT_EQ(dlg.ended, 0); // the stale end was dropped, the new file still plays
    clock.setAutoAdvanceWaits(true);
    clock.advance(1);
    ASSERT_TRUE(pumpUntil([&] { return dlg.ended == 1; }, 10000));
    EXPECT_GE(dlg.endedAt.back() - start, 3000u);
}

TEST_F(PlayerTest, DestroyingTheDialogMidPlaybackStopsAndDropsEverything)
{
    clock.setAutoAdvanceWaits(false);
    create();
    ASSERT_EQ(dlg.m_player.Open(kMp3.c_str(), ""), 0);
    dlg.m_player.Play();
    clock.advance(1000); // a third played; the player waits for the clock
    dlg.DestroyWindow();
    clock.setAutoAdvanceWaits(true);
    clock.advance(5000);
    pump();
    EXPECT_EQ(dlg.ended, 0);

    // Gone with its end queued: the queued message goes with it.
    CPlayerDlg other;
    ASSERT_TRUE(other.Create(IDD_PLAYER));
    player::Mp3PlayControl* c = other.control();
    ASSERT_EQ(other.m_player.Open("", kWav.c_str()), 0);
    other.m_player.Play();
    ASSERT_TRUE(waitForEnds(c, 1));
    other.DestroyWindow();
    pump();
    EXPECT_EQ(other.ended, 0);
}

std::vector<int16_t> decodeAll(const std::string& path)
{
    auto d = audio::AudioDecoder::openFile(path, 44100, nullptr);
    std::vector<int16_t> all(d->outputFrames() * 2);
    size_t at = 0;
    int64_t n;
    while ((n = d->read(all.data() + at, (all.size() - at) / 2)) > 0)
        at += (size_t)n * 2;
    EXPECT_EQ(at, all.size());
    return all;
}

TEST_F(PlayerTest, TheFileSinkHoldsWhatWasPlayedAsTheDecoderGaveIt)
{
    testing_support::TempDir dir;
    std::string out = dir.file("played.wav");
    setenv("CDSUITE_AUDIO", ("file:" + out).c_str(), 1);
    create();
    // A queue of two: the second file starts when the first has ended.
    dlg.onEnded = [&] {
        if (dlg.ended == 1 && dlg.m_player.Open("", kWav.c_str()) == 0)
            dlg.m_player.Play();
    };
    ASSERT_EQ(dlg.m_player.Open(kMp3.c_str(), ""), 0);
    dlg.m_player.Play();
    ASSERT_TRUE(pumpUntil([&] { return dlg.ended == 2; }, 10000));

    std::ifstream in(out, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> expected = decodeAll(kMp3), wav = decodeAll(kWav);
    expected.insert(expected.end(), wav.begin(), wav.end());
    ASSERT_EQ(bytes.size(), 44 + expected.size() * 2);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(0, memcmp(bytes.data() + 44, expected.data(), expected.size() * 2));

    // sox reads the header we wrote: 44.1 kHz, stereo, the number of frames played.
    auto soxi = [&](const char* what) {
        std::string cmd = std::string("soxi ") + what + " '" + out + "'";
        FILE* p = popen(cmd.c_str(), "r");
        long v = -1;
        if (p) {
            if (fscanf(p, "%ld", &v) != 1)
                v = -1;
            pclose(p);
        }
        return v;
    };
    EXPECT_EQ(soxi("-r"), 44100);
    EXPECT_EQ(soxi("-c"), 2);
    EXPECT_EQ((size_t)soxi("-s"), expected.size() / 2);
}

TEST_F(PlayerTest, AnUnusableSettingPlaysSilentlyAndSaysSoOnce)
{
    setenv("CDSUITE_AUDIO", "file:/nonexistent-folder/out.wav", 1);
    create();
    testing::internal::CaptureStderr();
    ASSERT_EQ(dlg.m_player.Open(kMp3.c_str(), ""), 0);
    dlg.m_player.Play();
    ASSERT_TRUE(pumpUntil([&] { return dlg.ended == 1; }, 10000));
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("plays silently"), std::string::npos) << said;
}

// The notice says why the file cannot be the sink: the failure's own reason, never the
// "Success" of a later call.
TEST(SinkChoice, TheNoticeGivesTheReason)
{
    const struct {
        const char* setting;
        const char* reason;
    } cases[] = {
        { "file:/dev/null", "/dev/null: not a regular file;" },
        { "file:/nonexistent-folder/out.wav", "out.wav: No such file or directory;" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        std::string notice;
        EXPECT_TRUE(player::makeAudioSink(c.setting, &notice));
        EXPECT_NE(notice.find(c.reason), std::string::npos) << notice;
        EXPECT_EQ(notice.find("Success"), std::string::npos) << notice;
    }
}

} // namespace
