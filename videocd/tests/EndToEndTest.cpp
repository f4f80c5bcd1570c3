// The S/VCD burner end to end: the real engine, the real imager (vcdxbuild) and simulated
// recorders behind the ASPI layer; what it records, copies and reads is checked by the
// independent tools (simdisc export, cd-info, vcd-info, vcdxrip, ffmpeg).
#include "DiscJudges.h"
#include "MorvellTestSupport.h"
#include "testing/ShellCommands.h"
#include "testing/drive/SimAspi.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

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
        choose(dlg, IDC_VIDEO_TYPE, type);
        const char* kind = type == kVcd ? "vcd" : "svcd";
        dlg.AddMovieFile(0, movies_->file(std::string("pal-") + kind + ".mpg").c_str());
        dlg.AddMovieFile(1, movies_->file(std::string("ntsc-") + kind + ".mpg").c_str());
    }
    // Burns the movies of `type` on the first drive, or the image of `cue` when one is given;
    // succeeds once the burn said so and the window is idle again.
    ::testing::AssertionResult burnMovies(CVqCDRDlg& dlg, int type, const std::string& cue = "")
    {
        platform::ScriptedMessageBoxes boxes({ IDCANCEL });
        choose(dlg, IDC_DEVICE, 0);
        if (!cue.empty()) {
            mfc_testing::scriptFileDialogs({ { cue } });
            sendCommand(dlg, ID_CMD_BURN_FROM_IMAGE);
        } else {
            addMovies(dlg, type);
            press(dlg, IDC_BURN);
        }
        if (!waitFor(boxes, "Burn S/VCD success!"))
            return ::testing::AssertionFailure() << ::testing::PrintToString(texts(boxes));
        if (!idle(dlg))
            return ::testing::AssertionFailure() << "the window stays busy";
        return ::testing::AssertionSuccess();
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
        return pumpUntil([&] { return dlg.IsWindowEnabled() && !dlg.WriteDialog(); });
    }
    // The disc in drive `index` as a CUE/BIN pair, exported by simdisc (another program)
    // while the drive holds its image; returns the CUE.
    std::string exportDisc(testing_support::SimAspi& sim, size_t index, const std::string& name)
    {
        const std::string cue = out_.file(name + ".cue");
        morvell_test::exportDisc(sim.imagePath(index), cue);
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

// The "INDEX nn mm:ss:ff" lines of a CUE sheet that start with `prefix`, in order.
std::vector<std::string> indexLines(const std::string& cue, const std::string& prefix)
{
    std::vector<std::string> lines;
    const std::string sheet = TempDir::read(cue);
    for (size_t at = sheet.find(prefix); at != std::string::npos; at = sheet.find(prefix, at + 1))
        lines.push_back(sheet.substr(at, sheet.find_first_of("\r\n", at) - at));
    return lines;
}

TEST_F(EndToEnd, BurnTwoMoviesOntoABlankCdR)
{
    testing_support::SimAspi sim;
    sim.addDrive("cdr");
    platform::ScriptedMessageBoxes boxes({ IDCANCEL }); // a failed write is not retried
    auto dlg = openMain();
    ASSERT_EQ(dlg->Drives().deviceCount(), 1) << ::testing::PrintToString(texts(boxes));
    addMovies(*dlg);
    const int yearBefore = thisYear();
    mfc_testing::scriptFileDialogs({ { out_.file("holiday") } });
    sendCommand(*dlg, ID_CMD_BURN_AND_SAVE_IMAGE);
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
    press(*dlg, IDC_BURN);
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
    press(*dlg, IDC_BURN);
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
    press(*dlg, IDC_BURN);
    ASSERT_TRUE(waitFor(second, "Burn S/VCD success!", 4)) << ::testing::PrintToString(texts(second));
    const auto said = texts(second);
    ASSERT_EQ(said.size(), 4u);
    EXPECT_EQ(said[0], "Not empty but Rewritable disc!\nErase it?");
    // The drive's report and the engine's reasons come between the failure and the question.
    EXPECT_EQ(said[1].rfind("Burn S/VCD failured!\nThe drive reports: Medium Error, write error "
                            "(3/0C/00).\nWrite data failed.\n",
                  0),
        0u)
        << said[1];
    EXPECT_EQ(said[1].substr(said[1].size() - 11), "\nTry again?") << said[1];
    EXPECT_EQ(said[2], "Not empty but Rewritable disc!\nErase it?");
    EXPECT_EQ(said[3], "Burn S/VCD success!");
    EXPECT_FALSE(fs::exists(ImageFolder() + "QuorrelBurner.bin"));
    closeMain(dlg);
}

// A Video CD and a Super Video CD burnt on the first drive, copied onto the second, and the
// copy read into an image: the movies of the copy and of the image are the original's, to
// the byte, and play.
// One disc type a test: each burns, copies and reads a whole disc.
class EndToEndTypes : public EndToEnd, public ::testing::WithParamInterface<int>
{
};

TEST_P(EndToEndTypes, CopiesAndImagesOfADiscKeepItsMoviesWhole)
{
    const int type = GetParam();
    testing_support::SimAspi sim;
    sim.addDrive("cdr");
    sim.addDrive("cdr");
    platform::ScriptedMessageBoxes boxes({ IDCANCEL });
    auto dlg = openMain();
    ASSERT_EQ(dlg->Drives().deviceCount(), 2) << ::testing::PrintToString(texts(boxes));
    ASSERT_TRUE(burnMovies(*dlg, type));
    sim.clock().advance(aspi::sim::SimDevice::kTrayCloseMs);

    platform::ScriptedMessageBoxes copy({ IDCANCEL });
    dlg->StartCopy(CopyChoice { 1, 2, false, {} });
    ASSERT_TRUE(waitFor(copy, "Burn S/VCD success!")) << ::testing::PrintToString(texts(copy));
    ASSERT_TRUE(idle(*dlg));
    EXPECT_FALSE(fs::exists(ImageFolder() + "Morvell.toc"));
    EXPECT_FALSE(fs::exists(ImageFolder() + "Morvell.data"));
    sim.clock().advance(aspi::sim::SimDevice::kTrayCloseMs);

    // "Generate image file from disc" of the copy.
    platform::ScriptedMessageBoxes read({ IDCANCEL });
    mfc_testing::scriptFileDialogs({ { out_.file("fromdisc") } });
    sendCommand(*dlg, ID_CMD_IMAGE_FROM_DISC);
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
    // The copy keeps the layout: each movie track's pre-gap (INDEX 00) where the source has it,
    // and the same track list for cd-info.
    const auto pregaps = indexLines(sourceCue, "INDEX 00 ");
    EXPECT_EQ(pregaps.size(), 2u) << TempDir::read(sourceCue);
    EXPECT_EQ(indexLines(copyCue, "INDEX 00 "), pregaps) << TempDir::read(copyCue);
    auto trackList = [](const std::string& cue) {
        const std::string info
            = run("cd-info --no-header --no-device-info --no-cddb --no-analyze -c " + quote(cue));
        const size_t from = info.find("CD-ROM Track List"), to = info.find("leadout", from);
        return from == std::string::npos || to == std::string::npos ? info : info.substr(from, to - from);
    };
    EXPECT_EQ(trackList(copyCue), trackList(sourceCue));
    EXPECT_NE(toc.find("START 00:02:00"), std::string::npos) << toc;
    // The copy is the source block for block, pre-gaps with their form-2 sub-headers
    // included, as cmp sees the two BIN files.
    int status = -1;
    const std::string cmp = run("cmp " + quote(binOf(sourceCue)) + " " + quote(binOf(copyCue)), &status);
    EXPECT_EQ(status, 0) << cmp << "the copy differs at sector " << firstDifference(source, copied);
    // Where each track's data lies in the image: its DATAFILE line's offset; a movie
    // track's pre-gap (two seconds before its INDEX 01) is read with it.
    std::vector<size_t> offsets;
    for (size_t at = toc.find("DATAFILE "); at != std::string::npos; at = toc.find("DATAFILE ", at + 1)) {
        const size_t hash = toc.find('#', at), eol = toc.find('\n', at);
        offsets.push_back(hash < eol ? std::stoul(toc.substr(hash + 1)) : 0);
    }
    ASSERT_EQ(offsets.size(), 3u) << toc;
    size_t movie = 0;
    for (const auto& [start, length] : tracks) {
        SCOPED_TRACE(start);
        const size_t offset = offsets[++movie];
        // The image holds each sector whole after its header: sub-header, data and EDC.
        ASSERT_GE(data.size(), offset + size_t(150 + length) * 2336);
        for (long b = start - 150; b < start + length; ++b)
            ASSERT_EQ(data.compare(offset + size_t(b - (start - 150)) * 2336, 2336, source,
                          size_t(b) * 2352 + 16, 2336),
                0)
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
        int decoded = -1;
        const std::string errors
            = run("ffmpeg -nostdin -v error -i " + quote(entry.path().string()) + " -f null -", &decoded);
        EXPECT_EQ(decoded, 0) << errors;
        EXPECT_EQ(errors, "") << entry.path();
    }
    EXPECT_EQ(movies, 2u) << ripped;
}

INSTANTIATE_TEST_SUITE_P(
    Discs, EndToEndTypes, ::testing::Values(kVcd, kSvcd), [](const ::testing::TestParamInfo<int>& tested) {
        return std::string(tested.param == kVcd ? "VCD" : "SVCD");
    });

// A cue sheet as people write it (comments, CD-TEXT, a generated pre-gap) burnt with "Burn from
// image file": the disc holds the BIN's blocks with the PREGAP's silence before track 2, which
// the file lacks, and cd-info places the tracks of the sheet and of the disc accordingly.
TEST_F(EndToEnd, ACueSheetAsPeopleWriteItIsBurntFromTheImage)
{
    const long blocks = 3000, silence = 225; // PREGAP 00:03:00
    const std::string source = patternedBin(blocks);
    out_.write("people.bin", source);
    const std::string cue = out_.write("people.cue",
        "REM GENRE Pop\r\nREM DATE 1999\r\nREM COMMENT \"ExactAudioCopy v1.0b3\"\r\n"
        "PERFORMER \"The Band\"\r\nTITLE \"Album One\"\r\nFILE \"people.bin\" BINARY\r\n"
        "  TRACK 01 AUDIO\r\n    TITLE \"First\"\r\n    PERFORMER \"Singer\"\r\n    INDEX 01 00:00:00\r\n"
        "  TRACK 02 AUDIO\r\n    TITLE \"Second\"\r\n    PERFORMER \"Singer\"\r\n    PREGAP 00:03:00\r\n"
        "    INDEX 01 00:15:00\r\n"
        "  TRACK 03 AUDIO\r\n    TITLE \"Third\"\r\n    PERFORMER \"Singer\"\r\n    REM a hidden note\r\n"
        "    INDEX 00 00:25:00\r\n    INDEX 01 00:27:00\r\n");
    testing_support::SimAspi sim;
    sim.addDrive("cdr");
    platform::ScriptedMessageBoxes boxes({ IDCANCEL });
    auto dlg = openMain();
    mfc_testing::scriptFileDialogs({ { cue } });
    sendCommand(*dlg, ID_CMD_BURN_FROM_IMAGE);
    ASSERT_TRUE(waitFor(boxes, "Burn S/VCD success!")) << ::testing::PrintToString(texts(boxes));
    ASSERT_TRUE(idle(*dlg));
    closeMain(dlg);
    EXPECT_TRUE(fs::exists(cue)) << "a chosen image stays";

    const std::string disc = exportDisc(sim, 0, "burnt");
    const auto sheetStarts = cdInfoStarts(cue), discStarts = cdInfoStarts(disc);
    ASSERT_EQ(sheetStarts.size(), 4u) << run("cd-info --no-header --no-device-info -c " + quote(cue));
    ASSERT_EQ(discStarts.size(), 4u) << TempDir::read(disc);
    EXPECT_EQ(discStarts.at(1), sheetStarts.at(1));
    for (int track : { 2, 3, 170 })
        EXPECT_EQ(discStarts.at(track), sheetStarts.at(track) + silence) << "track " << track;
    // Block for block: track 1, the silence, then the rest of the file (track 3's INDEX 00 in it).
    const std::string burnt = TempDir::read(binOf(disc));
    const size_t split = size_t(1125) * 2352;
    ASSERT_EQ(burnt.size(), source.size() + size_t(silence) * 2352);
    EXPECT_TRUE(burnt.compare(0, split, source, 0, split) == 0);
    EXPECT_EQ(burnt.substr(split, size_t(silence) * 2352), std::string(size_t(silence) * 2352, '\0'));
    EXPECT_TRUE(burnt.compare(split + size_t(silence) * 2352, std::string::npos, source, split) == 0)
        << "the disc differs from the file at sector "
        << firstDifference(burnt.substr(split + silence * 2352), source.substr(split)) + 1125;
}

// The WRITE(10) commands a burn of the image sends to a blank CD-R before it reaches `lba`
// (the raw driver writes the lead-in and the lead-out too).
size_t writesOfABurnBefore(const std::string& cue, int32_t lba)
{
    testing_support::SimAspi sim;
    sim.addDrive("cdr");
    platform::ScriptedMessageBoxes boxes;
    auto dlg = std::make_unique<CVqCDRDlg>(g_settings, MorvellCommandLine());
    EXPECT_TRUE(dlg->Create(CVqCDRDlg::IDD));
    mfc_testing::scriptFileDialogs({ { cue } });
    sendCommand(*dlg, ID_CMD_BURN_FROM_IMAGE);
    EXPECT_TRUE(pumpUntil([&] { return !boxes.boxes().empty(); }, 120000));
    EXPECT_EQ(texts(boxes), std::vector<std::string> { "Burn S/VCD success!" });
    pumpUntil([&] { return dlg->IsWindowEnabled() && !dlg->WriteDialog(); });
    dlg->DestroyWindow();
    size_t writes = 0;
    for (const auto& w : testing_support::commandsOf(sim.drive(0), 0x2A)) {
        if (int32_t(uint32_t(w.cdb[2]) << 24 | uint32_t(w.cdb[3]) << 16 | uint32_t(w.cdb[4]) << 8 | w.cdb[5])
            >= lba)
            break;
        ++writes;
    }
    return writes;
}

// A write the drive ends with a hardware error: the box gives the drive's words and the
// engine's lines and guesses no buffer under-run. Later probes find the written disc; a drive
// that keeps failing is shown failing, probe after probe; only a drive without a disc is said to
// have none.
TEST_F(EndToEnd, AFailedWriteShowsWhatTheDriveSaidAndNoDiscOnlyWhenThereIsNone)
{
    out_.write("audio.bin", patternedBin(1500));
    const std::string cue
        = out_.write("audio.cue", "FILE \"audio.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    const size_t writes = writesOfABurnBefore(cue, 750);
    testing_support::SimAspi sim;
    sim.addDrive("cdr");
    platform::ScriptedMessageBoxes boxes({ IDCANCEL });
    auto dlg = openMain();
    aspi::sim::Fault fault;
    fault.kind = aspi::sim::Fault::CheckCondition;
    fault.opcode = 0x2A; // WRITE(10), in the middle of the track
    fault.after = int(writes);
    fault.key = 4;
    fault.asc = 0x44;
    sim.drive(0).addFault(fault);
    mfc_testing::scriptFileDialogs({ { cue } });
    sendCommand(*dlg, ID_CMD_BURN_FROM_IMAGE);
    ASSERT_TRUE(pumpUntil([&] { return !boxes.boxes().empty(); }, 120000));
    ASSERT_TRUE(idle(*dlg));
    EXPECT_EQ(texts(boxes),
        std::vector<std::string> { "Burn S/VCD failured!\nThe drive reports: Hardware Error, internal target "
                                   "failure (4/44/00).\nWrite data failed.\nWriting of track data "
                                   "failed.\nWriting failed.\nTry again?" });

    auto erase = [&] {
        platform::ScriptedMessageBoxes said;
        press(*dlg, IDC_ERASE);
        pumpUntil([&] { return !said.boxes().empty(); }, 60000);
        EXPECT_TRUE(idle(*dlg));
        pump();
        return texts(said);
    };
    EXPECT_EQ(erase(), std::vector<std::string> { "It is not a Rewritable disc!" });
    fault.opcode = 0x00; // TEST UNIT READY, from now on
    fault.after = 0;
    fault.times = -1;
    sim.drive(0).addFault(fault);
    for (int probe = 0; probe < 2; ++probe) {
        SCOPED_TRACE(probe);
        const auto said = erase();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].rfind("The state of the disc in the device could not be read!\nThe drive reports: "
                                "Hardware Error, internal target failure (4/44/00).\n",
                      0),
            0u)
            << said[0];
    }
    sim.drive(0).clearFaults();
    sim.drive(0).changeMedium(nullptr);
    EXPECT_EQ(erase(), std::vector<std::string> { "No disc in the device!" });
    closeMain(dlg);
}

// A copy whose write fails is told as a failed copy, also when its retry fails again.
TEST_F(EndToEnd, AFailedCopyIsNotCalledABurn)
{
    out_.write("audio.bin", patternedBin(1500));
    const std::string cue
        = out_.write("audio.cue", "FILE \"audio.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    testing_support::SimAspi sim;
    sim.addDrive("cdr");
    sim.addDrive("cdrw");
    platform::ScriptedMessageBoxes boxes({ IDCANCEL });
    auto dlg = openMain();
    ASSERT_EQ(dlg->Drives().deviceCount(), 2);
    choose(*dlg, IDC_DEVICE, 0);
    mfc_testing::scriptFileDialogs({ { cue } });
    sendCommand(*dlg, ID_CMD_BURN_FROM_IMAGE);
    ASSERT_TRUE(waitFor(boxes, "Burn S/VCD success!")) << ::testing::PrintToString(texts(boxes));
    ASSERT_TRUE(idle(*dlg));
    sim.clock().advance(aspi::sim::SimDevice::kTrayCloseMs);

    aspi::sim::Fault fault;
    fault.kind = aspi::sim::Fault::CheckCondition;
    fault.opcode = 0x2A;
    fault.after = 12;
    fault.times = -1;
    fault.key = 3;
    fault.asc = 0x0C;
    sim.drive(1).addFault(fault);
    platform::ScriptedMessageBoxes copy({ IDOK, IDOK, IDCANCEL });
    dlg->StartCopy(CopyChoice { 1, 2, false, {} });
    ASSERT_TRUE(pumpUntil([&] { return copy.boxes().size() >= 3; }, 120000))
        << ::testing::PrintToString(texts(copy));
    ASSERT_TRUE(idle(*dlg));
    const auto said = texts(copy);
    ASSERT_EQ(said.size(), 3u) << ::testing::PrintToString(said);
    EXPECT_EQ(
        said[0].rfind("Copy disc failured!\nThe drive reports: Medium Error, write error (3/0C/00).\n", 0),
        0u)
        << said[0];
    EXPECT_EQ(said[1], "Not empty but Rewritable disc!\nErase it?");
    EXPECT_EQ(said[2].rfind("Copy disc failured!\n", 0), 0u) << said[2];
    closeMain(dlg);
}

// A copy onto a blank too small for the source is refused once both discs were probed:
// nothing is read from the source (no READ CD), no image is made, the blank stays blank. A
// blank of just the source's size takes the copy.
TEST_F(EndToEnd, ACopyTooBigForTheBlankIsRefusedBeforeTheSourceIsRead)
{
    out_.write("audio.bin", patternedBin(3000));
    const std::string cue
        = out_.write("audio.cue", "FILE \"audio.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    testing_support::SimAspi sim;
    sim.addDrive("cdr");
    auto blankOf = [](int lastLeadOut) {
        aspi::sim::Disc blank;
        EXPECT_TRUE(aspi::sim::blankDisc("cdr", blank));
        blank.atip.lastLeadOut = lastLeadOut;
        return blank;
    };
    // The source's lead-out starts at block 3000: the blanks hold one block less, and exactly it.
    sim.addDrive(blankOf(2999), {});
    sim.addDrive(blankOf(3000), {});
    auto dlg = openMain();
    ASSERT_EQ(dlg->Drives().deviceCount(), 3);
    ASSERT_TRUE(burnMovies(*dlg, kVcd, cue));
    sim.clock().advance(aspi::sim::SimDevice::kTrayCloseMs);
    ASSERT_EQ(sim.drive(0).disc().lastReadable(), 2999);

    sim.drive(0).clearTrace();
    platform::ScriptedMessageBoxes small({ IDOK });
    dlg->StartCopy(CopyChoice { 1, 2, false, {} });
    pumpUntil([&] { return !small.boxes().empty(); }, 120000);
    ASSERT_TRUE(idle(*dlg));
    EXPECT_EQ(texts(small),
        std::vector<std::string> {
            "The disc in the source device does not fit on the disc in the destination "
            "device:\nthe source disc holds 0:40 (3000 blocks),\nthe destination disc "
            "holds 0:39 (2999 blocks)." });
    EXPECT_TRUE(testing_support::commandsOf(sim.drive(0), 0xBE).empty()) << "the source was read";
    EXPECT_TRUE(sim.drive(1).disc().tracks.empty()) << "the blank was written";
    EXPECT_FALSE(fs::exists(ImageFolder() + "Morvell.data"));
    EXPECT_FALSE(fs::exists(ImageFolder() + "Morvell.toc"));

    platform::ScriptedMessageBoxes fits({ IDCANCEL });
    dlg->StartCopy(CopyChoice { 1, 3, false, {} });
    ASSERT_TRUE(waitFor(fits, "Burn S/VCD success!")) << ::testing::PrintToString(texts(fits));
    ASSERT_TRUE(idle(*dlg));
    closeMain(dlg);
    EXPECT_EQ(sim.drive(2).disc().lastReadable(), 2999);
}

// The names in a folder, sorted.
std::vector<std::string> entriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A scratched disc (blocks in the middle of its last track that do not read, set up with the
// drive option "bad="), copied and read into an image: each road says that the disc could not
// be read, as the road the user took, with the drive's and the engine's words and no advice to
// use an option the program lacks; nothing reaches the blank or the image files chosen (an
// earlier image there stays as it was) and no temporary file is left.
enum class Scratched { Vcd, Svcd, Audio };
class ScratchedDiscs : public EndToEnd, public ::testing::WithParamInterface<Scratched>
{
};

TEST_P(ScratchedDiscs, CopiesAndImagesFailAndWriteNothing)
{
    const Scratched kind = GetParam();
    testing_support::SimAspi sim;
    sim.addDrive("cdr");
    sim.addDrive("cdr");
    {
        auto dlg = openMain();
        std::string cue;
        if (kind == Scratched::Audio) {
            out_.write("audio.bin", patternedBin(3000));
            cue = out_.write(
                "audio.cue", "FILE \"audio.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
        }
        ASSERT_TRUE(burnMovies(*dlg, kind == Scratched::Svcd ? kSvcd : kVcd, cue));
        closeMain(dlg);
    }
    const aspi::sim::Track last = sim.drive(0).disc().tracks.back();
    const int bad = (last.start + last.end) / 2;
    // The written disc in a drive that cannot read four of its blocks (an SVCD's answer the
    // drive's own sense); it comes after the blank in the drive list.
    const std::string source = sim.imagePath(0);
    sim.removeDrive(0);
    aspi::sim::DriveOptions scratched;
    std::string error;
    ASSERT_TRUE(scratched.set("bad",
        std::to_string(bad) + "-" + std::to_string(bad + 3) + (kind == Scratched::Svcd ? ":3/02/00" : ""),
        error))
        << error;
    sim.addDriveWithImage(source, scratched);
    const std::string sense = kind == Scratched::Svcd ? "(3/02/00)." : "(3/11/00).";
    const std::string discBefore = TempDir::read(sim.imagePath(1));

    gui_test::AnsweringBoxes boxes(
        [](const std::string& text) { return text.find("already exists") != std::string::npos ? IDYES : 0; });
    auto dlg = openMain();
    ASSERT_EQ(dlg->Drives().deviceCount(), 2);
    const std::vector<std::string> programFiles = entriesOf(ImageFolder());
    auto toldAsExpected = [&](const std::string& text, const std::string& headline) {
        EXPECT_EQ(text.rfind(headline, 0), 0u) << text;
        if (kind == Scratched::Audio) {
            EXPECT_NE(text.find("Some audio blocks could not be read"), std::string::npos) << text;
        } else {
            EXPECT_NE(text.find("The drive reports: "), std::string::npos) << text;
            EXPECT_NE(text.find(sense), std::string::npos) << text;
        }
        if (kind == Scratched::Vcd) {
            EXPECT_NE(text.find("L-EC error around sector"), std::string::npos) << text;
        }
        EXPECT_EQ(text.find("option"), std::string::npos) << text;
    };

    dlg->StartCopy(CopyChoice { 2, 1, false, {} });
    ASSERT_TRUE(pumpUntil([&] { return !boxes.shown.empty(); }, 120000));
    ASSERT_TRUE(idle(*dlg));
    ASSERT_EQ(boxes.texts().size(), 1u) << ::testing::PrintToString(boxes.texts());
    toldAsExpected(boxes.shown[0].text,
        "Copy disc failured!\nThe disc in the source device could not be read: nothing was written to the "
        "destination disc.\n");
    EXPECT_EQ(boxes.shown[0].type & MB_TYPEMASK, (UINT)MB_OK);
    EXPECT_TRUE(sim.drive(1).disc().tracks.empty());
    EXPECT_EQ(TempDir::read(sim.imagePath(1)), discBefore) << "the blank was written";
    EXPECT_EQ(entriesOf(ImageFolder()), programFiles);

    // "Generate image file from disc" over an image of that name made before.
    choose(*dlg, IDC_DEVICE, 1);
    const std::string toc = out_.write("fromdisc.toc", "an earlier toc"),
                      data = out_.write("fromdisc.data", "an earlier image");
    const std::vector<std::string> outFiles = entriesOf(out_.path().string());
    boxes.shown.clear();
    mfc_testing::scriptFileDialogs({ { out_.file("fromdisc") } });
    sendCommand(*dlg, ID_CMD_IMAGE_FROM_DISC);
    ASSERT_TRUE(pumpUntil(
        [&] {
            return !boxes.shown.empty()
                && boxes.shown.back().text.find("already exists") == std::string::npos;
        },
        120000));
    ASSERT_TRUE(idle(*dlg));
    const auto said = boxes.texts();
    ASSERT_EQ(said.size(), 3u) << ::testing::PrintToString(said);
    toldAsExpected(said[2], "Generate image file from disc failured!\n");
    EXPECT_EQ(TempDir::read(toc), "an earlier toc");
    EXPECT_EQ(TempDir::read(data), "an earlier image");
    EXPECT_EQ(entriesOf(out_.path().string()), outFiles);
    EXPECT_EQ(entriesOf(ImageFolder()), programFiles);
    closeMain(dlg);
}

INSTANTIATE_TEST_SUITE_P(Discs, ScratchedDiscs,
    ::testing::Values(Scratched::Vcd, Scratched::Svcd, Scratched::Audio),
    [](const ::testing::TestParamInfo<Scratched>& tested) {
        return std::string(tested.param == Scratched::Vcd ? "VCD"
                : tested.param == Scratched::Svcd         ? "SVCD"
                                                          : "Audio");
    });

// Whatever cannot make a good disc is refused before the drive writes, with the reason; the
// blank stays blank and no retry is offered.
TEST_F(EndToEnd, ListsAndImagesThatCannotMakeTheDiscLeaveTheBlankAlone)
{
    // A movie of 800 MB: a real one lengthened by a hole, so it costs no disk space.
    const std::string big = out_.file("long.mpg");
    fs::copy_file(movies_->file("pal-vcd.mpg"), big);
    fs::resize_file(big, 800ull << 20);
    // A clip of one second, followed by a movie: its track would be too short.
    const std::string clip = makeMovie(out_.file("clip.mpg"), "pal-svcd", 1);
    ASSERT_FALSE(clip.empty());
    // Images made elsewhere: one longer than the disc, one with a track of two seconds.
    auto image = [&](const std::string& name, const std::string& tracks, uint64_t blocks) {
        const std::string bin = out_.file(name + ".bin");
        {
            std::ofstream(bin, std::ios::binary);
        }
        fs::resize_file(bin, blocks * 2352);
        return out_.write(name + ".cue",
            "FILE \"" + bin + "\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n" + tracks);
    };
    const std::string tooLong = image("toolong", "", 340000);
    const std::string twoSeconds = image("twoseconds",
        "  TRACK 02 MODE2/2352\n    INDEX 00 00:04:00\n    INDEX 01 00:06:00\n"
        "  TRACK 03 MODE2/2352\n    INDEX 00 00:08:00\n    INDEX 01 00:10:00\n",
        1500);
    struct Case {
        const char* what;
        int type;
        std::vector<std::string> movies; // none: burn the image
        std::string image;
        std::vector<std::string> said; // parts of the one message
    } cases[] = {
        { "a list longer than the disc", kVcd, { big, movies_->file("ntsc-vcd.mpg") }, "",
            { "The movies do not fit on the disc:\nthey need at least ",
                "the disc holds 74:43 (336225 blocks)." } },
        { "a clip shorter than a track", kSvcd, { clip, movies_->file("pal-svcd.mpg") }, "",
            { "File " + clip + " is too short for a track of the disc:" } },
        { "an image longer than the disc", kVcd, {}, tooLong,
            { "Burn S/VCD failured!\n",
                "340000 blocks) exceeds capacity of CD-R (74:43:00, 336225 blocks)" } },
        { "an image with a short track", kVcd, {}, twoSeconds,
            { "Burn S/VCD failured!\n", "Track 2: Length is shorter than 4 seconds." } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::SimAspi sim;
        sim.addDrive("cdr74");
        platform::ScriptedMessageBoxes boxes;
        auto dlg = openMain();
        ASSERT_EQ(dlg->Drives().deviceCount(), 1);
        choose(*dlg, IDC_VIDEO_TYPE, c.type);
        for (const std::string& m : c.movies)
            ASSERT_EQ(dlg->AddMovieFile(movieList(*dlg).GetItemCount(), m.c_str()), -1) << m;
        if (c.image.empty()) {
            press(*dlg, IDC_BURN);
        } else {
            mfc_testing::scriptFileDialogs({ { c.image } });
            sendCommand(*dlg, ID_CMD_BURN_FROM_IMAGE);
        }
        pumpUntil([&] { return !boxes.boxes().empty(); }, 120000);
        ASSERT_TRUE(idle(*dlg));
        pump();
        ASSERT_EQ(boxes.boxes().size(), 1u) << ::testing::PrintToString(texts(boxes));
        const auto box = boxes.boxes()[0];
        for (const std::string& part : c.said)
            EXPECT_NE(box.text.find(part), std::string::npos) << part << "\n" << box.text;
        EXPECT_EQ(box.type & MB_TYPEMASK, (UINT)MB_OK) << "no retry that cannot succeed";
        EXPECT_TRUE(sim.drive(0).disc().tracks.empty()) << "the blank was written";
        EXPECT_FALSE(fs::exists(ImageFolder() + "QuorrelBurner.bin"));
        closeMain(dlg);
    }
}

} // namespace
