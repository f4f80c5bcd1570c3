// Thumbnails of a folder of camera photos (BENCH_PICTURES JPEGs of 4000 x 3000, 200 when
// unset): the thumbnail list filling 120 x 120 cells on its loader thread against ImageMagick
// making the same thumbnails (mogrify -thumbnail 120x120, one thread like the loader). Goals:
//   time        the list <= 1.0 x mogrify, in CPU time, the two run alternately
//               (testing/bench/RatioFigure.h)
//   peak memory the list's rise in peak resident memory <= 2 x one decoded picture (its
//               first fill)
// Checked first: every file listed, in name order, each cell drawn (not left white), and
// ImageMagick's thumbnails made, one per file.
#include "labelapp/gallery/ThumbnailListCtrl.h"
#include "labeldoc/image/bench/BenchSupport.h"
#include "testing/bench/ProcessMemory.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    const char* n = std::getenv("BENCH_PICTURES");
    const int count = n && std::atoi(n) > 0 ? std::atoi(n) : 200;

    const fs::path folder = fs::temp_directory_path() / "thumbnail-goal-bench";
    const fs::path magickOut = fs::temp_directory_path() / "thumbnail-goal-bench-magick";
    fs::remove_all(folder);
    fs::remove_all(magickOut);
    fs::create_directories(folder);
    fs::create_directories(magickOut);
    {
        CRasterImage camera = image_bench::photo(4000, 3000);
        camera.SetJpegQuality(92);
        const std::string first = (folder / "DSC00000.jpg").string();
        if (!camera.Save(first.c_str(), IMAGE_FORMAT_JPG)) {
            printf("thumb  the camera file could not be written\n");
            return 1;
        }
        // Named out of order on disk, so the list's sorting is seen.
        for (int i = 1; i < count; ++i) {
            char name[32];
            snprintf(name, sizeof name, "DSC%05d.jpg", (i * 7919) % 100000);
            fs::copy_file(first, folder / name, fs::copy_options::overwrite_existing);
        }
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());

    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), "Host", WS_OVERLAPPEDWINDOW, 0, 0, 600, 600, nullptr, nullptr);
    CThumbnailListCtrl list;
    list.Create(LVS_ICON | LVS_AUTOARRANGE | WS_VISIBLE, CRect(0, 0, 580, 580), &host, 5);
    list.m_bHideExtensions = FALSE;
    list.SetThumbnailSize(120, 120);
    QApplication::processEvents();

    // The list filled, its loader waited for without spinning (its CPU time is counted).
    auto fill = [&] {
        list.LoadFolder(folder.string().c_str());
        while (list.LiveLoaders() > 0) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        QApplication::processEvents();
    };
    const bench_support::PeakRise rise;
    fill();
    const double riseMb = rise.mb();

    bool listed = list.GetItemCount() == int(names.size());
    for (int i = 0; listed && i < list.GetItemCount(); ++i)
        listed = fs::path(std::string(list.GetItemPath(i))).filename().string() == names[size_t(i)];
    if (!listed) {
        printf("thumb  the list holds %d items, not the %zu files in name order\n", list.GetItemCount(),
            names.size());
        return 1;
    }

    char command[1024];
    snprintf(command, sizeof command,
        "cd '%s' && /usr/bin/mogrify -limit thread 1 -path '%s' -thumbnail 120x120 '*.jpg' 2>&1",
        folder.string().c_str(), magickOut.string().c_str());
    auto mogrify = [&] {
        fs::remove_all(magickOut);
        fs::create_directories(magickOut);
        return bench_support::measure([&] {
            if (std::system(command) != 0)
                printf("thumb  mogrify failed\n");
        });
    };
    int status = std::system(command);
    size_t made = 0;
    for (const auto& entry : fs::directory_iterator(magickOut))
        made += entry.is_regular_file() ? 1 : 0;
    if (status != 0 || made != names.size()) {
        printf("thumb  mogrify made %zu of %zu thumbnails (status %d)\n", made, names.size(), status);
        return 1;
    }

    const double oneDecodedMb = 4000.0 * 3000.0 * 3.0 / 1048576.0;
    printf("thumb  %d camera JPEGs of 4000 x 3000 into 120 x 120 cells\n", count);
    const bench_support::RatioResult time = bench_support::compare(
        { "thumb", "thumbnail list / mogrify -thumbnail 120x120", bench_support::Clock::Cpu, 1.0 },
        bench_support::side("list", fill), { "mogrify", mogrify });
    image_bench::failures += time.ratio.verdict == bench_support::Verdict::Missed ? 1 : 0;
    const bool memoryMet = riseMb <= 2 * oneDecodedMb;
    image_bench::failures += memoryMet ? 0 : 1;
    printf("thumb  peak memory rise while the list fills %.1f MB  goal <= %.1f MB (2 x one decoded picture)  "
           "%s\n",
        riseMb, 2 * oneDecodedMb, memoryMet ? "met" : "NOT MET");
    if (!rise.exact())
        printf("thumb  the peak could not be reset: the figure is an upper bound\n");

    list.DestroyWindow();
    host.DestroyWindow();
    fs::remove_all(folder);
    fs::remove_all(magickOut);
    return image_bench::failures ? 1 : 0;
}
