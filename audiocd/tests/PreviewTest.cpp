// The preview through the hosted player control: the listed files one after another into the
// player's file sink, one selected file alone, stopping, the menu item's text, and the dialog
// going while a file plays.
#include "CantrelTestSupport.h"
#include "audiocd/PreviewQueue.h"
#include "platform/outside/player/Mp3PlayControl.h"
#include "platform/win/DropFiles.h"

#include <filesystem>

using namespace cantrel_test;
namespace fs = std::filesystem;

namespace
{

// The text the list menu's play item takes as the menu opens ("(unchanged)": none).
std::string itemText(CCantrelDlg& dlg)
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_LIST_MENU))
        return "(no menu)";
    CMenu* popup = menu.GetSubMenu(0);
    popup->ModifyMenu(ID_PLAY, MF_BYCOMMAND | MF_STRING, ID_PLAY, "(unchanged)");
    gui_test::initMenuPopup(dlg, *popup);
    CString text;
    popup->GetMenuString(ID_PLAY, text, MF_BYCOMMAND);
    menu.DestroyMenu();
    return (LPCTSTR)text;
}

} // namespace

class CantrelPreview : public CantrelFixture
{
protected:
    void SetUp() override
    {
        CantrelFixture::SetUp();
        sim_.addDrive("cdr");
        played_ = files_.file("played.wav");
        setenv("CDSUITE_AUDIO", ("file:" + played_).c_str(), 1);
        wav_ = files_.file("song.wav");
        mp3_ = files_.file("tune.mp3");
        fs::copy_file(madeAudio("s16_44k_stereo.wav"), wav_);
        fs::copy_file(madeAudio("cbr_44k_stereo.mp3"), mp3_);
    }
    void TearDown() override
    {
        CantrelFixture::TearDown();
        unsetenv("CDSUITE_AUDIO");
    }
    player::Mp3PlayControl* player() { return AfxGetHostedControl<player::Mp3PlayControl>(&dlg_->Player()); }
    std::string played_, wav_, mp3_;
};

TEST_F(CantrelPreview, WithoutASelectionEveryFilePlaysInListOrder)
{
    clock_.setAutoAdvanceWaits(true); // the player's pace passes at once
    CCantrelDlg& dlg = openMain();
    EXPECT_EQ(itemText(dlg), "Play");
    press(dlg, IDC_PLAY); // an empty list: nothing starts
    EXPECT_FALSE(dlg.PreviewQueue()->IsPlaying());

    dlg.SendMessage(WM_DROPFILES, (WPARAM)platform::MakeDropFiles({ wav_, mp3_, wav_ }), 0);
    press(dlg, IDC_PLAY);
    EXPECT_TRUE(dlg.PreviewQueue()->IsPlaying());
    EXPECT_EQ(itemText(dlg), "Stop");
    ASSERT_NE(player(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return player()->endsPosted() == 3; })) << dlg.PreviewQueue()->GetIndex();
    pump();
    // Past the end the queue still plays nothing; the next click only resets it.
    EXPECT_TRUE(dlg.PreviewQueue()->IsPlaying());
    EXPECT_EQ(dlg.PreviewQueue()->GetIndex(), 3);
    press(dlg, IDC_PLAY);
    EXPECT_FALSE(dlg.PreviewQueue()->IsPlaying());
    EXPECT_EQ(dlg.PreviewQueue()->GetPaths().GetSize(), 0);

    // The sink holds the three files back to back: the WAVE file as it is, the MP3 decoded.
    const std::string bytes = TempDir::read(played_);
    const std::string wav = TempDir::read(madeAudio("s16_44k_stereo.ref"));
    const std::string mp3 = TempDir::read(madeAudio("cbr_44k_stereo.ref"));
    ASSERT_FALSE(wav.empty());
    ASSERT_EQ(bytes.size(), 44 + 2 * wav.size() + mp3.size());
    EXPECT_TRUE(bytes.compare(44, wav.size(), wav) == 0);
    EXPECT_TRUE(bytes.compare(44 + wav.size() + mp3.size(), wav.size(), wav) == 0);
}

TEST_F(CantrelPreview, ASelectedFilePlaysAloneAndAClickStopsAtOnce)
{
    CCantrelDlg& dlg = openMain();
    dlg.SendMessage(WM_DROPFILES, (WPARAM)platform::MakeDropFiles({ wav_, mp3_ }), 0);
    select(1);
    platform::FakeClock& clock = clock_;
    clock.setAutoAdvanceWaits(false);
    press(dlg, IDC_PLAY);
    ASSERT_EQ(dlg.PreviewQueue()->GetPaths().GetSize(), 1);
    EXPECT_EQ(std::string((LPCTSTR)dlg.PreviewQueue()->GetPaths()[0]), mp3_);
    // While burning the item keeps its text.
    g_burnState = kBurnWriting;
    EXPECT_EQ(itemText(dlg), "(unchanged)");
    g_burnState = kBurnIdle;
    press(dlg, IDC_PLAY);
    EXPECT_FALSE(dlg.PreviewQueue()->IsPlaying());
    clock.setAutoAdvanceWaits(true);
    clock.advance(10000);
    pump(50);
    EXPECT_EQ(player()->endsPosted(), 0u);
    // Started again, it begins from the first queued file.
    press(dlg, IDC_PLAY);
    EXPECT_EQ(dlg.PreviewQueue()->GetIndex(), 1);
}

TEST_F(CantrelPreview, TheDialogGoesWhileAFilePlays)
{
    CCantrelDlg& dlg = openMain();
    dlg.SendMessage(WM_DROPFILES, (WPARAM)platform::MakeDropFiles({ wav_, mp3_ }), 0);
    clock_.setAutoAdvanceWaits(false);
    press(dlg, IDC_PLAY);
    clock_.advance(1000);
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.PreviewQueue(), nullptr);
    clock_.setAutoAdvanceWaits(true);
    clock_.advance(10000);
    pump(50);
}
