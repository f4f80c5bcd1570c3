// The S/VCD image of an hour of MPEG (six Video CD movies of ten minutes) as "Generate image
// file from movies list" makes it: the VideoCD XML of the list written to a temporary file,
// then the outside imager's export (vcdxbuild under it, the image staged and moved into place,
// its dates made the time of making), against `vcdxbuild` run alone on the same XML. The two
// run alternately (testing/bench/RatioFigure.h) and are judged on CPU time (this process's
// threads and the children it waited for), which a loaded machine swings less than wall time;
// the wall figures are printed beside them. Every output goes before a run and is synced after
// it and removed, outside the figures, so that no run inherits the write-back of the one before.
#include "platform/outside/ChildProcess.h"
#include "platform/outside/VcdImager.h"
#include "platform/win/windows.h"
#include "testing/TempDir.h"
#include "testing/bench/Failure.h"
#include "testing/bench/RatioFigure.h"
#include "testing/bench/SyncFile.h"
#include "videocd/project/MovieList.h"
#include "videocd/project/VcdXml.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace bench_support;

namespace
{

constexpr int kMovies = 6;
constexpr int kMovieSeconds = 600;
constexpr double kGoal = 1.05;
const char kMessage[] = "vqVCDxBuild_Selvarin_Finished";

void run(const std::vector<std::string>& argv)
{
    if (!outside::RunChild(argv).succeeded())
        fail(argv[0]);
}

// The imager's messages, as the main window takes them: counted.
int g_messages = 0;

LRESULT CALLBACK notifyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ++g_messages;
    return DefWindowProc(window, message, wParam, lParam);
}

HWND notifyWindow()
{
    WNDCLASS wc {};
    wc.lpfnWndProc = notifyProc;
    wc.lpszClassName = "ImageBenchWindow";
    RegisterClass(&wc);
    return CreateWindowEx(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

// The movie list's XML written to a new temporary file, as WriteVcdXml does.
std::string writeXml(const MovieRecord* movies)
{
    VcdXmlInput in;
    in.videoType = 2;
    in.volumeLabel = "HOLIDAY";
    in.publisher = "Bench";
    in.movies = movies;
    const std::string name = WriteTemporaryXml(BuildVcdXml(in));
    if (name.empty())
        fail("writing a temporary XML file");
    return name;
}

void copyPath(char (&field)[MAX_PATH], const std::string& path)
{
    if (path.size() >= MAX_PATH)
        fail("a path too long for the imager: " + path);
    std::snprintf(field, MAX_PATH, "%s", path.c_str());
}

// After a run, outside its cost: the image synced (no run inherits the write-back of the one
// before), its size kept and its files removed (the machine's disc is shared).
uintmax_t done(const std::string& cue, const std::string& bin)
{
    syncFile(bin);
    std::error_code ec;
    const uintmax_t size = fs::file_size(bin, ec);
    fs::remove(cue, ec);
    fs::remove(bin, ec);
    return size;
}

} // namespace

int runBench()
{
    testing_support::TempDir dir;
    const std::string first = dir.file("movie1.mpg");
    run({ "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
        "color=c=gray:size=352x288:rate=25:duration=" + std::to_string(kMovieSeconds), "-f", "lavfi", "-i",
        "sine=frequency=440:sample_rate=44100:duration=" + std::to_string(kMovieSeconds), "-target",
        "pal-vcd", "-shortest", first });
    std::vector<MovieRecord> records(kMovies);
    for (int i = 0; i < kMovies; ++i) {
        records[size_t(i)].index = i;
        records[size_t(i)].path = dir.file("movie" + std::to_string(i + 1) + ".mpg");
        records[size_t(i)].name = fs::path(records[size_t(i)].path).filename().string();
        if (i > 0)
            fs::copy_file(first, records[size_t(i)].path);
        if (i + 1 < kMovies)
            records[size_t(i)].next = &records[size_t(i) + 1];
    }

    HMODULE library = LoadLibrary("KavoraVcdImager");
    auto build
        = library ? reinterpret_cast<VqVCDxBuildProc>(GetProcAddress(library, "vqVCDxBuild")) : nullptr;
    if (!build)
        fail("loading KavoraVcdImager");
    RegisterWindowMessage(kMessage);
    const HWND window = notifyWindow();
    if (!window)
        fail("the notification window");

    const std::string ourCue = dir.file("ours.cue"), ourBin = dir.file("ours.bin");
    int images = 0;
    uintmax_t ourSize = 0, peerSize = 0;
    const Side ours { "ours", [&] {
                         ++images;
                         const Cost cost = measure([&] {
                             const std::string xml = writeXml(&records[0]);
                             VcdImagerArgs args {};
                             copyPath(args.xmlPath, xml);
                             copyPath(args.cuePath, ourCue);
                             copyPath(args.binPath, ourBin);
                             const int options[8] = { 0, 0, 0, 1, 0, 0, 0, 0 };
                             std::copy(options, options + 8, args.options);
                             int cancel = 0;
                             const int result = build(window, kMessage, &args, &cancel);
                             std::remove(xml.c_str());
                             if (result != VCDIMAGER_BUILT && result != VCDIMAGER_BUILT_WITH_WARNINGS)
                                 fail("the imager: result " + std::to_string(result));
                         });
                         ourSize = done(ourCue, ourBin);
                         return cost;
                     } };

    const std::string xml = writeXml(&records[0]);
    const std::string peerCue = dir.file("vcdxbuild.cue"), peerBin = dir.file("vcdxbuild.bin");
    const Side vcdxbuild { "vcdxbuild",
        [&] {
            const Cost cost = measure([&] {
                run({ "vcdxbuild", "--cue-file=" + peerCue, "--bin-file=" + peerBin, "--", xml });
            });
            peerSize = done(peerCue, peerBin);
            return cost;
        } };

    RatioGoal goal { "vcd", "S/VCD image of an hour of MPEG / vcdxbuild alone", Clock::Cpu, kGoal };
    goal.maxRounds = 15;
    compare(goal, ours, vcdxbuild);
    printf("vcd    sizes: ours %ju bytes, vcdxbuild %ju bytes; %d messages to the window per image\n",
        ourSize, peerSize, g_messages / std::max(images, 1));
    std::remove(xml.c_str());
    FreeLibrary(library);
    return exitStatus();
}

int main()
{
    return runUnwinding(runBench);
}
