#pragma once
// Shared pieces of the image benchmarks: best-of-n timing, ratio figures against their goals
// (the two sides run alternately, testing/bench/RatioFigure.h), our encode and decode through
// memory, and a photo-like picture.
#include "labeldoc/image/ImageMemStream.h"
#include "labeldoc/image/RasterImage.h"
#include "testing/bench/RatioFigure.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace image_bench
{

inline double bestSeconds(int runs, const std::function<void()>& work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// The same in CPU time (every thread of the process), which holds on a loaded machine.
inline double bestCpuSeconds(int runs, const std::function<void()>& work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, bench_support::measure(work).cpu);
    return best;
}

// Goals not met so far; the benchmark's exit status.
inline int failures = 0;

// A ratio figure on CPU time: ours against the reference, run alternately in rounds of at
// least a fifth of a second each; a goal missed with a spread that allows the verdict counts
// as a failure, an unstable figure does not.
inline void compare(const char* id, const char* what, const std::function<void()>& ours,
    const std::function<void()>& reference, double goal, bool atMost = true)
{
    bench_support::RatioGoal figure { id, what, bench_support::Clock::Cpu, goal, atMost };
    figure.minRoundSeconds = 0.2;
    const bench_support::RatioResult result = bench_support::compare(
        figure, bench_support::side("ours", ours), bench_support::side("reference", reference));
    failures += result.ratio.verdict == bench_support::Verdict::Missed ? 1 : 0;
}

inline std::vector<BYTE> ourEncode(CRasterImage& image, int format)
{
    BYTE* bytes = nullptr;
    long size = 0;
    if (!image.Encode(&bytes, &size, format))
        return {};
    std::vector<BYTE> out(bytes, bytes + size);
    free(bytes);
    return out;
}

inline bool ourDecode(const std::vector<BYTE>& bytes, int format, CRasterImage& image)
{
    CImageMemStream stream(const_cast<BYTE*>(bytes.data()), int32_t(bytes.size()));
    return image.Decode(&stream, format);
}

// Smooth gradients with some texture, optionally with an alpha plane.
inline CRasterImage photo(int w, int h, bool alpha = false)
{
    CRasterImage image(w, h, 24, IMAGE_FORMAT_BMP);
    unsigned seed = 12345;
    for (int y = 0; y < h; ++y) {
        BYTE* row = image.RowAt(y);
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245 + 12345;
            const int noise = int((seed >> 16) & 15) - 8;
            row[3 * x] = BYTE(std::clamp(x * 255 / w + noise, 0, 255));
            row[3 * x + 1] = BYTE(std::clamp(y * 255 / h + noise, 0, 255));
            row[3 * x + 2] = BYTE(std::clamp((x + y) * 128 / (w + h) + 64 + noise, 0, 255));
        }
    }
    if (alpha) {
        image.AlphaCreate();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.AlphaSetAt(x, y, BYTE((x * 7 + y * 3) & 255));
    }
    return image;
}

// `count` camera files of a 12 MP photo-like picture at quality 92 (4:2:0) in `folder`,
// IMG_0001.jpg on, one encoded and copied under the other names; empty when one cannot be made.
inline std::vector<std::string> cameraFiles(const std::filesystem::path& folder, int count)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    CRasterImage camera = photo(4000, 3000);
    camera.SetJpegQuality(92);
    const std::string first = (folder / "IMG_0001.jpg").string();
    if (!camera.Save(first.c_str(), IMAGE_FORMAT_JPG))
        return {};
    std::vector<std::string> files { first };
    std::error_code ec;
    for (int i = 2; i <= count && !ec; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
        std::filesystem::copy_file(first, folder / name, ec);
        files.push_back((folder / name).string());
    }
    return ec ? std::vector<std::string>() : files;
}

} // namespace image_bench
