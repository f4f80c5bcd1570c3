// The disc-at-once pipeline (reader thread, ring buffer, writer) writing a 10-minute Mode 2
// image to the simulated recorder through the generic MMC driver.
//
// 1. At 52x in real time, with a reader that stalls at random for up to 200 ms: the ring must
//    never run empty, its fill must stay above 80 % once the pre-fill is done, and the
//    engine's two threads together must use less than 5 % of one core.
// 2. Without a speed limit: blocks per second, against reading the BIN file alone.
#include "engine/core/Log.h"
#include "engine/disc/Toc.h"
#include "engine/drivers/GenericMMC.h"
#include "engine/jobs/CdrEngine.h"
#include "engine/jobs/RingBuffer.h"
#include "engine/scsi/ScsiDevice.h"
#include "platform/aspi/InProcess.h"
#include "platform/aspi/sim/SimDrive.h"
#include "testing/TempDir.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr long kBlocks = 10 * 60 * 75; // 10 minutes
constexpr int kSpeed = 52;
constexpr int kMaxStallMs = 200;
constexpr int kStallOneIn = 50; // slots: about one stall a second at 52x

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int bcd(int v)
{
    return (v / 10) << 4 | (v % 10);
}

// A cue sheet over one Mode 2 track of raw sectors (sync, header, pseudo-random form 2 data).
std::string makeImage(testing_support::TempDir& dir)
{
    const std::string bin = dir.file("bench.bin");
    std::ofstream out(bin, std::ios::binary);
    std::vector<uint8_t> sector(2352);
    std::mt19937 rng(7);
    for (long lba = 0; lba < kBlocks; ++lba) {
        for (auto& b : sector)
            b = uint8_t(rng());
        static const uint8_t sync[12] = { 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0 };
        std::memcpy(sector.data(), sync, 12);
        const long a = lba + 150;
        sector[12] = uint8_t(bcd(int(a / 4500)));
        sector[13] = uint8_t(bcd(int(a / 75 % 60)));
        sector[14] = uint8_t(bcd(int(a % 75)));
        sector[15] = 2;
        out.write(reinterpret_cast<const char*>(sector.data()), 2352);
    }
    out.close();
    return dir.write(
        "bench.cue", "FILE \"bench.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
}

// The reader's stalls and its CPU time (read on its own thread at every slot).
std::atomic<bool> g_stalls { false };
std::atomic<double> g_readerCpu { 0 };
std::atomic<int> g_stallCount { 0 };
std::atomic<long> g_stalledMs { 0 };

void readerHook(int slotsRead)
{
    thread_local std::mt19937 rng(42);
    if (slotsRead >= 0 && g_stalls.load() && rng() % kStallOneIn == 0) {
        const int ms = 1 + int(rng() % kMaxStallMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        ++g_stallCount;
        g_stalledMs += ms;
    }
    g_readerCpu = threadCpuSeconds();
}

// The simulated drive, with the CPU time its commands take on the engine's thread: that is the
// drive's work (composing and storing the disc's blocks), not the engine's.
class MeteredDrive : public aspi::Target
{
public:
    explicit MeteredDrive(std::shared_ptr<aspi::Target> drive)
        : drive_(std::move(drive))
        , engineThread_(std::this_thread::get_id())
    {
    }
    bool execute(aspi::ScsiCommand& command) override
    {
        const bool onEngine = std::this_thread::get_id() == engineThread_;
        const double t0 = onEngine ? threadCpuSeconds() : 0;
        const bool r = drive_->execute(command);
        if (onEngine)
            cpu_ += threadCpuSeconds() - t0;
        return r;
    }
    void aborted(const aspi::ScsiCommand& command) override { drive_->aborted(command); }
    bool runsOnWorker() const override { return drive_->runsOnWorker(); }
    void setTimeoutMs(uint32_t ms) override { drive_->setTimeoutMs(ms); }
    int deviceType() const override { return drive_->deviceType(); }

    double cpuOnEngineThread() const { return cpu_.load(); }

private:
    std::shared_ptr<aspi::Target> drive_;
    std::thread::id engineThread_;
    std::atomic<double> cpu_ { 0 };
};

// What the writer reported on the bench's (engine) thread.
class Report : public LogSink
{
public:
    void line(int, const char*, const char* text) override
    {
        if (std::sscanf(text, "WRITER had to wait %d times", &writerWaits) == 1)
            return;
        if (std::strncmp(text, "Wrote ", 6) == 0 && std::strstr(text, "Buffer fill min"))
            summary = text;
        if (std::strstr(text, "failed") || std::strstr(text, "abnormal"))
            errors += std::string(text) + "\n";
    }
    void progress(const CdrProgress& p) override
    {
        if (p.status == 4)
            minFill = std::min(minFill, p.bufferFill);
    }

    int writerWaits = -1;
    int minFill = 100;
    std::string summary;
    std::string errors;
};

struct Run {
    bool ok = false;
    double seconds = 0;
    double engineCpu = 0; // writer (engine thread) and reader
    double readerCpu = 0;
    double driveCpu = 0; // the simulated drive's share of the engine thread
    Report report;
};

// One run of the pipeline onto a blank simulated CD-R.
Run writeImage(const std::string& cue, int speed, int fifoBuffers, bool stalls)
{
    Run run;
    testing_support::TempDir dir;
    std::string error;
    aspi::sim::Disc disc;
    aspi::sim::blankDisc("cdr", disc);
    const std::string path = dir.file("recorder.simcd");
    if (!aspi::sim::ImageFile::create(path, disc, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return run;
    }
    aspi::sim::DriveOptions options;
    options.speed = speed;
    options.maxWriteSpeed = std::max(speed, 16);
    auto drive = aspi::sim::makeDrive(path, options, "", std::make_shared<aspi::sim::RealClock>(), error);
    if (!drive) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return run;
    }
    std::vector<aspi::Adapter> adapters(1);
    adapters[0].identifier = "simulated";
    auto metered = std::make_shared<MeteredDrive>(drive);
    adapters[0].targets[{ 0, 0 }] = metered;
    aspi::InProcessLibrary library(std::make_shared<aspi::Manager>(std::move(adapters)));
    ScsiDevice device;
    if (device.selectDevice(0) != 1) {
        std::fprintf(stderr, "the simulated recorder does not answer\n");
        return run;
    }

    std::unique_ptr<Toc> toc(Toc::read(cue.c_str()));
    if (!toc) {
        std::fprintf(stderr, "cannot read %s\n", cue.c_str());
        return run;
    }
    cdrEngine engine(nullptr, nullptr, 0, 2);
    GenericMMC driver(&device, 0);
    driver.setSimulate(false);

    LogSink* previous = setThreadLogSink(&run.report);
    g_stalls = stalls;
    g_readerCpu = 0;
    g_stallCount = 0;
    g_stalledMs = 0;
    setReaderSlotHook(readerHook);
    const double cpu0 = threadCpuSeconds();
    const double t0 = now();
    run.ok = engine.writeDiskAtOnce(toc.get(), &driver, fifoBuffers, 0, 0, 0) == 0;
    run.seconds = now() - t0;
    run.readerCpu = g_readerCpu.load();
    run.driveCpu = metered->cpuOnEngineThread();
    run.engineCpu = threadCpuSeconds() - cpu0 - run.driveCpu + run.readerCpu;
    setReaderSlotHook(nullptr);
    setThreadLogSink(previous);
    if (!run.ok)
        std::fprintf(stderr, "the write failed:\n%s", run.report.errors.c_str());
    return run;
}

// Reads the BIN file in slots of 75 blocks, as the reader does, without doing anything else.
double readAlone(const std::string& bin)
{
    std::vector<char> buffer(75 * 2352);
    const double t0 = now();
    std::ifstream in(bin, std::ios::binary);
    long blocks = 0;
    while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0)
        blocks += long(in.gcount() / 2352);
    const double seconds = now() - t0;
    return seconds > 0 ? double(blocks) / seconds : 0;
}

bool stalledRun(const std::string& cue, int fifoBuffers, bool judged)
{
    Run run = writeImage(cue, kSpeed, fifoBuffers, true);
    if (!run.ok)
        return false;
    const double share = run.engineCpu / run.seconds * 100;
    std::printf("%dx, %d ring slots, %d reader stalls (%ld ms in all, up to %d ms each): %.1f s\n", kSpeed,
        fifoBuffers, g_stallCount.load(), g_stalledMs.load(), kMaxStallMs, run.seconds);
    std::printf("  %s\n", run.report.summary.c_str());
    std::printf("  minimum buffer fill after the pre-fill: %d %%; writer waits for the reader: %d\n",
        run.report.minFill, run.report.writerWaits);
    std::printf("  engine CPU: writer %.3f s, reader %.3f s; together %.2f %% of one core "
                "(the simulated drive's own %.3f s left out)\n",
        run.engineCpu - run.readerCpu, run.readerCpu, share, run.driveCpu);
    if (!judged)
        return true;
    const bool neverEmpty = run.report.writerWaits == 0 && run.report.minFill > 0;
    const bool ok = neverEmpty && run.report.minFill > 80 && share < 5.0;
    std::printf("  target (never empty, fill above 80 %%, CPU below 5 %%): %s\n", ok ? "met" : "MISSED");
    return ok;
}

} // namespace

int main()
{
    testing_support::TempDir dir;
    std::printf("writing a %ld-block Mode 2 image (%.0f MB)...\n", kBlocks, kBlocks * 2352 / 1048576.0);
    const std::string cue = makeImage(dir);
    bool ok = true;

    // A 200 ms stall at 52x takes 780 blocks, 10.4 slots, out of the ring: 64 slots keep it
    // above 80 %. The S/VCD burner's 32 slots are shown for comparison.
    ok &= stalledRun(cue, 64, true);
    ok &= stalledRun(cue, 32, false);

    Run fast = writeImage(cue, 0, 32, false);
    ok &= fast.ok;
    if (fast.ok) {
        const double rate = double(kBlocks) / fast.seconds;
        const double alone = readAlone(dir.file("bench.bin"));
        std::printf(
            "no speed limit, 32 ring slots: %.2f s, %.0f blocks/s (%.0fx); reading the BIN alone: %.0f "
            "blocks/s; ratio %.3f\n",
            fast.seconds, rate, rate / 75, alone, alone > 0 ? rate / alone : 0);
        std::printf("  %s\n", fast.report.summary.c_str());
    }
    return ok ? 0 : 1;
}
