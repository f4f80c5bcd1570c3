// Makes the seed corpora of the drive-answers fuzz targets: each driver's read side run against
// a simulated drive of its kind holding a recorded disc (a data track and an audio track), and
// its write side burning blank discs, with the drive's answers written down in the targets'
// input format.
//
//   cmake --build build/test --target make_drive_answer_seeds
//   build/test/engine/make_drive_answer_seeds engine/drivers/fuzz/answers engine/drivers/fuzz/write-answers
#include "engine/core/fuzz/QuietLog.h"
#include "engine/drivers/DriverFactory.h"
#include "engine/drivers/DriverTable.h"
#include "engine/drivers/fuzz/DriveAnswers.h"
#include "engine/scsi/ScsiDevice.h"
#include "platform/aspi/InProcess.h"
#include "platform/aspi/sim/vendor/VendorCommands.h"
#include "platform/aspi/sim/vendor/VendorRecorder.h"
#include "platform/aspi/tests/SimSupport.h"
#include "platform/win/Clock.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace
{

// Answers are cut to a block with its sub-channel and a seed to its first answers, which keeps
// the seeds small: block-by-block scans repeat themselves, and the fuzzer makes longer ones.
constexpr size_t kLongestAnswer = 2448;

// Passes commands to a simulated drive and writes its answers down.
class Recorder : public aspi::Target
{
public:
    Recorder(std::shared_ptr<aspi::Target> drive, int answers)
        : drive_(std::move(drive))
        , limit_(answers)
    {
    }

    bool execute(aspi::ScsiCommand& c) override
    {
        const bool done = drive_->execute(c);
        if (c.cdb[0] == 0x12 || ++answers_ > limit_) // the target's drive answers INQUIRY itself
            return done;
        uint8_t kind = 0;
        const uint8_t* bytes = nullptr;
        size_t length = 0;
        if (!done || c.srbStatus != 0x01) {
            kind = 2;
        } else if (c.targetStatus == 0x02) {
            kind = 1;
            bytes = c.sense;
            length = sizeof c.sense;
        } else if (c.direction == aspi::ScsiCommand::In) {
            bytes = c.data;
            length = std::min<size_t>(c.dataLength - c.residual, kLongestAnswer);
        }
        script.push_back(char(kind));
        script.push_back(char(length >> 8));
        script.push_back(char(length));
        script.append(reinterpret_cast<const char*>(bytes), length);
        return done;
    }
    int deviceType() const override { return drive_->deviceType(); }

    std::string script;

private:
    std::shared_ptr<aspi::Target> drive_;
    int limit_;
    int answers_ = 0;
};

bool recordDisc(const std::string& image)
{
    std::string error;
    auto drive = aspi::sim::makeDrive(image, {}, "cdr", std::make_shared<aspi::sim::ManualClock>(), error);
    if (!drive)
        return false;
    simtest::TestSession session;
    simtest::TestTrack data;
    data.control = 4;
    data.form = 0x10;
    data.length = 300;
    simtest::TestTrack audio;
    audio.pregap = 150;
    audio.length = 300;
    audio.isrc = "DEA123456789";
    session.tracks = { data, audio };
    session.mcn = "4006381333931";
    return simtest::recordSession(*drive, session).good();
}

// A drive of the driver's kind over `image`; `media` makes a blank disc of that kind there.
std::shared_ptr<aspi::Target> driveFor(
    const std::string& driver, const std::string& image, const std::string& media = "")
{
    static const std::map<std::string, aspi::sim::VendorFamily> families
        = { { "yamaha-cdr10x", aspi::sim::VendorFamily::Yamaha },
              { "teac-cdr55", aspi::sim::VendorFamily::Teac },
              { "sony-cdu920", aspi::sim::VendorFamily::Sony920 },
              { "sony-cdu948", aspi::sim::VendorFamily::Sony948 } };
    auto clock = std::make_shared<aspi::sim::ManualClock>();
    std::string error;
    if (auto f = families.find(driver); f != families.end())
        return aspi::sim::makeVendorDrive(image, f->second, {}, media, clock, nullptr, error);
    const std::string chain = driver == "plextor-scan" ? "plextor" : driver;
    if (aspi::sim::isCommandChainName(chain))
        return aspi::sim::makeChainedDrive(image, chain, {}, media, clock, error);
    return aspi::sim::makeDrive(image, {}, media, clock, error);
}

// Runs `side` on the driver over the drive and writes the answers as the seed `file`.
template <typename Side>
void record(const std::filesystem::path& file, int index, const char* name,
    std::shared_ptr<aspi::Target> drive, int answers, const std::string& prefix, Side side)
{
    if (!drive) {
        std::printf("%s: no drive\n", file.filename().c_str());
        return;
    }
    auto recorder = std::make_shared<Recorder>(std::move(drive), answers);
    {
        std::vector<aspi::Adapter> adapters(1);
        adapters[0].identifier = "seeds";
        adapters[0].targets[{ 0, 0 }] = recorder;
        aspi::InProcessLibrary library(std::make_shared<aspi::Manager>(std::move(adapters)));
        ScsiDevice device;
        device.selectDevice(0);
        std::unique_ptr<CdrDriverCommon> driver(createDriver(name, 0, &device));
        if (driver)
            side(*driver);
    }
    if (recorder->script.empty()) { // a reader's driver: no write side
        std::printf("%s: no commands\n", file.filename().c_str());
        return;
    }
    std::ofstream out(file, std::ios::binary);
    out.put(char(index));
    out << prefix << recorder->script;
    std::printf("%s: %zu bytes\n", file.filename().c_str(), recorder->script.size() + 1 + prefix.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_drive_answer_seeds <read folder> <write folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path readFolder = argv[1], writeFolder = argv[2];
    fs::create_directories(readFolder);
    fs::create_directories(writeFolder);
    const std::string image = (fs::temp_directory_path() / "drive-answer-seeds.simcd").string();
    fs::remove(image);
    if (!recordDisc(image)) {
        std::fprintf(stderr, "cannot record the disc\n");
        return 1;
    }
    platform::FakeClock clock;
    clock.setAutoAdvanceWaits(true);
    QuietLog quiet;
    const char* const* names = driverNames();
    for (int i = 0; names[i]; ++i)
        record(readFolder / (std::to_string(i) + "-" + names[i]), i, names[i], driveFor(names[i], image), 120,
            "", [](CdrDriverCommon& driver) { drive_answers::readSide(driver); });
    fs::remove(image);

    // The write side on blank discs: a CD-R with the CD-TEXT session at 8x, a CD-RW blanked
    // first (minimal) with the XA session as a simulation.
    const std::string blank = (fs::temp_directory_path() / "drive-answer-seeds-blank.simcd").string();
    const struct {
        const char* media;
        uint8_t choice;
    } burns[] = { { "cdr", 0x84 }, { "cdrw", 0x39 } };
    for (int i = 0; names[i]; ++i)
        for (const auto& burn : burns) {
            fs::remove(blank);
            record(writeFolder / (std::to_string(i) + "-" + names[i] + "-" + burn.media), i, names[i],
                driveFor(names[i], blank, burn.media), 400, std::string(1, char(burn.choice)),
                [&](CdrDriverCommon& driver) { drive_answers::writeSide(driver, burn.choice); });
        }
    fs::remove(blank);
    return 0;
}
