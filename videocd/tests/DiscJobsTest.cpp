// The disc jobs against a scripted engine: the probe's decisions, the burn road with the
// real imager, retries, erasing, disc information, reading and copying, and the order of
// the engine's messages.
#include "MorvellTestSupport.h"
#include "resources/morvell/resource.h"
#include "videocd/Dialogs.h"

#include <algorithm>
#include <filesystem>

namespace
{

using namespace morvell_test;
using testing_support::sourcePath;
namespace fs = std::filesystem;

std::string fixture(const char* name)
{
    return sourcePath(std::string("videocd/tests/fixtures/") + name);
}

class DiscJobs : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        drives_ = std::make_unique<FakeDrives>(
            std::vector<std::pair<std::string, int>> { { "RW-A", 1 }, { "RW-B", 1 } });
        engine_ = std::make_unique<ScriptedEngine>();
        dlg_ = openMain();
    }
    void TearDown() override
    {
        closeMain(dlg_);
        engine_.reset();
        drives_.reset();
        ProgramFixture::TearDown();
    }
    void addMovies()
    {
        dlg_->AddMovieFile(0, fixture("pal-vcd.mpg").c_str());
        dlg_->AddMovieFile(1, fixture("ntsc-vcd.mpg").c_str());
    }
    // Waits for a box with this text; false when it did not come.
    bool waitForBox(platform::ScriptedMessageBoxes& boxes, const std::string& text, int ms = 60000)
    {
        return pumpUntil(
            [&] {
                auto t = texts(boxes);
                return std::find(t.begin(), t.end(), text) != t.end();
            },
            ms);
    }
    bool idle()
    {
        return pumpUntil([&] { return dlg_->IsWindowEnabled() && !dlg_->writeDialog && !dlg_->stepDialog; });
    }
    std::string image(const char* ext) { return GetExeFolder() + "QuorrelBurner." + ext; }

    std::unique_ptr<FakeDrives> drives_;
    std::unique_ptr<ScriptedEngine> engine_;
    std::unique_ptr<CVqCDRDlg> dlg_;
    TempDir files_;
};

TEST_F(DiscJobs, BurnOntoABlankDisc)
{
    addMovies();
    engine_->add(ScriptedEngine::probe(false, true, false));
    ScriptedJob write;
    bool imagePresent = false;
    std::string cueText;
    write.action = [&](CdrJob* job) {
        imagePresent = fs::exists(job->tocFile) && fs::exists(job->dataFile);
        cueText = TempDir::read(job->tocFile);
    };
    write.lines = { { logINFO, "Starting write at speed 8..." } };
    engine_->add(write);
    platform::ScriptedMessageBoxes boxes;
    dlg_->OnBurn();
    ASSERT_TRUE(waitForBox(boxes, "Burn S/VCD success!")) << ::testing::PrintToString(texts(boxes));
    EXPECT_EQ(texts(boxes).size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "success");

    auto jobs = engine_->jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].operation, DISK_INFO);
    EXPECT_EQ(jobs[0].fifoBuffers, 32);
    EXPECT_EQ(jobs[0].blankMode, 1);
    EXPECT_EQ(jobs[1].operation, WRITE);
    EXPECT_EQ(jobs[1].blankMode, 0);
    EXPECT_EQ(jobs[1].eject, 1);
    EXPECT_EQ(jobs[1].overburn, 1);
    EXPECT_EQ(jobs[1].verbosity, 1);
    EXPECT_EQ(engine_->tocFiles()[1], image("cue"));
    EXPECT_TRUE(imagePresent);
    EXPECT_NE(cueText.find("QuorrelBurner.bin"), std::string::npos) << cueText;
    // The image beside the program is gone, and so is the temporary description.
    EXPECT_TRUE(idle());
    EXPECT_FALSE(fs::exists(image("cue")));
    EXPECT_FALSE(fs::exists(image("bin")));
    EXPECT_FALSE(dlg_->xmlPath.empty());
    EXPECT_FALSE(fs::exists(dlg_->xmlPath));
}

TEST_F(DiscJobs, BurnOntoWrittenDiscs)
{
    addMovies();
    // A written CD-R: refused.
    engine_->add(ScriptedEngine::probe(false, false, true));
    platform::ScriptedMessageBoxes boxes({ IDOK, IDOK, IDOK });
    dlg_->OnBurn();
    ASSERT_TRUE(waitForBox(boxes, "Not empty disc!"));
    EXPECT_EQ(engine_->count(), 1);

    // A written CD-RW: erased after the question, then written without another probe.
    engine_->add(ScriptedEngine::probe(true, false, false));
    ScriptedJob blank;
    blank.lines = { { logINFO, "Blanking disk..." } };
    blank.progress = { CdrProgress { 6, 0, 0, 0, 500, 0 } };
    engine_->add(blank);
    engine_->add(ScriptedJob {});
    dlg_->OnBurn();
    ASSERT_TRUE(waitForBox(boxes, "Burn S/VCD success!"));
    auto shown = boxes.boxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].text, "Not empty but Rewritable disc!\nErase it?");
    EXPECT_EQ(shown[1].caption, "warnning");
    EXPECT_EQ(shown[1].type & MB_TYPEMASK, (UINT)MB_OKCANCEL);
    auto jobs = engine_->jobs();
    ASSERT_EQ(jobs.size(), 4u);
    EXPECT_EQ(jobs[2].operation, BLANK);
    EXPECT_EQ(jobs[2].blankMode, 1);
    EXPECT_EQ(jobs[3].operation, WRITE);
}

TEST_F(DiscJobs, AFailedWriteIsRetriedWithTheSameImage)
{
    addMovies();
    std::vector<fs::file_time_type> stamps;
    auto stamp = [&](CdrJob* job) { stamps.push_back(fs::last_write_time(job->dataFile)); };
    engine_->add(ScriptedEngine::probe(false, true, false));
    ScriptedJob failing;
    failing.action = stamp;
    failing.lines = { { logERR, "Write error: medium error" } };
    failing.result = 1;
    engine_->add(failing);
    engine_->add(ScriptedEngine::probe(false, true, false));
    ScriptedJob second;
    second.action = stamp;
    engine_->add(second);
    platform::ScriptedMessageBoxes boxes({ IDOK });
    dlg_->OnBurn();
    ASSERT_TRUE(waitForBox(boxes, "Burn S/VCD success!"));
    EXPECT_EQ(texts(boxes),
        (std::vector<std::string> { "Burn S/VCD failured!\nTry again?", "Burn S/VCD success!" }));
    auto files = engine_->tocFiles();
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[1], files[3]);
    ASSERT_EQ(stamps.size(), 2u);
    EXPECT_EQ(stamps[0], stamps[1]); // not built again
    EXPECT_TRUE(idle());
    EXPECT_FALSE(fs::exists(image("bin")));
}

TEST_F(DiscJobs, DecliningTheRetryDeletesOnlyAnImageNobodyAskedFor)
{
    addMovies();
    // Burn: the image goes.
    engine_->add(ScriptedEngine::probe(false, true, false));
    engine_->add(ScriptedJob { {}, {}, 1, nullptr });
    platform::ScriptedMessageBoxes boxes({ IDCANCEL, IDCANCEL });
    dlg_->OnBurn();
    ASSERT_TRUE(waitForBox(boxes, "Burn S/VCD failured!\nTry again?"));
    EXPECT_TRUE(idle());
    EXPECT_FALSE(fs::exists(image("cue")));

    // Burn and save: the chosen image stays, and a retry reuses it without asking again.
    const std::string cue = files_.file("holiday.cue");
    mfc_testing::scriptFileDialogs({ { files_.file("holiday") } });
    engine_->add(ScriptedEngine::probe(false, true, false));
    engine_->add(ScriptedJob { {}, {}, 1, nullptr });
    engine_->add(ScriptedEngine::probe(false, true, false));
    engine_->add(ScriptedJob { {}, {}, 1, nullptr });
    platform::ScriptedMessageBoxes again({ IDOK, IDCANCEL });
    dlg_->OnBurnAndSaveImage();
    ASSERT_TRUE(pumpUntil([&] { return again.boxes().size() == 2; }, 60000));
    EXPECT_TRUE(idle());
    auto files = engine_->tocFiles();
    ASSERT_EQ(files.size(), 6u);
    EXPECT_EQ(files[3], cue);
    EXPECT_EQ(files[5], cue);
    EXPECT_TRUE(fs::exists(cue));
    EXPECT_TRUE(fs::exists(files_.file("holiday.bin")));
}

TEST_F(DiscJobs, EraseAndDiscInformation)
{
    struct Case {
        ScriptedJob probe;
        const char* box;
        const char* caption;
        bool blanks;
    };
    const Case cases[] = {
        { ScriptedEngine::probe(true, false, true), "Erasing success!", "Erase", true },
        { ScriptedEngine::probe(true, true, false), "It is already an empty disc!", "Erase", false },
        { ScriptedEngine::probe(false, false, false), "It is not a Rewritable disc!", "warning", false },
        { ScriptedEngine::noDisc(), "No disc in the device!", "error", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        const int before = engine_->count();
        engine_->add(c.probe);
        if (c.blanks)
            engine_->add(ScriptedJob {});
        platform::ScriptedMessageBoxes boxes;
        dlg_->OnErase();
        ASSERT_TRUE(waitForBox(boxes, c.box));
        EXPECT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, c.caption);
        EXPECT_EQ(engine_->count() - before, c.blanks ? 2 : 1);
        EXPECT_TRUE(idle());
    }

    engine_->add(ScriptedEngine::probe(true, true, false));
    platform::ScriptedMessageBoxes boxes;
    dlg_->OnDiscInfo();
    ASSERT_TRUE(pumpUntil([&] { return !boxes.boxes().empty(); }));
    EXPECT_EQ(boxes.boxes()[0].caption, "Disc information");
    EXPECT_EQ(boxes.boxes()[0].text,
        "\n            Rewritable   : yes                        \n\n"
        "            Empty          : yes                        \n\n"
        "            Appendable : no                        \n\n");

    // Lines that never tell the state end with a message too.
    ScriptedJob silent;
    silent.lines = { { logINFO, "Inserted disk" } };
    engine_->add(silent);
    platform::ScriptedMessageBoxes unread;
    dlg_->OnDiscInfo();
    ASSERT_TRUE(pumpUntil([&] { return !unread.boxes().empty(); }));
    EXPECT_EQ(unread.boxes()[0].caption, "error");
}

TEST_F(DiscJobs, ImageFromDiscAndCopy)
{
    engine_->add(ScriptedEngine::probe(false, false, false));
    engine_->add(ScriptedJob {});
    mfc_testing::scriptFileDialogs({ { files_.file("disc") } });
    platform::ScriptedMessageBoxes boxes;
    dlg_->OnGenerateImageFromDisc();
    ASSERT_TRUE(waitForBox(boxes, "Generate image file from disc success!"));
    auto jobs = engine_->jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[1].operation, READ_CD);
    EXPECT_EQ(jobs[1].paranoiaMode, 3);
    EXPECT_EQ(jobs[1].session, 1);
    EXPECT_EQ(jobs[1].fifoBuffers, 0);
    EXPECT_EQ(engine_->tocFiles()[1], files_.file("disc.toc"));
    EXPECT_TRUE(idle());

    // Copy from drive 1 to drive 2: probe both, read the source, write the destination.
    int readAddress = -1, writeAddress = -1;
    engine_->add(ScriptedEngine::probe(false, false, false));
    engine_->add(ScriptedEngine::probe(false, true, false));
    ScriptedJob read;
    read.action = [&](CdrJob* job) { readAddress = job->devices->source->address; };
    engine_->add(read);
    ScriptedJob write;
    write.action = [&](CdrJob* job) { writeAddress = job->devices->recorder->address; };
    engine_->add(write);
    platform::ScriptedMessageBoxes copyBoxes;
    dlg_->copySource = 1;
    dlg_->copyDestination = 2;
    dlg_->copyKeepImage = FALSE;
    dlg_->StartCopy();
    ASSERT_TRUE(waitForBox(copyBoxes, "Burn S/VCD success!"));
    EXPECT_EQ(readAddress, dlg_->deviceTable[1][0].address);
    EXPECT_EQ(writeAddress, dlg_->deviceTable[2][1].address);
    auto files = engine_->tocFiles();
    EXPECT_EQ(files[4], ImageFolder() + "Morvell.toc");
    EXPECT_EQ(files[5], ImageFolder() + "Morvell.toc");
}

TEST_F(DiscJobs, ImageFromTheListAndImagerFailures)
{
    addMovies();
    mfc_testing::scriptFileDialogs({ { files_.file("list.CUE") } });
    platform::ScriptedMessageBoxes boxes;
    dlg_->OnGenerateImageFromList();
    ASSERT_EQ(texts(boxes).size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Make image file");
    EXPECT_EQ(boxes.boxes()[0].text,
        "Generate image file success,save file at:\n" + files_.file("list.CUE") + "               ");
    EXPECT_TRUE(fs::exists(files_.file("list.CUE")));
    EXPECT_TRUE(fs::exists(files_.file("list.bin")));
    EXPECT_EQ(engine_->count(), 0);

    // A movie vcdxbuild cannot take: the imager's failure, and no half image.
    const std::string junk = files_.write("junk.mpg", std::string(5000, 'x'));
    platform::ScriptedMessageBoxes failing({ IDYES });
    dlg_->AddMovieFile(2, junk.c_str());
    mfc_testing::scriptFileDialogs({ { files_.file("broken") } });
    dlg_->OnGenerateImageFromList();
    auto shown = texts(failing);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "dll errors.");
    EXPECT_FALSE(fs::exists(files_.file("broken.cue")));
    EXPECT_FALSE(fs::exists(files_.file("broken.bin")));
    EXPECT_TRUE(dlg_->IsWindowEnabled());
}

TEST_F(DiscJobs, ProgressLinesOfAWrite)
{
    // Messages handed to the window directly, as the log thread sends them.
    platform::ScriptedMessageBoxes boxes;
    dlg_->currentOperation = WRITE;
    dlg_->writeDialog = new CWriteProgressDlg;
    dlg_->writeDialog->Open();
    auto info = [&](int level, const char* text) {
        CdrLogText line { "Test::write", text };
        dlg_->SendMessage(WM_CDR_LOG, (WPARAM)level, (LPARAM)&line);
    };
    auto status = [&] {
        CString s;
        dlg_->writeDialog->m_status.GetWindowText(s);
        return std::string(s);
    };
    info(logINFO, "Turning BURN-Proof on");
    EXPECT_EQ(status(), "Turning BURN-Proof on...");
    info(logINFO, "A line of thirty-five characters...");
    EXPECT_EQ(status(), "Turning BURN-Proof on...");
    CdrProgress p { 4, 2, 1, 500, 250, 87 };
    dlg_->SendMessage(WM_CDR_LOG, logPROGRESS, (LPARAM)&p);
    EXPECT_EQ(dlg_->progressPrefix, "Writing tracks,");
    EXPECT_EQ(dlg_->writeDialog->m_trackBar.GetPos(), 50);
    EXPECT_EQ(dlg_->writeDialog->m_totalBar.GetPos(), 25);
    info(logPROGRESS_TEXT, "Wrote 12 of 30 MB");
    EXPECT_EQ(status(), "Writing tracks, 12 of 30 MB");
    info(logPROGRESS_TEXT, "Wro"); // shorter than the prefix the engine writes
    EXPECT_EQ(status(), "Writing tracks, ");
    CdrProgress same { 4, 2, 1, 900, 450, 87 };
    dlg_->SendMessage(WM_CDR_LOG, logPROGRESS, (LPARAM)&same);
    EXPECT_EQ(dlg_->writeDialog->m_trackBar.GetPos(), 90);
    CdrProgress leadOut { 5, 2, 170, 0, 990, 0 };
    dlg_->SendMessage(WM_CDR_LOG, logPROGRESS, (LPARAM)&leadOut);
    EXPECT_EQ(dlg_->progressPrefix, "Writing LEAD-OUT,");
    dlg_->SendMessage(WM_CDR_LOG, logINFO, 0); // a null record
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(DiscJobs, AProbeIsDecidedAfterItsOwnFinishedNotice)
{
    // The finished notice may be handled before the last line arrives: the decision waits
    // for the posted notice, and a notice of an older job is ignored.
    platform::ScriptedMessageBoxes boxes;
    dlg_->intent = DISK_INFO;
    dlg_->currentOperation = DISK_INFO;
    dlg_->postedJobs = 7;
    auto line = [&](const char* text) {
        CdrLogText l { "Test::probe", text };
        dlg_->SendMessage(WM_CDR_LOG, logINFO, (LPARAM)&l);
    };
    line("CD-RW                : yes");
    dlg_->finishedSerial = 6; // an older job's notice
    dlg_->SendMessage(WM_CDR_LOG, logFINISHED, 0);
    dlg_->finishedSerial = 7;
    dlg_->SendMessage(WM_CDR_LOG, logFINISHED, 0);
    line("CD-R empty           : yes"); // after the notice, before it is acted on
    pump();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
        "\n            Rewritable   : yes                        \n\n"
        "            Empty          : yes                        \n\n"
        "            Appendable : no                        \n\n");
}

} // namespace
