// The main dialog's track list over the hosted writer control and a simulated recorder:
// adding files and playlists, dropping, moving and deleting, the track limit, the status line,
// the ruler and the speed list.
#include "CantrelTestSupport.h"
#include "platform/aspi/sim/SimDrive.h"
#include "platform/win/DropFiles.h"
#include "testing/drive/LayerFromSetting.h"

#include <filesystem>

using namespace cantrel_test;
namespace fs = std::filesystem;

namespace
{

void drop(CCantrelDlg& dlg, const std::vector<std::string>& paths)
{
    dlg.SendMessage(WM_DROPFILES, (WPARAM)platform::MakeDropFiles(paths), 0);
}

} // namespace

class CantrelTrackList : public CantrelFixture
{
protected:
    void SetUp() override
    {
        CantrelFixture::SetUp();
        sim_.addDrive("cdr");
        wav_ = files_.file("song.wav");
        mp3_ = files_.file("tune.mp3");
        fs::copy_file(madeAudio("s16_44k_stereo.wav"), wav_);
        fs::copy_file(madeAudio("cbr_44k_stereo.mp3"), mp3_);
    }
    std::string wav_, mp3_;
};

TEST_F(CantrelTrackList, AddsFilesAndPlaylistEntriesInOrderAndReportsWhatItCannotTake)
{
    platform::ScriptedMessageBoxes boxes;
    CCantrelDlg& dlg = openMain();
    EXPECT_EQ(status(), "Drag && drop .mp3 or .wav to the list."); // shown with one ampersand
    const std::string m3u
        = files_.write("mix.m3u", "#EXTM3U\r\n" + mp3_ + "\r\n/gone/lost.mp3\r\n" + wav_ + "\r\n");
    const std::string upper = files_.file("LOUD.MP3");
    fs::copy_file(mp3_, upper);
    mfc_testing::scriptFileDialogs(
        { { wav_, upper, files_.file("missing.pls"), m3u, files_.file("notes.txt"), mp3_ } });
    press(dlg, IDC_ADD_MUSIC);

    // A capital extension is the same kind; a missing playlist, a missing entry and a name of
    // another kind are told in one message at the end; the playlist's WAVE entry is added.
    EXPECT_EQ(texts(boxes),
        (std::vector<std::string> { "File not found : " + files_.file("missing.pls")
            + "\nFile not found : /gone/lost.mp3\nUnsupport file : " + files_.file("notes.txt") }));
    ASSERT_EQ(rows(), (std::vector<std::string> { wav_, upper, mp3_, wav_, mp3_ }));
    EXPECT_EQ(std::string((LPCTSTR)dlg.List().GetItemText(0, 0)), "1");
    EXPECT_EQ(std::string((LPCTSTR)dlg.List().GetItemText(2, 0)), "3");
    EXPECT_EQ(std::string((LPCTSTR)dlg.List().GetItemText(0, 2)), "wav");
    EXPECT_EQ(std::string((LPCTSTR)dlg.List().GetItemText(1, 2)), "mp3");
    EXPECT_EQ(std::string((LPCTSTR)dlg.List().GetItemText(1, 2)), "mp3");
    // Five tracks of 3 s count 4 s each.
    EXPECT_EQ(std::string((LPCTSTR)dlg.List().GetItemText(1, 3)), "00:04");
    const long free = dlg.Writer().GetFreeSpace(0);
    EXPECT_EQ(status(), "00:20 of " + std::string((LPCTSTR)dlg.Writer().FormatTime(free)) + " Used");
    EXPECT_EQ(dlg.BurnProgress().TrackCount(), 5);
    CRect ruler;
    dlg.Ruler().GetClientRect(&ruler);
    EXPECT_EQ(dlg.Ruler().GetFilledWidth(), (1 + int(ruler.Width() * 0.02)) * 20 * 75 / 9000);

    const std::vector<mfc_testing::FileDialogCall> calls = mfc_testing::fileDialogCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().title, "Import music files");
    EXPECT_TRUE(calls.back().flags & OFN_ALLOWMULTISELECT);
}

TEST_F(CantrelTrackList, DroppedFilesOfOtherKindsAreReportedAndAddingWaitsWhileBurning)
{
    platform::ScriptedMessageBoxes boxes;
    CCantrelDlg& dlg = openMain();
    const std::string upper = files_.file("LOUD.MP3");
    fs::copy_file(mp3_, upper);
    const std::string text = files_.write("notes.txt", "x");
    drop(dlg, { upper, wav_, text });
    EXPECT_EQ(texts(boxes), (std::vector<std::string> { "Unsupport file : " + text }));
    EXPECT_EQ(rows(), (std::vector<std::string> { upper, wav_ }));

    // Dropping is not held back by the burn state; the button and menu command are.
    g_burnState = kBurnWriting;
    drop(dlg, { mp3_ });
    mfc_testing::scriptFileDialogs({ { wav_ } });
    press(dlg, IDC_ADD_MUSIC);
    g_burnState = kBurnIdle;
    EXPECT_EQ(rows(), (std::vector<std::string> { upper, wav_, mp3_ }));

    // Nothing dropped: the list is only refreshed.
    drop(dlg, {});
    EXPECT_EQ(rows(), (std::vector<std::string> { upper, wav_, mp3_ }));
}

TEST_F(CantrelTrackList, MovesAndDeletesTheSelectedTrack)
{
    CCantrelDlg& dlg = openMain();
    const std::string other = files_.file("other.wav");
    fs::copy_file(wav_, other);
    drop(dlg, { wav_, mp3_, other });
    select(0);
    press(dlg, IDC_MOVE_DOWN);
    EXPECT_EQ(rows(), (std::vector<std::string> { mp3_, wav_, other }));
    EXPECT_EQ(dlg.List().GetNextItem(-1, LVNI_SELECTED), 1);
    press(dlg, IDC_MOVE_DOWN);
    press(dlg, IDC_MOVE_DOWN); // the last row stays
    EXPECT_EQ(rows(), (std::vector<std::string> { mp3_, other, wav_ }));
    EXPECT_EQ(dlg.List().GetNextItem(-1, LVNI_SELECTED), 2);
    press(dlg, IDC_MOVE_UP);
    EXPECT_EQ(rows(), (std::vector<std::string> { mp3_, wav_, other }));
    EXPECT_EQ(dlg.List().GetNextItem(-1, LVNI_SELECTED), 1);

    // A track whose file changed since it was added keeps its place instead of vanishing.
    files_.write("song.wav", "no longer a wave file");
    press(dlg, IDC_MOVE_UP);
    EXPECT_EQ(rows(), (std::vector<std::string> { mp3_, wav_, other }));
    EXPECT_EQ(dlg.List().GetNextItem(-1, LVNI_SELECTED), 1);

    platform::ScriptedMessageBoxes boxes({ IDNO, IDYES });
    press(dlg, IDC_REMOVE);
    EXPECT_EQ(rows().size(), 3u);
    press(dlg, IDC_REMOVE);
    EXPECT_EQ(rows(), (std::vector<std::string> { mp3_, other }));
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].text, "Are you sure you want to delete '" + wav_ + "'?");
    EXPECT_EQ(boxes.boxes()[0].caption, "Confirm File Delete");
    EXPECT_EQ(boxes.boxes()[0].type, UINT(MB_YESNO | MB_ICONQUESTION));

    // Emptied, the status line asks for music again.
    for (int i = 0; i < 2; ++i) {
        boxes.answer(IDYES);
        select(0);
        press(dlg, IDC_REMOVE);
    }
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(status(), "Drag && drop .mp3 or .wav to the list."); // shown with one ampersand
    EXPECT_EQ(dlg.Ruler().GetFilledWidth(), 0);
}

TEST_F(CantrelTrackList, NinetyNineTracksFillTheListAndStillMove)
{
    platform::ScriptedMessageBoxes boxes;
    CCantrelDlg& dlg = openMain();
    std::vector<std::string> paths(99, wav_);
    paths.push_back(mp3_);
    drop(dlg, paths);
    EXPECT_EQ(texts(boxes),
        (std::vector<std::string> {
            "The list is full: an audio CD holds 99 tracks. 1 more was not added." }));
    ASSERT_EQ(dlg.List().GetItemCount(), 99);
    EXPECT_EQ(std::string((LPCTSTR)dlg.List().GetItemText(98, 0)), "99");

    // A full list has no room for a copy: the track moves through a removal.
    dlg.Writer().RemoveTrack(99);
    dlg.Writer().InsertTrack(mp3_.c_str(), 99);
    dlg.RefreshTrackList();
    select(98);
    press(dlg, IDC_MOVE_UP);
    EXPECT_EQ(rows()[97], mp3_);
    EXPECT_EQ(rows()[98], wav_);
    EXPECT_EQ(dlg.List().GetItemCount(), 99);
}

TEST(CantrelSpeedList, StepsDownFromTheDrivesHighestSpeed)
{
    const struct {
        int max;
        std::vector<std::string> items;
    } cases[] = {
        { 24, { "24x", "20x", "16x", "12x", "8x", "4x", "2x", "1x" } },
        { 7, { "7x", "3x", "1x" } },
        { 1, { "1x" } },
    };
    for (const auto& c : cases) {
        platform::FakeClock clock;
        testing_support::SimAspi sim;
        aspi::sim::DriveOptions options;
        std::string error;
        ASSERT_TRUE(options.set("max-write-speed", std::to_string(c.max), error)) << error;
        sim.addDrive("cdr", options);
        controls::SetComponentConfig(CantrelComponents());
        AfxEnableControlContainer();
        RegisterMp3PlayControl();
        CCantrelDlg dlg;
        ASSERT_TRUE(dlg.Create(CCantrelDlg::IDD));
        std::vector<std::string> items;
        for (int i = 0; i < dlg.SpeedBox().GetCount(); ++i) {
            CString text;
            dlg.SpeedBox().GetLBText(i, text);
            items.emplace_back((LPCTSTR)text);
            EXPECT_EQ((int)dlg.SpeedBox().GetItemData(i), std::atoi(text));
        }
        EXPECT_EQ(items, c.items) << c.max;
        EXPECT_EQ(dlg.SpeedBox().GetCurSel(), 0);
        EXPECT_EQ(dlg.SelectedDrive(), 0);
        dlg.DestroyWindow();
    }
}

namespace
{

const std::string kNoDrives
    = "There are no compatible CDR drives reported.\nSome older CDR drives are not currently supported.";

// Opens the main dialog where the layer gives no drive: the one box it says, and both lists empty.
void expectNoDrivesSaid(const std::string& said)
{
    platform::ScriptedMessageBoxes boxes;
    controls::SetComponentConfig(CantrelComponents());
    AfxEnableControlContainer();
    RegisterMp3PlayControl();
    CCantrelDlg dlg;
    ASSERT_TRUE(dlg.Create(CCantrelDlg::IDD));
    EXPECT_EQ(texts(boxes), std::vector<std::string> { said });
    EXPECT_EQ(dlg.DriveBox().GetCount(), 0);
    EXPECT_EQ(dlg.SpeedBox().GetCount(), 0);
    EXPECT_EQ(dlg.SelectedDrive(), -1);
    dlg.DestroyWindow();
}

} // namespace

TEST(CantrelSpeedList, NoRecorderLeavesBothListsEmptyAndSays)
{
    platform::FakeClock clock;
    testing_support::SimAspi sim; // no drive
    expectNoDrivesSaid(kNoDrives);
}

// Drives the ASPI layer left out: its reason follows the box's two lines.
TEST(CantrelSpeedList, DrivesLeftOutAreSaidWithTheLayersReason)
{
    testing_support::TempDir dir;
    const testing_support::LeftOutDrives drives(dir.path().string());
    ASSERT_TRUE(drives.held);
    for (const testing_support::LeftOutDrive& c : drives.cases) {
        SCOPED_TRACE(c.setting);
        platform::FakeClock clock;
        testing_support::LayerFromSetting layer(c.setting);
        expectNoDrivesSaid(kNoDrives + "\r\n\r\n" + c.reason);
    }
}
