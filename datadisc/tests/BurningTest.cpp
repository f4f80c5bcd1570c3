// Burns through the dialog on simulated recorders, read back with xorriso and isoinfo; the
// cancel question racing the end of a write; closing while a write runs; ISO files.
#include "datadisc/tests/TessalyHarness.h"
#include "platform/aspi/sim/FlatExport.h"
#include "platform/mfc/mfctesting.h"
#include "platform/outside/tests/OutsideTestSupport.h"

using datadisc_test::Harness;
using datadisc_test::pumpUntil;
using outside_test::capture;
using Rows = std::vector<std::string>;

namespace
{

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
    h.dlg.OnBurn();
    ASSERT_EQ(g_burnState, 1);
}

} // namespace

TEST(TessalyBurn, ALayoutIsBurnedAndReadBackByIndependentTools)
{
    Harness h;
    addFixtureTree(h);
    h.dlg.SetDlgItemText(IDC_VOLUME_LABEL, "BACKUP");
    h.boxes.answer(IDYES);
    h.dlg.OnBurn();
    ASSERT_EQ(g_burnState, 1);
    EXPECT_FALSE(h.dlg.m_driveCombo.IsWindowEnabled() && h.dlg.m_progress.IsWindowVisible());
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == 0; }));
    EXPECT_EQ(h.boxTexts(), (Rows { "Do you want to start burn?", "Writing is successful!" }));
    EXPECT_TRUE(h.dlg.m_driveCombo.IsWindowEnabled());
    EXPECT_FALSE(h.dlg.m_progress.IsWindowVisible());
    EXPECT_EQ(h.dlg.m_writer.GetDiscStatus(), 2); // "Finialize disk" was checked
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
    h.dlg.OnBurn();
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == 0; }));
    ASSERT_EQ(h.dlg.m_writer.GetDiscStatus(), 2);

    h.boxes.answer(IDYES); // "Do you want to start burning?"
    h.dlg.OnBurn();
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == 0 && shown(h, "Writing is successful!"); }));
    EXPECT_EQ(h.boxTexts(),
        (Rows { "Do you want to start burn?", "Writing is successful!", "Do you want to start burning?",
            "Writing is successful!" }));
    expectDiscHolds(h);
}

TEST(TessalyBurn, ChecksRefuseBeforeAnythingIsSet)
{
    Harness h;
    h.dlg.OnBurn();
    EXPECT_EQ(h.boxTexts(), Rows { "No Items selected!" });
    h.addLocal(h.localFile("big.bin", std::string(4 * 1024 * 1024, 'b')));
    h.boxes.answer(IDNO);
    h.dlg.OnBurn();
    EXPECT_EQ(h.boxTexts().back(), "Do you want to start burn?");
    EXPECT_EQ(g_burnState, 0);
    EXPECT_FALSE(h.dlg.m_writer.control()->busy());
}

TEST(TessalyBurn, CancelRunsTheBarDownAndEndsWithTheCancelledMessage)
{
    Harness h;
    addFixtureTree(h);
    startBurn(h);
    h.boxes.answer(IDYES);
    h.dlg.OnBurn();
    EXPECT_EQ(g_burnState, 2);
    ASSERT_TRUE(pumpUntil([&] { return shown(h, "Writting canceled!"); }));
    EXPECT_EQ(g_burnState, 0);
    EXPECT_EQ(h.boxTexts()[1], "Do you want to cancel burning ?");
    EXPECT_TRUE(h.dlg.m_driveCombo.IsWindowEnabled());
}

TEST(TessalyBurn, AYesToTheCancelQuestionAfterTheWriteEndedChangesNothing)
{
    Harness h;
    addFixtureTree(h);
    startBurn(h);
    // The question stays open until the write has ended (its events are handled meanwhile).
    auto previous = platform::SetMessageBoxHandler([&](HWND, const char* text, const char*, UINT) {
        if (std::string(text) == "Do you want to cancel burning ?") {
            EXPECT_TRUE(pumpUntil([] { return g_burnState == 0; }));
        }
        return IDYES;
    });
    h.dlg.OnBurn();
    platform::SetMessageBoxHandler(previous);
    EXPECT_EQ(g_burnState, 0);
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
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == 0; }));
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
    h.dlg.OnSaveToIso();
    EXPECT_EQ(h.boxTexts(), Rows { "ISO File Created successfully!" });
    EXPECT_EQ(h.dlg.m_pPleaseWaitDlg, nullptr);
    const std::string out = h.dir.file("iso-out");
    capture({ "xorriso", "-osirrox", "on", "-indev", iso, "-extract", "/", out });
    EXPECT_EQ(testing_support::TempDir::read(out + "/docs/notes.txt"), "notes\n");
    EXPECT_NE(capture({ "isoinfo", "-d", "-i", iso }).find("Volume id: PHOTOS"), std::string::npos);

    mfc_testing::scriptFileDialogs({ { h.dir.file("no-such-folder/x.iso") } });
    h.dlg.OnSaveToIso();
    EXPECT_EQ(h.boxTexts().back(), "Error creating ISO File.");
    mfc_testing::scriptFileDialogs({ {} });
    h.dlg.OnSaveToIso(); // cancelled: nothing
    EXPECT_EQ(h.boxTexts().size(), 2u);
}

TEST(TessalyIso, AnIsoFileIsBurnedAsAWriteThatHoldsTheDialog)
{
    Harness h;
    addFixtureTree(h);
    const std::string iso = h.dir.file("layout.iso");
    mfc_testing::scriptFileDialogs({ { iso } });
    h.dlg.OnSaveToIso();
    h.dlg.m_writer.RemoveLayoutItem("\\docs");
    mfc_testing::scriptFileDialogs({ { iso } });
    h.dlg.OnBurnFromIso();
    EXPECT_EQ(g_burnState, 1);
    h.dlg.SendMessage(WM_CLOSE);
    EXPECT_TRUE(h.dlg.IsWindowVisible());
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == 0; }));
    EXPECT_EQ(h.boxTexts().back(), "Writing is successful!");
    expectDiscHolds(h);

    mfc_testing::scriptFileDialogs({ { h.dir.file("tree/readme.txt") } });
    h.dlg.OnBurnFromIso();
    EXPECT_EQ(h.boxTexts().back(), "Error writing from ISO file.");
    EXPECT_EQ(g_burnState, 0);
}

TEST(TessalyImport, ImportAsksFirstAndSaysWhenNothingCouldBeImported)
{
    Harness h;
    h.boxes.answer(IDNO);
    h.dlg.OnImportFromDisc();
    h.boxes.answer(IDYES);
    h.dlg.OnImportFromDisc();
    const std::string question
        = "Import previous data from disk will remove items in the main list,\r\n\r\n do you "
          "want to import disk data?";
    EXPECT_EQ(h.boxTexts(), (Rows { question, question, "Previous disk data could not be imported" }));
}

TEST(TessalyImport, AnOpenDiscsSessionIsImportedAndASecondSessionAppended)
{
    Harness h;
    addFixtureTree(h);
    h.dlg.CheckDlgButton(IDC_CLOSE_DISC, 0);
    h.boxes.answer(IDYES);
    h.dlg.OnBurn();
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == 0; }));
    ASSERT_EQ(h.dlg.m_writer.GetDiscStatus(), 1);

    h.dlg.m_writer.RemoveLayoutItem("\\readme.txt"); // the layout is replaced by the disc's
    h.boxes.answer(IDYES);
    h.dlg.OnImportFromDisc();
    EXPECT_EQ(h.rows(), (Rows { "docs", "data.bin", "readme.txt" })) << h.boxTexts().back();
    EXPECT_EQ(h.dlg.m_list.RowRecord(2)->m_bFolder, 0);
    EXPECT_STREQ(h.dlg.m_list.RowRecord(2)->m_strPath, "\\readme.txt"); // no local source
    const size_t shownBefore = h.boxTexts().size();
    h.select({ "readme.txt" });
    h.dlg.OnCopy(); // nothing to copy from: said, and the clipboard is left alone
    h.select({ "docs" });
    h.dlg.OnCopy();
    h.dlg.OnPaste(); // \docs into the root: its imported file is left out again
    EXPECT_EQ(h.boxTexts().size(), shownBefore + 2);
    EXPECT_EQ(h.boxTexts().back(), "Files imported from the disk can not be copied; they were left out.");

    h.addLocal(h.localFile("later.txt", "added later\n"));
    h.boxes.answer(IDYES);
    h.dlg.OnBurn();
    ASSERT_TRUE(pumpUntil([&] { return g_burnState == 0; }));
    EXPECT_EQ(h.boxTexts().back(), "Writing is successful!");
    const aspi::sim::Disc disc = h.sim.drive(0).disc();
    ASSERT_EQ(disc.sessions.size(), 2u);
    expectDiscHolds(h, int(disc.tracks[1].start));
    const std::string out = h.dir.file("out" + std::to_string(disc.tracks[1].start));
    EXPECT_EQ(testing_support::TempDir::read(out + "/later.txt"), "added later\n");
}
