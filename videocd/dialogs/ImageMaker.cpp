// Image making: the VideoCD XML of the movie list and the call into the outside imager.
#include "platform/mfc/afxstr.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/controls/Edit.h"
#include "platform/outside/VcdImager.h"
#include "platform/win/Clock.h"
#include "platform/win/Files.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/Module.h"
#include "platform/win/Sync.h"
#include "platform/win/Thread.h"
#include "platform/win/windows.h"
#include "platform/win/wintypes.h"
#include "videocd/dialogs/Dialogs.h"
#include "videocd/dialogs/SaveNames.h"
#include "videocd/dialogs/VqCDRDlg.h"
#include "videocd/project/Settings.h"
#include "videocd/project/VcdXml.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace
{

// MakeImageFile registers this name and imagerThread hands the same string to the imager. Both
// uses must stay equal, since Windows gives one message number for each registered string.
const char kImagerMessage[] = "vqVCDxBuild_Selvarin_Finished";

bool readable(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// The imager's layout: a movie fills one form-2 sector for each 2324 bytes of its stream; on
// a VCD 30 empty sectors come before and 45 after it; each movie track has a pre-gap of two
// seconds, the last one as much again after it, and the disc's own track takes four seconds.
constexpr long kMovieSectorBytes = 2324;
// 75 blocks, one second of disc time. checkMoviesBeforeImaging adds it to each movie when
// videoType is 2 and adds nothing otherwise.
constexpr long kVcdMovieMargins = 30 + 45;
constexpr long kGapBlocks = 150;
constexpr long kFirstTrackBlocks = 300;
// The engine writes no track shorter than four seconds.
constexpr long kShortestTrackBlocks = 4 * 75;
// Tracks 2 to 99 hold the movies of a Video CD or Super Video CD.
constexpr int kMostMovies = 98;

// "84:00 (378000 blocks)": minutes and seconds of disc time.
bool copyPath(char (&field)[MAX_PATH], const std::string& path)
{
    // One byte must stay free for the closing zero, so with a MAX_PATH of 260 the longest path
    // taken is 259 bytes.
    if (path.size() >= MAX_PATH)
        return false;
    // The zeros left behind the copied bytes end the string; memcpy brings no terminator of its
    // own.
    std::memset(field, 0, sizeof field);
    std::memcpy(field, path.data(), path.size());
    return true;
}

// One build of the imager on a thread of its own, so the window keeps drawing and its
// Cancel button works; the imager's messages reach the window through SendMessage.
struct ImagerRun {
    VqVCDxBuildProc build = nullptr;
    HWND window = nullptr;
    // A copy held by the run itself, so the pointer given to the imager stays good as long as the
    // run does.
    VcdImagerArgs args {};
    // Shared by three parties: the imager reads it through a pointer, the step dialog gets its
    // address, and the wait loop of runImager sets it.
    int cancel = 0; // read by the imager while it runs
    int result = VCDIMAGER_CANNOT_RUN;
    // Set after result is written; runImager reads result once it has seen this flag and the
    // thread has ended.
    std::atomic<bool> done { false };
};

// The parameter is the ImagerRun on the stack of runImager, which therefore may not return before
// this thread has ended.
DWORD WINAPI imagerThread(LPVOID parameter)
{
    auto* run = static_cast<ImagerRun*>(parameter);
    run->result = run->build(run->window, kImagerMessage, &run->args, &run->cancel);
    // Must follow the assignment of result, or the waiting side could see a finished run with an
    // old result.
    run->done.store(true);
    ::PostMessage(run->window, WM_NULL, 0, 0); // wakes the window's loop
    return 0;
}

} // namespace

// Starts the thread, then pumps messages until it is done. The pumping is needed: a SendMessage
// from the imager's thread blocks until this thread handles it, so a plain wait would hang both.
// Returns false when no thread could be made, and then leaves *result as it was.
bool CVqCDRDlg::runImager(VqVCDxBuildProc build, const VcdImagerArgs& args, int* result)
{
    ImagerRun run;
    run.build = build;
    run.window = m_hWnd;
    run.args = args;
    HANDLE thread = CreateThread(nullptr, 0, imagerThread, &run, 0, nullptr);
    if (!thread)
        return false;
    // The dialog gets the address of a local, which is good until this method returns.
    // MakeImageFile closes the dialog soon after, through finish.
    if (stepDialog)
        stepDialog->ShowCancel(&run.cancel);
    // The WM_NULL posted at the thread's end makes the wait return even when no other message
    // comes, so the flag is looked at once more.
    while (!run.done.load()) {
        // A window that closes meanwhile ends the build.
        if (closing || !m_hWnd)
            std::atomic_ref<int>(run.cancel).store(1);
        AfxWaitAndPumpMessage();
    }
    // The thread still reads run->window for its PostMessage after it has set done, so run has to
    // live until the thread is really gone.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    *result = run.result;
    return true;
}

// Gathers the label, the settings and the head of the movie list for BuildVcdXml and leaves the
// name of the written file in xmlPath. MakeImageFile takes an empty xmlPath as a failed write.
void CVqCDRDlg::WriteVcdXml()
{
    systemId = "CD-RTOS CD-BRIDGE";
    publisher = m_settings.publisher;
    CString label;
    m_volumeEdit.GetWindowText(label);
    // The label is read from the edit box at this moment and kept in the settings, cut to
    // kVolumeLabelMax bytes.
    m_settings.volumeLabel = std::string((LPCTSTR)label).substr(0, kVolumeLabelMax);

    VcdXmlInput in;
    in.videoType = videoType;
    in.volumeLabel = m_settings.volumeLabel;
    in.systemId = systemId;
    in.publisher = publisher;
    in.withMenu = m_settings.generateMenu == 1;
    in.movies = m_movies.First();
    xmlPath = WriteTemporaryXml(BuildVcdXml(in));
}

// Stops at the first problem with a message and returns false, so the slow steps start with a list
// that passed. On the way it sums the disc blocks. Example: a VCD with one movie of 23240000 bytes
// has 10000 sectors, so blocks are 300 + 150 + 150 + 10000 + 75 = 10675, and *imageBytes becomes
// 10675 * 2352 = 25107600.
bool CVqCDRDlg::checkMoviesBeforeImaging(uint64_t* imageBytes)
{
    const int count = m_movies.Count();
    if (count > kMostMovies) {
        char text[256];
        std::snprintf(text, sizeof text, "A %s holds at most %d movies; the list has %d.",
            videoType == 2 ? "Video CD" : "Super Video CD", kMostMovies, count);
        ::MessageBox(m_hWnd, text, "error", MB_OK);
        return false;
    }
    // The whole typed text is tested, before WriteVcdXml shortens it, so a bad character beyond
    // the cut is refused too.
    CString label;
    m_volumeEdit.GetWindowText(label);
    const std::string misfits = VolumeLabelMisfits((LPCTSTR)label);
    if (!misfits.empty()) {
        const std::string text = "The volume label \"" + std::string((LPCTSTR)label)
            + "\" holds characters a disc's label cannot hold: " + misfits
            + "\nA label holds letters A to Z, digits, blanks and the punctuation marks of ASCII.";
        ::MessageBox(m_hWnd, text.c_str(), "error", MB_OK);
        return false;
    }
    // The disc's own track and the gap after the last movie, 450 blocks that do not depend on the
    // number of movies.
    long blocks = kFirstTrackBlocks + kGapBlocks;
    const long margins = videoType == 2 ? kVcdMovieMargins : 0;
    for (const MovieRecord* r = m_movies.First(); r; r = r->next) {
        // With an error_code the filesystem calls report trouble here instead of throwing. A
        // failed file_size gives a huge number, so ec is tested before bytes is used.
        std::error_code ec;
        const bool regular = std::filesystem::is_regular_file(r->path, ec);
        const uintmax_t bytes = regular ? std::filesystem::file_size(r->path, ec) : 0;
        if (!regular || ec || !readable(r->path)) {
            char text[1024];
            std::snprintf(text, sizeof text, "Could not find file %s.", r->path.c_str());
            ::MessageBox(m_hWnd, text, "error", MB_OK);
            return false;
        }
        // The imager reads the movies' names from the XML description.
        if (!XmlHolds(r->path)) {
            const std::string text = "The name of file " + r->path
                + " holds bytes that are no characters of UTF-8, or control characters:\nthe imager "
                  "cannot be given it. Rename the file.";
            ::MessageBox(m_hWnd, text.c_str(), "error", MB_OK);
            return false;
        }
        // Rounds up to whole sectors: 2324 bytes take one, 2325 bytes take two.
        const long sectors = long((bytes + kMovieSectorBytes - 1) / kMovieSectorBytes);
        blocks += kGapBlocks + sectors + margins;
        // The shortest track matters when a disc is written, not for an image alone.
        if (m_road.imageOnly())
            continue;
        // The pre-gap is left out of the track's length, while the last movie counts the gap after
        // it. On a VCD a movie with others behind it thus needs 300 - 75 = 225 sectors of its own,
        // the last one 75.
        const long track = sectors + margins + (r->next ? 0 : kGapBlocks);
        if (track < kShortestTrackBlocks) {
            char text[1024];
            std::snprintf(text, sizeof text,
                "File %s is too short for a track of the disc:\nits track would have %ld sectors, a track "
                "needs "
                "%ld (4 seconds).",
                r->path.c_str(), track, kShortestTrackBlocks);
            ::MessageBox(m_hWnd, text, "error", MB_OK);
            return false;
        }
    }
    *imageBytes = uint64_t(blocks) * 2352;
    // What the image needs at the least; the engine checks the image itself before writing.
    const long discCapacity = m_road.probe().capacity();
    // A capacity of zero or less skips the test. A list that needs exactly the disc's capacity
    // passes.
    if (!m_road.imageOnly() && discCapacity > 0 && blocks > discCapacity) {
        const std::string need = DiscTimeText(blocks), room = DiscTimeText(discCapacity);
        char text[512];
        std::snprintf(text, sizeof text,
            "The movies do not fit on the disc:\nthey need at least %s,\nthe disc holds %s.", need.c_str(),
            room.c_str());
        ::MessageBox(m_hWnd, text, "error", MB_OK);
        return false;
    }
    return true;
}

// Returns 0 when an image is ready and 1 when the work stops, be it by an error or by the user.
// The order matters: the checks and the menu stills come first, then the image's paths, the XML
// that describes the movies, and last the imager, which is given the paths of all three files.
int CVqCDRDlg::MakeImageFile()
{
    // Results of an earlier run must not linger: finish deletes whatever file xmlPath names, and
    // the questions at the end are drawn from imagerReport.
    xmlPath.clear();
    imagerReport.clear();
    uint64_t imageBytes = 0;
    if (!checkMoviesBeforeImaging(&imageBytes))
        return 1;
    // One menu page for four movies, rounded up: 4 movies give 1 page, 5 give 2.
    const int pages = (m_movies.Count() + 3) / 4;
    if (m_settings.generateMenu == 1) {
        if (m_settings.useDefaultMenuBackground != 1 && !readable(m_settings.menuBackgroundPath)) {
            char text[1024];
            std::snprintf(text, sizeof text, "Could not find file %s,\nuse default menu background,ok?",
                m_settings.menuBackgroundPath.c_str());
            if (::MessageBox(m_hWnd, text, "warning", MB_OKCANCEL) == IDCANCEL)
                return 1;
            // The choice stays in the settings, so the next run does not ask again while the
            // setting is kept.
            m_settings.useDefaultMenuBackground = 1;
        }
        MakeMenuStills();
    }

    std::string cue = m_road.imagePath();
    // An image that is neither the goal nor to be kept goes to a temporary folder. ImageFolder
    // gets the byte estimate of the checks and explains an empty answer in why.
    if (!m_road.imageOnly() && !m_road.keepImageFiles()) {
        std::string why;
        const std::string folder = ImageFolder(imageBytes, &why);
        if (folder.empty()) {
            ::MessageBox(m_hWnd, why.c_str(), "error", MB_OK);
            return 1;
        }
        cue = folder + kTemporaryImage + ".cue";
        m_road.setImagePath(cue);
    }
    // The data file's path is derived from the cue path, so it has to be set after a temporary
    // folder may have changed that path.
    const std::string bin = PartnerPath(cue, "bin");
    m_road.setDataPath(bin);

    closeStepDialog();
    stepDialog = new CStepProgressDlg;
    stepDialog->Open("Make image file (step 2 of 3)");
    // runImager pumps messages, so an enabled main window could change the movie list in the
    // middle of the build.
    EnableMainWindow(FALSE);
    // From here on each way out has to run this, or the main window stays disabled and the
    // temporary XML stays on the disk.
    auto finish = [this] {
        closeStepDialog();
        EnableMainWindow(TRUE);
        if (!xmlPath.empty())
            DeleteFile(xmlPath.c_str());
    };

    WriteVcdXml();
    if (xmlPath.empty()) {
        finish();
        ::MessageBox(m_hWnd, "Could not write the VideoCD description of the movies list!", "error", MB_OK);
        return 1;
    }

    VcdImagerArgs args {};
    // The copy takes eight ints, so this array and args.options must keep the same size.
    const int options[8] = { 0, 0, 0, 1, 0, 0, 0, 0 };
    std::memcpy(args.options, options, sizeof options);
    args.reserved = 0;
    // All three lengths are tested here so that the message can name the path; the results of
    // copyPath below need no test after that.
    for (const std::string& path : { xmlPath, cue, bin })
        if (path.size() >= MAX_PATH) {
            finish();
            const std::string text = "The path " + path + " is too long for the imager: it takes at most "
                + std::to_string(MAX_PATH - 1) + " characters.";
            ::MessageBox(m_hWnd, text.c_str(), "error", MB_OK);
            return 1;
        }
    copyPath(args.xmlPath, xmlPath);
    copyPath(args.cuePath, cue);
    copyPath(args.binPath, bin);

    RegisterWindowMessage(kImagerMessage);
    HMODULE library = LoadLibrary("KavoraVcdImager");
    auto build
        = library ? reinterpret_cast<VqVCDxBuildProc>(GetProcAddress(library, "vqVCDxBuild")) : nullptr;
    // Covers both a library that does not load and one without the entry point; in the second case
    // the library still has to be released.
    if (!build) {
        if (library)
            FreeLibrary(library);
        finish();
        ::MessageBox(m_hWnd, "Unable to load KavoraVcdImager.dll", "error", MB_OK);
        return 1;
    }
    int result = VCDIMAGER_CANNOT_RUN;
    // When no thread starts, result keeps VCDIMAGER_CANNOT_RUN and goes into the switch below with
    // this line in the report.
    if (!runImager(build, args, &result))
        imagerReport.add(VCDIMAGER_ERROR, "The imager could not be started.");
    // Possible at this point because runImager has waited for the thread that ran the library's
    // code.
    FreeLibrary(library);
    finish();

    switch (result) {
    // 0 and 2 both count as a finished image.
    case 0:
    case 2:
        if (m_settings.generateMenu == 1) {
            // Walks the first records, one for each menu page: with 5 movies, the first two are
            // looked at for a still to delete.
            int p = 0;
            for (const MovieRecord* r = m_movies.First(); r && p < pages; r = r->next, ++p)
                if (!r->stillPath.empty())
                    DeleteFile(r->stillPath.c_str());
        }
        // Movies whose format players may refuse: asked before the disc is written.
        if (!m_road.imageOnly() && imagerReport.notCompliant()
            && ::MessageBox(m_hWnd, imagerReport.notCompliantQuestion().c_str(), "warning", MB_OKCANCEL)
                != IDOK) {
            // Without the user's OK the image is of no use for this disc, so its files go and the
            // caller gets 1.
            deleteImageFiles();
            return 1;
        }
        noteImage();
        return 0;
    case 1:
        ::MessageBox(m_hWnd, "finished at Cancel Request.", "cancel", MB_OK);
        return 1;
    case -1:
        ::MessageBox(m_hWnd, imagerReport.failureText("missing or bad parameters.").c_str(), "error", MB_OK);
        return 1;
    default:
        ::MessageBox(m_hWnd, imagerReport.failureText("dll errors.").c_str(), "error", MB_OK);
        return 1;
    }
}

// Called on the window's thread while runImager pumps messages. Status text and progress go to the
// step dialog; the other kinds are gathered in imagerReport, which MakeImageFile evaluates after
// the run.
LRESULT CVqCDRDlg::OnImagerNotify(WPARAM kind, LPARAM data)
{
    if (!data)
        return 0;
    if (kind == VCDIMAGER_STATUS) {
        std::string text(reinterpret_cast<const char*>(data));
        if (text.empty())
            return 0;
        text = text.substr(0, 511);
        // Texts that start with 'a' or 'w' are cut at their first comma, or at 120 characters when
        // none comes earlier: "wrote x,y" shows as "wrote x to image file...".
        if (text[0] == 'a' || text[0] == 'w') {
            size_t comma = text.find(',');
            if (comma == std::string::npos || comma >= 120)
                comma = std::min<size_t>(120, text.size());
            text = text.substr(0, comma) + (text[0] == 'a' ? "..." : " to image file...");
        }
        if (stepDialog)
            stepDialog->SetText(text.c_str());
    } else if (kind == VCDIMAGER_PROGRESS) {
        const auto* progress = reinterpret_cast<const VcdImagerProgress*>(data);
        // A progress record with another status leaves the bar where it is.
        if (progress->status != 0)
            return 0;
        if (stepDialog)
            stepDialog->SetBar(progress->percent);
    } else {
        imagerReport.add((int)kind, reinterpret_cast<const char*>(data));
    }
    return 0;
}
