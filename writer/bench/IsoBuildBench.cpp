// Building an ISO file of a 600 MB tree of mixed files (made here) through the layout and
// libisofs, against `xorriso -as mkisofs -J -R` on the same tree. Each side runs three times,
// alternating, and the best run counts.
#include "platform/outside/ChildProcess.h"
#include "writer/bench/BenchTree.h"
#include "writer/iso/IsoFile.h"
#include "writer/layout/LayoutModel.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

double seconds(const std::function<void()>& work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

} // namespace

int main()
{
    fs::path dir = fs::temp_directory_path() / ("iso-bench-" + std::to_string(getpid()));
    fs::path tree = dir / "tree";
    writer_bench::makeTree(tree);
    std::string ours = (dir / "ours.iso").string();
    std::string reference = (dir / "reference.iso").string();
    double best = 1e30, bestReference = 1e30;
    for (int run = 0; run < 3; ++run) {
        best = std::min(best, seconds([&] {
            writer::LayoutModel model;
            model.addTree("\\tree", tree.string() + "/*.*");
            writer::IsoFailure failure;
            if (!writer::writeIsoFile(model.root(), {}, ours, &failure)) {
                fprintf(stderr, "failed: %s\n", failure.message.c_str());
                std::exit(2);
            }
        }));
        bestReference = std::min(bestReference, seconds([&] {
            fs::remove(reference);
            if (!outside::RunChild(
                    { "xorriso", "-as", "mkisofs", "-quiet", "-J", "-R", "-o", reference, tree.string() })
                     .succeeded())
                std::exit(2);
        }));
    }
    double ratio = best / bestReference;
    bool met = ratio <= 1.2;
    printf("%-44s ours %7.2f s  reference %7.2f s  ratio %5.2f  goal <= 1.20  %s\n",
        "ISO file of a 600 MB tree", best, bestReference, ratio, met ? "met" : "NOT MET");
    printf("sizes: ours %ju bytes, xorriso %ju bytes\n", uintmax_t(fs::file_size(ours)),
        uintmax_t(fs::file_size(reference)));
    fs::remove_all(dir);
    return met ? 0 : 1;
}
