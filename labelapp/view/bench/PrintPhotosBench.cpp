// The label designer printing a label of twenty camera photos (4000 x 3000 JPEGs) through File
// Print to a PDF printer at 1200 dots per inch, as a user does. Figures and goals:
//   time     File Print until the PDF is written            <= 3 s
//   size     the PDF                                        <= 1.5 x the photos' stored bytes
//   stall    the window's longest time without answering   <= 100 ms
// The stall is the longest lateness of a 10 ms timer of the window's thread during the job.
// Two labels: a collage of twenty photos side by side (each printed far smaller than its
// pixels, so at the printer's resolution) and a stack of twenty photos each as large as the
// front page (each printed at its own pixels, below the printer's resolution).
// The outputs are checked first: one sheet, every picture in the PDF (pdfimages) at no more
// pixels than its photo holds nor than the printer's resolution gives its printed size.
// BENCH_LAYOUT=collage or stack runs one layout (for a profile), BENCH_PHOTOS sets the count.
#include "labelapp/settings/AppSettings.h"
#include "labelapp/view/ZelvaneView.h"
#include "labelapp/view/bench/BenchProgram.h"
#include "labeldoc/image/bench/BenchSupport.h"
#include "labeldoc/objects/Image.h"
#include "platform/mfc/mfctesting.h"
#include "resources/zelvane/resource.h"
#include "testing/PdfPictures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

int failures = 0;

void goal(const char* id, const char* what, double ours, double limit, const char* unit)
{
    const bool met = ours <= limit;
    failures += met ? 0 : 1;
    printf("%-6s %-56s %10.1f %s  goal <= %.1f %s  %s\n", id, what, ours, unit, limit, unit,
        met ? "met" : "NOT MET");
}

std::string run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return p.readAllStandardOutput().toStdString();
}

struct Program : view_bench::BenchProgram {
    Program()
        : BenchProgram(1200, 900, true)
    {
    }
};

struct Layout {
    const char* name;
    // The box of photo i on a page of w x h (0.01 mm, y up from the top-left corner).
    RECT (*box)(int i, int w, int h);
};

const Layout kLayouts[] = {
    { "collage",
        [](int i, int w, int h) {
            const int cw = w / 5, ch = h / 4; // five across, four down, each 4:3 in its cell
            const int x = (i % 5) * cw, y = (i / 5) * ch;
            return RECT { x, -y, x + cw, -(y + cw * 3 / 4) };
        } },
    { "stack",
        [](int i, int w, int) {
            const int shift = i * 100; // each 1 mm further right and down
            return RECT { shift, -shift, shift + w, -(shift + w * 3 / 4) };
        } },
};

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qt(argc, argv);
    const int count = std::getenv("BENCH_PHOTOS") ? std::max(1, std::atoi(std::getenv("BENCH_PHOTOS"))) : 20;
    constexpr int kDpi = 1200;

    const fs::path folder = fs::temp_directory_path() / "print-photos-bench";
    const std::vector<std::string> files = image_bench::cameraFiles(folder, count);
    if (files.empty()) {
        printf("print    the camera files could not be written\n");
        return 1;
    }
    size_t stored = 0;
    for (const std::string& f : files)
        stored += fs::file_size(f);
    printf("print    %d photos of 4000 x 3000, %.1f MB of JPEG, printed at %d dpi\n", count,
        double(stored) / 1048576.0, kDpi);

    theSettings.m_bPrintDisc = 0;
    theSettings.m_bPrintFrontInside = 1;
    theSettings.m_bPrintBack = 0;
    Program p;
    const char* only = std::getenv("BENCH_LAYOUT"); // one layout by name, for profiling
    for (const Layout& layout : kLayouts) {
        if (only && *only && strcmp(only, layout.name) != 0)
            continue;
        p.doc()->SetModifiedFlag(FALSE);
        p.app.OnFileNew();
        CCoverPage& front = p.doc()->m_pages[CLabelDocument::frontPage];
        for (int i = 0; i < count; ++i) {
            auto* picture = new CImage(layout.box(i, front.m_nWidth, front.m_nHeight));
            if (!picture->LoadFile(files[size_t(i)].c_str())) {
                printf("print    %s could not be loaded\n", files[size_t(i)].c_str());
                return 1;
            }
            front.m_objects.AddTail(picture);
        }
        QApplication::processEvents();

        const std::string pdf = (folder / (std::string(layout.name) + ".pdf")).string();
        mfc_testing::PrintDialogAnswer answer;
        answer.pdfPath = pdf;
        answer.resolution = kDpi;
        mfc_testing::scriptPrintDialogs({ answer });
        // "Next" in the Print dialog once it runs; then a timer of the window's thread.
        QTimer::singleShot(0, [] {
            if (HWND dialog = ::FindWindow(nullptr, "Print"))
                ::PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        QElapsedTimer clock;
        qint64 last = -1, stall = 0;
        QTimer ticks;
        ticks.setInterval(10);
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (last >= 0)
                stall = std::max(stall, now - last - 10);
            last = now;
        });
        clock.start();
        ticks.start();
        QElapsedTimer job;
        job.start();
        p.view()->SendMessage(WM_COMMAND, ID_FILE_PRINT);
        const double seconds = double(job.nsecsElapsed()) / 1e9;
        // Up to the job's end, whether or not the timer came again.
        stall = std::max(stall, clock.elapsed() - std::max<qint64>(last, 0) - 10);
        ticks.stop();
        mfc_testing::resetApplicationPrinter();

        const std::string info = run("pdfinfo", { QString::fromStdString(pdf) });
        if (info.find("Pages:           1") == std::string::npos) {
            printf("print    %s: the PDF is not one sheet:\n%s\n", layout.name, info.c_str());
            return 1;
        }
        const auto pictures = testing_support::pdfPictures(pdf);
        if (int(pictures.size()) != count) {
            printf("print    %s: the PDF holds %zu pictures, not %d\n", layout.name, pictures.size(), count);
            return 1;
        }
        for (int i = 0; i < count; ++i) {
            const RECT box = layout.box(i, front.m_nWidth, front.m_nHeight);
            // The most the printer's resolution gives the printed box, and the photo's pixels.
            const int most = int(double(box.right - box.left) / 2540.0 * kDpi) + 2;
            const auto [w, h] = pictures[size_t(i)];
            if (w > 4000 || h > 3000 || w > most) {
                printf("print    %s: picture %d went out at %d x %d (photo 4000 x 3000, printer %d wide)\n",
                    layout.name, i + 1, w, h, most);
                return 1;
            }
        }
        const double size = double(fs::file_size(pdf));
        char what[80];
        snprintf(what, sizeof what, "%s: File Print until the PDF is written", layout.name);
        goal("print", what, seconds * 1e3, 3000, "ms");
        snprintf(what, sizeof what, "%s: PDF / the photos' stored bytes", layout.name);
        goal("print", what, size / double(stored), 1.5, "x");
        snprintf(what, sizeof what, "%s: the window's longest stall", layout.name);
        goal("print", what, double(stall), 100, "ms");
    }
    p.doc()->SetModifiedFlag(FALSE);
    p.app.OnFileNew();
    fs::remove_all(folder);
    return failures ? 1 : 0;
}
