// The disc jobs against a scripted engine: the probe's decisions, the burn road with the
// real imager, retries, erasing, disc information, reading and copying, and the order of
// the engine's messages.
#include "MorvellTestSupport.h"
#include "resources/morvell/resource.h"
#include "testing/ShellCommands.h"
#include "videocd/dialogs/Dialogs.h"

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

// Runs the main dialog against fake drives and a scripted engine. A test queues the engine's jobs
// in the order the program will ask for them, sends a command, waits for the message box that ends
// it, and then compares the recorded jobs and the files on disk.
class DiscJobs : public ProgramFixture
{
protected:
    // Movies long enough for a track each (four seconds), made once.
    static void SetUpTestSuite()
    {
        // The tests of the suite share this folder, so one that deletes a movie has to work on a
        // copy, as the test with "gone.mpg" does.
        movies_ = new TempDir;
        for (const char* target : { "pal-vcd", "ntsc-vcd" })
            ASSERT_FALSE(makeMovie(movies_->file(std::string(target) + ".mpg"), target, 4).empty()) << target;
    }
    static void TearDownTestSuite()
    {
        delete movies_;
        // googletest can set the suite up again when tests are repeated; a null pointer then shows
        // that nothing is held.
        movies_ = nullptr;
    }
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // Two drives, because the copy test reads in the first and writes in the second. Drives
        // and engine are in place before the dialog opens.
        drives_ = std::make_unique<FakeDrives>(
            std::vector<std::pair<std::string, int>> { { "RW-A", 1 }, { "RW-B", 1 } });
        engine_ = std::make_unique<ScriptedEngine>();
        dlg_ = openMain();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the dialog goes first, while the engine and the drives it works
        // with still exist.
        closeMain(dlg_);
        engine_.reset();
        drives_.reset();
        ProgramFixture::TearDown();
    }
    void addMovies()
    {
        dlg_->AddMovieFile(0, movies_->file("pal-vcd.mpg").c_str());
        dlg_->AddMovieFile(1, movies_->file("ntsc-vcd.mpg").c_str());
    }
    // Waits for a box with this text; false when it did not come.
    bool waitForBox(platform::ScriptedMessageBoxes& boxes, const std::string& text, int ms = 60000)
    {
        // The whole text has to match, and every box recorded so far is looked at: a text that was
        // already shown ends the wait at once. Where the same text is due twice, count the boxes
        // instead.
        return pumpUntil(
            [&] {
                auto t = texts(boxes);
                return std::find(t.begin(), t.end(), text) != t.end();
            },
            ms);
    }
    bool idle()
    {
        // The program is at rest when the main window takes input again and neither the write nor
        // the step dialog is left. The tests wait for this before they look for deleted files,
        // since a message box alone does not show that the clean-up is over.
        return pumpUntil(
            [&] { return dlg_->IsWindowEnabled() && !dlg_->WriteDialog() && !dlg_->StepDialog(); });
    }
    // The image that a burn builds beside the program when the user chose no name; `ext` comes
    // without its dot, as in "cue" or "bin".
    std::string image(const char* ext) { return GetExeFolder() + "QuorrelBurner." + ext; }

    std::unique_ptr<FakeDrives> drives_;
    std::unique_ptr<ScriptedEngine> engine_;
    std::unique_ptr<CVqCDRDlg> dlg_;
    // googletest makes a new fixture object for each test, so this folder is private to one test,
    // unlike the movies.
    TempDir files_;
    static TempDir* movies_;
};

TempDir* DiscJobs::movies_ = nullptr;

TEST_F(DiscJobs, BurnOntoABlankDisc)
{
    addMovies();
    // The three flags are rewritable, empty and appendable, in the order in which the disc
    // information box lists them. This is a blank CD-R.
    engine_->add(ScriptedEngine::probe(false, true, false));
    ScriptedJob write;
    bool imagePresent = false;
    std::string cueText;
    // The image is deleted after the burn, so its files can be looked at only while the write job
    // runs. The findings go into locals that are checked once the box has come.
    write.action = [&](CdrJob* job) {
        imagePresent = fs::exists(job->tocFile) && fs::exists(job->dataFile);
        cueText = TempDir::read(job->tocFile);
    };
    write.lines = { { logINFO, "Starting write at speed 8..." } };
    engine_->add(write);
    // Has to exist before the command is sent, so that the boxes are recorded and answered by the
    // script.
    platform::ScriptedMessageBoxes boxes;
    press(*dlg_, IDC_BURN);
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
    EXPECT_EQ(jobs[1].overburn, 0); // the engine refuses an image longer than the disc
    EXPECT_EQ(jobs[1].verbosity, 1);
    // tocFiles() runs in step with jobs(): entry 0 belongs to the probe and entry 1 to the write.
    EXPECT_EQ(engine_->tocFiles()[1], image("cue"));
    EXPECT_TRUE(imagePresent);
    EXPECT_NE(cueText.find("QuorrelBurner.bin"), std::string::npos) << cueText;
    // The image beside the program is gone, and so is the temporary description.
    EXPECT_TRUE(idle());
    EXPECT_FALSE(fs::exists(image("cue")));
    EXPECT_FALSE(fs::exists(image("bin")));
    // The path is kept after the file has gone. Without this check an empty path would make the
    // next one pass for the wrong reason.
    EXPECT_FALSE(dlg_->XmlPath().empty());
    EXPECT_FALSE(fs::exists(dlg_->XmlPath()));
}

TEST_F(DiscJobs, BurnOntoWrittenDiscs)
{
    addMovies();
    // A written CD-R: refused.
    engine_->add(ScriptedEngine::probe(false, false, true));
    // One set of boxes covers both burns, with an answer for each of the three boxes: the refusal,
    // the erase question and the success.
    platform::ScriptedMessageBoxes boxes({ IDOK, IDOK, IDOK });
    press(*dlg_, IDC_BURN);
    ASSERT_TRUE(waitForBox(boxes, "Not empty disc!"));
    // The refusal comes right after the probe: no write job was started.
    EXPECT_EQ(engine_->count(), 1);

    // A written CD-RW: erased after the question, then written without another probe.
    engine_->add(ScriptedEngine::probe(true, false, false));
    ScriptedJob blank;
    blank.lines = { { logINFO, "Blanking disk..." } };
    blank.progress = { CdrProgress { 6, 0, 0, 0, 500, 0 } };
    engine_->add(blank);
    // An empty script stands for a job that says nothing and succeeds; here it is the write.
    engine_->add(ScriptedJob {});
    press(*dlg_, IDC_BURN);
    ASSERT_TRUE(waitForBox(boxes, "Burn S/VCD success!"));
    auto shown = boxes.boxes();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].text, "Not empty but Rewritable disc!\nErase it?");
    EXPECT_EQ(shown[1].caption, "warnning");
    EXPECT_EQ(shown[1].type & MB_TYPEMASK, (UINT)MB_OKCANCEL);
    auto jobs = engine_->jobs();
    // The list goes on from the first burn: its probe, then the second probe, the erase and the
    // write. That the write follows the erase directly shows that the disc is not probed again.
    ASSERT_EQ(jobs.size(), 4u);
    EXPECT_EQ(jobs[2].operation, BLANK);
    EXPECT_EQ(jobs[2].blankMode, 1);
    EXPECT_EQ(jobs[3].operation, WRITE);
}

TEST_F(DiscJobs, AFailedWriteIsRetriedWithTheSameImage)
{
    addMovies();
    std::vector<fs::file_time_type> stamps;
    // Notes when the data file was last changed, at the moment of each write. Equal times mean
    // that the retry used the same file.
    auto stamp = [&](CdrJob* job) { stamps.push_back(fs::last_write_time(job->dataFile)); };
    engine_->add(ScriptedEngine::probe(false, true, false));
    ScriptedJob failing;
    failing.action = stamp;
    failing.lines = { { logERR, "Write error: medium error" } };
    // A result other than 0 makes the job a failure, and the error line above becomes the reason
    // in the question.
    failing.result = 1;
    engine_->add(failing);
    // The retry starts with a probe of its own, since the disc may have been changed in the
    // meantime; so the queue needs a second probe before the second write.
    engine_->add(ScriptedEngine::probe(false, true, false));
    ScriptedJob second;
    second.action = stamp;
    engine_->add(second);
    platform::ScriptedMessageBoxes boxes({ IDOK });
    press(*dlg_, IDC_BURN);
    ASSERT_TRUE(waitForBox(boxes, "Burn S/VCD success!"));
    // The engine's reason comes with the question.
    EXPECT_EQ(texts(boxes),
        (std::vector<std::string> {
            "Burn S/VCD failured!\nWrite error: medium error\nTry again?", "Burn S/VCD success!" }));
    auto files = engine_->tocFiles();
    // Probe, write, probe, write: entries 1 and 3 are the two writes.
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
    // No lines, no progress, result 1: a failure without a reason, so the question has nothing
    // between its first line and "Try again?".
    engine_->add(ScriptedJob { {}, {}, 1, nullptr });
    platform::ScriptedMessageBoxes boxes({ IDCANCEL, IDCANCEL });
    press(*dlg_, IDC_BURN);
    ASSERT_TRUE(waitForBox(boxes, "Burn S/VCD failured!\nTry again?"));
    EXPECT_TRUE(idle());
    EXPECT_FALSE(fs::exists(image("cue")));

    // Burn and save: the chosen image stays, and a retry reuses it without asking again.
    const std::string cue = files_.file("holiday.cue");
    // One scripted choice for two writes, so the retry has to reuse the name. It is given without
    // an extension, and the sheet is expected as "holiday.cue".
    mfc_testing::scriptFileDialogs({ { files_.file("holiday") } });
    engine_->add(ScriptedEngine::probe(false, true, false));
    engine_->add(ScriptedJob { {}, {}, 1, nullptr });
    engine_->add(ScriptedEngine::probe(false, true, false));
    engine_->add(ScriptedJob { {}, {}, 1, nullptr });
    platform::ScriptedMessageBoxes again({ IDOK, IDCANCEL });
    sendCommand(*dlg_, ID_CMD_BURN_AND_SAVE_IMAGE);
    // Both boxes carry the same question, so a wait for the text would end at the first one; the
    // number of boxes tells when the second has come.
    ASSERT_TRUE(pumpUntil([&] { return again.boxes().size() == 2; }, 60000));
    EXPECT_TRUE(idle());
    auto files = engine_->tocFiles();
    // Two jobs from the first burn and four from this one, which puts its writes at 3 and 5.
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
    // The first disc is appendable but not empty and is still erased. The other three end after
    // the probe, each with a message of its own.
    const Case cases[] = {
        { ScriptedEngine::probe(true, false, true), "Erasing success!", "Erase", true },
        { ScriptedEngine::probe(true, true, false), "It is already an empty disc!", "Erase", false },
        { ScriptedEngine::probe(false, false, false), "It is not a Rewritable disc!", "warning", false },
        { ScriptedEngine::noDisc(), "No disc in the device!", "error", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        // The engine's count runs on over the cases, so each case is measured by the difference: 2
        // with an erase, 1 without.
        const int before = engine_->count();
        engine_->add(c.probe);
        if (c.blanks)
            engine_->add(ScriptedJob {});
        platform::ScriptedMessageBoxes boxes;
        press(*dlg_, IDC_ERASE);
        ASSERT_TRUE(waitForBox(boxes, c.box));
        EXPECT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, c.caption);
        EXPECT_EQ(engine_->count() - before, c.blanks ? 2 : 1);
        EXPECT_TRUE(idle());
    }

    engine_->add(ScriptedEngine::probe(true, true, false));
    platform::ScriptedMessageBoxes boxes;
    press(*dlg_, IDC_DISC_INFO);
    ASSERT_TRUE(pumpUntil([&] { return !boxes.boxes().empty(); }));
    EXPECT_EQ(boxes.boxes()[0].caption, "Disc information");
    // The comparison takes in the blanks and line breaks that lay out the box, so a change of the
    // layout has to be made here too.
    EXPECT_EQ(boxes.boxes()[0].text,
        "\n            Rewritable   : yes                        \n\n"
        "            Empty          : yes                        \n\n"
        "            Appendable : no                        \n\n");

    // Lines that never tell the state end with a message too.
    ScriptedJob silent;
    silent.lines = { { logINFO, "Inserted disk" } };
    engine_->add(silent);
    platform::ScriptedMessageBoxes unread;
    press(*dlg_, IDC_DISC_INFO);
    ASSERT_TRUE(pumpUntil([&] { return !unread.boxes().empty(); }));
    EXPECT_EQ(unread.boxes()[0].caption, "error");
}

// "No disc" only when the drive says so: error lines beside a disc's state do not hide it, and
// a probe that failed otherwise shows what the drive and the engine said.
TEST_F(DiscJobs, NoDiscIsSaidOnlyWhenTheDriveSaysSo)
{
    // A rewritable disc whose state is fully reported. The error line goes to the front, so it
    // arrives before the state, and the erase must still go ahead.
    ScriptedJob withError = ScriptedEngine::probe(true, false, true);
    withError.lines.insert(withError.lines.begin(), { logERR, "Cannot read disc toc." });
    ScriptedJob broken;
    broken.lines = { { logERR, "Cannot setup device \"VENDOR, RW-A\"." } };
    broken.result = 1;
    // What the drive reports is set on the job itself and not in its lines. Sense key 4 and code
    // 0x44 come back in the message as "(4/44/00)", followed by the engine's own line.
    broken.action = [](CdrJob* job) {
        job->failure.command = true;
        job->failure.sense = true;
        job->failure.senseKey = 4;
        job->failure.asc = 0x44;
    };
    ScriptedJob silent;
    silent.lines = { { logERR, "Cannot setup device." } };
    silent.result = 1;
    // No sense data this time: the timeout alone has to lead to the sentence that the drive did
    // not answer.
    silent.action = [](CdrJob* job) {
        job->failure.command = true;
        job->failure.timedOut = true;
    };
    struct Case {
        const char* what;
        ScriptedJob probe;
        bool blanks;
        std::string box;
    } cases[] = {
        { "an error line beside the state", withError, true, "Erasing success!" },
        { "a hardware error", broken, false,
            "The state of the disc in the device could not be read!\nThe drive reports: Hardware Error, "
            "internal "
            "target failure (4/44/00).\nCannot setup device \"VENDOR, RW-A\"." },
        { "no answer", silent, false,
            "The state of the disc in the device could not be read!\nThe drive did not answer in "
            "time.\nCannot "
            "setup device." },
        { "no disc", ScriptedEngine::noDisc(), false, "No disc in the device!" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine_->add(c.probe);
        if (c.blanks)
            engine_->add(ScriptedJob {});
        platform::ScriptedMessageBoxes boxes;
        press(*dlg_, IDC_ERASE);
        // Waits for any box and not for the expected one, so a wrong message fails in the
        // comparison below and not by running into the time limit.
        ASSERT_TRUE(pumpUntil([&] { return !boxes.boxes().empty(); }));
        EXPECT_TRUE(idle());
        // Handles what is still in the queue, so that a second box that comes late is caught by
        // the comparison of the whole list.
        pump();
        EXPECT_EQ(texts(boxes), std::vector<std::string> { c.box });
    }
}

TEST_F(DiscJobs, ImageFromDiscAndCopy)
{
    // The disc to be read: a written CD-R, neither empty nor appendable. The second script is the
    // reading job.
    engine_->add(ScriptedEngine::probe(false, false, false));
    engine_->add(ScriptedJob {});
    mfc_testing::scriptFileDialogs({ { files_.file("disc") } });
    platform::ScriptedMessageBoxes boxes;
    sendCommand(*dlg_, ID_CMD_IMAGE_FROM_DISC);
    ASSERT_TRUE(waitForBox(boxes, "Generate image file from disc success!"));
    auto jobs = engine_->jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[1].operation, READ_CD);
    EXPECT_EQ(jobs[1].paranoiaMode, 3);
    EXPECT_EQ(jobs[1].session, 1);
    EXPECT_EQ(jobs[1].fifoBuffers, 0);
    // The name was chosen without an extension. An image read from a disc is described by a toc
    // file, where one built from the movie list has a CUE sheet.
    EXPECT_EQ(engine_->tocFiles()[1], files_.file("disc.toc"));
    EXPECT_TRUE(idle());

    // Copy from drive 1 to drive 2: probe both, read the source, write the destination.
    int readAddress = -1, writeAddress = -1;
    // The scripts follow the order of the copy: the source disc, which is written, then the
    // destination disc, which is empty, then the read and the write.
    engine_->add(ScriptedEngine::probe(false, false, false));
    engine_->add(ScriptedEngine::probe(false, true, false));
    ScriptedJob read;
    // The address is copied out while the job runs, so the test does not depend on the job's
    // device list afterwards.
    read.action = [&](CdrJob* job) { readAddress = job->devices->source->address; };
    engine_->add(read);
    ScriptedJob write;
    write.action = [&](CdrJob* job) { writeAddress = job->devices->recorder->address; };
    engine_->add(write);
    platform::ScriptedMessageBoxes copyBoxes;
    dlg_->StartCopy(CopyChoice { 1, 2, false, {} });
    ASSERT_TRUE(waitForBox(copyBoxes, "Burn S/VCD success!"));
    EXPECT_EQ(readAddress, dlg_->Drives().entry(1, 0).address);
    EXPECT_EQ(writeAddress, dlg_->Drives().entry(2, 1).address);
    auto files = engine_->tocFiles();
    // Entries 0 and 1 are from the image above, 2 and 3 are the probes. The read and the write
    // must name the same toc file, as the one makes what the other burns.
    EXPECT_EQ(files[4], ImageFolder() + "Morvell.toc");
    EXPECT_EQ(files[5], ImageFolder() + "Morvell.toc");
}

// "Burn from image file" with the image's data file chosen writes the image of its CUE or
// toc file beside it; a data file with none beside it is said so and the dialog shows again.
TEST_F(DiscJobs, ChoosingTheDataFileOfAnImageBurnsTheSheetBesideIt)
{
    const std::string cue = files_.write("img.cue", "FILE \"img.bin\" BINARY\n"),
                      bin = files_.write("img.bin", "");
    // The extension in capitals checks that the toc file is found whatever its case, and
    // "lone.BIN" checks the same for a data file.
    const std::string toc = files_.write("disc.TOC", "CD_DA\n"), data = files_.write("disc.data", "");
    const std::string lone = files_.write("lone.BIN", "");
    const struct {
        std::string chosen, sheet;
    } cases[] = { { bin, cue }, { data, toc } };
    for (const auto& c : cases) {
        engine_->add(ScriptedEngine::probe(false, true, false));
        engine_->add(ScriptedJob {});
        mfc_testing::scriptFileDialogs({ { c.chosen } });
        platform::ScriptedMessageBoxes boxes;
        const int before = engine_->count();
        sendCommand(*dlg_, ID_CMD_BURN_FROM_IMAGE);
        ASSERT_TRUE(waitForBox(boxes, "Burn S/VCD success!")) << ::testing::PrintToString(texts(boxes));
        ASSERT_TRUE(idle());
        const auto files = engine_->tocFiles();
        // One entry for each job, and a case adds two: the probe and the write.
        ASSERT_EQ(files.size(), size_t(before + 2));
        EXPECT_EQ(files.back(), c.sheet);
        EXPECT_EQ(engine_->jobs().back().operation, WRITE);
        EXPECT_TRUE(fs::exists(c.chosen)); // the user's image stays
    }

    // Two answers: the lone data file, then an empty choice, which ends the command when the
    // dialog shows again.
    mfc_testing::scriptFileDialogs({ { lone }, {} });
    platform::ScriptedMessageBoxes boxes;
    const int before = engine_->count();
    sendCommand(*dlg_, ID_CMD_BURN_FROM_IMAGE);
    pump();
    EXPECT_EQ(texts(boxes),
        std::vector<std::string> { "File " + lone + " is the data of an image: the CUE file of its name ("
            + files_.file("lone.cue") + ") is not there.\nChoose the image's CUE file." });
    EXPECT_EQ(mfc_testing::fileDialogCalls().size(), 2u);
    // The refusal comes before any probe, so the engine has seen nothing.
    EXPECT_EQ(engine_->count(), before);
}

TEST_F(DiscJobs, ImageFromTheListAndImagerFailures)
{
    addMovies();
    // An extension typed in capitals is kept as it stands and gets no second one, while the data
    // file beside it is "list.bin".
    mfc_testing::scriptFileDialogs({ { files_.file("list.CUE") } });
    platform::ScriptedMessageBoxes boxes;
    sendCommand(*dlg_, ID_CMD_IMAGE_FROM_LIST);
    // There is no wait here: the image is finished and the box shown by the time the command
    // returns.
    ASSERT_EQ(texts(boxes).size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Make image file");
    EXPECT_EQ(boxes.boxes()[0].text,
        "Generate image file success,save file at:\n" + files_.file("list.CUE") + "               ");
    EXPECT_TRUE(fs::exists(files_.file("list.CUE")));
    EXPECT_TRUE(fs::exists(files_.file("list.bin")));
    // An image from the list needs no drive, so no engine job may run, not even a probe.
    EXPECT_EQ(engine_->count(), 0);

    // A movie vcdxbuild cannot take: the imager's failure, and no half image.
    const std::string junk = files_.write("junk.mpg", std::string(5000, 'x'));
    // The answer is for a question that comes up when the file is added; the imager's failure is
    // therefore the second box.
    platform::ScriptedMessageBoxes failing({ IDYES });
    dlg_->AddMovieFile(2, junk.c_str());
    mfc_testing::scriptFileDialogs({ { files_.file("broken") } });
    sendCommand(*dlg_, ID_CMD_IMAGE_FROM_LIST);
    auto shown = texts(failing);
    ASSERT_EQ(shown.size(), 2u);
    // The imager's own words, after the name of the movie they are about.
    EXPECT_EQ(shown[1].rfind(junk + ": input mpeg stream has been deemed invalid", 0), 0u) << shown[1];
    // Neither the sheet nor the data file may be left behind, because a half-made image could
    // later be chosen for a burn.
    EXPECT_FALSE(fs::exists(files_.file("broken.cue")));
    EXPECT_FALSE(fs::exists(files_.file("broken.bin")));
    EXPECT_TRUE(dlg_->IsWindowEnabled());

    // A name the imager cannot write into the CUE sheet: its reason, not only "missing or bad
    // parameters.".
    dlg_->RemoveMovie(2);
    platform::ScriptedMessageBoxes quoted;
    // The FILE line of a CUE sheet puts the name between double quotes, so a quote within the name
    // would end it early. With the bad movie removed, the name is the one thing wrong.
    mfc_testing::scriptFileDialogs({ { files_.file("say \"cheese\"") } });
    sendCommand(*dlg_, ID_CMD_IMAGE_FROM_LIST);
    ASSERT_EQ(texts(quoted).size(), 1u);
    EXPECT_EQ(quoted.boxes()[0].text,
        "the name of the BIN file cannot hold a double quote or a line break: "
            + files_.file("say \"cheese\".bin"));
    EXPECT_FALSE(fs::exists(files_.file("say \"cheese\".cue")));
}

TEST(JobProgress, ProgressLinesOfAWrite)
{
    // The reports of a write in the order the log thread hands them over, and what they show.
    JobProgress progress;
    progress.start();
    std::string status;
    int trackBar = -1, totalBar = -1;
    // A view carries just the fields that change, and the rest keep their last value. The three
    // locals therefore hold what the dialog would show after each report.
    auto show = [&](const JobProgress::View& v) {
        if (v.status)
            status = *v.status;
        if (v.trackBar)
            trackBar = *v.trackBar;
        if (v.totalBar)
            totalBar = *v.totalBar;
    };
    // A short line becomes the status with three dots added. The next line, 35 characters long, is
    // too long to show and leaves the status as it was.
    show(progress.writeLine("Turning BURN-Proof on"));
    EXPECT_EQ(status, "Turning BURN-Proof on...");
    show(progress.writeLine("A line of thirty-five characters..."));
    EXPECT_EQ(status, "Turning BURN-Proof on...");
    // The fourth and fifth numbers are thousandths of the track and of the whole: 500 moves the
    // track bar to 50 and 250 the total bar to 25.
    CdrProgress p { 4, 2, 1, 500, 250, 87 };
    show(progress.progress(p, WRITE));
    EXPECT_EQ(progress.progressPrefix(), "Writing tracks,");
    EXPECT_EQ(trackBar, 50);
    EXPECT_EQ(totalBar, 25);
    // The engine's opening word "Wrote" is cut off and the rest goes behind the prefix of the
    // current phase.
    show(progress.progressText("Wrote 12 of 30 MB"));
    EXPECT_EQ(status, "Writing tracks, 12 of 30 MB");
    show(progress.progressText("Wro")); // shorter than the prefix the engine writes
    EXPECT_EQ(status, "Writing tracks, ");
    // The phase and track stay as they were; the bar has to follow the new value all the same,
    // from 50 to 90.
    CdrProgress same { 4, 2, 1, 900, 450, 87 };
    show(progress.progress(same, WRITE));
    EXPECT_EQ(trackBar, 90);
    // The first number is the phase. When it changes, a new prefix and a new status are due at
    // once, without waiting for a progress text.
    CdrProgress leadOut { 5, 2, 170, 0, 990, 0 };
    show(progress.progress(leadOut, WRITE));
    EXPECT_EQ(progress.progressPrefix(), "Writing LEAD-OUT,");
    // The long lead-in and lead-out say so while the bars stand still.
    EXPECT_EQ(status, "Writing LEAD-OUT...");
    CdrProgress leadIn { 3, 2, 0, 0, 0, 0 };
    show(progress.progress(leadIn, WRITE));
    EXPECT_EQ(status, "Writing LEAD-IN...");
    show(progress.progressText("Wrote 1 of 30 MB"));
    EXPECT_EQ(status, "Writing LEAD-IN, 1 of 30 MB");
}

TEST_F(DiscJobs, ANullRecordIsIgnored)
{
    platform::ScriptedMessageBoxes boxes;
    // The last message parameter is normally a pointer to the record. With 0 there, no level may
    // show a box or mark a disc error.
    for (int level : { logINFO, logWARN, logERR, logPROGRESS, logPROGRESS_TEXT })
        dlg_->SendMessage(WM_CDR_LOG, (WPARAM)level, 0);
    pump();
    EXPECT_TRUE(boxes.boxes().empty());
    EXPECT_FALSE(dlg_->Road().discError());
}

TEST_F(DiscJobs, AProbeIsDecidedAfterItsOwnFinishedNotice)
{
    // The finished notice may be handled before the last line arrives: the decision waits
    // for the posted notice, and a notice of an older job is ignored.
    platform::ScriptedMessageBoxes boxes;
    // The test drives the road by hand, with no engine job behind it: the step and two jobs are
    // set up here, and the lines and notices are sent as messages.
    DiscRoad& road = dlg_->Road();
    road.begin(DiscRoad::Step::DiscInfo);
    road.newJob(DISK_INFO, nullptr); // an older job
    road.newJob(DISK_INFO, nullptr); // the job that runs
    auto line = [&](const char* text) {
        // The record lives on the stack of this helper. That is enough because SendMessage returns
        // only after the dialog has handled the message.
        CdrLogText l { "Test::probe", text };
        dlg_->SendMessage(WM_CDR_LOG, logINFO, (LPARAM)&l);
    };
    line("CD-RW                : yes");
    *road.finishedSerial() = road.serial() - 1; // the older job's notice
    // The serial belongs to the job before, so the notice must be ignored. Acting on it would
    // decide with one line read and the emptiness still unknown.
    dlg_->SendMessage(WM_CDR_LOG, logFINISHED, 0);
    *road.finishedSerial() = road.serial();
    // Now the serial fits, but the decision is only posted, so the line sent next still counts.
    // pump() then lets the decision run, and a single box shows both answers.
    dlg_->SendMessage(WM_CDR_LOG, logFINISHED, 0);
    line("CD-R empty           : yes"); // after the notice, before it is acted on
    pump();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text,
        "\n            Rewritable   : yes                        \n\n"
        "            Empty          : yes                        \n\n"
        "            Appendable : no                        \n\n");
}

// The lines of a probe of an empty CD-R that holds `blocks`.
ScriptedJob probeWithCapacity(const char* capacity)
{
    ScriptedJob j = ScriptedEngine::probe(false, true, false);
    // Puts the capacity among the lines of the state, after the first two; the script must hold at
    // least that many for the position to exist.
    j.lines.insert(j.lines.begin() + 2, { logINFO, std::string("Total Capacity       : ") + capacity });
    return j;
}

TEST_F(DiscJobs, MoviesThatCannotMakeTheDiscAreRefusedBeforeImaging)
{
    const std::string gone = files_.file("gone.mpg");
    // A copy, because the case below deletes it and the movie itself is shared with the other
    // tests.
    std::filesystem::copy_file(movies_->file("pal-vcd.mpg"), gone);
    const std::string shortClip = fixture("pal-vcd.mpg"); // 0.4 seconds
    struct Case {
        const char* what;
        std::vector<std::string> movies;
        // Capacities at 75 blocks a second: 74 * 60 * 75 = 333000 is ample for two short clips,
        // while 10 * 75 = 750 is too little for the two movies of four seconds and what the disc
        // needs beside them.
        const char* capacity;
        std::string box; // the start of the message
    } cases[] = {
        { "a clip shorter than a track", { movies_->file("ntsc-vcd.mpg"), shortClip },
            "74:00:00 (333000 blocks)",
            "File " + shortClip
                + " is too short for a track of the disc:\nits track would have 254 sectors, a track needs "
                  "300 "
                  "(4 seconds)." },
        { "a movie deleted after it was added", { movies_->file("ntsc-vcd.mpg"), gone },
            "74:00:00 (333000 blocks)", "Could not find file " + gone + "." },
        { "more than the disc holds", { movies_->file("ntsc-vcd.mpg"), movies_->file("pal-vcd.mpg") },
            "00:10:00 (750 blocks, 1/1 MB)", "The movies do not fit on the disc:\nthey need at least 0:" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one dialog, so the list is emptied before each one adds its own movies.
        press(*dlg_, IDC_CLEAR_LIST);
        for (const std::string& m : c.movies)
            ASSERT_EQ(dlg_->AddMovieFile(movieList(*dlg_).GetItemCount(), m.c_str()), -1);
        // Deleted after it was added, so that adding works and the loss is noticed when the burn
        // starts.
        if (c.movies.back() == gone)
            std::filesystem::remove(gone);
        const int before = engine_->count();
        engine_->add(probeWithCapacity(c.capacity));
        platform::ScriptedMessageBoxes boxes;
        press(*dlg_, IDC_BURN);
        ASSERT_TRUE(pumpUntil([&] { return !boxes.boxes().empty(); }, 60000));
        ASSERT_TRUE(idle());
        ASSERT_EQ(boxes.boxes().size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the text begins with the expected words and leaves the exact lengths open.
        EXPECT_EQ(boxes.boxes()[0].text.rfind(c.box, 0), 0u) << boxes.boxes()[0].text;
        EXPECT_EQ(boxes.boxes()[0].caption, "error");
        EXPECT_EQ(engine_->count() - before, 1) << "nothing but the probe";
        EXPECT_FALSE(fs::exists(image("bin")));
    }
    // Both lengths are given.
    platform::ScriptedMessageBoxes boxes;
    // The two movies of the last case are still in the list; the same small disc gives the same
    // refusal, now read for its second half.
    engine_->add(probeWithCapacity("00:10:00 (750 blocks, 1/1 MB)"));
    press(*dlg_, IDC_BURN);
    ASSERT_TRUE(pumpUntil([&] { return !boxes.boxes().empty(); }, 60000));
    const std::string text = boxes.boxes()[0].text;
    EXPECT_NE(text.find(" blocks),\nthe disc holds 0:10 (750 blocks)."), std::string::npos) << text;
}

TEST_F(DiscJobs, AnImageTheEngineRefusesIsNotWrittenAgain)
{
    addMovies();
    struct Case {
        const char* what;
        // Sets the flag that tells why the engine refused. Both reasons lie in the image and not
        // in the disc or the drive, so writing the same image again would fail in the same way.
        std::function<void(CdrJob*)> why;
        std::vector<std::pair<int, std::string>> lines;
    } cases[] = {
        { "a track too short", [](CdrJob* job) { job->failure.tocRefused = true; },
            { { logERR, "Track 3: Length is shorter than 4 seconds." },
                { logERR, "Toc file \"x.cue\" is inconsistent." } } },
        { "longer than the disc", [](CdrJob* job) { job->failure.capacityExceeded = true; },
            { { logERR,
                "Length of toc (80:00:00, 360000 blocks) exceeds capacity of CD-R (74:00:00, 333000 "
                "blocks)." } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = engine_->count();
        engine_->add(ScriptedEngine::probe(false, true, false));
        ScriptedJob refused;
        refused.action = c.why;
        refused.lines = c.lines;
        refused.result = 1;
        engine_->add(refused);
        platform::ScriptedMessageBoxes boxes;
        press(*dlg_, IDC_BURN);
        ASSERT_TRUE(pumpUntil([&] { return !boxes.boxes().empty(); }, 60000));
        ASSERT_TRUE(idle());
        pump();
        ASSERT_EQ(boxes.boxes().size(), 1u);
        // The message is the failure line followed by the engine's error lines in their order,
        // with no question at the end.
        std::string expected = "Burn S/VCD failured!";
        for (auto& [level, text] : c.lines)
            expected += "\n" + text;
        EXPECT_EQ(boxes.boxes()[0].text, expected);
        EXPECT_EQ(boxes.boxes()[0].type & MB_TYPEMASK, (UINT)MB_OK) << "no retry is offered";
        EXPECT_EQ(engine_->count() - before, 2);
        // With no retry to come, the image has no further use and must be gone although the user
        // was asked nothing.
        EXPECT_FALSE(fs::exists(image("cue")));
        EXPECT_FALSE(fs::exists(image("bin")));
    }
}

TEST_F(DiscJobs, ARetryThatEndsBeforeWritingDeletesItsImage)
{
    addMovies();
    struct Case {
        const char* what;
        // The probe of the retry: the first probe finds a blank disc in all the cases, and this
        // one finds something that ends the burn.
        ScriptedJob probe;
        std::vector<int> answers; // to the retry question, then to the probe's box
        const char* box;
    } cases[] = {
        { "the CD-R is written now", ScriptedEngine::probe(false, false, false), { IDOK, IDOK },
            "Not empty disc!" },
        { "the disc was taken out", ScriptedEngine::noDisc(), { IDOK, IDOK }, "No disc in the device!" },
        { "the erase is declined", ScriptedEngine::probe(true, false, false), { IDOK, IDCANCEL },
            "Not empty but Rewritable disc!\nErase it?" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order of the jobs: a blank disc, a write that fails, then the probe that stops the
        // retry. No second write is queued, since none should be asked for.
        engine_->add(ScriptedEngine::probe(false, true, false));
        engine_->add(ScriptedJob { { { logERR, "Write error: medium error" } }, {}, 1, nullptr });
        engine_->add(c.probe);
        platform::ScriptedMessageBoxes boxes(c.answers);
        press(*dlg_, IDC_BURN);
        ASSERT_TRUE(waitForBox(boxes, c.box)) << ::testing::PrintToString(texts(boxes));
        ASSERT_TRUE(idle());
        pump();
        // The retry question and the box of the second probe, and nothing after them.
        EXPECT_EQ(texts(boxes).size(), 2u);
        // The image was kept for the retry, which ends before its write. The clean-up must
        // therefore happen on this way out too, or the files would stay beside the program.
        EXPECT_FALSE(fs::exists(image("cue")));
        EXPECT_FALSE(fs::exists(image("bin")));
    }
}

} // namespace
