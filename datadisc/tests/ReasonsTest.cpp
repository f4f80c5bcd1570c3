// The reasons the writer control has reach the user, one box per failure: drives the ASPI layer
// left out, a full disk under Save to ISO, a session that cannot be imported, a write that
// failed on a local file, the disc a failed write left behind, and an Erase on a drive that
// no longer answers.
#include "datadisc/tests/TessalyHarness.h"
#include "platform/aspi/sim/SimDrive.h"
#include "platform/mfc/mfctesting.h"
#include "platform/outside/tests/OutsideTestSupport.h"
#include "testing/drive/LayerFromSetting.h"

#include <QTimer>

using datadisc_test::Harness;
using datadisc_test::pumpUntil;
using Rows = std::vector<std::string>;

namespace
{

constexpr const char* kNoDrives
    = "There are no compatible CDR drives reported.\nSome older CDR drives are not currently supported.";

} // namespace

// Before, only the Part's two lines showed; the reason went to standard error alone.
TEST(TessalyReasons, NoDrivesSaysWhyTheLayerLeftThemOut)
{
    testing_support::TempDir dir;
    const testing_support::LeftOutDrives drives(dir.path().string()); // one held by another program
    ASSERT_TRUE(drives.held);
    for (const testing_support::LeftOutDrive& c : drives.cases) {
        SCOPED_TRACE(c.setting);
        platform::FakeClock clock;
        testing_support::LayerFromSetting layer(c.setting);
        platform::ScriptedMessageBoxes boxes;
        controls::SetComponentConfig(TessalyComponents());
        AfxEnableControlContainer();
        CTessalyDlg dlg;
        ASSERT_TRUE(dlg.Create(IDD_TESSALY_DIALOG));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, std::string(kNoDrives) + "\r\n\r\n" + c.reason);
        dlg.DestroyWindow();
    }
}

// A full disk (a file size limit here) says so; the ISO file is not left half written.
TEST(TessalyReasons, SaveToIsoOnAFullDiskSaysSo)
{
    Harness h;
    h.addLocal(h.localFile("big.bin", std::string(2 << 20, 'b')));
    const std::string iso = h.dir.file("full.iso");
    mfc_testing::scriptFileDialogs({ { iso } });
    {
        outside_test::FileSizeLimit limit(1 << 20);
        h.command(ID_SAVE_TO_ISO);
    }
    EXPECT_EQ(h.boxTexts(), Rows { "Error creating ISO File.\r\n\r\n" + iso + ": File too large" });
    EXPECT_FALSE(std::filesystem::exists(iso));
}

// A disc whose session's folders loop (burned from an image, left open): the import says so.
TEST(TessalyReasons, ALoopingSessionIsRefusedWithItsReason)
{
    Harness h;
    h.dlg.CheckDlgButton(IDC_CLOSE_DISC, 0);
    mfc_testing::scriptFileDialogs(
        { { testing_support::sourcePath("writer/tests/fixtures/session-loop.iso") } });
    h.command(ID_BURN_FROM_ISO);
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == kBurnIdle; }));
    ASSERT_EQ(h.boxTexts(), Rows { "Writing is successful!" });
    h.boxes.answer(IDYES);
    h.command(ID_IMPORT_FROM_DISC);
    EXPECT_EQ(h.boxTexts().back(),
        "Previous disk data could not be imported\r\n\r\nThe session's folders loop (a folder is reached "
        "twice)");
}

// The Erase dialog on a drive that fails every command (as one whose image can no longer be
// written does): each try ends as a failed erase (before, "Selected drive does not support
// Re-Writable discs." about a drive that had erased discs).
TEST(TessalyReasons, EraseOnADriveThatNoLongerAnswersIsAFailedErase)
{
    Harness h("cdrw");
    aspi::sim::Fault failing;
    failing.kind = aspi::sim::Fault::CheckCondition;
    failing.times = -1;
    failing.key = 0x04;
    failing.asc = 0x44; // internal target failure
    h.sim.drive(0).addFault(failing);
    // The user presses Erase twice, then Cancel.
    int presses = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        HWND erase = ::FindWindow(nullptr, "Erase");
        if (!erase || int(h.boxTexts().size()) < presses || g_burnState != kBurnIdle)
            return;
        const int id = presses < 2 ? IDC_ERASE_START : IDC_ERASE_CANCEL;
        ++presses;
        ::PostMessage(erase, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(erase, id));
    });
    user.start(5);
    h.press(IDC_ERASE);
    user.stop();
    EXPECT_EQ(h.boxTexts(), (Rows { "Error Erasing Disc!!", "Error Erasing Disc!!" }));
}

// The drive fails a WRITE midway (a medium error, as a spoiled blank or a full disk under the
// disc's image gives): the box gives the drive's report after the code's text (before, only
// "Writing error of unknown origin.").
TEST(TessalyReasons, AWriteErrorMidBurnGivesTheDrivesReport)
{
    Harness h;
    aspi::sim::Fault fault;
    fault.kind = aspi::sim::Fault::WriteError;
    fault.lba = 200;
    h.sim.drive(0).addFault(fault);
    h.addLocal(h.localFile("big.bin", std::string(2 << 20, 'b')));
    h.boxes.answer(IDYES);
    h.press(IDC_BURN);
    ASSERT_EQ(g_burnState, kBurnWriting);
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == kBurnIdle; }));
    gui_test::pumpUntil([] { return false; }, 300); // any further box would show now
    EXPECT_EQ(h.boxTexts(),
        (Rows { "Do you want to start burn?",
            "Writing error of unknown origin.\r\n\r\nThe drive reports: Medium Error, write error "
            "(3/0C/00)." }));
    EXPECT_TRUE(h.dlg.DriveCombo().IsWindowEnabled());
}
