// Makes the seed corpus of the drive-answers fuzz target: each driver's read side run against
// a simulated drive of its kind holding a recorded disc (a data track and an audio track),
// with the drive's answers written down in the target's input format.
//
//   cmake --build build/test --target make_drive_answer_seeds
//   build/test/engine/make_drive_answer_seeds engine/drivers/fuzz/answers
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
constexpr int kAnswers = 120;

// Passes commands to a simulated drive and writes its answers down.
class Recorder : public aspi::Target
{
public:
    explicit Recorder(std::shared_ptr<aspi::Target> drive)
        : drive_(std::move(drive))
    {
    }

    bool execute(aspi::ScsiCommand& c) override
    {
        const bool done = drive_->execute(c);
        if (c.cdb[0] == 0x12 || ++answers_ > kAnswers) // the target's drive answers INQUIRY itself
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

std::shared_ptr<aspi::Target> driveFor(const std::string& driver, const std::string& image)
{
    static const std::map<std::string, aspi::sim::VendorFamily> families
        = { { "yamaha-cdr10x", aspi::sim::VendorFamily::Yamaha },
              { "teac-cdr55", aspi::sim::VendorFamily::Teac },
              { "sony-cdu920", aspi::sim::VendorFamily::Sony920 },
              { "sony-cdu948", aspi::sim::VendorFamily::Sony948 } };
    auto clock = std::make_shared<aspi::sim::ManualClock>();
    std::string error;
    if (auto f = families.find(driver); f != families.end())
        return aspi::sim::makeVendorDrive(image, f->second, {}, "", clock, nullptr, error);
    const std::string chain = driver == "plextor-scan" ? "plextor" : driver;
    if (aspi::sim::isCommandChainName(chain))
        return aspi::sim::makeChainedDrive(image, chain, {}, "", clock, error);
    return aspi::sim::makeDrive(image, {}, "", clock, error);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_drive_answer_seeds <folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path folder = argv[1];
    fs::create_directories(folder);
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
    for (int i = 0; names[i]; ++i) {
        auto recorder = std::make_shared<Recorder>(driveFor(names[i], image));
        {
            std::vector<aspi::Adapter> adapters(1);
            adapters[0].identifier = "seeds";
            adapters[0].targets[{ 0, 0 }] = recorder;
            aspi::InProcessLibrary library(std::make_shared<aspi::Manager>(std::move(adapters)));
            ScsiDevice device;
            device.selectDevice(0);
            std::unique_ptr<CdrDriverCommon> driver(createDriver(names[i], 0, &device));
            if (driver)
                drive_answers::readSide(*driver);
        }
        std::ofstream out(folder / (std::to_string(i) + "-" + names[i]), std::ios::binary);
        out.put(char(i));
        out << recorder->script;
        std::printf("%s: %zu bytes\n", names[i], recorder->script.size() + 1);
    }
    fs::remove(image);
    return 0;
}
