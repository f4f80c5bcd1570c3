// Thumbnails of large photos: a thumbnail list filling itself from a folder against decoding
// and resampling the same pictures alone. The list should cost at most 1.3 times the pictures
// alone. Pictures are 3000 x 2000, JPEG or PNG, BENCH_PICTURES of each (40 when unset).
#include "labelapp/gallery/ThumbnailListCtrl.h"
#include "labeldoc/buffers/DibBuffer.h"
#include "labeldoc/image/ImageFormats.h"
#include "labeldoc/image/RasterImage.h"
#include "labeldoc/objects/Image.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

int pictureCount()
{
    const char* n = std::getenv("BENCH_PICTURES");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 40;
}

// A photo-like picture: gradients with fine texture, so the codecs have real work.
void writePicture(const std::string& path, int format)
{
    const int w = 3000, h = 2000;
    CRasterImage image;
    BYTE* bits = image.Create(w, h, 24, format);
    const int stride = (w * 3 + 3) & ~3;
    unsigned seed = 12345;
    for (int y = 0; y < h; ++y) {
        BYTE* row = bits + (size_t)y * stride;
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = (int)(seed >> 28);
            row[3 * x] = BYTE((x * 255 / w + noise) & 0xFF);
            row[3 * x + 1] = BYTE((y * 255 / h + noise) & 0xFF);
            row[3 * x + 2] = BYTE(((x + y) / 20 + noise) & 0xFF);
        }
    }
    image.SetJpegQuality(90);
    image.Save(path.c_str(), format);
}

// A folder of `count` copies of one picture of each format.
struct Folder {
    explicit Folder(const char* kind, int format)
    {
        path = fs::temp_directory_path() / ("thumbnail-bench-" + std::string(kind));
        fs::remove_all(path);
        fs::create_directories(path);
        const std::string first = (path / ("0." + std::string(kind))).string();
        writePicture(first, format);
        for (int i = 1; i < pictureCount(); ++i)
            fs::copy_file(first, path / (std::to_string(i) + "." + kind));
        for (const auto& entry : fs::directory_iterator(path))
            files.push_back(entry.path().string());
    }
    ~Folder() { fs::remove_all(path); }
    fs::path path;
    std::vector<std::string> files;
};

Folder& folder(int format)
{
    static Folder jpeg("jpg", IMAGE_FORMAT_JPG);
    static Folder png("png", IMAGE_FORMAT_PNG);
    return format == IMAGE_FORMAT_JPG ? jpeg : png;
}

void perPicture(benchmark::State& state, size_t pictures)
{
    state.counters["per_picture"] = benchmark::Counter(
        double(pictures), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// What a loader does per file, without the list: decode, fit and blend into an 80 x 80 cell.
void BM_PicturesAlone(benchmark::State& state)
{
    const Folder& f = folder((int)state.range(0));
    CDibBuffer cell;
    cell.Create(80, 80);
    for (auto _ : state) {
        for (const std::string& path : f.files) {
            auto image = std::make_unique<CImage>(POINT { 0, 0 });
            if (!image->LoadFile(path.c_str()))
                state.SkipWithError("picture did not load");
            RECT r = FitThumbnail(image->GetWidth(), image->GetHeight(), 80, 80);
            image->DrawToDib(&cell, r.left, r.top, r.right - r.left, r.bottom - r.top, 255);
        }
    }
    perPicture(state, f.files.size());
}

// The window system, made once for the list's benchmark.
void ensureGui()
{
    static int argc = 1;
    static char name[] = "labelapp_gallery_bench";
    static char* argv[] = { name, nullptr };
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
}

// The list filling itself from the folder on its loader thread, until its last item.
void BM_ThumbnailList(benchmark::State& state)
{
    ensureGui();
    const Folder& f = folder((int)state.range(0));
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), "Host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 400, nullptr, nullptr);
    CThumbnailListCtrl list;
    list.Create(LVS_ICON | LVS_AUTOARRANGE | WS_VISIBLE, CRect(0, 0, 380, 380), &host, 5);
    list.SetThumbnailSize(80, 80);
    for (auto _ : state) {
        list.LoadFolder(f.path.string().c_str());
        while (list.LiveLoaders() > 0 || list.GetItemCount() < (int)f.files.size())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    perPicture(state, f.files.size());
    list.DestroyWindow();
    host.DestroyWindow();
}

BENCHMARK(BM_PicturesAlone)
    ->Arg(IMAGE_FORMAT_JPG)
    ->Arg(IMAGE_FORMAT_PNG)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_ThumbnailList)
    ->Arg(IMAGE_FORMAT_JPG)
    ->Arg(IMAGE_FORMAT_PNG)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

} // namespace
