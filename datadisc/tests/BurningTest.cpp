// Burns through the dialog on simulated recorders, read back with xorriso and isoinfo; the
// cancel question racing the end of a write; closing while a write runs; ISO files.
#include "datadisc/tests/TessalyHarness.h"
#include "platform/aspi/sim/FlatExport.h"
#include "platform/mfc/mfctesting.h"
#include "platform/outside/tests/OutsideTestSupport.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <sys/stat.h>

using datadisc_test::Harness;
using datadisc_test::pumpUntil;
using outside_test::capture;
using writer::WriterEventId;
using Rows = std::vector<std::string>;

namespace
{

constexpr const char* kEraseQuestion
    = "The disc is closed: it will be erased first and what it holds will be lost.\r\n\r\nDo you want to "
      "start burning?";
constexpr const char* kTooLarge = "The size of data , you want to burn , is larger than disk capability!";

bool shown(const Harness& h, const std::string& text)
{
    const Rows texts = h.boxTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A small tree: two files at the root and a folder with one.
void addFixtureTree(Harness& h)
{
    h.localFile("tree/readme.txt", "read me\n");
    h.localFile("tree/data.bin", std::string(300 * 1024, '\x5a'));
    h.localFile("tree/docs/notes.txt", "notes\n");
    for (const char* name : { "readme.txt", "data.bin", "docs" })
        h.addLocal(h.dir.file(std::string("tree/") + name));
}

// The disc's files as xorriso extracts them from the session at `block`.
void expectDiscHolds(Harness& h, int block = 0)
{
    std::string error;
    const std::string flat = h.dir.file("flat" + std::to_string(block) + ".iso");
    ASSERT_TRUE(aspi::sim::exportFlat(h.sim.drive(0).image(), flat, error)) << error;
    const std::string out = h.dir.file("out" + std::to_string(block));
    const std::string log = capture({ "xorriso", "-osirrox", "on", "-indev", flat, "-load", "sbsector",
        std::to_string(block), "-extract", "/", out });
    for (const char* name : { "readme.txt", "data.bin", "docs/notes.txt" })
        EXPECT_EQ(testing_support::TempDir::read(out + "/" + name),
            testing_support::TempDir::read(h.dir.file(std::string("tree/") + name)))
            << name << "\n"
            << log;
}

// Starts burning the layout as a user who says Yes.
void startBurn(Harness& h)
{
    h.boxes.answer(IDYES);
    h.press(IDC_BURN);
    ASSERT_EQ(g_burnState, kBurnWriting);
}

} // namespace

TEST(TessalyBurn, ALayoutIsBurnedAndReadBackByIndependentTools)
{
    Harness h;
    addFixtureTree(h);
    h.dlg.SetDlgItemText(IDC_VOLUME_LABEL, "BACKUP");
    h.boxes.answer(IDYES);
    h.press(IDC_BURN);
    ASSERT_EQ(g_burnState, kBurnWriting);
    EXPECT_FALSE(h.dlg.DriveCombo().IsWindowEnabled() && h.dlg.Progress().IsWindowVisible());
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == kBurnIdle; }));
    EXPECT_EQ(h.boxTexts(), (Rows { "Do you want to start burn?", "Writing is successful!" }));
    EXPECT_TRUE(h.dlg.DriveCombo().IsWindowEnabled());
    EXPECT_FALSE(h.dlg.Progress().IsWindowVisible());
    EXPECT_EQ(h.dlg.Writer().GetDiscStatus(), 2); // "Finialize disk" was checked
    expectDiscHolds(h);

    const std::string flat = h.dir.file("flat0.iso");
    EXPECT_NE(capture({ "isoinfo", "-d", "-i", flat }).find("Volume id: BACKUP"), std::string::npos);
    const std::string joliet = capture({ "isoinfo", "-J", "-f", "-i", flat });
    EXPECT_NE(joliet.find("/docs/notes.txt"), std::string::npos) << joliet;
}

TEST(TessalyBurn, AClosedRewritableDiscIsErasedBeforeTheBurn)
{
    Harness h("cdrw");
    addFixtureTree(h);
    h.boxes.answer(IDYES);
    h.press(IDC_BURN);
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == kBurnIdle; }));
    ASSERT_EQ(h.dlg.Writer().GetDiscStatus(), 2);

    h.boxes.answer(IDYES); // the question says the disc will be erased
    h.press(IDC_BURN);
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == kBurnIdle && h.boxTexts().size() == 4; }));
    EXPECT_EQ(h.boxTexts(),
        (Rows { "Do you want to start burn?", "Writing is successful!", kEraseQuestion,
            "Writing is successful!" }));
    expectDiscHolds(h);
}

// A closed CD-RW holding a burned layout, the dialog ready for a second burn over it; `base`
// gets the number of boxes shown so far.
void burnClosedRewritable(Harness& h, size_t* base)
{
    addFixtureTree(h);
    h.boxes.answer(IDYES);
    h.press(IDC_BURN);
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == kBurnIdle; }));
    ASSERT_EQ(h.dlg.Writer().GetDiscStatus(), 2);
    *base = h.boxTexts().size();
}

// The boxes shown after the first `base`.
Rows boxesAfter(const Harness& h, size_t base)
{
    const Rows all = h.boxTexts();
    return Rows(all.begin() + long(std::min(base, all.size())), all.end());
}

// Every check runs before a closed disc is erased: a file moved away or changed since it was
// added, or a layout the disc cannot hold even blank, ends the command with the disc untouched
// (before, the disc was erased first and then nothing was written).
TEST(TessalyBurn, NothingIsErasedWhenTheBurnCannotGoAhead)
{
    struct Case {
        const char* what;
        std::function<std::string(Harness&)> spoil; // returns the box expected
    } cases[] = {
        { "moved away",
            [](Harness& h) {
                const std::string file = h.localFile("late/moved.txt", "moved");
                h.addLocal(file);
                std::filesystem::rename(file, h.dir.file("late/elsewhere.txt"));
                return "Error opening file: " + file;
            } },
        { "changed",
            [](Harness& h) {
                const std::string file = h.localFile("late/grown.txt", "grown");
                h.addLocal(file);
                std::ofstream(file, std::ios::app) << " and more";
                return "Error reading file: " + file + "\r\n\r\n" + file
                    + " changed after it was added; add it again";
            } },
        { "larger than the blank disc",
            [](Harness& h) {
                const std::string file = h.localFile("late/huge.bin", "h");
                std::filesystem::resize_file(file, 900ull << 20);
                h.addLocal(file);
                return std::string(kTooLarge);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h("cdrw");
        size_t base = 0;
        burnClosedRewritable(h, &base);
        const std::string box = c.spoil(h);
        h.boxes.answer(IDYES);
        h.press(IDC_BURN);
        ASSERT_TRUE(pumpUntil([&] { return !boxesAfter(h, base).empty(); }));
        gui_test::pumpUntil([] { return false; }, 300); // any further box would show now
        EXPECT_EQ(boxesAfter(h, base), Rows { box });
        EXPECT_EQ(g_burnState, kBurnIdle);
        EXPECT_TRUE(h.dlg.DriveCombo().IsWindowEnabled());
        EXPECT_EQ(h.dlg.Writer().GetDiscStatus(), 2);
        expectDiscHolds(h);
    }
}

// The drive cannot change under an erase and the burn after it: the write goes to the drive
// that was erased.
TEST(TessalyBurn, TheErasedDriveIsTheOneWritten)
{
    Harness h("cdrw", true, "cdr");
    size_t base = 0;
    burnClosedRewritable(h, &base);
    h.localFile("tree/readme.txt", "second burn\n");
    h.dlg.Writer().AddLayoutFile("\\readme.txt", h.dir.file("tree/readme.txt").c_str());
    // The user picks the other drive while the disc is being erased.
    h.dlg.DriveCombo().SetCurSel(1);
    h.dlg.PostMessage(WM_COMMAND, MAKEWPARAM(IDC_DRIVE, CBN_SELCHANGE), (LPARAM)h.dlg.DriveCombo().m_hWnd);
    h.boxes.answer(IDYES);
    h.press(IDC_BURN);
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == kBurnIdle && boxesAfter(h, base).size() == 2; }));
    EXPECT_EQ(boxesAfter(h, base), (Rows { kEraseQuestion, "Writing is successful!" }));
    EXPECT_EQ(h.dlg.DriveCombo().GetCurSel(), 0);
    expectDiscHolds(h);
    EXPECT_TRUE(h.sim.drive(1).disc().sessions.empty());
}

// A failed erase is said once; the status line tells the disc as it is after an erase.
TEST(TessalyBurn, AfterAnEraseTheMessagesAndTheStatusLineAreTheDiscs)
{
    {
        Harness h("cdrw");
        size_t base = 0;
        burnClosedRewritable(h, &base);
        h.sim.drive(0).addFault(aspi::sim::Fault::eraseFailure());
        h.boxes.answer(IDYES);
        h.press(IDC_BURN);
        ASSERT_TRUE(pumpUntil([&] { return g_burnState == kBurnIdle && boxesAfter(h, base).size() >= 2; }));
        gui_test::pumpUntil([] { return false; }, 300);
        EXPECT_EQ(boxesAfter(h, base), (Rows { kEraseQuestion, "Error Erasing Disc!!" }));
        EXPECT_TRUE(h.dlg.DriveCombo().IsWindowEnabled());
    }
    {
        // Erased, then the write cannot start (its file went away meanwhile): the disc is blank
        // now, and the line says so (it said "Disk has been closed").
        Harness h("cdrw");
        size_t base = 0;
        burnClosedRewritable(h, &base);
        const std::string file = h.localFile("late/vanishing.txt", "v");
        h.addLocal(file);
        EXPECT_EQ(h.text(IDC_SIZE_TEXT).find("Disk has been closed"), 0u) << h.text(IDC_SIZE_TEXT);
        QTimer::singleShot(0, [&] { std::filesystem::remove(file); });
        h.boxes.answer(IDYES);
        h.press(IDC_BURN);
        // One box for the one failure, with its file (before, a second box named the file).
        ASSERT_TRUE(pumpUntil([&] { return g_burnState == kBurnIdle && boxesAfter(h, base).size() >= 2; }));
        gui_test::pumpUntil([] { return false; }, 300); // any further box would show now
        EXPECT_EQ(boxesAfter(h, base),
            (Rows { kEraseQuestion, "Disc Write could not be started.\r\n\r\nError opening file: " + file }));
        EXPECT_EQ(h.dlg.Writer().GetDiscStatus(), 0);
        EXPECT_EQ(h.text(IDC_SIZE_TEXT).find("After burn disk size will be: "), 0u) << h.text(IDC_SIZE_TEXT);
        EXPECT_NE(h.text(IDC_SIZE_TEXT).find("Free disk space: "), std::string::npos);
    }
}

// The bar shows the whole percentage of the track: 29 of 100 shows 29 (it showed 28, and 56
// for 57 and 58).
TEST(TessalyBurn, TheBarShowsTheWholePercentage)
{
    Harness h;
    h.event(WriterEventId::WritePreparing);
    h.event(WriterEventId::TrackWriteStart, { CEventArg::I2(1), CEventArg::I4(100) });
    for (int done : { 0, 1, 29, 57, 58, 99, 100 }) {
        h.event(WriterEventId::WriteProgress, { CEventArg::I2(1), CEventArg::I4(done), CEventArg::I2(0) });
        EXPECT_EQ(h.dlg.Progress().GetPos(), done);
    }
    h.event(WriterEventId::TrackWriteStart, { CEventArg::I2(1), CEventArg::I4(359849) });
    h.event(WriterEventId::WriteProgress, { CEventArg::I2(1), CEventArg::I4(359848), CEventArg::I2(0) });
    EXPECT_EQ(h.dlg.Progress().GetPos(), 99);
}

TEST(TessalyBurn, ChecksRefuseBeforeAnythingIsSet)
{
    Harness h;
    h.press(IDC_BURN);
    EXPECT_EQ(h.boxTexts(), Rows { "No Items selected!" });
    h.addLocal(h.localFile("big.bin", std::string(4 * 1024 * 1024, 'b')));
    h.boxes.answer(IDNO);
    h.press(IDC_BURN);
    EXPECT_EQ(h.boxTexts().back(), "Do you want to start burn?");
    EXPECT_EQ(g_burnState, kBurnIdle);
    EXPECT_FALSE(h.dlg.Writer().control()->busy());
}

TEST(TessalyBurn, CancelRunsTheBarDownAndEndsWithTheCancelledMessage)
{
    Harness h;
    addFixtureTree(h);
    startBurn(h);
    h.boxes.answer(IDYES);
    h.press(IDC_BURN);
    EXPECT_EQ(g_burnState, kBurnCancelling);
    ASSERT_TRUE(pumpUntil([&] { return shown(h, "Writting canceled!"); }));
    EXPECT_EQ(g_burnState, kBurnIdle);
    EXPECT_EQ(h.boxTexts()[1], "Do you want to cancel burning ?");
    EXPECT_TRUE(h.dlg.DriveCombo().IsWindowEnabled());
}

TEST(TessalyBurn, AYesToTheCancelQuestionAfterTheWriteEndedChangesNothing)
{
    Harness h;
    addFixtureTree(h);
    startBurn(h);
    // The question stays open until the write has ended (its events are handled meanwhile).
    auto previous = platform::SetMessageBoxHandler([&](HWND, const char* text, const char*, UINT) {
        if (std::string(text) == "Do you want to cancel burning ?") {
            EXPECT_TRUE(pumpUntil([] { return g_burnState == kBurnIdle; }));
        }
        return IDYES;
    });
    h.press(IDC_BURN);
    platform::SetMessageBoxHandler(previous);
    EXPECT_EQ(g_burnState, kBurnIdle);
    h.dlg.SendMessage(WM_CLOSE);
    EXPECT_FALSE(h.dlg.m_hWnd && h.dlg.IsWindowVisible());
}

TEST(TessalyBurn, TheDialogStaysWhileAWriteRunsAndClosesAfterIt)
{
    Harness h;
    addFixtureTree(h);
    startBurn(h);
    h.dlg.SendMessage(WM_CLOSE);
    h.dlg.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_TRUE(h.dlg.IsWindowVisible());
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == kBurnIdle; }));
    h.dlg.SendMessage(WM_CLOSE);
    EXPECT_FALSE(h.dlg.m_hWnd && h.dlg.IsWindowVisible());
}

TEST(TessalyIso, SaveToIsoWritesAFileIsoinfoReads)
{
    Harness h;
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_ISO_MENU));
    CMenu* popup = menu.GetSubMenu(0);
    h.dlg.SendMessage(WM_INITMENUPOPUP, (WPARAM)popup->m_hMenu, 0);
    EXPECT_TRUE(popup->GetMenuState(ID_SAVE_TO_ISO, MF_BYCOMMAND) & MF_GRAYED); // empty layout

    addFixtureTree(h);
    h.dlg.SendMessage(WM_INITMENUPOPUP, (WPARAM)popup->m_hMenu, 0);
    EXPECT_FALSE(popup->GetMenuState(ID_SAVE_TO_ISO, MF_BYCOMMAND) & MF_GRAYED);
    const std::string iso = h.dir.file("layout.iso");
    h.dlg.SetDlgItemText(IDC_VOLUME_LABEL, "PHOTOS");
    mfc_testing::scriptFileDialogs({ { iso } });
    h.command(ID_SAVE_TO_ISO);
    EXPECT_EQ(h.boxTexts(), Rows { "ISO File Created successfully!" });
    EXPECT_EQ(h.dlg.PleaseWaitDlg(), nullptr);
    const std::string out = h.dir.file("iso-out");
    capture({ "xorriso", "-osirrox", "on", "-indev", iso, "-extract", "/", out });
    EXPECT_EQ(testing_support::TempDir::read(out + "/docs/notes.txt"), "notes\n");
    EXPECT_NE(capture({ "isoinfo", "-d", "-i", iso }).find("Volume id: PHOTOS"), std::string::npos);

    mfc_testing::scriptFileDialogs({ { h.dir.file("no-such-folder/x.iso") } });
    h.command(ID_SAVE_TO_ISO);
    EXPECT_EQ(h.boxTexts().back(),
        "Error creating ISO File.\r\n\r\n" + h.dir.file("no-such-folder/x.iso")
            + ": No such file or directory");
    mfc_testing::scriptFileDialogs({ {} });
    h.command(ID_SAVE_TO_ISO); // cancelled: nothing
    EXPECT_EQ(h.boxTexts().size(), 2u);
}

// Save to ISO over an ISO file the user made read-only (after the file dialog's "replace?"):
// refused with the reason, and the file stays as it was.
TEST(TessalyIso, AReadOnlyIsoFileIsNotReplaced)
{
    Harness h;
    addFixtureTree(h);
    const std::string iso = h.dir.write("kept.iso", "an older image");
    ASSERT_EQ(chmod(iso.c_str(), 0444), 0);
    mfc_testing::scriptFileDialogs({ { iso } });
    h.command(ID_SAVE_TO_ISO);
    EXPECT_EQ(h.boxTexts(), Rows { "Error creating ISO File.\r\n\r\nAccess to " + iso + " was denied." });
    EXPECT_EQ(testing_support::TempDir::read(iso), "an older image");
    EXPECT_FALSE(testing_support::TempDir::stagedCopyLeft(iso));
    struct stat st;
    ASSERT_EQ(stat(iso.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

TEST(TessalyIso, AnIsoFileIsBurnedAsAWriteThatHoldsTheDialog)
{
    Harness h;
    addFixtureTree(h);
    const std::string iso = h.dir.file("layout.iso");
    mfc_testing::scriptFileDialogs({ { iso } });
    h.command(ID_SAVE_TO_ISO);
    h.dlg.Writer().RemoveLayoutItem("\\docs");
    mfc_testing::scriptFileDialogs({ { iso } });
    h.command(ID_BURN_FROM_ISO);
    EXPECT_EQ(g_burnState, kBurnWriting);
    h.dlg.SendMessage(WM_CLOSE);
    EXPECT_TRUE(h.dlg.IsWindowVisible());
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == kBurnIdle; }));
    EXPECT_EQ(h.boxTexts().back(), "Writing is successful!");
    expectDiscHolds(h);

    mfc_testing::scriptFileDialogs({ { h.dir.file("tree/readme.txt") } });
    h.command(ID_BURN_FROM_ISO);
    EXPECT_EQ(h.boxTexts().back(),
        "Error writing from ISO file.\r\nThe file is not an ISO 9660 image or cannot be read.");
    EXPECT_EQ(g_burnState, kBurnIdle);
}

// An ISO file larger than the blank disc says so (before, the same text as for a file that is
// no ISO image at all).
TEST(TessalyIso, AnIsoFileLargerThanTheDiscSaysSo)
{
    Harness h;
    const std::string iso = h.dir.file("big.iso");
    {
        std::ofstream out(iso, std::ios::binary);
        out.seekp(16 * 2048);
        out.write("\x01"
                  "CD001",
            6);
    }
    std::filesystem::resize_file(iso, 900ull << 20);
    mfc_testing::scriptFileDialogs({ { iso } });
    h.command(ID_BURN_FROM_ISO);
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == kBurnIdle && !h.boxTexts().empty(); }));
    EXPECT_EQ(h.boxTexts(), Rows { "Error trying to write past the end of the media." });
    EXPECT_EQ(h.dlg.Writer().GetDiscStatus(), 0);
}

TEST(TessalyImport, ImportAsksFirstAndSaysWhenNothingCouldBeImported)
{
    Harness h;
    h.boxes.answer(IDNO);
    h.command(ID_IMPORT_FROM_DISC);
    h.boxes.answer(IDYES);
    h.command(ID_IMPORT_FROM_DISC);
    const std::string question
        = "Import previous data from disk will remove items in the main list,\r\n\r\n do you "
          "want to import disk data?";
    EXPECT_EQ(h.boxTexts(),
        (Rows { question, question, "Previous disk data could not be imported\r\n\r\nThe disc is blank" }));
}

TEST(TessalyImport, AnOpenDiscsSessionIsImportedAndASecondSessionAppended)
{
    Harness h;
    addFixtureTree(h);
    h.dlg.CheckDlgButton(IDC_CLOSE_DISC, 0);
    h.boxes.answer(IDYES);
    h.press(IDC_BURN);
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == kBurnIdle; }));
    ASSERT_EQ(h.dlg.Writer().GetDiscStatus(), 1);

    h.dlg.Writer().RemoveLayoutItem("\\readme.txt"); // the layout is replaced by the disc's
    h.boxes.answer(IDYES);
    h.command(ID_IMPORT_FROM_DISC);
    EXPECT_EQ(h.rows(), (Rows { "docs", "data.bin", "readme.txt" })) << h.boxTexts().back();
    EXPECT_EQ(h.dlg.List().RowRecord(2)->m_bFolder, 0);
    EXPECT_STREQ(h.dlg.List().RowRecord(2)->m_strPath, "\\readme.txt"); // no local source
    const size_t shownBefore = h.boxTexts().size();
    h.select({ "readme.txt" });
    h.command(ID_EDIT_COPY_ROWS); // nothing to copy from: said, and the clipboard is left alone
    h.select({ "docs" });
    h.command(ID_EDIT_COPY_ROWS);
    h.command(ID_EDIT_PASTE_ROWS); // \docs into the root: its imported file is left out again
    EXPECT_EQ(h.boxTexts().size(), shownBefore + 2);
    EXPECT_EQ(h.boxTexts().back(), "Files imported from the disk can not be copied; they were left out.");

    h.addLocal(h.localFile("later.txt", "added later\n"));
    h.boxes.answer(IDYES);
    h.press(IDC_BURN);
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == kBurnIdle; }));
    EXPECT_EQ(h.boxTexts().back(), "Writing is successful!");
    const aspi::sim::Disc disc = h.sim.drive(0).disc();
    ASSERT_EQ(disc.sessions.size(), 2u);
    expectDiscHolds(h, int(disc.tracks[1].start));
    const std::string out = h.dir.file("out" + std::to_string(disc.tracks[1].start));
    EXPECT_EQ(testing_support::TempDir::read(out + "/later.txt"), "added later\n");
}

// Files imported from a disc that was closed afterwards: their data is only on that disc, so
// the burn stops before the erase and says which file it cannot take; the disc and the layout
// stay (before, the disc was erased and then the write could not start).
TEST(TessalyImport, ImportedFilesStopTheBurnBeforeTheirClosedDiscIsErased)
{
    Harness h("cdrw");
    addFixtureTree(h);
    h.dlg.CheckDlgButton(IDC_CLOSE_DISC, 0);
    h.boxes.answer(IDYES);
    h.press(IDC_BURN);
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == kBurnIdle; }));
    h.boxes.answer(IDYES);
    h.command(ID_IMPORT_FROM_DISC);
    h.dlg.CheckDlgButton(IDC_CLOSE_DISC, 1);
    h.addLocal(h.localFile("later.txt", "added later\n"));
    h.boxes.answer(IDYES);
    h.press(IDC_BURN);
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == kBurnIdle; }));
    ASSERT_EQ(h.boxTexts().back(), "Writing is successful!");
    ASSERT_EQ(h.dlg.Writer().GetDiscStatus(), 2);
    const Rows rows = h.rows();

    const size_t base = h.boxTexts().size();
    h.boxes.answer(IDYES);
    h.press(IDC_BURN);
    ASSERT_TRUE(pumpUntil([&] { return !boxesAfter(h, base).empty(); }));
    gui_test::pumpUntil([] { return false; }, 300); // any further box would show now
    EXPECT_EQ(boxesAfter(h, base), Rows { "Error opening file: \\data.bin" });
    EXPECT_EQ(g_burnState, kBurnIdle);
    EXPECT_EQ(h.rows(), rows);
    EXPECT_EQ(h.dlg.Writer().GetDiscStatus(), 2);
    EXPECT_EQ(h.sim.drive(0).disc().sessions.size(), 2u);
    expectDiscHolds(h);
}

// "Finialize disk" holds for "Burn disk from ISO" too: unticked, the CD-R stays open and takes
// a second session (before, the image's burn closed the disc whatever the box said).
TEST(TessalyIso, AnIsoFileBurnedWithFinalizeUntickedLeavesTheDiscOpen)
{
    Harness h;
    addFixtureTree(h);
    const std::string iso = h.dir.file("layout.iso");
    mfc_testing::scriptFileDialogs({ { iso } });
    h.command(ID_SAVE_TO_ISO);
    h.dlg.CheckDlgButton(IDC_CLOSE_DISC, 0);
    mfc_testing::scriptFileDialogs({ { iso } });
    h.command(ID_BURN_FROM_ISO);
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == kBurnIdle; }));
    ASSERT_EQ(h.boxTexts().back(), "Writing is successful!");
    EXPECT_FALSE(h.sim.drive(0).disc().closed);
    ASSERT_EQ(h.dlg.Writer().GetDiscStatus(), 1);

    h.boxes.answer(IDYES);
    h.command(ID_IMPORT_FROM_DISC);
    h.addLocal(h.localFile("later.txt", "added later\n"));
    startBurn(h);
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == kBurnIdle; }));
    EXPECT_EQ(h.boxTexts().back(), "Writing is successful!");
    const aspi::sim::Disc disc = h.sim.drive(0).disc();
    ASSERT_EQ(disc.sessions.size(), 2u);
    expectDiscHolds(h, int(disc.tracks[1].start));
    EXPECT_EQ(testing_support::TempDir::read(
                  h.dir.file("out" + std::to_string(disc.tracks[1].start)) + "/later.txt"),
        "added later\n");
}

// A second session burned without "Import from disk" hides the first one's files: the question
// says so (before, nothing did). With the session imported the plain question is asked.
TEST(TessalyBurn, ASecondSessionWithoutTheFirstImportedSaysItsFilesWillNotShow)
{
    Harness h;
    addFixtureTree(h);
    h.dlg.CheckDlgButton(IDC_CLOSE_DISC, 0);
    startBurn(h);
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == kBurnIdle; }));
    ASSERT_EQ(h.dlg.Writer().GetDiscStatus(), 1);

    h.boxes.answer(IDNO);
    h.press(IDC_BURN);
    EXPECT_EQ(h.boxTexts().back(),
        "The disk holds files of an earlier session. They will not be visible in the new session unless they "
        "are imported first (\"Import from disk\").\r\n\r\nDo you want to start burn?");
    EXPECT_EQ(g_burnState, kBurnIdle);
    EXPECT_EQ(h.sim.drive(0).disc().sessions.size(), 1u);

    h.boxes.answer(IDYES);
    h.command(ID_IMPORT_FROM_DISC);
    h.boxes.answer(IDNO);
    h.press(IDC_BURN);
    EXPECT_EQ(h.boxTexts().back(), "Do you want to start burn?");
}

namespace
{

// The volume identifier of the image's Joliet descriptor (UCS-2, big-endian), as Windows shows
// a disc's name; empty when it has none.
std::string jolietVolumeId(const std::string& image)
{
    const std::string bytes = testing_support::TempDir::read(image);
    for (size_t block = 17; (block + 1) * 2048 <= bytes.size(); ++block) {
        const std::string d = bytes.substr(block * 2048, 2048);
        if (uint8_t(d[0]) == 255)
            break;
        if (d[0] != 2 || d.compare(1, 5, "CD001") != 0 || d.compare(88, 2, "%/") != 0)
            continue;
        std::string id;
        for (size_t i = 40; i < 72; i += 2)
            id += d[i] == 0 ? d[i + 1] : '?';
        return id.substr(0, id.find_last_not_of(' ') + 1);
    }
    return {};
}

} // namespace

// The label box takes no more than a disc keeps whole (Joliet's 16 characters): the name shown
// is the disc's name (before, 45 typed characters became 32 in ISO 9660 and 16 in Joliet).
TEST(TessalyBurn, TheVolumeLabelBoxTakesWhatTheDiscKeeps)
{
    Harness h;
    addFixtureTree(h);
    auto* edit = qobject_cast<QLineEdit*>(mfc_testing::widgetOf(h.dlg.GetDlgItem(IDC_VOLUME_LABEL)->m_hWnd));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHI");
    EXPECT_EQ(h.text(IDC_VOLUME_LABEL), "ABCDEFGHIJKLMNOP");
    startBurn(h);
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == kBurnIdle; }));
    expectDiscHolds(h);
    const std::string flat = h.dir.file("flat0.iso");
    EXPECT_NE(
        capture({ "isoinfo", "-d", "-i", flat }).find("Volume id: ABCDEFGHIJKLMNOP\n"), std::string::npos);
    EXPECT_EQ(jolietVolumeId(flat), "ABCDEFGHIJKLMNOP");
}
