// The label designer with camera photos: twenty 4000 x 3000 JPEGs inserted through the view
// as the image browser inserts them (each one undo step), zoomed, saved and opened again.
// Each figure is printed with its goal against a reference measured in the same run:
//   memory   peak resident while inserting <= 1.5 x (decoded pixels + stored JPEG bytes)
//   insert   the twenty inserts           <= 1.5 x bare libjpeg-turbo decodes of the files,
//            each also decoded at the reduced scale of the copy the screen shows it from
//            (a photo inserted whole onto the page is drawn at a fraction of its size)
//   save     the save                     <= 2 s beyond writing the same bytes to a file
//   open     open until the page is drawn <= 1.5 x the bare decodes
//   zoom     one zoom step, redrawn       <= 300 ms (the slowest of the steps)
// The insert and open figures run alternately with the bare decodes, in CPU time
// (testing/bench/RatioFigure.h), each insert into a new document.
// The outputs are checked first: every picture inserted whole, the saved file holding each
// inserted file's bytes, the reopened document holding the same pictures.
#include "labelapp/view/ZelvaneView.h"
#include "labelapp/view/bench/BenchProgram.h"
#include "labeldoc/image/bench/BenchSupport.h"
#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/Numbers.h"
#include "platform/win/AtomicFile.h"
#include "resources/zelvane/resource.h"
#include "testing/bench/ProcessMemory.h"

#include <QApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <jpeglib.h>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
using image_bench::bestSeconds;

int failures = 0;

double seconds(const std::function<void()>& work)
{
    return bestSeconds(1, work);
}

void goal(const char* id, const char* what, double ours, double limit, const char* unit, const char* how)
{
    const bool met = ours <= limit;
    failures += met ? 0 : 1;
    printf("%-6s %-52s %10.1f %s  goal <= %.1f %s (%s)  %s\n", id, what, ours, unit, limit, unit, how,
        met ? "met" : "NOT MET");
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// What a plain program pays to decode the file: read it, decode it to BGR rows, at 1/`scale`
// of its size.
size_t bareDecode(const std::string& path, unsigned scale = 1)
{
    const std::string bytes = readFile(path);
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGR;
    cinfo.scale_num = 1;
    cinfo.scale_denom = scale;
    jpeg_start_decompress(&cinfo);
    const size_t stride = (size_t(cinfo.output_width) * 3 + 3) & ~size_t(3);
    std::vector<BYTE> pixels(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return pixels.size();
}

struct Program : view_bench::BenchProgram {
    Program()
        : BenchProgram(1200, 900, true)
    {
    }
    void paint()
    {
        view()->UpdateWindow();
        QApplication::processEvents();
    }
    std::vector<CImage*> pictures()
    {
        std::vector<CImage*> found;
        for (POSITION pos = doc()->m_pCurPage->m_objects.GetHeadPosition(); pos;)
            if (auto* image
                = dynamic_cast<CImage*>(static_cast<CBaseObject*>(doc()->m_pCurPage->m_objects.GetNext(pos))))
                found.push_back(image);
        return found;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    const int count = std::getenv("BENCH_PHOTOS") ? std::max(1, std::atoi(std::getenv("BENCH_PHOTOS"))) : 20;

    // The camera files: a photo-like 12 MP picture at quality 92 (4:2:0), once per name.
    const fs::path folder = fs::temp_directory_path() / "photo-document-bench";
    const std::vector<std::string> files = image_bench::cameraFiles(folder, count);
    if (files.empty()) {
        printf("photo    the camera files could not be written\n");
        return 1;
    }
    size_t jpegBytes = 0;
    for (const std::string& f : files)
        jpegBytes += fs::file_size(f);

    size_t decodedBytes = 0;
    auto decodeAll = [&] {
        decodedBytes = 0;
        for (const std::string& f : files)
            decodedBytes += bareDecode(f);
    };
    const double decode = seconds(decodeAll);
    const double decodedMb = double(decodedBytes) / 1048576.0;
    const double jpegMb = double(jpegBytes) / 1048576.0;
    printf("photo    %d photos of 4000 x 3000: %.0f MB decoded, %.0f MB of JPEG, bare decode %.2f s\n", count,
        decodedMb, jpegMb, decode);

    Program p;
    g_fZoom = 1.4f;
    p.app.OnFileNew();
    p.paint();

    // Insert, as the image browser does: each picture at the insertion point, one undo step.
    auto insertAll = [&] {
        for (const std::string& f : files) {
            CPoint at(p.view()->Geometry().MarginX(), p.view()->Geometry().MarginY() + 20);
            p.view()->BackBuffer().DPtoLP(&at);
            auto* picture = new CImage(at);
            if (!picture->LoadFile(f.c_str())) {
                delete picture;
                continue;
            }
            p.view()->InsertObject(picture);
            p.paint();
        }
    };
    auto newDocument = [&] {
        p.doc()->SetModifiedFlag(FALSE);
        p.app.OnFileNew();
        p.paint();
    };
    bench_support::resetPeak();
    insertAll();
    const double peakMb = double(bench_support::peakKb()) / 1024.0;
    std::vector<CImage*> inserted = p.pictures();
    bool whole = int(inserted.size()) == count;
    for (CImage* image : inserted)
        whole = whole && image->GetWidth() == 4000 && image->GetHeight() == 3000;
    if (!whole) {
        printf("photo    the %d pictures did not all go in whole (%zu did)\n", count, inserted.size());
        return 1;
    }
    // The screen's copy of each inserted photo, decoded from its file at a reduced scale.
    const CRasterImage* shown = inserted.back()->GetDisplayCopy();
    const unsigned screenScale = shown ? unsigned(std::lround(4000.0 / shown->GetWidth())) : 0;
    printf("photo    each photo shown from its file decoded at 1/%u\n", screenScale);
    auto decodeAndShowAll = [&] {
        decodeAll();
        if (screenScale)
            for (const std::string& f : files)
                bareDecode(f, screenScale);
    };
    const bench_support::RatioResult insert
        = bench_support::compare({ "photo", "insert through the view, one undo step each / bare decodes",
                                     bench_support::Clock::Cpu, 1.5 },
            { "insert",
                [&] {
                    newDocument();
                    return bench_support::measure(insertAll);
                } },
            bench_support::side("decodes", decodeAndShowAll));

    // Zoom steps out and in, each redrawn; the slowest counts.
    double slowestZoom = 0;
    for (UINT command : { ID_ZOOM_OUT, ID_ZOOM_OUT, ID_ZOOM_IN, ID_ZOOM_IN, ID_ZOOM_IN, ID_ZOOM_IN }) {
        slowestZoom = std::max(slowestZoom, seconds([&] {
            p.view()->SendMessage(WM_COMMAND, command);
            p.paint();
        }));
    }

    const std::string saved = (folder / "photos.zvd").string();
    const double save = seconds([&] { p.doc()->OnSaveDocument(saved.c_str()); });
    const std::string savedBytes = readFile(saved);
    const std::string fileBytes = readFile(files[0]);
    size_t held = 0;
    for (size_t at = savedBytes.find(fileBytes); at != std::string::npos;
         at = savedBytes.find(fileBytes, at + fileBytes.size()))
        ++held;
    if (int(held) != count) {
        printf("photo    the saved document holds %zu of the %d files' bytes\n", held, count);
        return 1;
    }
    const std::string copy = (folder / "copy.zvd").string();
    const double write = seconds([&] {
        platform::StagedFile out(copy);
        if (!out.open() || !out.write(savedBytes.data(), savedBytes.size()) || !out.commit())
            printf("photo    the reference copy could not be written\n");
    });

    const bench_support::RatioResult open = bench_support::compare(
        { "photo", "open until the page is drawn / bare decode", bench_support::Clock::Cpu, 1.5 },
        { "open",
            [&] {
                newDocument();
                return bench_support::measure([&] {
                    p.app.OpenDocumentFile(saved.c_str());
                    p.paint();
                });
            } },
        bench_support::side("decode", decodeAll));
    inserted = p.pictures();
    if (int(inserted.size()) != count || inserted.back()->GetWidth() != 4000) {
        printf("photo    the reopened document holds %zu pictures\n", inserted.size());
        return 1;
    }

    goal("photo", "peak resident memory while inserting", peakMb, 1.5 * decodedMb + jpegMb, "MB",
        "1.5 x decoded + JPEG bytes");
    failures += insert.ratio.verdict == bench_support::Verdict::Missed ? 1 : 0;
    goal("photo", "save beyond writing the same bytes", (save - write) * 1e3, 2000, "ms", "fixed");
    printf("       (save %.0f ms, writing %.0f MB alone %.0f ms)\n", save * 1e3,
        double(savedBytes.size()) / 1048576.0, write * 1e3);
    failures += open.ratio.verdict == bench_support::Verdict::Missed ? 1 : 0;
    goal("photo", "slowest zoom step, rendered and painted", slowestZoom * 1e3, 300, "ms", "fixed");

    p.doc()->SetModifiedFlag(FALSE);
    p.app.OnFileNew();
    fs::remove_all(folder);
    return failures ? 1 : 0;
}
