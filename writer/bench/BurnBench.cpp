// Burning a 600 MB layout through the writer control on a simulated recorder that takes the
// data in real time at 52x, against burning the same data from a finished ISO file:
//   - the ring never runs empty once the write has started (the buffer fill of every
//     WriteProgress after the first second stays above 0);
//   - the control's own work (the image built on the fly from the files, its events) costs
//     less than 5 % of one core beyond what the engine and the drive cost for the ISO file.
#include "platform/win/windows.h"
#include "testing/TempDir.h"
#include "testing/drive/SimAspi.h"
#include "writer/CdWriterControl.h"
#include "writer/bench/BenchTree.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace
{

constexpr int kSpeed = 52;

double cpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Sink : writer::WriterEventSink {
    bool ended = false;
    bool failed = false;
    long minFill = 100;
    long progressEvents = 0;
    double started = 0;

    void raise(const writer::WriterEvent& e) override
    {
        using writer::WriterEventId;
        if (e.id == WriterEventId::WriteProgress) {
            if (!started)
                started = now();
            ++progressEvents;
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

struct Burn {
    double wall = 0;
    double cpu = 0;
    long minFill = 0;
    long progressEvents = 0;
};

// One burn on a fresh blank CD-R: `start` begins it on the control.
Burn burn(const std::function<BOOL(writer::CdWriterControl&)>& start)
{
    testing_support::SimAspi sim(testing_support::SimAspi::DriveTime::Platform);
    aspi::sim::DriveOptions options;
    std::string error;
    if (!options.set("speed", std::to_string(kSpeed), error)
        || !options.set("max-write-speed", "52", error)) {
        fprintf(stderr, "%s\n", error.c_str());
        std::exit(2);
    }
    sim.addDrive("cdr", options);
    writer::CdWriterControl control;
    Sink sink;
    control.setEventSink(&sink);
    if (!control.SelectDrive(0)) {
        fprintf(stderr, "no simulated drive\n");
        std::exit(2);
    }
    control.SetWriteSpeed(kSpeed);
    const double cpu0 = cpuSeconds(), wall0 = now();
    if (!start(control)) {
        fprintf(stderr, "the write did not start\n");
        std::exit(2);
    }
    while (!sink.ended) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        if (!sink.ended)
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    Burn b { now() - wall0, cpuSeconds() - cpu0, sink.minFill, sink.progressEvents };
    if (sink.failed)
        std::exit(2);
    return b;
}

} // namespace

int main()
{
    testing_support::TempDir dir;
    const fs::path tree = fs::path(dir.path()) / "tree";
    writer_bench::makeTree(tree);
    const std::string pattern = tree.string() + "/*.*";

    const Burn layout = burn([&](writer::CdWriterControl& c) {
        return c.AddLayoutTree("\\tree", pattern.c_str()) && c.StartWrite();
    });

    const std::string iso = dir.file("layout.iso");
    {
        testing_support::SimAspi sim;
        sim.addDrive("cdr");
        writer::CdWriterControl maker;
        if (!maker.AddLayoutTree("\\tree", pattern.c_str()) || !maker.CreateIsoImage(iso.c_str())) {
            fprintf(stderr, "the ISO file was not made\n");
            return 2;
        }
    }
    const Burn file = burn([&](writer::CdWriterControl& c) { return c.WriteIsoImage(iso.c_str()); });

    const double ownShare = (layout.cpu / layout.wall - file.cpu / file.wall) * 100;
    const bool ringMet = layout.minFill > 0 && file.minFill > 0;
    const bool cpuMet = ownShare < 5;
    printf("%-44s %6.1f s  cpu %6.2f s (%4.1f %% of a core)  ring min %3ld %%  (%ld progress events)\n",
        "600 MB layout at 52x, image built on the fly", layout.wall, layout.cpu,
        layout.cpu / layout.wall * 100, layout.minFill, layout.progressEvents);
    printf("%-44s %6.1f s  cpu %6.2f s (%4.1f %% of a core)  ring min %3ld %%\n",
        "the same from a finished ISO file", file.wall, file.cpu, file.cpu / file.wall * 100, file.minFill);
    printf("ring never empty: %s;  the control's own CPU beyond the engine's: %.2f %% of a core, goal < 5 "
           "%%: %s\n",
        ringMet ? "met" : "NOT MET", ownShare, cpuMet ? "met" : "NOT MET");
    return ringMet && cpuMet ? 0 : 1;
}
