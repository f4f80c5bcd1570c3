// READ_TOC, READ_CD and the early refusals of COPY_CD on a described disc, called as
// cdrEngine::Main calls them once the drives are set up.
#include "engine/core/CdrJob.h"
#include "engine/disc/Toc.h"
#include "engine/jobs/CdrEngine.h"
#include "engine/jobs/JobOperations.h"
#include "engine/read/tests/FakeDisc.h"
#include "testing/LogCapture.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using read_test::FakeDisc;
using read_test::FakeDiscDriver;
using testing_support::LogCapture;
using testing_support::TempDir;

namespace
{

// A data track (0-1000) and an audio track with a pre-gap, lead-out at 2000.
FakeDisc smallDisc()
{
    FakeDisc disc;
    disc.tracks.push_back({ 0x4, 0, 0, {}, TrackData::MODE1 });
    // The pre-gap begins at block 1000, the track proper at 1150, and an index mark lies at 1500.
    // Counted from the track's start that is a pre-gap of 150 blocks and a mark at 1500 - 1150 =
    // 350, the numbers the read-back test expects.
    disc.tracks.push_back({ 0x0, 1000, 1150, { 1500 } });
    disc.leadOut = 2000;
    return disc;
}

// Holds what one call of cdrReadDiscJob needs. The job keeps raw pointers into tocFile and
// dataFile, and run points at job and source in the same object, so a ReadJob must stay where it
// was built and not be copied. dir is declared first because both paths are made from it during
// initialisation.
struct ReadJob {
    TempDir dir;
    std::string tocFile = dir.file("disc.toc");
    std::string dataFile = dir.file("disc.bin");
    CdrJob job;
    FakeDiscDriver source;
    CdrJobRun run;

    explicit ReadJob(int operation, FakeDisc disc = smallDisc())
        : source(std::move(disc), OPT_DRV_GET_TOC_GENERIC | OPT_DRV_NO_CDTEXT_READ)
    {
        job.operation = operation;
        job.tocFile = tocFile.data();
        job.dataFile = dataFile.data();
        job.session = 1;
        job.speed = -1;
        run.job = &job;
        run.source = &source;
        // The tag the job logs under; the test with the unwritable toc file compares the last log
        // line's origin with it.
        run.where = operation == READ_CD ? "cdrEngine::Main::READ_CD" : "cdrEngine::Main::READ_TOC";
        // Marks the empty state as known while state.empty itself is left alone, so the disc
        // counts as written. RefusalsBeforeReading sets that second flag to get the refusal.
        run.sourceInfo.valid.empty = 1;
    }
    int go() { return cdrReadDiscJob(run); }
};

} // namespace

TEST(ReadJobs, ReadCdWritesTheImageAndATocFileThatReadsBack)
{
    ReadJob r(READ_CD);
    r.job.paranoiaMode = 7;
    LogCapture log;
    ASSERT_EQ(r.go(), 0) << log.dump();
    EXPECT_TRUE(log.contains("Reading toc and track data...", logDEBUG));
    EXPECT_TRUE(log.contains("Reading of toc and track data finished successfully.", logINFO));
    EXPECT_EQ(r.source.paranoiaMode(), 223); // paranoia level 7 counts as 3

    std::unique_ptr<Toc> toc(Toc::read(r.tocFile.c_str()));
    ASSERT_TRUE(toc) << TempDir::read(r.tocFile);
    ASSERT_EQ(toc->trackCount(), 2);
    EXPECT_EQ(toc->findTrackEntry(1)->track->mode(), TrackData::MODE1);
    const Track& audio = *toc->findTrackEntry(2)->track;
    EXPECT_EQ(audio.start().blocks(), 150);
    ASSERT_EQ(audio.indexCount(), 1);
    EXPECT_EQ(audio.indexMark(0).blocks(), 350);
    // The data track gives 1000 cooked blocks of 2048 bytes. The audio track gives 2000 - 1150 =
    // 850 blocks of 2352 bytes, so the 150 blocks of its pre-gap appear in the toc file but take
    // no room in the image.
    EXPECT_EQ(TempDir::read(r.dataFile).size(), 1000u * 2048 + 850u * 2352);
}

TEST(ReadJobs, ReadTocNamesFilesWithoutReadingThem)
{
    ReadJob r(READ_TOC);
    // Zero differs from the driver's own setting, so the 223 expected below would change if
    // READ_TOC applied the job's value.
    r.job.paranoiaMode = 0;
    LogCapture log;
    ASSERT_EQ(r.go(), 0) << log.dump();
    EXPECT_TRUE(log.contains("Reading toc data...", logINFO));
    EXPECT_TRUE(log.contains("Reading of toc data finished successfully.", logINFO));
    EXPECT_EQ(r.source.paranoiaMode(), 223); // READ_TOC leaves the verification alone
    EXPECT_TRUE(r.source.dataReads.empty());
    const std::string text = TempDir::read(r.tocFile);
    EXPECT_NE(text.find("disc_1"), std::string::npos) << text;
    EXPECT_NE(text.find("disc.bin"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(r.dataFile));
}

// Runs the test's body from another current folder and goes back after it.
class InFolder
{
public:
    // The old folder is saved in the initialiser, before the body changes it. The new one is
    // created first when needed, since changing into a folder that does not exist throws.
    explicit InFolder(const std::filesystem::path& folder)
        : previous_(std::filesystem::current_path())
    {
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }
    // The current folder belongs to the whole process, so it is put back here even when a failed
    // ASSERT leaves the test early. Nested objects unwind in reverse order, each returning to the
    // folder it found.
    ~InFolder() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

TEST(ReadJobs, TocFileNamesItsImageFromWhereverItLies)
{
    struct Case {
        const char* cwd; // below the test folder
        const char* dataFile; // as the job names it
        const char* tocFile; // below the test folder
        const char* written; // the name in the toc file; null: the absolute path
    };
    // The rule under test: an image in or below the toc file's folder is named relative to that
    // folder, and one elsewhere by its absolute path. In the third case the job says "../disc.bin"
    // from work, which is the test folder itself, where the toc lies, so plain "disc.bin" is
    // written.
    const Case cases[] = {
        { "work", "disc.bin", "tocs/disc.toc", nullptr }, // the toc elsewhere
        { ".", "images/disc.bin", "disc.toc", "images/disc.bin" }, // below the toc
        { "work", "../disc.bin", "disc.toc", "disc.bin" }, // beside it
        { "work", "disc.bin", "work/disc.toc", "disc.bin" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tocFile);
        ReadJob r(READ_CD);
        std::filesystem::create_directories(r.dir.path() / "tocs");
        std::filesystem::create_directories(r.dir.path() / "images");
        // Must come before the job runs and before the absolute path is worked out below, because
        // both resolve c.dataFile against the current folder. Being declared after r, it also
        // leaves the test folder before r is destroyed.
        InFolder here(r.dir.path() / c.cwd);
        std::string data = c.dataFile;
        std::string tocFile = r.dir.file(c.tocFile);
        r.job.dataFile = data.data();
        r.job.tocFile = tocFile.data();
        LogCapture log;
        ASSERT_EQ(r.go(), 0) << log.dump();

        // lexically_normal folds the ".." away: work/../disc.bin becomes disc.bin in the test
        // folder, the form in which the names are compared.
        const std::string image = std::filesystem::absolute(c.dataFile).lexically_normal().string();
        const std::string text = TempDir::read(tocFile);
        const std::string written = c.written ? c.written : image;
        EXPECT_NE(text.find("DATAFILE \"" + written + "\""), std::string::npos) << text;

        // Read back from elsewhere, every piece names the image that was written.
        InFolder elsewhere(r.dir.path() / "tocs");
        std::unique_ptr<Toc> toc(Toc::read(tocFile.c_str()));
        ASSERT_TRUE(toc) << text;
        // Walks each track's pieces; a piece without a file has a null name and is passed over.
        for (const TocTrackEntry* e = toc->firstEntry(); e; e = e->next)
            for (const TrackDataChain* p = e->track->firstPiece(); p; p = p->next())
                if (p->fileName()) {
                    EXPECT_EQ(p->fileName(), image);
                }
    }
}

TEST(ReadJobs, AnUnwritableTocFileIsReportedUnderTheJobsTag)
{
    for (const int operation : { READ_TOC, READ_CD }) {
        ReadJob r(operation);
        // The folder "missing" is never created, so opening the file for writing fails whatever
        // the disc holds.
        std::string tocFile = r.dir.file("missing/disc.toc");
        r.job.tocFile = tocFile.data();
        LogCapture log;
        EXPECT_EQ(r.go(), 1);
        const std::string text = "Cannot open \"" + tocFile + "\" for writing: No such file or directory";
        // Guards the back() call below, which is undefined on an empty vector.
        ASSERT_EQ(log.lines.empty(), false);
        const auto& last = log.lines.back();
        EXPECT_EQ(last.text, text) << log.dump();
        EXPECT_EQ(last.where, r.run.where);
        EXPECT_EQ(last.level, logERR);
        EXPECT_FALSE(log.contains("Cannot open file"));
    }
}

TEST(ReadJobs, AFailedReadKeepsTheEarlierFiles)
{
    FakeDisc disc = smallDisc();
    disc.unreadable.insert(500); // a cooked read meets an L-EC error
    ReadJob r(READ_CD, disc);
    const std::string earlier = "CD_DA\n// an earlier toc\n";
    const std::string earlierImage(3 * 2352, 'x');
    r.dir.write("disc.toc", earlier);
    r.dir.write("disc.bin", earlierImage);
    LogCapture log;
    EXPECT_EQ(r.go(), 1);
    EXPECT_TRUE(log.contains("L-EC error around sector", logERR));
    EXPECT_EQ(TempDir::read(r.tocFile), earlier);
    EXPECT_EQ(TempDir::read(r.dataFile), earlierImage);
    // Neither outcome may leave a staged copy beside the image: here the read failed, further down
    // it succeeds and replaces the old files.
    EXPECT_FALSE(TempDir::stagedCopyLeft(r.dataFile));

    // A successful read replaces them.
    ReadJob ok(READ_CD);
    ok.dir.write("disc.toc", earlier);
    ok.dir.write("disc.bin", earlierImage);
    ASSERT_EQ(ok.go(), 0);
    EXPECT_NE(TempDir::read(ok.tocFile), earlier);
    EXPECT_EQ(TempDir::read(ok.dataFile).size(), 1000u * 2048 + 850u * 2352);
    EXPECT_FALSE(TempDir::stagedCopyLeft(ok.dataFile));
}

TEST(ReadJobs, RefusalsBeforeReading)
{
    {
        ReadJob r(READ_TOC);
        // A folder standing at the toc file's path makes the job refuse; the empty dataReads shows
        // that it did so before touching the disc's data.
        std::filesystem::create_directory(r.tocFile);
        LogCapture log;
        EXPECT_EQ(r.go(), 1);
        EXPECT_TRUE(log.contains("It seems \"" + r.tocFile + "\" is a directory.", logERR));
        EXPECT_TRUE(r.source.dataReads.empty());
    }
    {
        ReadJob r(READ_CD);
        r.run.sourceInfo.state.empty = 1;
        LogCapture log;
        EXPECT_EQ(r.go(), 1);
        EXPECT_TRUE(log.contains("Inserted disc is empty.", logERR));
        EXPECT_FALSE(std::filesystem::exists(r.tocFile));
    }
}

TEST(CopyJob, RefusalsBeforeCopying)
{
    struct Case {
        const char* what;
        bool onTheFly;
        bool recorderWritten;
        bool sourceEmpty;
        std::vector<std::string> lines;
    };
    // lines is the complete log in order, so an additional message fails the case too. The
    // on-the-fly case announces its start before it refuses, while the other two log just the
    // refusal.
    const Case cases[] = {
        { "on the fly", true, false, false,
            { "Starting on-the-fly CD copy at speed -1...", "On-the-fly COPY currently not supported." } },
        { "recorder disc written", false, true, false,
            { "Medium in recorder device is not empty and not appendable." } },
        { "source empty", false, false, true, { "Medium in source device is empty." } },
    };
    for (const Case& c : cases) {
        FakeDiscDriver source(smallDisc());
        FakeDiscDriver recorder(smallDisc());
        CdrJob job;
        job.operation = COPY_CD;
        job.onTheFly = c.onTheFly;
        job.speed = -1;
        CdrJobRun run;
        run.job = &job;
        run.source = &source;
        run.recorder = &recorder;
        run.where = "cdrEngine::Main::COPY_CD";
        run.recorderInfo.valid.empty = run.recorderInfo.valid.appendable = 1;
        // In the written case the medium is neither empty nor flagged appendable, although both
        // states count as known, and that combination is what gets refused.
        run.recorderInfo.state.empty = !c.recorderWritten;
        run.sourceInfo.valid.empty = 1;
        run.sourceInfo.state.empty = c.sourceEmpty;
        LogCapture log;
        // run.engine is not set here, so these refusals have to come before the copy needs an
        // engine.
        EXPECT_EQ(cdrCopyCdJob(run), 1) << c.what;
        std::vector<std::string> texts;
        for (const auto& l : log.lines)
            texts.push_back(l.text);
        EXPECT_EQ(texts, c.lines) << c.what;
        EXPECT_TRUE(source.dataReads.empty());
    }
}

TEST(CopyJob, AFailedReadLeavesTheNamedImageAlone)
{
    for (const bool keep : { true, false }) {
        FakeDisc disc = smallDisc();
        disc.readableEnd = 400; // the data track cannot be read to its end
        FakeDiscDriver source(disc, OPT_DRV_GET_TOC_GENERIC | OPT_DRV_NO_CDTEXT_READ);
        FakeDiscDriver recorder(FakeDisc {});
        TempDir dir;
        const std::string earlier(3 * 2352, 'x');
        std::string image = dir.write("copy.bin", earlier);
        // Unlike the refusals above, this copy gets as far as creating the image, so the run is
        // given an engine.
        cdrEngine engine(nullptr, nullptr, 0, 2);
        CdrJob job;
        job.operation = COPY_CD;
        job.speed = -1;
        job.session = 1;
        job.dataFile = image.data();
        job.keepImage = keep;
        CdrJobRun run;
        run.job = &job;
        run.engine = &engine;
        run.source = &source;
        run.recorder = &recorder;
        run.where = "cdrEngine::Main::COPY_CD";
        run.recorderInfo.valid.empty = run.recorderInfo.state.empty = 1;
        run.sourceInfo.valid.empty = 1;
        LogCapture log;
        EXPECT_EQ(cdrCopyCdJob(run), 1);
        EXPECT_TRUE(log.contains("Creation of source CD image failed.", logERR)) << log.dump();
        // Comparing inside EXPECT_TRUE keeps the 3 * 2352 = 7056 bytes out of the failure message.
        // The earlier image has to survive with keepImage on as well as off.
        EXPECT_TRUE(TempDir::read(image) == earlier) << "keep " << keep;
        EXPECT_FALSE(TempDir::stagedCopyLeft(image));
    }
}
