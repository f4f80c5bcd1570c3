// The S/VCD burner on drives served as real drives are: the layer's SG_IO backend finds them in
// sysfs and every command goes through SG_IO to the test kernel (testing/drive/SgKernel.h).
// Its burns, copies, reads and erases make, byte for byte, the discs of the in-process road
// (simdisc export, vcd-info, cd-info), and the faults of real drives end with the drive's reason.
#include "MorvellTestSupport.h"
#include "platform/win/Clock.h"
#include "testing/ShellCommands.h"
#include "testing/drive/SimAspi.h"

#include "platform/aspi/sim/vendor/VendorRecorder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace
{

using namespace morvell_test;
namespace fs = std::filesystem;
using testing_support::SimAspi;
using Road = SimAspi::Road;

constexpr int kVcd = 0, kSvcd = 1; // items of the video-type box

std::vector<std::string>& diagnostics()
{
    static std::vector<std::string> lines;
    return lines;
}

class SgRoad : public ProgramFixture
{
protected:
    static void TearDownTestSuite()
    {
        delete movies_;
        movies_ = nullptr;
        images_.clear();
    }

    // A CUE/BIN image of a movie of five seconds (a track needs four), made once by ffmpeg and
    // the program's "Generate image file" (no drive).
    std::string image(int type)
    {
        std::string& cue = images_[type];
        if (cue.empty()) {
            if (!movies_)
                movies_ = new TempDir;
            const std::string target = type == kVcd ? "pal-vcd" : "pal-svcd";
            const std::string movie = makeMovie(movies_->file(target + ".mpg"), target, 5);
            EXPECT_FALSE(movie.empty()) << target;
            cue = makeImage(type, movie, movies_->file(target + ".cue"));
        }
        return cue;
    }
    std::string makeImage(int type, const std::string& movie, const std::string& cue)
    {
        SimAspi none;
        platform::ScriptedMessageBoxes boxes({ IDOK, IDOK });
        auto dlg = openMain();
        choose(*dlg, IDC_VIDEO_TYPE, type);
        dlg->AddMovieFile(0, movie.c_str());
        mfc_testing::scriptFileDialogs({ { cue } });
        sendCommand(*dlg, ID_CMD_IMAGE_FROM_LIST);
        auto made = [&] {
            const auto said = texts(boxes);
            return !said.empty() && said.back().rfind("Generate image file success", 0) == 0;
        };
        pumpUntil(made, 120000);
        EXPECT_TRUE(made()) << ::testing::PrintToString(texts(boxes));
        closeMain(dlg);
        return cue;
    }

    // Waits for the `count`th box (or one that names `text`) and tells whether it is `text`.
    static bool waitFor(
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
        return pumpUntil([&] { return dlg.IsWindowEnabled() && !dlg.WriteDialog() && !dlg.StepDialog(); });
    }
    static void chooseDrive(CVqCDRDlg& dlg, int item) { choose(dlg, IDC_DEVICE, item); }
    // Burns the image chosen in the file dialog; true when the burn said it succeeded.
    static bool burnImage(CVqCDRDlg& dlg, const std::string& cue)
    {
        platform::ScriptedMessageBoxes boxes({ IDCANCEL });
        mfc_testing::scriptFileDialogs({ { cue } });
        sendCommand(dlg, ID_CMD_BURN_FROM_IMAGE);
        const bool ok = waitFor(boxes, "Burn S/VCD success!");
        EXPECT_TRUE(ok) << ::testing::PrintToString(texts(boxes));
        return ok && idle(dlg);
    }
    // The disc in drive `index` exported by simdisc into `folder`: the CUE text and the BIN.
    static std::pair<std::string, std::string> exported(SimAspi& sim, size_t index, const TempDir& folder)
    {
        const std::string cue = folder.file("disc" + std::to_string(index) + ".cue");
        int status = -1;
        const std::string said
            = run(quote(SIMDISC_PATH) + " export " + quote(sim.imagePath(index)) + " " + quote(cue), &status);
        EXPECT_EQ(status, 0) << said;
        return { TempDir::read(cue), TempDir::read(cue.substr(0, cue.size() - 4) + ".bin") };
    }
    static size_t firstDifference(const std::string& a, const std::string& b)
    {
        size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i])
            ++i;
        return i / 2352;
    }
    static void expectSameDisc(const std::pair<std::string, std::string>& sg,
        const std::pair<std::string, std::string>& inProcess, const char* what)
    {
        SCOPED_TRACE(what);
        EXPECT_EQ(sg.first, inProcess.first);
        ASSERT_FALSE(inProcess.second.empty());
        EXPECT_EQ(sg.second.size(), inProcess.second.size());
        EXPECT_TRUE(sg.second == inProcess.second)
            << "the discs differ at sector " << firstDifference(sg.second, inProcess.second);
    }

    TempDir out_;
    static TempDir* movies_;
    static std::map<int, std::string> images_;
};

TempDir* SgRoad::movies_ = nullptr;
std::map<int, std::string> SgRoad::images_;

// What the jobs of one road left: the burnt disc, its copy, the image read from the copy, and
// the erased disc.
struct RoadResult {
    std::pair<std::string, std::string> burnt, copied;
    std::string toc, data;
    size_t erasedTracks = 99;
    std::vector<std::string> drives;
};

TEST_F(SgRoad, BurnCopyReadAndEraseMakeTheDiscsOfTheInProcessRoad)
{
    const std::string cue = image(kVcd);
    RoadResult results[2];
    for (Road road : { Road::InProcess, Road::Sg }) {
        SCOPED_TRACE(road == Road::Sg ? "SG_IO" : "in-process");
        RoadResult& r = results[road == Road::Sg];
        TempDir exports;
        SimAspi sim(SimAspi::DriveTime::Manual, road);
        sim.addDrive("cdrw");
        sim.addDrive("cdr");
        auto dlg = openMain();
        ASSERT_EQ(dlg->Drives().deviceCount(), 2);
        for (int i = 0; i < deviceBox(*dlg).GetCount(); ++i) {
            CString text;
            deviceBox(*dlg).GetLBText(i, text);
            r.drives.push_back((LPCTSTR)text);
        }
        chooseDrive(*dlg, 0);
        ASSERT_TRUE(burnImage(*dlg, cue));
        sim.clock().advance(aspi::sim::SimDevice::kTrayCloseMs); // the write ejected the disc
        r.burnt = exported(sim, 0, exports);

        platform::ScriptedMessageBoxes copy({ IDCANCEL });
        dlg->StartCopy(CopyChoice { 1, 2, false, {} });
        ASSERT_TRUE(waitFor(copy, "Burn S/VCD success!")) << ::testing::PrintToString(texts(copy));
        ASSERT_TRUE(idle(*dlg));
        sim.clock().advance(aspi::sim::SimDevice::kTrayCloseMs);
        r.copied = exported(sim, 1, exports);

        platform::ScriptedMessageBoxes read({ IDCANCEL });
        const std::string toc = exports.file("fromdisc");
        mfc_testing::scriptFileDialogs({ { toc } });
        sendCommand(*dlg, ID_CMD_IMAGE_FROM_DISC);
        ASSERT_TRUE(waitFor(read, "Generate image file from disc success!"))
            << ::testing::PrintToString(texts(read));
        ASSERT_TRUE(idle(*dlg));
        r.data = TempDir::read(toc + ".data");
        r.toc = TempDir::read(toc + ".toc");
        // The toc names its data file by path: the same file name on both roads.
        for (size_t at; (at = r.toc.find(exports.path().string())) != std::string::npos;)
            r.toc.replace(at, exports.path().string().size(), "<folder>");

        chooseDrive(*dlg, 0);
        platform::ScriptedMessageBoxes erase({ IDOK });
        press(*dlg, IDC_ERASE);
        ASSERT_TRUE(waitFor(erase, "Erasing success!")) << ::testing::PrintToString(texts(erase));
        ASSERT_TRUE(idle(*dlg));
        r.erasedTracks = sim.drive(0).disc().tracks.size();
        closeMain(dlg);

        if (road == Road::Sg) {
            // Every command went through the kernel, each as the kernel answers it.
            size_t writes = 0;
            for (const auto& call : sim.kernel().calls())
                writes += call.cdb[0] == 0x2A && call.result == 0 && call.header.status == 0;
            EXPECT_GT(writes, 100u);
            // The copy plays as a Video CD.
            const std::string vcdInfo
                = run("vcd-info --no-banner --cue-file " + quote(exports.file("disc1.cue")));
            EXPECT_NE(vcdInfo.find("VCD 2.0 detected"), std::string::npos) << vcdInfo;
        }
    }
    const RoadResult &sg = results[1], &inProcess = results[0];
    EXPECT_EQ(sg.drives, inProcess.drives);
    expectSameDisc(sg.burnt, inProcess.burnt, "burnt");
    expectSameDisc(sg.copied, inProcess.copied, "copied");
    // The burnt disc holds the image.
    EXPECT_TRUE(sg.burnt.second == TempDir::read(cue.substr(0, cue.size() - 4) + ".bin"));
    EXPECT_EQ(sg.toc, inProcess.toc);
    EXPECT_FALSE(inProcess.data.empty());
    EXPECT_TRUE(sg.data == inProcess.data)
        << "the images read differ at byte " << firstDifference(sg.data, inProcess.data) * 2352;
    EXPECT_EQ(sg.erasedTracks, 0u);
    EXPECT_EQ(inProcess.erasedTracks, 0u);
}

// A Super Video CD on an MMC recorder, and a Video CD on a JVC XR-W2010, a Teac CD-R55 of its
// own command set: the same disc on both roads.
TEST_F(SgRoad, SvcdAndAVendorRecorderMakeTheSameDiscOnBothRoads)
{
    struct Case {
        const char* what;
        int type;
        bool teac;
    } cases[] = { { "SVCD, MMC", kSvcd, false }, { "VCD, Teac CD-R55", kVcd, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cue = image(c.type);
        std::pair<std::string, std::string> discs[2];
        for (Road road : { Road::InProcess, Road::Sg }) {
            SCOPED_TRACE(road == Road::Sg ? "SG_IO" : "in-process");
            TempDir exports;
            SimAspi sim(SimAspi::DriveTime::Manual, road);
            if (c.teac) {
                aspi::sim::DriveOptions o;
                o.vendor = "JVC";
                o.product = "XR-W2010";
                aspi::sim::Disc blank;
                ASSERT_TRUE(aspi::sim::blankDisc("cdr", blank));
                sim.addDrive(blank, o, [](const aspi::sim::DriveOptions& options) {
                    return aspi::sim::makeVendorRecorder(aspi::sim::VendorFamily::Teac, options);
                });
            } else {
                sim.addDrive("cdr");
            }
            auto dlg = openMain();
            ASSERT_EQ(dlg->Drives().deviceCount(), 1);
            if (c.teac) {
                EXPECT_STREQ(dlg->Drives().entry(1, 1).driverName, "teac-cdr55");
            }
            ASSERT_TRUE(burnImage(*dlg, cue));
            closeMain(dlg);
            discs[road == Road::Sg] = exported(sim, 0, exports);
            if (road == Road::Sg && c.teac) {
                bool vendorCommand = false; // the Teac's own subcode ranges
                for (const auto& call : sim.kernel().calls())
                    vendorCommand |= call.cdb[0] == 0xE4 && call.result == 0 && call.header.status == 0;
                EXPECT_TRUE(vendorCommand);
            }
        }
        expectSameDisc(discs[1], discs[0], c.what);
        EXPECT_TRUE(discs[1].second == TempDir::read(cue.substr(0, cue.size() - 4) + ".bin"));
    }
}

// The faults of a real drive during a write, through SG_IO: the burn fails, offers the retry
// and ends; nothing hangs and nothing says success. The job's record of the failure holds the
// drive's reason: no status from a drive that is gone, the time-out, the sense of a disc taken
// out.
TEST_F(SgRoad, FaultsDuringAWriteEndWithTheDrivesReason)
{
    const std::string cue = image(kVcd);
    auto takeDiscOut = [](SimAspi& sim) {
        auto writes = std::make_shared<int>(0);
        const std::string image = sim.imagePath(0);
        sim.drive(0).setCommandHook([writes, image](const aspi::ScsiCommand& c) {
            if (c.cdb[0] == 0x2A && ++*writes == 30)
                fs::remove(image);
        });
    };
    auto notPresent = [](const CdrFailure& f) {
        EXPECT_TRUE(f.sense);
        EXPECT_EQ(f.opcode, 0x2A);
        EXPECT_EQ(f.senseKey, 0x02);
        EXPECT_EQ(f.asc, 0x3A);
    };
    struct Case {
        const char* what;
        std::function<void(SimAspi&)> arrange;
        std::function<void(const CdrFailure&)> reason;
        Road road = Road::Sg;
    } cases[] = {
        { "the drive unplugged",
            [](SimAspi& sim) {
                testing_support::SgKernel::Failure unplug;
                unplug.opcode = 0x2A;
                unplug.after = 30;
                unplug.error = ENODEV;
                sim.kernel().fail(sim.node(0), unplug);
            },
            [](const CdrFailure& f) {
                EXPECT_TRUE(f.noStatus);
                EXPECT_FALSE(f.sense);
            } },
        { "a write that never answers",
            [](SimAspi& sim) {
                aspi::sim::Fault hang;
                hang.kind = aspi::sim::Fault::Hang;
                hang.opcode = 0x2A;
                hang.after = 30;
                sim.drive(0).addFault(hang);
            },
            [](const CdrFailure& f) {
                EXPECT_TRUE(f.timedOut);
                EXPECT_EQ(f.opcode, 0x2A);
            } },
        { "the disc taken out (its image deleted)", takeDiscOut, notPresent },
        { "the disc taken out, in-process", takeDiscOut, notPresent, Road::InProcess },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::FakeClock clock;
        SimAspi sim(SimAspi::DriveTime::Platform, c.road);
        sim.addDrive("cdr");
        auto dlg = openMain();
        ASSERT_EQ(dlg->Drives().deviceCount(), 1);
        c.arrange(sim);
        platform::ScriptedMessageBoxes boxes({ IDCANCEL });
        mfc_testing::scriptFileDialogs({ { cue } });
        sendCommand(*dlg, ID_CMD_BURN_FROM_IMAGE);
        pumpUntil([&] { return !boxes.boxes().empty(); }, 120000);
        ASSERT_TRUE(idle(*dlg));
        pump();
        const auto said = texts(boxes);
        ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
        EXPECT_EQ(said[0].rfind("Burn S/VCD failured!\n", 0), 0u) << said[0];
        EXPECT_NE(said[0].find("\nWrite data failed.\n"), std::string::npos) << said[0];
        EXPECT_EQ(said[0].substr(said[0].size() - 11), "\nTry again?") << said[0];
        const CdrFailure& failure = dlg->Road().job().failure;
        EXPECT_TRUE(failure.command);
        c.reason(failure);
        EXPECT_TRUE(sim.drive(0).disc().tracks.empty());
        closeMain(dlg);
    }
}

// A drive another program holds, and one the user may not open: left out with the kernel's
// reason on the terminal, and the burn says there is no drive.
TEST_F(SgRoad, DrivesThatCannotBeOpenedAreNamedWithTheReason)
{
    struct Case {
        const char* what;
        bool exclusive;
        std::string said;
    } cases[] = {
        { "held by another program", true, "Device or resource busy" },
        { "not the user's", false, "Permission denied; the device belongs to group '" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimAspi sim(SimAspi::DriveTime::Manual, Road::Sg);
        if (c.exclusive)
            sim.kernel().holdExclusive(sim.node(0), true);
        else
            sim.kernel().refuseOpen(sim.node(0), EACCES);
        diagnostics().clear();
        aspi::DiagnosticSink previous
            = aspi::setDiagnosticSink([](const std::string& text) { diagnostics().push_back(text); });
        sim.addDrive("cdr");
        platform::ScriptedMessageBoxes boxes({ IDOK, IDOK });
        auto dlg = openMain();
        aspi::setDiagnosticSink(previous);
        EXPECT_EQ(dlg->Drives().deviceCount(), 0);
        ASSERT_FALSE(diagnostics().empty());
        EXPECT_NE(diagnostics().back().find("cannot open " + sim.node(0) + " (0:0:0:0): " + c.said),
            std::string::npos)
            << diagnostics().back();
        mfc_testing::scriptFileDialogs({ { out_.file("none.cue") } });
        sendCommand(*dlg, ID_CMD_BURN_FROM_IMAGE);
        pump();
        EXPECT_EQ(texts(boxes),
            (std::vector<std::string> {
                "You have not a CDRW-ROM,\nor the device is used by other\napplication!",
                "You have not a CDRW-ROM, or the device\nis used by other application!" }));
        closeMain(dlg);
    }
}

// Start-up on a machine with a SATA DVD writer and a USB drive behind a bridge that takes three
// seconds to answer INQUIRY (fixtures/make-sysfs.py): both are listed.
TEST_F(SgRoad, StartUpListsTheDrivesOfTodaysSysfs)
{
    const std::string root = testing_support::sourcePath("platform/aspi/tests/fixtures/sysfs/sata-and-usb");
    const aspi::sg::Roots roots { root + "/sys", root + "/dev" };
    platform::FakeClock clock;
    auto time = std::make_shared<testing_support::PlatformTime>();
    auto kernel = std::make_shared<testing_support::SgKernel>(time);
    TempDir images;
    const std::pair<const char*, std::pair<const char*, const char*>> drives[]
        = { { "sg1", { "HL-DT-ST", "DVDRAM GH24NSD1" } }, { "sg2", { "ASUS", "SDRW-08D2S-U" } } };
    for (const auto& [node, identity] : drives) {
        aspi::sim::DriveOptions o;
        o.vendor = identity.first;
        o.product = identity.second;
        std::string error;
        auto drive = aspi::sim::makeDrive(images.file(std::string(node) + ".simcd"), o, "cdr", time, error);
        ASSERT_TRUE(drive) << error;
        kernel->attach(roots.dev + "/" + node, drive);
    }
    kernel->delay(roots.dev + "/sg2", 0x12, 3000);
    aspi::InProcessLibrary library(std::make_shared<aspi::Manager>(aspi::sg::scanAdapters(kernel, roots)));
    auto dlg = openMain();
    ASSERT_EQ(dlg->Drives().deviceCount(), 2);
    EXPECT_EQ(dlg->Drives().entry(1, 1).address, 0x10000);
    EXPECT_EQ(dlg->Drives().entry(2, 1).address, 0x60000);
    std::vector<std::string> listed;
    for (int i = 0; i < deviceBox(*dlg).GetCount(); ++i) {
        CString text;
        deviceBox(*dlg).GetLBText(i, text);
        listed.push_back((LPCTSTR)text);
    }
    EXPECT_EQ(listed, (std::vector<std::string> { "HL-DT-ST, DVDRAM GH24NSD1", "ASUS, SDRW-08D2S-U" }));
    closeMain(dlg);
}

} // namespace
