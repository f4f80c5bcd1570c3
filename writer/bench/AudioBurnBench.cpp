// Burning an hour of MP3 (15 tracks of 4 minutes at 192 kbit/s) through the writer control onto
// a simulated CD-R taking data as fast as it comes, against `mpg123 -w` decoding the same files
// to WAVE files, the floor of any burn from MP3. The two run alternately in wall time
// (testing/bench/RatioFigure.h: at least five rounds, a verdict only when the spread allows it,
// else "unstable"). The first burn, a warm-up, compares the disc's samples with mpg123's own
// 16-bit decode of each file: bit for bit. Then the same hour is burned once on a recorder
// taking the data in real time at 52x: the ring must never run empty once the write has started
// (the buffer fill of every WriteProgress after the first second stays above 0).
#include "platform/outside/ChildProcess.h"
#include "platform/win/windows.h"
#include "testing/TempDir.h"
#include "testing/bench/Failure.h"
#include "testing/bench/RatioFigure.h"
#include "testing/drive/SimAspi.h"
#include "writer/CdWriterControl.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

constexpr int kTracks = 15;
constexpr int kDistinct = 3; // different sounds; each file is a file of its own
constexpr int kSeconds = 240;
constexpr double kGoal = 1.0;
constexpr int kRealTimeSpeed = 52;

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void run(const std::vector<std::string>& argv)
{
    if (!outside::RunChild(argv).succeeded())
        bench_support::fail(argv[0]);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Sink : writer::WriterEventSink {
    bool ended = false;
    bool failed = false;
    long minFill = 100; // of the ring, after the first second of progress
    double started = 0;

    void raise(const writer::WriterEvent& e) override
    {
        using writer::WriterEventId;
        if (e.id == WriterEventId::WriteProgress) {
            if (!started)
                started = now();
            if (now() - started > 1.0)
                minFill = std::min(minFill, e.third);
        }
        if (e.id == WriterEventId::WriteComplete)
            ended = true;
        if (e.id == WriterEventId::WriteError || e.id == WriterEventId::WriteCancelled
            || e.id == WriterEventId::FileError) {
            ended = failed = true;
            fprintf(stderr, "write failed: event %d, %ld, %ld %s\n", int(e.id), e.first, e.second,
                e.file.c_str());
        }
    }
};

// One burn of the files on a fresh blank CD-R, as fast as it takes data or at `speed` in real
// time; its cost. With `check`, the disc's samples are compared with the decodes; with
// `minFill`, the ring's lowest fill.
bench_support::Cost burn(const std::vector<std::string>& files, const std::vector<std::string>* check,
    int speed = 0, long* minFill = nullptr)
{
    testing_support::SimAspi sim(testing_support::SimAspi::DriveTime::Platform);
    aspi::sim::DriveOptions options;
    std::string error;
    if (speed
        && (!options.set("speed", std::to_string(speed), error)
            || !options.set("max-write-speed", std::to_string(speed), error))) {
        bench_support::fail(error);
    }
    sim.addDrive("cdr", options);
    writer::CdWriterControl control;
    Sink sink;
    control.setEventSink(&sink);
    control.SetWriteMode(0);
    if (!control.SelectDrive(0)) {
        bench_support::fail("no simulated drive");
    }
    if (speed)
        control.SetWriteSpeed(speed);
    for (size_t i = 0; i < files.size(); ++i)
        if (!control.InsertTrack(files[i].c_str(), SHORT(i + 1))) {
            bench_support::fail(files[i] + " was not taken");
        }
    // From the burn command to the end of the write.
    const bench_support::Cost took = bench_support::measure([&] {
        if (!control.StartWrite()) {
            bench_support::fail("the write did not start");
        }
        while (!sink.ended) {
            MSG msg;
            while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
            if (!sink.ended)
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    });
    if (sink.failed)
        bench_support::fail("the burn");
    if (minFill)
        *minFill = sink.minFill;
    if (check) {
        const aspi::sim::Disc disc = sim.drive(0).disc();
        for (size_t i = 0; i < files.size(); ++i) {
            const std::string& expected = (*check)[i % check->size()];
            std::string ours;
            for (int block = int(disc.tracks[i].start); ours.size() < expected.size(); ++block) {
                const std::vector<uint8_t> b = testing_support::storedBlock(sim.drive(0), block);
                ours.append(reinterpret_cast<const char*>(b.data()), 2352);
            }
            // The track's padding to a whole sector is silence.
            const bool same = ours.compare(0, expected.size(), expected) == 0
                && ours.find_first_not_of('\0', expected.size()) == std::string::npos;
            if (!same) {
                bench_support::fail("track " + std::to_string(i + 1)
                    + " on the disc differs from mpg123's decode of " + files[i]);
            }
        }
    }
    return took;
}

// mpg123 decoding the files to WAVE files, which go after the run, outside its cost.
bench_support::Cost mpg123(const std::vector<std::string>& files, const testing_support::TempDir& dir)
{
    const bench_support::Cost cost = bench_support::measure([&] {
        for (size_t i = 0; i < files.size(); ++i)
            run({ "mpg123", "-q", "-w", dir.file("out" + std::to_string(i) + ".wav"), files[i] });
    });
    for (size_t i = 0; i < files.size(); ++i)
        std::remove(dir.file("out" + std::to_string(i) + ".wav").c_str());
    return cost;
}

} // namespace

int runBench()
{
    testing_support::TempDir dir;
    std::vector<std::string> distinct, decodes;
    const std::vector<std::string> sweeps[kDistinct]
        = { { "sine", "220-880" }, { "sine", "330-1320" }, { "sine", "440-110" } };
    for (int i = 0; i < kDistinct; ++i) {
        const std::string wav = dir.file("s" + std::to_string(i) + ".wav");
        const std::string mp3 = dir.file("s" + std::to_string(i) + ".mp3");
        const std::string raw = dir.file("s" + std::to_string(i) + ".raw");
        std::vector<std::string> synth
            = { "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", std::to_string(kSeconds) };
        synth.insert(synth.end(), sweeps[i].begin(), sweeps[i].end());
        synth.insert(synth.end(), { "pinknoise", "gain", "-6" });
        run(synth);
        run({ "lame", "--quiet", "-q", "7", "-b", "192", wav, mp3 });
        run({ "sh", "-c", "mpg123 -q -s \"$0\" > \"$1\"", mp3, raw });
        std::remove(wav.c_str());
        distinct.push_back(mp3);
        decodes.push_back(readFile(raw));
    }
    std::vector<std::string> files;
    for (int i = 0; i < kTracks; ++i) {
        const std::string name = dir.file("track" + std::to_string(i + 1) + ".mp3");
        run({ "cp", distinct[size_t(i % kDistinct)], name });
        files.push_back(name);
    }
    std::vector<std::string> checks;
    for (int i = 0; i < kTracks; ++i)
        checks.push_back(decodes[size_t(i % kDistinct)]);

    bool checked = false;
    const bench_support::Side ours { "burn", [&] {
                                        const bench_support::Cost cost
                                            = burn(files, checked ? nullptr : &checks);
                                        checked = true;
                                        return cost;
                                    } };
    bench_support::RatioGoal goal { "audio",
        "an hour of MP3 in 15 tracks burned on a simulated CD-R / mpg123 -w", bench_support::Clock::Wall,
        kGoal };
    goal.rounds = 7;
    bench_support::compare(goal, ours, { "mpg123", [&] { return mpg123(files, dir); } });
    printf("audio  the disc's samples are mpg123's 16-bit decode, bit for bit\n");

    long minFill = 0;
    const bench_support::Cost realTime = burn(files, nullptr, kRealTimeSpeed, &minFill);
    printf("audio  the same hour at %dx in real time: %.1f s, cpu %.2f s, ring min %ld %%: ring never empty "
           "%s\n",
        kRealTimeSpeed, realTime.wall, realTime.cpu, minFill, minFill > 0 ? "met" : "NOT MET");
    return minFill > 0 ? bench_support::exitStatus() : 1;
}

int main()
{
    return bench_support::runUnwinding(runBench);
}
