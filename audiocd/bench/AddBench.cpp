// The audio-CD burner's window during the add of a full disc: 99 MP3 files of four minutes
// (three distinct encodes by lame at 192 kbit/s, linked under 99 names, read from the page
// cache: the disk plays no part) chosen at once in Add Music, over a simulated CD-R. The figure
// is the longest time the window's thread does not answer (a message sent to the main dialog
// from another thread every 2 ms, the longest wait for its answer) from the click to the list
// filled (goal at most 100 ms).
#include "audiocd/CantrelApp.h"
#include "audiocd/CantrelDlg.h"
#include "audiocd/CantrelSettings.h"
#include "audiocd/Components.h"
#include "controls/ComponentConfig.h"
#include "platform/mfc/mfctesting.h"
#include "platform/outside/ChildProcess.h"
#include "platform/win/MessageBox.h"
#include "resources/cantrel/resource.h"
#include "testing/TempDir.h"
#include "testing/bench/AnswerWatch.h"
#include "testing/bench/Failure.h"
#include "testing/drive/SimAspi.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// The program's application object, whose skin state the dialog reads.
CCantrelApp theApp;

namespace
{

using bench_support::fail;

constexpr int kTracks = 99;
constexpr int kDistinct = 3;
constexpr int kSeconds = 240;

void run(const std::vector<std::string>& argv)
{
    if (!outside::RunChild(argv).succeeded())
        fail(argv[0]);
}

} // namespace

int bench(int argc, char** argv)
{
    testing_support::TempDir dir;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // No user setting, and no window of another program.
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir.file("runtime").c_str(), 1);
    fs::create_directories(dir.file("config"));
    fs::create_directories(dir.file("runtime"));
    const char* sweeps[kDistinct] = { "220-880", "330-1320", "440-110" };
    std::vector<std::string> distinct;
    for (int i = 0; i < kDistinct; ++i) {
        const std::string wav = dir.file("s" + std::to_string(i) + ".wav");
        const std::string mp3 = dir.file("s" + std::to_string(i) + ".mp3");
        run({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", std::to_string(kSeconds),
            "sine", sweeps[i], "pinknoise", "gain", "-6" });
        run({ "lame", "--quiet", "-q", "7", "-b", "192", wav, mp3 });
        fs::remove(wav);
        distinct.push_back(mp3);
    }
    std::vector<std::string> chosen;
    for (int i = 0; i < kTracks; ++i) {
        const std::string name = dir.file("track" + std::to_string(i + 1) + ".mp3");
        fs::create_hard_link(distinct[size_t(i % kDistinct)], name);
        chosen.push_back(name);
    }
    // Into the page cache.
    for (const std::string& mp3 : distinct) {
        std::ifstream in(mp3, std::ios::binary);
        std::vector<char> piece(1 << 20);
        while (in.read(piece.data(), std::streamsize(piece.size())))
            ;
    }

    testing_support::SimAspi sim;
    sim.addDrive("cdr");
    platform::ScriptedMessageBoxes boxes;
    CCantrelSettings::SetFilePathForTests(dir.file("cantrel.ini").c_str());
    controls::SetComponentConfig(CantrelComponents());
    AfxEnableControlContainer();
    RegisterMp3PlayControl();
    theApp.m_bSkinLoaded = 0;
    CCantrelDlg dlg;
    if (!dlg.Create(CCantrelDlg::IDD))
        fail("the dialog");
    dlg.ShowWindow(SW_SHOW);
    QApplication::processEvents();

    double longest = 0, seconds = 0;
    {
        bench_support::AnswerWatch watch(dlg.m_hWnd);
        mfc_testing::scriptFileDialogs({ chosen });
        const auto start = std::chrono::steady_clock::now();
        dlg.SendMessage(
            WM_COMMAND, MAKEWPARAM(IDC_ADD_MUSIC, BN_CLICKED), LPARAM(dlg.GetDlgItem(IDC_ADD_MUSIC)->m_hWnd));
        while (dlg.List().GetItemCount() < kTracks
            && std::chrono::steady_clock::now() - start < std::chrono::minutes(5))
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        longest = watch.longestMs();
    }
    if (dlg.List().GetItemCount() != kTracks || !boxes.boxes().empty())
        fail("the add: " + std::to_string(dlg.List().GetItemCount()) + " tracks"
            + (boxes.boxes().empty() ? std::string() : ", " + boxes.boxes().front().text));
    printf("add of 99 MP3 files of 4 minutes: %.2f s\n", seconds);
    const bool met = longest <= 100;
    printf("%-6s %-66s %8.1f ms  goal <= 100 ms  %s\n", "window",
        "longest unanswered time during the add of 99 MP3 files", longest, met ? "met" : "NOT MET");
    dlg.DestroyWindow();
    CCantrelSettings::SetFilePathForTests("");
    return met ? 0 : 1;
}

int main(int argc, char** argv)
{
    return bench_support::runUnwinding([&] { return bench(argc, argv); });
}
