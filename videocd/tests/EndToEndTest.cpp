// The S/VCD burner end to end: the real engine, the real imager (vcdxbuild) and a simulated
// recorder behind the ASPI layer.
#include "MorvellTestSupport.h"
#include "platform/aspi/sim/CueExport.h"
#include "testing/SimAspi.h"

#include <filesystem>
#include <fstream>

namespace
{

using namespace morvell_test;
namespace fs = std::filesystem;

class EndToEnd : public ProgramFixture
{
protected:
    // A disc's tracks last four seconds at least: the movies are made here, five seconds of
    // a test picture and a tone each, rather than kept as large fixtures.
    static void SetUpTestSuite()
    {
        movies_ = new TempDir;
        for (const char* target : { "pal-vcd", "ntsc-vcd" }) {
            const std::string size
                = std::string(target) == "pal-vcd" ? "352x288:rate=25" : "352x240:rate=30000/1001";
            const std::string command
                = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=" + size
                + " -f lavfi -i sine=frequency=440:sample_rate=44100 -t 5 -target " + target + " "
                + movies_->file(std::string(target) + ".mpg");
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
    }
    static void TearDownTestSuite()
    {
        delete movies_;
        movies_ = nullptr;
    }
    void addMovies(CVqCDRDlg& dlg)
    {
        dlg.AddMovieFile(0, movies_->file("pal-vcd.mpg").c_str());
        dlg.AddMovieFile(1, movies_->file("ntsc-vcd.mpg").c_str());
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
    // The disc recorded in drive `index`, as the BIN of a CUE/BIN export. The recorder was
    // written raw, so its data sectors are scrambled as on the disc; they are unscrambled
    // here (every sector of a VCD is a data sector).
    std::string recordedBin(testing_support::SimAspi& sim, size_t index = 0)
    {
        std::string error;
        const std::string name = "recorded" + std::to_string(index);
        const std::string cue = out_.file(name + ".cue"), bin = out_.file(name + ".bin");
        EXPECT_TRUE(aspi::sim::exportCueBin(sim.drive(index).image(), cue, bin, error)) << error;
        std::string disc = TempDir::read(bin);
        static const std::vector<uint8_t> table = [] {
            // ECMA-130: x^15 + x + 1 from 1, least significant bit first.
            std::vector<uint8_t> t(2340);
            unsigned reg = 1;
            for (uint8_t& byte : t) {
                byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    byte |= (uint8_t)((reg & 1) << bit);
                    const unsigned feedback = (reg ^ (reg >> 1)) & 1;
                    reg = (reg >> 1) | (feedback << 14);
                }
            }
            return t;
        }();
        for (size_t at = 0; at + 2352 <= disc.size(); at += 2352)
            for (size_t i = 0; i < table.size(); ++i)
                disc[at + 12 + i] = (char)((uint8_t)disc[at + 12 + i] ^ table[i]);
        return disc;
    }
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

TEST_F(EndToEnd, BurnTwoMoviesOntoABlankCdR)
{
    testing_support::SimAspi sim;
    sim.addDrive("cdr");
    platform::ScriptedMessageBoxes boxes({ IDCANCEL }); // a failed write is not retried
    auto dlg = openMain();
    ASSERT_EQ(dlg->deviceCount, 1) << ::testing::PrintToString(texts(boxes));
    addMovies(*dlg);
    mfc_testing::scriptFileDialogs({ { out_.file("holiday") } });
    dlg->OnBurnAndSaveImage();
    ASSERT_TRUE(waitFor(boxes, "Burn S/VCD success!")) << ::testing::PrintToString(texts(boxes));
    EXPECT_EQ(texts(boxes).size(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return dlg->IsWindowEnabled() && !dlg->writeDialog; }));
    const std::string image = TempDir::read(out_.file("holiday.bin"));
    ASSERT_FALSE(image.empty());
    const std::string disc = recordedBin(sim);
    EXPECT_EQ(disc.size(), image.size());
    EXPECT_TRUE(disc == image) << "the recorded disc differs from the image at sector "
                               << firstDifference(disc, image);

    // The same disc again, back in the drive: it is written now.
    sim.drive(0).setTrayOpen(false);
    platform::ScriptedMessageBoxes again;
    dlg->OnBurn();
    ASSERT_TRUE(waitFor(again, "Not empty disc!"));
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
    sim.drive(0).setTrayOpen(false); // the write ejected the disc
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

TEST_F(EndToEnd, CopyADiscBetweenTwoDrives)
{
    testing_support::SimAspi sim;
    sim.addDrive("cdr");
    sim.addDrive("cdr");
    // Written session-at-once, so that the drive reads back the sectors it was given.
    {
        std::ofstream drivers(program_.file("Morvell.drivers"));
        drivers << "W|CDSUITE|SIM|generic-mmc\n";
    }
    platform::ScriptedMessageBoxes boxes({ IDCANCEL });
    auto dlg = openMain();
    ASSERT_EQ(dlg->deviceCount, 2) << ::testing::PrintToString(texts(boxes));
    // A VCD on the first drive.
    dlg->m_deviceBox.SetCurSel(0);
    dlg->OnDeviceChange();
    addMovies(*dlg);
    dlg->OnBurn();
    ASSERT_TRUE(waitFor(boxes, "Burn S/VCD success!")) << ::testing::PrintToString(texts(boxes));
    ASSERT_TRUE(pumpUntil([&] { return dlg->IsWindowEnabled() && !dlg->writeDialog; }));
    sim.drive(0).setTrayOpen(false);

    // Copied onto the blank disc of the second drive through a temporary image.
    platform::ScriptedMessageBoxes copy({ IDCANCEL });
    dlg->copySource = 1;
    dlg->copyDestination = 2;
    dlg->copyKeepImage = FALSE;
    dlg->StartCopy();
    ASSERT_TRUE(waitFor(copy, "Burn S/VCD success!")) << ::testing::PrintToString(texts(copy));
    ASSERT_TRUE(pumpUntil([&] { return dlg->IsWindowEnabled() && !dlg->writeDialog; }));
    EXPECT_FALSE(fs::exists(ImageFolder() + "Morvell.toc"));
    EXPECT_FALSE(fs::exists(ImageFolder() + "Morvell.data"));

    const std::string a = recordedBin(sim, 0), b = recordedBin(sim, 1);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b) << "the copy differs from the original";
    closeMain(dlg);
}

} // namespace
