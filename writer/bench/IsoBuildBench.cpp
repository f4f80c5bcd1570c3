// Building an ISO file of a 600 MB tree of mixed files (made here) through the layout and
// libisofs, against `xorriso -as mkisofs -J -R` on the same tree. Each side runs three times,
// alternating, and the best run counts.
#include "platform/outside/ChildProcess.h"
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

void writeFile(const fs::path& path, size_t size, unsigned seed)
{
    std::vector<uint32_t> block(65536 / 4);
    std::ofstream out(path, std::ios::binary);
    while (size > 0) {
        for (uint32_t& v : block)
            v = seed = seed * 1664525u + 1013904223u;
        size_t n = std::min(size, block.size() * 4);
        out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(n));
        size -= n;
    }
}

// 600 MB: 5 files of 60 MB, 250 of 1 MB in 10 folders, 2500 of 2 to 40 KB in 50 folders.
void makeTree(const fs::path& root)
{
    unsigned seed = 1;
    fs::create_directories(root / "video");
    for (int i = 0; i < 5; ++i)
        writeFile(root / "video" / ("movie" + std::to_string(i) + ".mpg"), 60u << 20, seed++);
    for (int d = 0; d < 10; ++d) {
        fs::path dir = root / "music" / ("album " + std::to_string(d));
        fs::create_directories(dir);
        for (int i = 0; i < 25; ++i)
            writeFile(dir / ("track " + std::to_string(i) + ".mp3"), 1u << 20, seed++);
    }
    for (int d = 0; d < 50; ++d) {
        fs::path dir = root / "docs" / ("folder" + std::to_string(d / 10)) / ("sub" + std::to_string(d));
        fs::create_directories(dir);
        for (int i = 0; i < 50; ++i)
            writeFile(dir / ("note" + std::to_string(i) + ".txt"), 2048 + size_t((i * 7919) % 38000), seed++);
    }
}

} // namespace

int main()
{
    fs::path dir = fs::temp_directory_path() / ("iso-bench-" + std::to_string(getpid()));
    fs::path tree = dir / "tree";
    makeTree(tree);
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
