// The roads that make an image from the movie list, as the user meets them: damaged, odd and
// changing movies, the most movies a disc takes, the names and folders the images get, and
// the imager's window that stays alive. Discs are burnt on simulated recorders and read back
// by the independent tools (simdisc export, cd-info, vcdxrip, cmp).
#include "MorvellTestSupport.h"
#include "testing/FileOverride.h"
#include "testing/ShellCommands.h"
#include "testing/drive/SimAspi.h"
#include "videocd/dialogs/Dialogs.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace
{

using namespace morvell_test;
namespace fs = std::filesystem;

constexpr int kVcd = 0, kSvcd = 1; // items of the video-type box

class ImageRoads : public ProgramFixture
{
protected:
    static void SetUpTestSuite()
    {
        movies_ = new TempDir;
        ASSERT_FALSE(makeMovie(movies_->file("twenty.mpg"), "ntsc-vcd", 20).empty());
        ASSERT_FALSE(makeMovie(movies_->file("five.mpg"), "pal-vcd", 5).empty());
    }
    static void TearDownTestSuite()
    {
        delete movies_;
        movies_ = nullptr;
    }
    static std::string movie(const char* name) { return movies_->file(name); }
    // The main window of a machine without a drive (its start-up warning answered).
    std::unique_ptr<CVqCDRDlg> openWithoutDrive()
    {
        platform::ScriptedMessageBoxes warning;
        return openMain();
    }

    void add(CVqCDRDlg& dlg, const std::vector<std::string>& paths, int type = kVcd)
    {
        choose(dlg, IDC_VIDEO_TYPE, type);
        for (const std::string& p : paths)
            ASSERT_EQ(dlg.AddMovieFile(movieList(dlg).GetItemCount(), p.c_str()), -1) << p;
    }
    static bool idle(CVqCDRDlg& dlg)
    {
        return pumpUntil(
            [&] { return dlg.IsWindowEnabled() && !dlg.WriteDialog() && !dlg.StepDialog(); }, 120000);
    }
    // Waits until `count` boxes were shown and the window is idle again.
    static std::vector<std::string> said(
        platform::ScriptedMessageBoxes& boxes, CVqCDRDlg& dlg, size_t count = 1)
    {
        pumpUntil([&] { return boxes.boxes().size() >= count; }, 120000);
        idle(dlg);
        pump();
        return texts(boxes);
    }
    // The disc of drive `index` as CUE/BIN, exported by simdisc.
    std::string exportDisc(testing_support::SimAspi& sim, size_t index, const std::string& name)
    {
        const std::string cue = out_.file(name + ".cue");
        int status = -1;
        const std::string output
            = run(quote(SIMDISC_PATH) + " export " + quote(sim.imagePath(index)) + " " + quote(cue), &status);
        EXPECT_EQ(status, 0) << output;
        return cue;
    }
    // The movies vcdxrip takes from an image, in track order.
    std::vector<std::string> rip(const std::string& cue)
    {
        rips_.push_back(std::make_unique<TempDir>());
        const TempDir& folder = *rips_.back();
        run("cd " + quote(folder.path().string()) + " && vcdxrip -q --cue-file=" + quote(cue));
        std::vector<std::string> movies;
        for (int n = 1;
             fs::exists(folder.file("avseq" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".mpg"));
             ++n)
            movies.push_back(
                folder.file("avseq" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".mpg"));
        return movies;
    }
    static bool same(const std::string& a, const std::string& b)
    {
        int status = -1;
        run("cmp " + quote(a) + " " + quote(b), &status);
        return status == 0;
    }
    // The pictures and the sound of a movie as ffmpeg decodes them.
    static std::string decoded(const std::string& movie)
    {
        std::string sums;
        for (const char* stream : { "0:v", "0:a" })
            sums += run("ffmpeg -nostdin -v error -i " + quote(movie) + " -map " + stream + " -f md5 -");
        return sums;
    }
    bool noTemporaryImage() const
    {
        for (const fs::path& folder : { program_.path(), cache_.path() })
            for (const auto& e : fs::recursive_directory_iterator(folder))
                if (e.path().filename().string().find("QuorrelBurner") != std::string::npos)
                    return false;
        return true;
    }

    TempDir out_;
    std::vector<std::unique_ptr<TempDir>> rips_;
    static TempDir* movies_;
};

TempDir* ImageRoads::movies_ = nullptr;

// A copy of `source` with `bytes` of noise written over it at `offset` (the same noise each run).
std::string damage(const std::string& source, const std::string& copy, size_t offset, size_t bytes)
{
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    std::mt19937 noise(1500);
    std::string garbage(bytes, '\0');
    for (char& c : garbage)
        c = char(noise());
    std::fstream f(copy, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(offset));
    f.write(garbage.data(), std::streamsize(garbage.size()));
    return copy;
}

// A movie with part of its middle unreadable is not burnt short: the burn stops before the
// drive writes, with the imager's words and the movie's name. Without it the same list burns,
// and the movies vcdxrip takes back from the disc are the files, byte for byte.
TEST_F(ImageRoads, AMovieWithADamagedMiddleStopsTheBurnBeforeWriting)
{
    const std::string damaged = damage(movie("twenty.mpg"), out_.file("broken.mpg"), 1500 * 1024, 200 * 1024);
    testing_support::SimAspi sim;
    sim.addDrive("cdr");
    auto dlg = openMain();
    add(*dlg, { movie("five.mpg"), damaged });
    platform::ScriptedMessageBoxes boxes;
    press(*dlg, IDC_BURN);
    const auto shown = said(boxes, *dlg);
    ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
    EXPECT_EQ(boxes.boxes()[0].caption, "error");
    EXPECT_NE(shown[0].find(damaged + ": bad packet at packet #"), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find("will be ignored"), std::string::npos) << shown[0];
    EXPECT_TRUE(sim.drive(0).disc().tracks.empty()) << "the blank was written";
    EXPECT_TRUE(noTemporaryImage());

    // The list without the damaged movie, and a whole one in its place.
    sendCommand(*dlg, ID_CMD_CLEAR_LIST);
    add(*dlg, { movie("five.mpg"), movie("twenty.mpg") });
    platform::ScriptedMessageBoxes burn({ IDCANCEL });
    press(*dlg, IDC_BURN);
    ASSERT_EQ(said(burn, *dlg), std::vector<std::string> { "Burn S/VCD success!" });
    closeMain(dlg);
    const auto ripped = rip(exportDisc(sim, 0, "disc"));
    ASSERT_EQ(ripped.size(), 2u);
    EXPECT_TRUE(same(ripped[0], movie("five.mpg")));
    EXPECT_TRUE(same(ripped[1], movie("twenty.mpg")));
}

// 640x480 pictures with 48 kHz sound as a "VCD": the disc would play on a computer, not on
// every player. The burn asks first; Cancel leaves the blank alone, OK burns the movie whole.
TEST_F(ImageRoads, AMovieOutsideTheDiscFormatIsAskedAboutBeforeWriting)
{
    const std::string odd = out_.file("odd.mpg");
    int status = -1;
    run("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=640x480:rate=25 -f lavfi "
        "-i "
        "sine=frequency=440:sample_rate=48000 -t 6 -c:v mpeg1video -b:v 1150k -c:a mp2 -ar 48000 -b:a 224k "
        "-f vcd "
            + quote(odd),
        &status);
    ASSERT_EQ(status, 0);
    testing_support::SimAspi sim;
    sim.addDrive("cdr");
    auto dlg = openMain();
    add(*dlg, { odd });
    platform::ScriptedMessageBoxes declined({ IDCANCEL });
    press(*dlg, IDC_BURN);
    auto shown = said(declined, *dlg);
    ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
    EXPECT_EQ(declined.boxes()[0].caption, "warning");
    EXPECT_EQ(declined.boxes()[0].type & MB_TYPEMASK, (UINT)MB_OKCANCEL);
    EXPECT_NE(shown[0].find(odd + ": audio stream #0 has sampling frequency 48000 Hz"), std::string::npos)
        << shown[0];
    EXPECT_NE(shown[0].find(odd + ": unknown video format NTSC UNKNOWN (640x480/"), std::string::npos)
        << shown[0];
    EXPECT_TRUE(sim.drive(0).disc().tracks.empty()) << "the blank was written";
    EXPECT_TRUE(noTemporaryImage());

    platform::ScriptedMessageBoxes accepted({ IDOK, IDCANCEL });
    press(*dlg, IDC_BURN);
    shown = said(accepted, *dlg, 2);
    ASSERT_EQ(shown.size(), 2u) << ::testing::PrintToString(shown);
    EXPECT_EQ(shown[1].rfind("Burn S/VCD success!", 0), 0u) << shown[1];
    closeMain(dlg);
    // Its packets were padded to the disc's sectors: the same pictures and sound.
    const auto ripped = rip(exportDisc(sim, 0, "odd"));
    ASSERT_EQ(ripped.size(), 1u);
    EXPECT_EQ(decoded(ripped[0]), decoded(odd));
    EXPECT_EQ(decoded(odd).size(), 2 * std::string("MD5=edd44aa9974fb3aeea80e8ac5044b413\n").size());
}

// A movie cut short while its image is made (vcdxbuild reads it twice) would leave its track
// padded with zeros: the burn stops and names the file.
TEST_F(ImageRoads, AMovieThatChangesWhileImagedStopsTheBurn)
{
    const std::string cut = out_.file("cut.mpg");
    fs::copy_file(movie("twenty.mpg"), cut);
    testing_support::SimAspi sim;
    sim.addDrive("cdr");
    auto dlg = openMain();
    add(*dlg, { movie("twenty.mpg"), movie("twenty.mpg"), movie("twenty.mpg"), movie("twenty.mpg"), cut });
    // The user truncates the movie while the imager works on it (its private folder beside the
    // image is there from before it looks at the movies until it is done).
    std::atomic<bool> stop { false }, truncated { false };
    std::thread user([&] {
        while (!stop.load() && !truncated.load()) {
            std::error_code ec;
            for (const auto& e : fs::directory_iterator(program_.path(), ec))
                if (e.path().filename().string().rfind(".imager-QuorrelBurner", 0) == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(30));
                    fs::resize_file(cut, fs::file_size(cut) / 3);
                    truncated.store(true);
                    break;
                }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    platform::ScriptedMessageBoxes boxes({ IDCANCEL });
    press(*dlg, IDC_BURN);
    const auto shown = said(boxes, *dlg);
    stop.store(true);
    user.join();
    ASSERT_TRUE(truncated.load());
    ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
    EXPECT_NE(shown[0].find(cut + ": the file changed while the image was made"), std::string::npos)
        << shown[0];
    EXPECT_TRUE(sim.drive(0).disc().tracks.empty()) << "the blank was written";
    EXPECT_TRUE(noTemporaryImage());
    closeMain(dlg);
}

// "Try again?" writes the image of the failed write again only when its files are as that
// write left them.
TEST_F(ImageRoads, ARetryRefusesAnImageThatChangedMeanwhile)
{
    testing_support::SimAspi sim;
    sim.addDrive("cdrw");
    auto dlg = openMain();
    add(*dlg, { movie("five.mpg") });
    aspi::sim::Fault fault;
    fault.kind = aspi::sim::Fault::WriteError;
    fault.lba = 300;
    sim.drive(0).addFault(fault);
    const std::string bin = program_.file("QuorrelBurner.bin");
    // While the question is up, another program writes into the image.
    AnsweringBoxes boxes([&](const std::string& text) {
        if (text.rfind("Burn S/VCD failured!", 0) == 0)
            std::ofstream(bin, std::ios::binary | std::ios::app) << "more";
        return IDOK;
    });
    press(*dlg, IDC_BURN);
    pumpUntil([&] { return boxes.shown.size() >= 3; }, 120000);
    idle(*dlg);
    pump();
    const auto shown = boxes.texts();
    ASSERT_EQ(shown.size(), 3u) << ::testing::PrintToString(shown);
    EXPECT_EQ(shown[0].rfind("Burn S/VCD failured!", 0), 0u) << shown[0];
    EXPECT_EQ(shown[1], "Not empty but Rewritable disc!\nErase it?");
    EXPECT_EQ(shown[2], "File " + bin + " changed after the image was written:\nit is not written again.");
    EXPECT_TRUE(sim.drive(0).disc().tracks.empty()) << "the changed image was written";
    EXPECT_FALSE(fs::exists(bin));
    closeMain(dlg);
}

// Tracks 2 to 99 hold the movies: the 99th is refused when it is added, and 98 make an image.
TEST_F(ImageRoads, ADiscTakesNinetyEightMovies)
{
    for (int type : { kVcd, kSvcd }) {
        SCOPED_TRACE(type);
        const std::string fixture = testing_support::sourcePath(
            type == kVcd ? "videocd/tests/fixtures/ntsc-vcd.mpg" : "videocd/tests/fixtures/ntsc-svcd.mpg");
        auto dlg = openWithoutDrive();
        add(*dlg, std::vector<std::string>(98, fixture), type);
        platform::ScriptedMessageBoxes refused;
        EXPECT_EQ(dlg->AddMovieFile(98, fixture.c_str()), 0);
        ASSERT_EQ(texts(refused).size(), 1u);
        EXPECT_EQ(refused.boxes()[0].text,
            "File " + fixture + " is not added:\na " + (type == kVcd ? "Video CD" : "Super Video CD")
                + " holds at most 98 movies.");
        EXPECT_EQ(dlg->Movies().Count(), 98);

        const std::string name = type == kVcd ? "vcd98" : "svcd98";
        mfc_testing::scriptFileDialogs({ { out_.file(name) } });
        platform::ScriptedMessageBoxes made;
        sendCommand(*dlg, ID_CMD_IMAGE_FROM_LIST);
        const auto shown = said(made, *dlg);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rfind("Generate image file success", 0), 0u) << shown[0];
        const std::string info = run("cd-info --no-header --no-device-info --no-cddb --no-analyze -c "
            + quote(out_.file(name + ".cue")));
        EXPECT_NE(info.find("CD-ROM Track List (1 - 99)"), std::string::npos) << info;
        closeMain(dlg);
    }
}

// A name typed without its extension: the file really written, and the BIN or data file that
// goes with it, are asked about before they are replaced; No keeps them.
TEST_F(ImageRoads, SavingAsksAboutTheFilesReallyWrittenAndTheirPartners)
{
    auto dlg = openWithoutDrive();
    add(*dlg, { testing_support::sourcePath("videocd/tests/fixtures/ntsc-vcd.mpg") });
    struct Case {
        const char* what;
        std::vector<std::string> existing; // old files, each holding "old"
        std::function<void()> command;
        std::string typed;
    } cases[] = {
        { "list", { "L.vcd" }, [&] { press(*dlg, IDC_SAVE_LIST); }, "L" },
        { "image from the list", { "img.bin" }, [&] { sendCommand(*dlg, ID_CMD_IMAGE_FROM_LIST); }, "img" },
        { "image from the list, both", { "both.cue", "both.bin" },
            [&] { sendCommand(*dlg, ID_CMD_IMAGE_FROM_LIST); }, "both" },
        { "image from a disc", { "t.toc", "t.data" }, [&] { dlg->ChooseTocPath(); }, "t" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& f : c.existing)
            out_.write(f, "old");
        // No: the dialog comes back (and is cancelled); nothing is written.
        {
            mfc_testing::scriptFileDialogs({ { out_.file(c.typed) } });
            platform::ScriptedMessageBoxes boxes({ IDNO });
            c.command();
            pump();
            ASSERT_EQ(texts(boxes).size(), 1u) << ::testing::PrintToString(texts(boxes));
            EXPECT_EQ(boxes.boxes()[0].text,
                out_.file(c.existing[0]) + " already exists.\nDo you want to replace it?");
            EXPECT_EQ(boxes.boxes()[0].type & MB_TYPEMASK, (UINT)MB_YESNO);
            for (const std::string& f : c.existing)
                EXPECT_EQ(TempDir::read(out_.file(f)), "old") << f;
        }
        // Yes to each: written.
        mfc_testing::scriptFileDialogs({ { out_.file(c.typed) } });
        platform::ScriptedMessageBoxes boxes({ IDYES, IDYES, IDOK });
        c.command();
        said(boxes, *dlg, c.existing.size());
        for (size_t i = 0; i < c.existing.size(); ++i)
            EXPECT_EQ(
                texts(boxes)[i], out_.file(c.existing[i]) + " already exists.\nDo you want to replace it?");
        if (std::string(c.what) != "image from a disc") {
            for (const std::string& f : c.existing)
                EXPECT_NE(TempDir::read(out_.file(f)), "old") << f;
        }
    }
    closeMain(dlg);
}

// An extension the user typed in another letter case is kept, not given a second one.
TEST_F(ImageRoads, ExtensionsInAnyCaseAreKept)
{
    auto dlg = openWithoutDrive();
    struct Case {
        const char* typed;
        std::function<int()> choose;
        const char* image;
        const char* data;
    } cases[] = {
        { "Movie.Cue", [&] { return dlg->ChooseImageFile(); }, "Movie.Cue", "Movie.bin" },
        { "Movie.tOC", [&] { return dlg->ChooseImageFile(); }, "Movie.tOC", "Movie.data" },
        { "Saved.Cue", [&] { return dlg->ChooseCuePath(); }, "Saved.Cue", nullptr },
        { "Read.Toc", [&] { return dlg->ChooseTocPath(); }, "Read.Toc", "Read.data" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        mfc_testing::scriptFileDialogs({ { out_.file(c.typed) } });
        ASSERT_EQ(c.choose(), 0);
        EXPECT_EQ(dlg->Road().imagePath(), out_.file(c.image));
        if (c.data) {
            EXPECT_EQ(dlg->Road().dataPath(), out_.file(c.data));
        }
    }
    // A list saved as "Movies.Vcd" is that file.
    add(*dlg, { testing_support::sourcePath("videocd/tests/fixtures/ntsc-vcd.mpg") });
    mfc_testing::scriptFileDialogs({ { out_.file("Movies.Vcd") } });
    press(*dlg, IDC_SAVE_LIST);
    EXPECT_TRUE(fs::exists(out_.file("Movies.Vcd")));
    EXPECT_FALSE(fs::exists(out_.file("Movies.Vcd.vcd")));
    closeMain(dlg);
}

// A run killed while "Try again?" was up left its image beside the program: the next start
// removes it, and nothing but the program's own names.
TEST_F(ImageRoads, ImagesAKilledRunLeftAreRemovedAtTheNextStart)
{
    const std::vector<std::string> stale
        = { "QuorrelBurner.cue", "QuorrelBurner.bin", "Morvell.toc", "Morvell.data" };
    for (const std::string& name : stale)
        std::ofstream(program_.file(name)) << "stale";
    std::ofstream(program_.file("Holiday.cue")) << "mine";
    fs::create_directories(cache_.path() / "compact-disc-suite/morvell");
    std::ofstream(cache_.file("compact-disc-suite/morvell/QuorrelBurner.bin")) << "stale";
    auto dlg = openWithoutDrive();
    for (const std::string& name : stale)
        EXPECT_FALSE(fs::exists(program_.file(name))) << name;
    EXPECT_FALSE(fs::exists(cache_.file("compact-disc-suite/morvell/QuorrelBurner.bin")));
    EXPECT_EQ(TempDir::read(program_.file("Holiday.cue")), "mine");
    closeMain(dlg);
}

// Folders and files with accents, as the file dialog gives them, burn; the label lands on the
// disc as typed, and one the disc cannot hold is refused before anything is written.
TEST_F(ImageRoads, AccentedFoldersNamesAndLabels)
{
    fs::create_directories(out_.path() / "Vid\xC3\xA9os \xC3\xA9t\xC3\xA9");
    const std::string accented
        = out_.file("Vid\xC3\xA9os \xC3\xA9t\xC3\xA9/F\xC3\xAAte d'\xC3\xA9t\xC3\xA9 2024.mpg");
    fs::copy_file(movie("five.mpg"), accented);
    testing_support::SimAspi sim;
    sim.addDrive("cdr");
    auto dlg = openMain();
    add(*dlg, { accented });

    volumeEdit(*dlg).SetWindowText("ETE \xC3\xA9");
    platform::ScriptedMessageBoxes refused;
    press(*dlg, IDC_BURN);
    auto shown = said(refused, *dlg);
    ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
    EXPECT_EQ(
        shown[0].rfind(
            "The volume label \"ETE \xC3\xA9\" holds characters a disc's label cannot hold: \xC3\xA9\n", 0),
        0u)
        << shown[0];
    EXPECT_TRUE(sim.drive(0).disc().tracks.empty()) << "the blank was written";

    volumeEdit(*dlg).SetWindowText("ETE 2024");
    platform::ScriptedMessageBoxes burnt({ IDCANCEL });
    press(*dlg, IDC_BURN);
    shown = said(burnt, *dlg);
    ASSERT_EQ(shown, std::vector<std::string> { "Burn S/VCD success!" });
    closeMain(dlg);
    const std::string cue = exportDisc(sim, 0, "accented");
    const std::string info = run("cd-info --no-header --no-device-info --no-cddb -c " + quote(cue));
    EXPECT_NE(info.find("Volume     : ETE 2024\n"), std::string::npos) << info;
    const auto ripped = rip(cue);
    ASSERT_EQ(ripped.size(), 1u);
    EXPECT_TRUE(same(ripped[0], accented));
}

// With the program folder and the cache folder read-only the image goes to the temporary
// folder; when that cannot take it either, the message says why for each.
TEST_F(ImageRoads, ReadOnlyFoldersSendTheImageToTheTemporaryFolderOrAreNamed)
{
    TempDir temporary;
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    setenv("TMPDIR", temporary.path().c_str(), 1);
    testing_support::SimAspi sim;
    sim.addDrive("cdr");
    auto dlg = openMain();
    add(*dlg, { movie("five.mpg") });
    const fs::path cache = cache_.path() / "compact-disc-suite/morvell";
    const fs::path own = temporary.path() / ("morvell-" + std::to_string(geteuid()));
    fs::create_directories(cache);
    fs::create_directory(own);
    for (const fs::path& folder : { program_.path(), cache, own })
        fs::permissions(folder, fs::perms(0500));
    std::vector<std::string> shown;
    {
        testing_support::WithoutFileOverride asUser;
        platform::ScriptedMessageBoxes refused;
        press(*dlg, IDC_BURN);
        shown = said(refused, *dlg);
    }
    ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
    EXPECT_EQ(shown[0],
        "No folder can hold the image:\n" + program_.path().string() + "/: read-only\n" + cache.string()
            + "/: read-only\n" + own.string() + "/: read-only");
    EXPECT_TRUE(sim.drive(0).disc().tracks.empty()) << "the blank was written";

    // The temporary folder's own folder can take it.
    fs::permissions(own, fs::perms(0700));
    {
        testing_support::WithoutFileOverride asUser;
        platform::ScriptedMessageBoxes burnt({ IDCANCEL });
        press(*dlg, IDC_BURN);
        shown = said(burnt, *dlg);
    }
    EXPECT_EQ(shown, std::vector<std::string> { "Burn S/VCD success!" });
    EXPECT_FALSE(sim.drive(0).disc().tracks.empty());
    EXPECT_TRUE(fs::is_empty(own)) << "the image was left behind";
    for (const fs::path& folder : { program_.path(), cache })
        fs::permissions(folder, fs::perms(0700));
    closeMain(dlg);
    if (oldTmp)
        setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

// The imager runs beside the window: its dialog shows the imager's progress meanwhile, the
// window's timers run, and Cancel stops the build with nothing made.
TEST_F(ImageRoads, TheImagerDialogShowsProgressAndCancels)
{
    auto dlg = openWithoutDrive();
    add(*dlg, std::vector<std::string>(5, movie("twenty.mpg")));
    static std::function<void()> tick;
    int seenBar = 0;
    std::string seenText;
    bool clicked = false;
    tick = [&] {
        auto* step = const_cast<CStepProgressDlg*>(dlg->StepDialog());
        if (!step || clicked)
            return;
        seenBar = std::max(seenBar, step->m_bar.GetPos());
        CString text;
        step->m_text.GetWindowText(text);
        if (seenBar > 0 && !text.IsEmpty()) {
            seenText = (LPCTSTR)text;
            clicked = gui_test::click(*step, IDC_STEP_CANCEL);
        }
    };
    const UINT_PTR timer = SetTimer(nullptr, 0, 5, [](HWND, UINT, UINT_PTR, DWORD) { tick(); });
    mfc_testing::scriptFileDialogs({ { out_.file("cancelled") } });
    platform::ScriptedMessageBoxes boxes;
    sendCommand(*dlg, ID_CMD_IMAGE_FROM_LIST);
    const auto shown = said(boxes, *dlg);
    KillTimer(nullptr, timer);
    tick = nullptr;
    EXPECT_TRUE(clicked);
    EXPECT_GT(seenBar, 0);
    EXPECT_FALSE(seenText.empty());
    ASSERT_EQ(shown, std::vector<std::string> { "finished at Cancel Request." });
    EXPECT_EQ(boxes.boxes()[0].caption, "cancel");
    EXPECT_FALSE(fs::exists(out_.file("cancelled.cue")));
    EXPECT_FALSE(fs::exists(out_.file("cancelled.bin")));
    closeMain(dlg);
}

// The user's image files stay as protected as they were: a read-only CUE or BIN is refused
// after the replace question and keeps its bytes; links to them stay links, and the files
// they lead to keep their mode.
TEST_F(ImageRoads, ImageFilesTheUserProtectedOrLinkedStaySo)
{
    auto dlg = openWithoutDrive();
    add(*dlg, { testing_support::sourcePath("videocd/tests/fixtures/ntsc-vcd.mpg") });
    out_.write("x.cue", "old cue");
    out_.write("x.bin", "old bin");
    fs::permissions(out_.file("x.cue"), fs::perms(0444));
    fs::permissions(out_.file("x.bin"), fs::perms(0444));
    std::vector<std::string> shown;
    {
        testing_support::WithoutFileOverride asUser;
        mfc_testing::scriptFileDialogs({ { out_.file("x") } });
        platform::ScriptedMessageBoxes boxes({ IDYES, IDYES });
        sendCommand(*dlg, ID_CMD_IMAGE_FROM_LIST);
        shown = said(boxes, *dlg, 3);
    }
    ASSERT_EQ(shown.size(), 3u) << ::testing::PrintToString(shown);
    EXPECT_EQ(shown[2], "Access to " + out_.file("x.cue") + " was denied.");
    EXPECT_TRUE(TempDir::read(out_.file("x.cue")) == "old cue");
    EXPECT_TRUE(TempDir::read(out_.file("x.bin")) == "old bin");
    EXPECT_EQ(fs::status(out_.file("x.bin")).permissions(), fs::perms(0444));

    fs::create_directory(out_.path() / "real");
    out_.write("real/y.cue", "old cue");
    out_.write("real/y.bin", "old bin");
    fs::permissions(out_.file("real/y.cue"), fs::perms(0640));
    fs::permissions(out_.file("real/y.bin"), fs::perms(0640));
    fs::create_symlink("real/y.cue", out_.path() / "lnk.cue");
    fs::create_symlink("real/y.bin", out_.path() / "lnk.bin");
    mfc_testing::scriptFileDialogs({ { out_.file("lnk.cue") } });
    platform::ScriptedMessageBoxes boxes({ IDYES, IDOK });
    sendCommand(*dlg, ID_CMD_IMAGE_FROM_LIST);
    shown = said(boxes, *dlg, 2);
    ASSERT_EQ(shown.size(), 2u) << ::testing::PrintToString(shown);
    EXPECT_EQ(shown[1].rfind("Generate image file success", 0), 0u) << shown[1];
    EXPECT_TRUE(fs::is_symlink(out_.path() / "lnk.cue"));
    EXPECT_TRUE(fs::is_symlink(out_.path() / "lnk.bin"));
    EXPECT_EQ(fs::status(out_.file("real/y.cue")).permissions(), fs::perms(0640));
    EXPECT_EQ(fs::status(out_.file("real/y.bin")).permissions(), fs::perms(0640));
    const std::string info
        = run("cd-info --no-header --no-device-info --no-cddb -c " + quote(out_.file("lnk.cue")));
    EXPECT_NE(info.find("CD-ROM Track List (1 - 2)"), std::string::npos) << info;
    closeMain(dlg);
}

} // namespace
