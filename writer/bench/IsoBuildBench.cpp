// Building an ISO file of a 600 MB tree of 2,755 mixed files (made here) through the layout and
// libisofs, against `genisoimage -R -J` and `xorriso -as mkisofs -R -J` on the same tree; and
// the burn's feed from the same image stream (read a block at a time, as the engine's reader
// takes a data track), against the ISO file. Then the ISO file of a tree of 200,000 small files
// against `genisoimage -R -J`.
//
// Ours counts, as Save to ISO does, from the layout (made beforehand, as the user has it) to the
// last block written, before the final sync (the peers do not sync); every output is synced
// and removed outside the figures, so that no run inherits the write-back of the one before. The sides run
// alternately (testing/bench/RatioFigure.h) and are judged on CPU time (user + system, all threads, the peers
// as children), which holds on a loaded machine where wall time swings; the wall figures are printed beside
// them.
#include "platform/outside/ChildProcess.h"
#include "testing/bench/Failure.h"
#include "testing/bench/RatioFigure.h"
#include "testing/bench/SyncFile.h"
#include "writer/bench/BenchTree.h"
#include "writer/iso/IsoFile.h"
#include "writer/layout/LayoutModel.h"
#include "writer/write/IsoBlockSource.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace bench_support;

namespace
{

// The bench's folder, removed however the run ends (the trees take gigabytes).
struct BenchFolder {
    fs::path path;
    ~BenchFolder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// The size of each output when it was last written.
std::map<std::string, uintmax_t> g_sizes;

// After a run, outside the cost: the output synced (no run inherits the write-back of the one
// before), its size kept and the file removed (the machine's disc is shared).
void done(const std::string& output)
{
    syncFile(output);
    std::error_code ec;
    g_sizes[output] = fs::file_size(output, ec);
    fs::remove(output, ec);
}

// A peer program writing `output`.
Side peer(const std::string& name, std::vector<std::string> argv, const std::string& output)
{
    return { name, [argv, output] {
                const Cost cost = measure([&] {
                    if (!outside::RunChild(argv).succeeded())
                        fail(argv[0]);
                });
                done(output);
                return cost;
            } };
}

// Save to ISO: the image of the layout written; the sync and rename are left out.
Side isoFile(const writer::LayoutModel& layout, const std::string& output)
{
    return { "ours", [&layout, output] {
                writer::IsoFileWriter file(output);
                writer::IsoFailure failure;
                const Cost cost = measure([&] {
                    if (!file.write(layout.root(), {}, &failure))
                        fail(failure.message);
                });
                if (!file.commit(&failure))
                    fail(failure.message);
                done(output);
                return cost;
            } };
}

// The burn's feed: the image of the layout read through the data track's source a block at a
// time, as the engine's reader does, and dropped.
Side burnFeed(const writer::LayoutModel& layout)
{
    return { "feed", [&layout] {
                return measure([&] {
                    writer::IsoFailure failure;
                    auto stream = writer::IsoImageStream::start(layout.root(), {}, &failure);
                    if (!stream)
                        fail(failure.message);
                    writer::IsoBlockSource source(std::move(stream));
                    uint8_t block[writer::kIsoBlockSize];
                    int64_t got;
                    while ((got = source.read(block, sizeof block)) > 0) { }
                    if (got < 0)
                        fail(source.failure().message);
                });
            } };
}

constexpr double kGenisoimageGoal = 0.7;

// Up to 15 rounds while the interval of the median still holds the goal: a loaded machine
// swings our side by a tenth or more from run to run (two threads, copies in memory). With
// `roundSeconds`, short runs are repeated within a round (the same count each round), so that
// each round's ratio is of their sums.
RatioGoal figure(const char* what, double goal, double roundSeconds = 0)
{
    RatioGoal g { "iso", what, Clock::Cpu, goal };
    g.maxRounds = 15;
    g.minRoundSeconds = roundSeconds;
    return g;
}

void treeFigures(
    const fs::path& dir, const std::string& ours, const std::string& genisoimage, const std::string& xorriso)
{
    const fs::path tree = dir / "tree";
    writer_bench::makeTree(tree);
    writer::LayoutModel layout;
    if (!layout.addTree("\\tree", tree.string() + "/*.*"))
        fail("the layout of the tree");

    const Side oursSide = isoFile(layout, ours);
    compare(figure("ISO file of a 600 MB tree / genisoimage -R -J", kGenisoimageGoal, 1.5), oursSide,
        peer("genisoimage", { "genisoimage", "-quiet", "-R", "-J", "-o", genisoimage, tree.string() },
            genisoimage));
    compare(figure("ISO file of a 600 MB tree / xorriso -as mkisofs -R -J", 1.0), oursSide,
        peer("xorriso", { "xorriso", "-as", "mkisofs", "-quiet", "-R", "-J", "-o", xorriso, tree.string() },
            xorriso));
    compare(
        figure("burn feed of the same image a block at a time / ISO file", 1.0), burnFeed(layout), oursSide);
    printf("sizes: ours %ju bytes, genisoimage %ju bytes, xorriso %ju bytes\n", g_sizes[ours],
        g_sizes[genisoimage], g_sizes[xorriso]);
    fs::remove_all(tree);
}

void manyFilesFigure(const fs::path& dir, const std::string& ours, const std::string& genisoimage)
{
    const fs::path many = dir / "many";
    writer_bench::makeManyFilesTree(many);
    writer::LayoutModel layout;
    if (!layout.addTree("\\many", many.string() + "/*.*"))
        fail("the layout of the 200,000 files");
    compare(figure("ISO file of 200,000 small files / genisoimage -R -J", kGenisoimageGoal),
        isoFile(layout, ours),
        peer("genisoimage", { "genisoimage", "-quiet", "-R", "-J", "-o", genisoimage, many.string() },
            genisoimage));
    printf("sizes: ours %ju bytes, genisoimage %ju bytes\n", g_sizes[ours], g_sizes[genisoimage]);
    fs::remove_all(many);
}

} // namespace

// With an argument, only its tree's figures: "tree" (600 MB) or "many" (200,000 files).
int runBench(const std::string& only)
{
    const BenchFolder dir { fs::temp_directory_path() / ("iso-bench-" + std::to_string(getpid())) };
    const std::string ours = (dir.path / "ours.iso").string();
    const std::string genisoimage = (dir.path / "genisoimage.iso").string();
    const std::string xorriso = (dir.path / "xorriso.iso").string();
    if (only != "many")
        treeFigures(dir.path, ours, genisoimage, xorriso);
    if (only != "tree")
        manyFilesFigure(dir.path, ours, genisoimage);
    return exitStatus();
}

int main(int argc, char** argv)
{
    const std::string only = argc > 1 ? argv[1] : "";
    return runUnwinding([&] { return runBench(only); });
}
