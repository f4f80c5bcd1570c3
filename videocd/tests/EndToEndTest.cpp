// The S/VCD burner end to end: the real engine, the real imager (vcdxbuild) and simulated
// recorders behind the ASPI layer; what it records, copies and reads is checked by the
// independent tools (simdisc export, cd-info, vcd-info, vcdxrip, ffmpeg).
#include "MorvellTestSupport.h"
#include "ShellCommands.h"
#include "testing/SimAspi.h"

#include <ctime>
#include <filesystem>
#include <set>

namespace
{

using namespace morvell_test;
namespace fs = std::filesystem;

constexpr int kVcd = 0, kSvcd = 1; // items of the video-type box

class EndToEnd : public ProgramFixture
{
protected:
    // A disc's tracks last four seconds at least: the movies are made here, five seconds of
    // a test picture and a tone each, rather than kept as large fixtures. The SVCD movies get
    // grain, so that five seconds fill four seconds of disc.
    static void SetUpTestSuite()
    {
        movies_ = new TempDir;
        const std::pair<const char*, const char*> targets[] = { { "pal-vcd", "352x288:rate=25" },
            { "ntsc-vcd", "352x240:rate=30000/1001" }, { "pal-svcd", "480x576:rate=25,noise=alls=30:allf=t" },
            { "ntsc-svcd", "480x480:rate=30000/1001,noise=alls=30:allf=t" } };
        for (const auto& [target, picture] : targets) {
            const std::string command
                = std::string("ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi ")
                + "-i testsrc=size=" + picture
                + " -f lavfi -i sine=frequency=440:sample_rate=44100 -t 5 -target " + target + " "
                + quote(movies_->file(std::string(target) + ".mpg"));
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
    }
    static void TearDownTestSuite()
    {
        delete movies_;
        movies_ = nullptr;
    }
    void addMovies(CVqCDRDlg& dlg, int type = kVcd)
    {
        dlg.m_videoTypeBox.SetCurSel(type);
        dlg.OnVideoTypeChange();
        const char* kind = type == kVcd ? "vcd" : "svcd";
        dlg.AddMovieFile(0, movies_->file(std::string("pal-") + kind + ".mpg").c_str());
        dlg.AddMovieFile(1, movies_->file(std::string("ntsc-") + kind + ".mpg").c_str());
    }
    // Waits for the `count`th box (or any that ends a road) and tells whether it is `text`.
    bool waitFor(
        platform::ScriptedMessageBoxes& boxes, const std::string& text, size_t count = 1, int ms = 120000)
    {
        pumpUntil(
            [&] {
                auto t = texts(boxes);
                return t.size() >= count || std::find(t.begin(), t.end(), text) != t.end();
            },
            ms);
        const auto t = texts(boxes);
        return t.size() == count && t.back() == text;
    }
    static bool idle(CVqCDRDlg& dlg)
    {
        return pumpUntil([&] { return dlg.IsWindowEnabled() && !dlg.writeDialog; });
    }
    // The disc in drive `index` as a CUE/BIN pair, exported by simdisc (another program)
    // while the drive holds its image; returns the CUE.
    std::string exportDisc(testing_support::SimAspi& sim, size_t index, const std::string& name)
    {
        const std::string cue = out_.file(name + ".cue");
        int status = -1;
        const std::string said
            = run(quote(SIMDISC_PATH) + " export " + quote(sim.imagePath(index)) + " " + quote(cue), &status);
        EXPECT_EQ(status, 0) << said;
        return cue;
    }
    static std::string binOf(const std::string& cue) { return cue.substr(0, cue.size() - 4) + ".bin"; }
    static size_t firstDifference(const std::string& a, const std::string& b)
    {
        size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        return i / 2352;
    }
    TempDir out_;
    static TempDir* movies_;
};

TempDir* EndToEnd::movies_ = nullptr;

// The years of the dates cd-info lists for the files of the disc's ISO 9660 file system
// ("... [LSN     18]      2048 Jul 14 1978 00:00:00  .").
std::set<int> fileYears(const std::string& cue)
{
    const std::string listing
        = run("cd-info --no-header --no-device-info --no-cddb --no-disc-mode --iso9660 -c " + quote(cue));
    std::set<int> years;
    for (size_t at = listing.find("[LSN"); at != std::string::npos; at = listing.find("[LSN", at + 1)) {
        const size_t close = listing.find(']', at);
        long size = 0;
        char month[4] = {};
        int day = 0, year = 0;
        if (close != std::string::npos
            && std::sscanf(listing.c_str() + close + 1, "%ld %3s %d %d", &size, month, &day, &year) == 4)
            years.insert(year);
    }
    return years;
}

int thisYear()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

// The movie tracks (2 onwards) of a CUE/BIN export: first block and length.
std::vector<std::pair<long, long>> movieTracks(const std::string& cue)
{
    std::vector<long> starts;
    const std::string sheet = TempDir::read(cue);
    for (size_t at = sheet.find("INDEX 01 "); at != std::string::npos; at = sheet.find("INDEX 01 ", at + 1)) {
        int m = 0, s = 0, f = 0;
        if (std::sscanf(sheet.c_str() + at + 9, "%d:%d:%d", &m, &s, &f) == 3)
            starts.push_back(m * 4500L + s * 75L + f);
    }
    const long blocks = long(fs::file_size(cue.substr(0, cue.size() - 4) + ".bin") / 2352);
    std::vector<std::pair<long, long>> tracks;
    for (size_t i = 1; i < starts.size(); ++i)
        tracks.push_back({ starts[i], (i + 1 < starts.size() ? starts[i + 1] - 150 : blocks) - starts[i] });
    return tracks;
}

TEST_F(EndToEnd, BurnTwoMoviesOntoABlankCdR)
{
    testing_support::SimAspi sim;
    sim.addDrive("cdr");
    platform::ScriptedMessageBoxes boxes({ IDCANCEL }); // a failed write is not retried
    auto dlg = openMain();
    ASSERT_EQ(dlg->deviceCount, 1) << ::testing::PrintToString(texts(boxes));
    addMovies(*dlg);
    const int yearBefore = thisYear();
    mfc_testing::scriptFileDialogs({ { out_.file("holiday") } });
    dlg->OnBurnAndSaveImage();
    ASSERT_TRUE(waitFor(boxes, "Burn S/VCD success!")) << ::testing::PrintToString(texts(boxes));
    EXPECT_EQ(texts(boxes).size(), 1u);
    ASSERT_TRUE(idle(*dlg));

    // The recorded disc is the image, and other programs read it as a Video CD.
    const std::string image = TempDir::read(out_.file("holiday.bin"));
    ASSERT_FALSE(image.empty());
    const std::string cue = exportDisc(sim, 0, "recorded");
    const std::string disc = TempDir::read(binOf(cue));
    EXPECT_EQ(disc.size(), image.size());
    EXPECT_TRUE(disc == image) << "the recorded disc differs from the image at sector "
                               << firstDifference(disc, image);
    const std::string vcdInfo = run("vcd-info --no-banner --cue-file " + quote(cue));
    EXPECT_NE(vcdInfo.find("VCD 2.0 detected"), std::string::npos) << vcdInfo;
    const std::string cdInfo = run("cd-info --no-header --no-device-info --no-cddb -c " + quote(cue));
    EXPECT_NE(cdInfo.find("XA sectors   Video CD"), std::string::npos) << cdInfo;
    // Its files carry the time the image was made.
    const std::set<int> years = fileYears(cue);
    ASSERT_FALSE(years.empty()) << run(
        "cd-info --no-header --no-device-info --no-cddb --iso9660 -c " + quote(cue));
    for (int year : years)
        EXPECT_TRUE(year == yearBefore || year == thisYear()) << year;

    // The write ejected the disc; the tray closes by itself and the disc is found written.
    EXPECT_TRUE(sim.drive(0).trayOpen());
    sim.clock().advance(aspi::sim::SimDevice::kTrayCloseMs);
    platform::ScriptedMessageBoxes again;
    dlg->OnBurn();
    ASSERT_TRUE(waitFor(again, "Not empty disc!")) << ::testing::PrintToString(texts(again));
    closeMain(dlg);
}

TEST_F(EndToEnd, BurnOntoAWrittenCdRwAndRetryAFailedWrite)
{
    testing_support::SimAspi sim;
    sim.addDrive("cdrw");
    platform::ScriptedMessageBoxes boxes({ IDCANCEL });
    auto dlg = openMain();
    addMovies(*dlg);
    dlg->OnBurn();
    ASSERT_TRUE(waitFor(boxes, "Burn S/VCD success!")) << ::testing::PrintToString(texts(boxes));
    sim.clock().advance(aspi::sim::SimDevice::kTrayCloseMs); // the write ejected the disc
    EXPECT_FALSE(fs::exists(ImageFolder() + "QuorrelBurner.cue"));
    EXPECT_FALSE(fs::exists(ImageFolder() + "QuorrelBurner.bin"));

    // Written now: erased on request, then burnt, with a write error on the way.
    aspi::sim::Fault fault;
    fault.kind = aspi::sim::Fault::WriteError;
    fault.lba = 1000;
    sim.drive(0).addFault(fault);
    platform::ScriptedMessageBoxes second({ IDOK, IDOK, IDOK, IDOK, IDCANCEL });
    dlg->OnBurn();
    ASSERT_TRUE(waitFor(second, "Burn S/VCD success!", 4)) << ::testing::PrintToString(texts(second));
    EXPECT_EQ(texts(second),
        (std::vector<std::string> { "Not empty but Rewritable disc!\nErase it?",
            "Burn S/VCD failured!\nTry again?", "Not empty but Rewritable disc!\nErase it?",
            "Burn S/VCD success!" }));
    EXPECT_FALSE(fs::exists(ImageFolder() + "QuorrelBurner.bin"));
    closeMain(dlg);
}

// A Video CD and a Super Video CD burnt on the first drive, copied onto the second, and the
// copy read into an image: the movies of the copy and of the image are the original's, to
// the byte, and play.
TEST_F(EndToEnd, CopiesAndImagesOfADiscKeepItsMoviesWhole)
{
    for (int type : { kVcd, kSvcd }) {
        SCOPED_TRACE(type == kVcd ? "VCD" : "SVCD");
        testing_support::SimAspi sim;
        sim.addDrive("cdr");
        sim.addDrive("cdr");
        platform::ScriptedMessageBoxes boxes({ IDCANCEL });
        auto dlg = openMain();
        ASSERT_EQ(dlg->deviceCount, 2) << ::testing::PrintToString(texts(boxes));
        dlg->m_deviceBox.SetCurSel(0);
        dlg->OnDeviceChange();
        addMovies(*dlg, type);
        dlg->OnBurn();
        ASSERT_TRUE(waitFor(boxes, "Burn S/VCD success!")) << ::testing::PrintToString(texts(boxes));
        ASSERT_TRUE(idle(*dlg));
        sim.clock().advance(aspi::sim::SimDevice::kTrayCloseMs);

        platform::ScriptedMessageBoxes copy({ IDCANCEL });
        dlg->copySource = 1;
        dlg->copyDestination = 2;
        dlg->copyKeepImage = FALSE;
        dlg->StartCopy();
        ASSERT_TRUE(waitFor(copy, "Burn S/VCD success!")) << ::testing::PrintToString(texts(copy));
        ASSERT_TRUE(idle(*dlg));
        EXPECT_FALSE(fs::exists(ImageFolder() + "Morvell.toc"));
        EXPECT_FALSE(fs::exists(ImageFolder() + "Morvell.data"));
        sim.clock().advance(aspi::sim::SimDevice::kTrayCloseMs);

        // "Generate image file from disc" of the copy.
        platform::ScriptedMessageBoxes read({ IDCANCEL });
        mfc_testing::scriptFileDialogs({ { out_.file("fromdisc") } });
        dlg->OnGenerateImageFromDisc();
        ASSERT_TRUE(waitFor(read, "Generate image file from disc success!"))
            << ::testing::PrintToString(texts(read));
        ASSERT_TRUE(idle(*dlg));
        closeMain(dlg);

        const std::string sourceCue = exportDisc(sim, 0, "source"), copyCue = exportDisc(sim, 1, "copy");
        const std::string source = TempDir::read(binOf(sourceCue)), copied = TempDir::read(binOf(copyCue));
        const std::string toc = TempDir::read(out_.file("fromdisc.toc"));
        const std::string data = TempDir::read(out_.file("fromdisc.data"));
        EXPECT_NE(toc.find("TRACK MODE2_FORM_MIX"), std::string::npos) << toc;
        const auto tracks = movieTracks(sourceCue);
        ASSERT_EQ(tracks.size(), 2u) << TempDir::read(sourceCue);
        EXPECT_EQ(movieTracks(copyCue), tracks);
        for (const auto& [start, length] : tracks) {
            SCOPED_TRACE(start);
            EXPECT_TRUE(copied.compare(size_t(start) * 2352, size_t(length) * 2352, source,
                            size_t(start) * 2352, size_t(length) * 2352)
                == 0)
                << "the copy differs at sector "
                << start
                    + long(firstDifference(
                        source.substr(size_t(start) * 2352), copied.substr(size_t(start) * 2352)));
            // The image holds each sector whole after its header: sub-header, data and EDC.
            ASSERT_GE(data.size(), size_t(start + length) * 2336);
            for (long b = start; b < start + length; ++b)
                ASSERT_EQ(data.compare(size_t(b) * 2336, 2336, source, size_t(b) * 2352 + 16, 2336), 0)
                    << "the image differs at sector " << b;
        }

        // The copy plays: its movies decode without an error.
        const std::string kind = type == kVcd ? "VCD 2.0 detected" : "SVCD detected";
        const std::string vcdInfo = run("vcd-info --no-banner --cue-file " + quote(copyCue));
        EXPECT_NE(vcdInfo.find(kind), std::string::npos) << vcdInfo;
        TempDir rip;
        const std::string ripped
            = run("cd " + quote(rip.path().string()) + " && vcdxrip -q --cue-file=" + quote(copyCue));
        size_t movies = 0;
        for (const auto& entry : fs::directory_iterator(rip.path())) {
            if (entry.path().extension() != ".mpg")
                continue;
            ++movies;
            int status = -1;
            const std::string errors
                = run("ffmpeg -nostdin -v error -i " + quote(entry.path().string()) + " -f null -", &status);
            EXPECT_EQ(status, 0) << errors;
            EXPECT_EQ(errors, "") << entry.path();
        }
        EXPECT_EQ(movies, 2u) << ripped;
    }
}

} // namespace
