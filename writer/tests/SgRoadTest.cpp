// The control's data burn with an imported session and its audio burn on two recorders at once:
// one served as real drives are (every command through SG_IO to the test kernel), one on the
// in-process road. Both discs are the same, byte for byte, and read back right by xorriso and
// cd-info.
#include "WriterBurn.h"
#include "WriterTestSupport.h"

#include "platform/aspi/sim/CueExport.h"
#include "platform/aspi/sim/FlatExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

using namespace writer;
using namespace writer_test;
using testing_support::SimAspi;
using testing_support::TempDir;

namespace
{

// A control over one of the two drives, picked by its product name.
struct Side {
    std::unique_ptr<CdWriterControl> control;
    RecordingSink sink;

    void open(const std::string& product)
    {
        control = std::make_unique<CdWriterControl>();
        control->setEventSink(&sink);
        for (SHORT i = 0; i < control->GetDriveCount(); ++i) {
            if (control->GetDriveProduct(i) == product) {
                ASSERT_EQ(control->SelectDrive(i), TRUE);
            }
        }
        ASSERT_NE(control->GetSelectedDrive(), -1) << product;
    }
    bool done() const { return !control->busy() && ended(sink.events); }
    bool completed() const
    {
        return !sink.events.empty() && sink.events.back().id == WriterEventId::WriteComplete;
    }
};

struct TwoRoads {
    platform::FakeClock clock;
    SimAspi sim;
    Side inProcess, sg;

    explicit TwoRoads(const std::string& media = "cdr")
    {
        aspi::sim::DriveOptions a, b;
        a.product = "IN-PROCESS";
        b.product = "OVER SG_IO";
        sim.addDrive(media, a);
        sim.addDrive(media, b);
        sim.setRoad(1, SimAspi::Road::Sg);
        inProcess.open(a.product);
        sg.open(b.product);
    }
    // Starts both writes; true when both started.
    bool startBoth()
    {
        inProcess.sink.events.clear();
        sg.sink.events.clear();
        return inProcess.control->StartWrite() && sg.control->StartWrite();
    }
    // Waits for both writes; true when both completed.
    bool waitBoth()
    {
        return pumpUntil([&] { return inProcess.done() && sg.done(); }) && inProcess.completed()
            && sg.completed();
    }
    bool burnBoth() { return startBoth() && waitBoth(); }
    // The recorder over SG_IO took every write through the kernel, the other none.
    void expectWritesThroughTheKernel()
    {
        size_t writes = 0;
        for (const auto& call : sim.kernel().calls())
            writes += call.cdb[0] == 0x2A && call.result == 0 && call.header.status == 0;
        EXPECT_GT(writes, 10u);
        EXPECT_EQ(testing_support::commandsOf(sim.drive(1), 0x2A).size(), writes);
    }
    std::string flat(size_t index, const TempDir& dir)
    {
        const std::string path = dir.file("flat" + std::to_string(index) + ".iso");
        std::string error;
        EXPECT_TRUE(aspi::sim::exportFlat(sim.drive(index).image(), path, error)) << error;
        return path;
    }
    std::string disc(size_t index, const TempDir& dir)
    {
        const std::string cue = dir.file("disc" + std::to_string(index) + ".cue"),
                          bin = dir.file("disc" + std::to_string(index) + ".bin");
        std::string error;
        EXPECT_TRUE(aspi::sim::exportCueBin(sim.drive(index).image(), cue, bin, error)) << error;
        return TempDir::read(bin);
    }
};

// Runs `steps` within one second of the wall clock (the times the control stamps on folders
// and images are whole seconds): starts at the beginning of a second when little of the current
// one is left; false when the steps straddled a second all the same.
bool withinOneSecond(const std::function<void()>& steps)
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto into = duration_cast<milliseconds>(now.time_since_epoch()) % 1000;
    if (into > milliseconds(500))
        std::this_thread::sleep_for(milliseconds(1020) - into); // time() follows a coarse clock
    const std::time_t from = std::time(nullptr);
    steps();
    return std::time(nullptr) == from;
}

// The first sector at which two discs of raw 2352-byte sectors differ, -1 when none does. Two
// images of one layout may number their files apart (libisofs hands the file serial numbers of
// the Rock Ridge PX entries out from counters of its own process): a sector that differs only
// there (and in the EDC and ECC over it) counts as the same.
long firstDifferentSector(const std::string& a, const std::string& b)
{
    auto withoutSerialNumbers = [](std::string sector) {
        const std::string px("PX\x2C\x01", 4);
        for (size_t at = sector.find(px); at != std::string::npos; at = sector.find(px, at + 1))
            if (at + 44 <= sector.size())
                std::fill(sector.begin() + long(at + 36), sector.begin() + long(at + 44), '\0');
        return sector;
    };
    const size_t sectors = std::max(a.size(), b.size()) / 2352;
    if (a.size() != b.size())
        return long(std::min(a.size(), b.size()) / 2352);
    for (size_t i = 0; i < sectors; ++i) {
        if (a.compare(i * 2352, 2352, b, i * 2352, 2352) == 0)
            continue;
        const bool sameHeader = a.compare(i * 2352, 16, b, i * 2352, 16) == 0;
        if (!sameHeader
            || withoutSerialNumbers(a.substr(i * 2352 + 16, 2048))
                != withoutSerialNumbers(b.substr(i * 2352 + 16, 2048)))
            return long(i);
    }
    return -1;
}

std::map<std::string, std::string> extracted(const std::string& flat, long block, const TempDir& dir)
{
    const std::string out = dir.file("x" + std::to_string(block));
    capture({ "xorriso", "-osirrox", "on", "-indev", flat, "-load", "sbsector", std::to_string(block),
        "-extract", "/", out });
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(out))
        if (e.is_regular_file())
            files[std::filesystem::relative(e.path(), out).string()] = TempDir::read(e.path().string());
    return files;
}

} // namespace

TEST(SgRoad, ADataBurnOverAnImportedSessionMakesTheSameDisc)
{
    TempDir dir;
    const std::string a = content(300 * 1024, 1), b = content(5000, 2), c = content(70 * 1024, 3);
    const std::string aPath = dir.write("a.bin", a), bPath = dir.write("b.txt", b),
                      cPath = dir.write("c.bin", c);
    // The images of a session are the same when the steps that stamp times on them ran within
    // one second on both sides; a run that straddled a second is made again on fresh discs.
    for (int attempt = 0; attempt < 3; ++attempt) {
        TwoRoads roads;
        const bool first = withinOneSecond([&] {
            for (Side* side : { &roads.inProcess, &roads.sg }) {
                side->control->SetCloseDisc(FALSE);
                ASSERT_TRUE(side->control->AddLayoutFile("\\a.bin", aPath.c_str()));
                ASSERT_TRUE(side->control->AddLayoutFile("\\docs\\b.txt", bPath.c_str()));
            }
            ASSERT_TRUE(roads.startBoth());
        });
        ASSERT_TRUE(roads.waitBoth());
        for (Side* side : { &roads.inProcess, &roads.sg }) {
            side->open(side->control->GetDriveProduct(SHORT(side->control->GetSelectedDrive())));
            ASSERT_EQ(side->control->ImportLastSession(TRUE), TRUE);
            side->control->SetCloseDisc(TRUE);
        }
        const bool second = withinOneSecond([&] {
            for (Side* side : { &roads.inProcess, &roads.sg }) {
                ASSERT_TRUE(side->control->RenameLayoutFile("\\a.bin", "renamed.bin"));
                ASSERT_TRUE(side->control->RemoveLayoutItem("\\docs"));
                ASSERT_TRUE(side->control->AddLayoutFile("\\new\\c.bin", cPath.c_str()));
            }
            ASSERT_TRUE(roads.startBoth());
        });
        ASSERT_TRUE(roads.waitBoth());
        if (!first || !second)
            continue;

        const aspi::sim::Disc layout = roads.sim.drive(1).disc();
        ASSERT_EQ(layout.sessions.size(), 2u);
        ASSERT_EQ(layout.tracks.size(), 2u);
        const std::string inProcess = roads.disc(0, dir), sg = roads.disc(1, dir), flat = roads.flat(1, dir);
        const long secondSession = layout.tracks[1].start;
        EXPECT_EQ(roads.sim.drive(0).disc().serialize(), layout.serialize());
        roads.expectWritesThroughTheKernel();
        ASSERT_FALSE(sg.empty());
        EXPECT_EQ(firstDifferentSector(sg, inProcess), -1);

        // Both sessions read back by xorriso from the disc made through SG_IO.
        EXPECT_EQ(extracted(flat, 0, dir),
            (std::map<std::string, std::string> { { "a.bin", a }, { "docs/b.txt", b } }));
        EXPECT_EQ(extracted(flat, secondSession, dir),
            (std::map<std::string, std::string> { { "renamed.bin", a }, { "new/c.bin", c } }));
        return;
    }
    FAIL() << "every run straddled a second";
}

TEST(SgRoad, AnAudioBurnMakesTheSameDisc)
{
    TempDir dir;
    const std::string one = content(size_t(5 * 44100 + 300) * 4, 7), two = content(size_t(44100) * 4, 8);
    const std::string onePath = writeWaveSamples(dir, "one.wav", one),
                      twoPath = writeWaveSamples(dir, "two.wav", two);
    TwoRoads roads;
    for (Side* side : { &roads.inProcess, &roads.sg }) {
        side->control->SetWriteMode(0);
        ASSERT_EQ(side->control->InsertTrack(onePath.c_str(), 1), TRUE);
        ASSERT_EQ(side->control->InsertTrack(twoPath.c_str(), 2), TRUE);
    }
    ASSERT_TRUE(roads.burnBoth());
    EXPECT_EQ(withoutProgress(roads.sg.sink.events), withoutProgress(roads.inProcess.sink.events));
    roads.expectWritesThroughTheKernel();
    const std::string inProcess = roads.disc(0, dir), sg = roads.disc(1, dir);
    ASSERT_FALSE(sg.empty());
    EXPECT_TRUE(sg == inProcess);

    // The samples as the WAVE files hold them, and cd-info reads two audio tracks.
    const aspi::sim::Disc disc = roads.sim.drive(1).disc();
    ASSERT_EQ(disc.tracks.size(), 2u);
    EXPECT_EQ(disc.tracks[0].start, 0);
    EXPECT_EQ(sg.substr(0, one.size()), one);
    EXPECT_EQ(sg.substr(size_t(disc.tracks[1].start) * 2352, two.size()), two);
    bool ok = false;
    const std::string info = capture({ "cd-info", "--no-header", "--no-device-info", "--no-disc-mode",
                                         "--no-cddb", "--cue-file", dir.file("disc1.cue") },
        &ok);
    EXPECT_TRUE(ok) << info;
    EXPECT_NE(info.find("CD-ROM Track List (1 - 2)"), std::string::npos) << info;
}
