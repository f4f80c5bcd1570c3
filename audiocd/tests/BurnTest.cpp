// Burning through the main dialog on a simulated recorder: the checks before a write, the
// writer's events to the end, the disc read back by cd-info and compared with ffmpeg's decodes,
// cancelling (also when the write ends while the question is open), the cancel count-down, the
// progress arithmetic, the texts of file errors, the keyboard filter and closing mid-write.
#include "CantrelTestSupport.h"
#include "RecordingDlg.h"
#include "platform/win/DropFiles.h"
#include "testing/ShellCommands.h"

#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using namespace cantrel_test;
using morvell_test::quote;
using morvell_test::run;
namespace fs = std::filesystem;

namespace
{

// Little-endian 16-bit samples of a PCM stream.
std::vector<int16_t> samples(const std::string& bytes)
{
    std::vector<int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
    return out;
}

// The largest difference between two sample streams of the same length.
int largestDifference(const std::string& a, const std::string& b)
{
    const std::vector<int16_t> x = samples(a), y = samples(b);
    int most = 0;
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
        most = std::max(most, std::abs(int(x[i]) - int(y[i])));
    return most;
}

} // namespace

class CantrelBurn : public CantrelFixture
{
protected:
    using CantrelFixture::CantrelFixture;
    CRecordingDlg& openRecording()
    {
        auto* dlg = new CRecordingDlg;
        dlg_.reset(dlg);
        EXPECT_TRUE(dlg->Create(CCantrelDlg::IDD));
        pump();
        return *dlg;
    }
    void addTracks(CCantrelDlg& dlg)
    {
        wav_ = files_.file("song.wav");
        mp3_ = files_.file("tune.mp3");
        fs::copy_file(madeAudio("s16_44k_stereo.wav"), wav_, fs::copy_options::overwrite_existing);
        fs::copy_file(madeAudio("cbr_44k_stereo.mp3"), mp3_, fs::copy_options::overwrite_existing);
        const std::string m3u = files_.write("mix.m3u", mp3_ + "\r\n");
        dlg.SendMessage(WM_DROPFILES, (WPARAM)platform::MakeDropFiles({ wav_, mp3_, m3u }), 0);
    }
    bool waitEnd(CRecordingDlg& dlg)
    {
        return pumpUntil([&] { return dlg.ended() && g_burnState == 0; });
    }
    std::string wav_, mp3_;
};

TEST_F(CantrelBurn, AnAudioCdOfTheListThatCdInfoReadsAndThatSoundsLikeFfmpegsDecode)
{
    sim_.addDrive("cdr");
    AnsweringBoxes boxes([](const std::string& text) {
        return text.find("CD burning will be started?") != std::string::npos ? IDYES : 0;
    });
    CRecordingDlg& dlg = openRecording();
    addTracks(dlg);
    ASSERT_EQ(dlg.List().GetItemCount(), 3);

    dlg.OnBurn();
    ASSERT_EQ(g_burnState, 1) << ::testing::PrintToString(boxes.texts());
    ASSERT_TRUE(waitEnd(dlg)) << ::testing::PrintToString(dlg.events);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, "Writing is successful!");
    EXPECT_EQ(boxes.shown[0].caption, "Burn disk confirmation");
    EXPECT_EQ(boxes.shown[0].type, UINT(MB_YESNO));
    EXPECT_EQ(boxes.shown[0].text,
        "Make sure your time to burn do not exceed the \ndimension \t\tof the disk,or burning will FAIL!\nCD "
        "burning will "
        "be started?");
    EXPECT_EQ(dlg.events,
        (std::vector<std::string> { "TrackWriteStart 1", "WriteProgress", "ClosingTrack 1",
            "TrackWriteStart 2", "WriteProgress", "ClosingTrack 2", "TrackWriteStart 3", "WriteProgress",
            "ClosingTrack 3", "WriteComplete" }));
    // The bar shows the whole disc: it never goes back and ends at 100.
    ASSERT_FALSE(dlg.positions.empty());
    for (size_t i = 1; i < dlg.positions.size(); ++i)
        EXPECT_GE(dlg.positions[i], dlg.positions[i - 1]);
    EXPECT_EQ(dlg.positions.back(), 100);
    EXPECT_EQ(status(), "Writing Completed....");
    EXPECT_FALSE(dlg.Progress().IsWindowVisible());
    EXPECT_TRUE(dlg.GetDlgItem(1023)->IsWindowVisible());
    // The write properties of an audio disc.
    writer::CdWriterControl* control = dlg.Writer().control();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetWriteMode(), 0);
    EXPECT_EQ(control->GetCloseDisc(), TRUE);
    EXPECT_EQ(control->GetBoolOption5(), TRUE);

    // cd-info reads three audio tracks of 4 s each (3 s of sound, padded).
    const std::string cue = files_.file("disc.cue");
    int exitStatus = -1;
    const std::string said
        = run(quote(SIMDISC_PATH) + " export " + quote(sim_.imagePath(0)) + " " + quote(cue), &exitStatus);
    ASSERT_EQ(exitStatus, 0) << said;
    const std::string info = run("cd-info --no-header --no-device-info --no-cddb -c " + quote(cue));
    EXPECT_NE(info.find("Disc mode is listed as: CD-DA"), std::string::npos) << info;
    for (const char* line : { "  1: 00:02:00  000000 audio", "  2: 00:06:00  000300 audio",
             "  3: 00:10:00  000600 audio", "170: 00:14:00  000900 leadout" })
        EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;

    // The samples are the files' own: the WAVE file bit for bit, the MP3 within the decoders'
    // rounding of ffmpeg's decode; the padding is silence.
    const std::string disc = TempDir::read(cue.substr(0, cue.size() - 4) + ".bin");
    const std::string wavRef = TempDir::read(madeAudio("s16_44k_stereo.ref"));
    const std::string mp3Ref = TempDir::read(madeAudio("cbr_44k_stereo.ref"));
    ASSERT_EQ(disc.size(), size_t(900 * 2352));
    ASSERT_FALSE(wavRef.empty());
    ASSERT_EQ(mp3Ref.size(), wavRef.size());
    EXPECT_TRUE(disc.compare(0, wavRef.size(), wavRef) == 0);
    const size_t track = 300 * 2352;
    for (size_t start : { track, 2 * track }) {
        EXPECT_LE(largestDifference(disc.substr(start, mp3Ref.size()), mp3Ref), 2) << start;
        EXPECT_EQ(disc.substr(start + mp3Ref.size(), track - mp3Ref.size()),
            std::string(track - mp3Ref.size(), '\0'));
    }
    EXPECT_EQ(disc.substr(wavRef.size(), track - wavRef.size()), std::string(track - wavRef.size(), '\0'));
}

TEST_F(CantrelBurn, TheChecksComeInOrderAndADeclinedBurnStartsNothing)
{
    {
        // No drive and no music: the music is asked for first.
        AnsweringBoxes boxes;
        CCantrelDlg& dlg = openMain();
        boxes.shown.clear();
        dlg.OnBurn();
        EXPECT_EQ(boxes.texts(), (std::vector<std::string> { "Please select music to be burned!" }));
        addTracks(dlg);
        boxes.shown.clear();
        dlg.OnBurn();
        EXPECT_EQ(boxes.texts(), (std::vector<std::string> { "A drive is not selected or does not exist." }));
        EXPECT_EQ(boxes.shown[0].type, UINT(MB_OK | MB_ICONINFORMATION));
        EXPECT_EQ(boxes.shown[0].caption, "Kavora Pluvane Cantrel    ");
        closeMain();
    }
    {
        aspi::sim::DriveOptions empty;
        std::string error;
        ASSERT_TRUE(empty.set("media", "none", error)) << error;
        sim_.addDrive("cdr", empty);
        AnsweringBoxes boxes;
        CCantrelDlg& dlg = openMain();
        dlg.SendMessage(WM_DROPFILES, (WPARAM)platform::MakeDropFiles({ wav_ }), 0);
        dlg.OnBurn();
        EXPECT_EQ(boxes.texts(), (std::vector<std::string> { "Please load an empty disc for recording." }));
        closeMain();
    }
    {
        sim_.removeDrive(0);
        sim_.addDrive("cdr");
        AnsweringBoxes boxes([](const std::string&) { return IDNO; });
        CCantrelDlg& dlg = openMain();
        dlg.SendMessage(WM_DROPFILES, (WPARAM)platform::MakeDropFiles({ wav_ }), 0);
        dlg.OnBurn();
        dlg.OnBurn();
        EXPECT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[1].caption, "Burn disk confirmation");
        EXPECT_EQ(g_burnState, 0);
        EXPECT_FALSE(dlg.Writer().control()->busy());
    }
}

TEST_F(CantrelBurn, CancellingEndsWithTheListRebuiltAndAQuestionAnsweredLateDoesNothing)
{
    sim_.addDrive("cdr");
    CRecordingDlg* dlg = nullptr;
    bool waitForTheEnd = false;
    AnsweringBoxes boxes([&](const std::string& text) {
        if (text.find("CD burning will be started?") != std::string::npos)
            return IDYES;
        if (text == "Do you want to cancel burning ?") {
            if (waitForTheEnd) {
                EXPECT_TRUE(pumpUntil([&] { return dlg->ended(); }));
            }
            return IDYES;
        }
        return 0;
    });
    // The user cancels when the first track starts, and presses Burn again while cancelling.
    dlg = &openRecording();
    addTracks(*dlg);
    dlg->hook = [&](const std::string& event) {
        if (event == "TrackWriteStart 1") {
            dlg->OnBurn();
            EXPECT_EQ(g_burnState, 2);
            dlg->OnBurn();
        }
    };
    dlg->OnBurn();
    ASSERT_TRUE(waitEnd(*dlg)) << ::testing::PrintToString(dlg->events);
    EXPECT_EQ(dlg->events.back(), "WriteCancelled");
    const std::vector<std::string> shown = boxes.texts();
    EXPECT_EQ(shown.back(), "Writting canceled!");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Do you want to cancel burning ?"), 1);
    EXPECT_EQ(dlg->List().GetItemCount(), 3);
    EXPECT_FALSE(dlg->Progress().IsWindowVisible());
    EXPECT_TRUE(dlg->GetDlgItem(1023)->IsWindowVisible());

    // The write ends while the question is open: Yes then finds nothing to cancel.
    closeMain();
    sim_.removeDrive(0);
    sim_.addDrive("cdr");
    dlg = &openRecording();
    addTracks(*dlg);
    waitForTheEnd = true;
    dlg->OnBurn();
    ASSERT_EQ(g_burnState, 1);
    dlg->OnBurn();
    EXPECT_EQ(g_burnState, 0);
    EXPECT_EQ(dlg->events.back(), "WriteComplete");
    pump();
    EXPECT_EQ(dlg->events.back(), "WriteComplete");
}

TEST_F(CantrelBurn, TheCancelCountDownRunsTheBarDownThenWaits)
{
    sim_.addDrive("cdr");
    CCantrelDlg& dlg = openMain();
    dlg.BurnProgress().SetTrackCount(2);
    dlg.OnTrackWriteStart(2, 1000);
    dlg.OnWriteProgress(2, 500, 90);
    EXPECT_EQ(dlg.Progress().GetPos(), 75); // int((50 * 0.01 + 1) / 2 * 100)
    EXPECT_TRUE(dlg.Progress().IsWindowVisible());
    EXPECT_FALSE(dlg.GetDlgItem(1023)->IsWindowVisible());
    CRect bar, client;
    dlg.Progress().GetWindowRect(&bar);
    dlg.GetClientRect(&client);
    EXPECT_EQ(bar.Width(), client.Width() - 15);

    dlg.Progress().SetPos(2);
    dlg.OnTimer(CCantrelDlg::kCancelTimer);
    EXPECT_EQ(dlg.Progress().GetPos(), 1);
    dlg.OnTimer(CCantrelDlg::kCancelTimer);
    EXPECT_FALSE(dlg.Progress().IsWindowVisible());
    EXPECT_TRUE(dlg.GetDlgItem(1023)->IsWindowVisible());
    dlg.OnTimer(CCantrelDlg::kCancelTimer);
    EXPECT_EQ(status(), " Please wait , writting canceling...");

    // Whole percentages: 29 of 100 shows 29.
    dlg.BurnProgress().SetTrackCount(1);
    dlg.OnTrackWriteStart(1, 100);
    for (int done : { 29, 57, 58 }) {
        dlg.OnWriteProgress(1, done, 0);
        EXPECT_EQ(dlg.Progress().GetPos(), done);
    }

    // Progress before any track start shows nothing instead of dividing by zero.
    dlg.BurnProgress().StartTrack(0);
    dlg.OnWriteProgress(1, 10, 0);
}

TEST_F(CantrelBurn, FileErrorsWriteErrorsAndKeys)
{
    sim_.addDrive("cdr");
    AnsweringBoxes boxes;
    CCantrelDlg& dlg = openMain();
    const struct {
        long kind;
        const char* text;
    } cases[] = {
        { 0, "Error opening file: /m/a.mp3" },
        { 1, "Error reading file: /m/a.mp3" },
        { 2, "Error writing file: /m/a.mp3" },
        { 4, "Error buffering file: /m/a.mp3" },
        { 3, "" },
    };
    for (const auto& c : cases) {
        boxes.shown.clear();
        dlg.OnFileError(c.kind, "/m/a.mp3");
        EXPECT_EQ(boxes.texts(), (std::vector<std::string> { c.text })) << c.kind;
    }
    g_burnState = 2;
    boxes.shown.clear();
    dlg.OnWriteError(0, 1000);
    EXPECT_EQ(g_burnState, 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_FALSE(boxes.shown[0].text.empty());
    // A failed erase: the Erase dialog waiting for it says so, once.
    g_burnState = 3;
    boxes.shown.clear();
    dlg.OnWriteError(0, 1036);
    EXPECT_EQ(g_burnState, 0);
    EXPECT_TRUE(boxes.shown.empty());

    for (WPARAM key : { WPARAM(VK_ESCAPE), WPARAM(VK_RETURN) }) {
        MSG msg {};
        msg.hwnd = dlg.m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        EXPECT_TRUE(dlg.PreTranslateMessage(&msg));
    }
    EXPECT_TRUE(dlg.IsWindowVisible());
}

TEST_F(CantrelBurn, ClosingWhileWritingStopsTheWriteAndRaisesNothingLater)
{
    sim_.addDrive("cdr");
    AnsweringBoxes boxes(
        [](const std::string& text) { return text.find("started?") != std::string::npos ? IDYES : 0; });
    CRecordingDlg& dlg = openRecording();
    addTracks(dlg);
    dlg.hook = [&](const std::string&) { dlg.DestroyWindow(); };
    dlg.OnBurn();
    ASSERT_TRUE(pumpUntil([&] { return !dlg.m_hWnd; }));
    pump(50);
    EXPECT_EQ(dlg.events, (std::vector<std::string> { "TrackWriteStart 1" }));
    EXPECT_EQ(boxes.shown.size(), 1u);
}

// Burns on a recorder that takes the data at its speed on the test's fake clock (its buffer
// fills during the lead-in and it answers "long write in progress" until the laser catches up).
class CantrelPacedBurn : public CantrelBurn
{
protected:
    CantrelPacedBurn()
        : CantrelBurn(testing_support::SimAspi::DriveTime::Platform)
    {
    }
    void addPacedDrive(int speed)
    {
        aspi::sim::DriveOptions options;
        std::string error;
        ASSERT_TRUE(options.set("speed", std::to_string(speed), error)) << error;
        sim_.addDrive("cdr", options);
    }
};

TEST_F(CantrelPacedBurn, TheCloseBoxDuringABurnIsRefusedAndTheDiscIsFinished)
{
    addPacedDrive(4);
    AnsweringBoxes boxes(
        [](const std::string& text) { return text.find("started?") != std::string::npos ? IDYES : 0; });
    // The program's own run: the main dialog modal, closed by the user from the window manager
    // (WM_CLOSE) and the system menu while the first track is written.
    CRecordingDlg dlg;
    dlg.hook = [&](const std::string& event) {
        if (event == "TrackWriteStart 1") {
            dlg.SendMessage(WM_CLOSE);
            dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
        }
        // Idle again, the close box closes.
        if (dlg.ended())
            dlg.SendMessage(WM_CLOSE);
    };
    QTimer::singleShot(0, [&] {
        addTracks(dlg);
        dlg.OnBurn();
    });
    const INT_PTR result = dlg.DoModal();
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_FALSE(dlg.events.empty());
    EXPECT_EQ(dlg.events.back(), "WriteComplete") << ::testing::PrintToString(dlg.events);
    // Paced: the drive's buffer filled and the burn waited for it.
    const auto writes = testing_support::commandsOf(sim_.drive(0), 0x2A);
    EXPECT_TRUE(std::any_of(writes.begin(), writes.end(),
        [](const aspi::sim::TraceEntry& e) { return e.key == 2 && e.asc == 0x04 && e.ascq == 0x08; }));
    const std::string refused
        = "A disc is being written. Please wait until it is finished, or cancel the burn with the Burn "
          "button before closing.";
    const std::vector<std::string> shown = boxes.texts();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), refused), 2) << ::testing::PrintToString(shown);

    // The disc is whole: three audio tracks and a lead-out.
    const std::string cue = files_.file("closed.cue");
    int exitStatus = -1;
    const std::string said
        = run(quote(SIMDISC_PATH) + " export " + quote(sim_.imagePath(0)) + " " + quote(cue), &exitStatus);
    ASSERT_EQ(exitStatus, 0) << said;
    const std::string info = run("cd-info --no-header --no-device-info --no-cddb -c " + quote(cue));
    EXPECT_NE(info.find("170: 00:14:00  000900 leadout"), std::string::npos) << info;
}

TEST_F(CantrelBurn, EraseRunsTheEraseDialogAndRefreshesTheFreeTime)
{
    sim_.addDrive("cdrw");
    AnsweringBoxes boxes;
    CCantrelDlg& dlg = openMain();
    // A user who presses Erase in the Erase dialog as soon as it shows.
    QTimer presser;
    bool pressed = false;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        HWND erase = ::FindWindow(nullptr, "Erase music CD");
        if (!erase || pressed)
            return;
        pressed = true;
        ::SendMessage(erase, WM_COMMAND, MAKEWPARAM(1029, BN_CLICKED), (LPARAM)::GetDlgItem(erase, 1029));
    });
    presser.start(5);
    dlg.SetDlgItemText(1023, "before");
    g_burnState = 1;
    dlg.OnErase(); // not while burning
    EXPECT_FALSE(pressed);
    g_burnState = 0;
    dlg.OnErase();
    presser.stop();
    EXPECT_TRUE(pressed);
    EXPECT_EQ(g_burnState, 0);
    EXPECT_TRUE(boxes.shown.empty()) << ::testing::PrintToString(boxes.texts());
    EXPECT_EQ(status(), "Drag && drop .mp3 or .wav to the list."); // shown with one ampersand
    EXPECT_EQ(testing_support::commandsOf(sim_.drive(0), 0xA1).size(), 1u); // BLANK
}
