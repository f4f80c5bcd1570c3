// The disc jobs of the main window: the job record, the engine's log lines, the probe of the
// disc and the roads built on it (burn, erase, disc information, image from disc, copy).
#include "engine/core/Log.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/controls/ComboBox.h"
#include "platform/mfc/dialogs/FileDialog.h"
#include "platform/outside/UserFolder.h"
#include "platform/outside/VcdImager.h"
#include "platform/win/Clock.h"
#include "platform/win/Error.h"
#include "platform/win/Files.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"
#include "platform/win/windows.h"
#include "platform/win/wintypes.h"
#include "videocd/dialogs/Dialogs.h"
#include "videocd/dialogs/SaveNames.h"
#include "videocd/dialogs/VqCDRDlg.h"
#include "videocd/project/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>

namespace
{

const char kNoDrive[] = "You have not a CDRW-ROM, or the device\nis used by other application!";

using Step = DiscRoad::Step;

} // namespace

// ---- folders

const char kTemporaryImage[] = "QuorrelBurner";

namespace
{

// The program's files in the user's cache folder ($XDG_CACHE_HOME or ~/.cache).
std::string cacheFolder(bool create)
{
    // An empty XDG_CACHE_HOME counts as unset. Without a usable HOME either, the result is empty,
    // and both callers skip an empty folder.
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string folder;
    if (cache && *cache) {
        folder = cache;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home)
            return std::string();
        folder = std::string(home) + "/.cache";
    }
    // The folders are made from the outside in, since CreateDirectory makes one level at a time:
    // with HOME=/home/u these are /home/u/.cache, then compact-disc-suite in it, then morvell.
    // Failures are ignored here; ImageFolder finds them when it tries to make a file.
    for (const char* part : { "", "/compact-disc-suite", "/morvell" }) {
        folder += part;
        if (create)
            CreateDirectory(folder.c_str(), nullptr);
    }
    return folder + "/";
}

std::string userTempFolder(std::string* why, bool create = true)
{
    return outside::UserTempFolder("morvell", why, create);
}

// Why a folder cannot take a new file, from the error of the try.
std::string whyNotWritable(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED:
        return "read-only";
    case ERROR_DISK_FULL:
        return "full";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return "missing";
    default:
        return "cannot be written";
    }
}

std::string megabytes(uint64_t bytes)
{
    // Rounds up to whole units of 1048576 bytes: 1 byte gives "1 MB", 1048577 bytes give "2 MB".
    return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB";
}

} // namespace

// Returns the first folder that takes a new file and has `bytes` free, trying the program's
// folder, the cache folder and the user's temporary folder in turn. When none will do, the result
// is empty and `why` lists the reason for each place that gave one.
std::string ImageFolder(uint64_t bytes, std::string* why)
{
    std::string tempWhy;
    // Each place made only when the one before cannot take the image.
    const std::function<std::string()> places[] = { [] { return GetExeFolder(); },
        [] { return cacheFolder(true); }, [&] { return userTempFolder(&tempWhy); } };
    std::string reasons;
    for (const auto& place : places) {
        const std::string folder = place();
        if (folder.empty())
            continue;
        char probe[MAX_PATH + 64];
        // Making a real file is the test of whether the folder can be written. The length is
        // checked first because a path of MAX_PATH or more is not handed to GetTempFileName; no
        // error code belongs to that case, so 0 is passed and the reason reads "cannot be
        // written".
        if (folder.size() >= MAX_PATH || !GetTempFileName(folder.c_str(), "mrv", 0, probe)) {
            reasons += "\n" + folder + ": " + whyNotWritable(folder.size() >= MAX_PATH ? 0 : GetLastError());
            continue;
        }
        DeleteFile(probe);
        std::error_code ec;
        const std::filesystem::space_info space = std::filesystem::space(folder, ec);
        // A volume whose free space cannot be read is accepted. With `bytes` at 0, as
        // CopyReadSource asks, this test cannot fail and only the trial file counts.
        if (!ec && space.available < bytes) {
            reasons += "\n" + folder + ": full (" + megabytes(space.available) + " free, the image needs "
                + megabytes(bytes) + ")";
            continue;
        }
        return folder;
    }
    // An empty folder was skipped in the loop without a reason, so the temporary folder's own
    // explanation is added here.
    if (!tempWhy.empty())
        reasons += "\n" + tempWhy;
    if (why)
        *why = "No folder can hold the image:" + reasons;
    return std::string();
}

// Looks in the same three places ImageFolder chooses from, but creates none of them. The names
// cover the temporary burn image and the toc and data files CopyReadSource writes, so a new
// temporary name has to be added here too.
void RemoveStaleImages()
{
    std::string unused;
    for (const std::string& folder : { GetExeFolder(), cacheFolder(false), userTempFolder(&unused, false) }) {
        if (folder.empty())
            continue;
        for (const std::string& name :
            { std::string(kTemporaryImage) + ".cue", std::string(kTemporaryImage) + ".bin",
                std::string("Morvell.toc"), std::string("Morvell.data") })
            DeleteFile((folder + name).c_str());
    }
}

// ---- jobs

void CVqCDRDlg::postJob()
{
    // The message carries just the record's address, so the record must stay valid while the
    // engine works on it. A post that fails comes back through OnJobDone with result 1, which
    // closes the dialogs and enables the main window like any other end.
    if (!PostThreadMessage(engineThreadId, WM_CDR_RUN_JOB, 0, (LPARAM)m_road.jobRecord())) {
        // No engine to take it: end the job as failed.
        PostMessage(WM_MORVELL_JOB_DONE, (WPARAM)m_road.serial(), 1);
    }
}

void CVqCDRDlg::openWriteDialog(const char* caption)
{
    // A dialog left from an earlier job is destroyed first, as the pointer is about to be
    // overwritten.
    closeWriteDialog();
    writeDialog = new CWriteProgressDlg;
    writeDialog->Open(caption);
    writeDialog->SetBars(0, 0);
    // The main window stays disabled while the job runs; OnJobDone enables it again.
    EnableMainWindow(FALSE);
}

void CVqCDRDlg::closeWriteDialog()
{
    // May be called with no dialog open. The pointer is cleared because show() and the next
    // opening test it.
    if (writeDialog) {
        writeDialog->DestroyWindow();
        delete writeDialog;
        writeDialog = nullptr;
    }
}

void CVqCDRDlg::closeStepDialog()
{
    if (stepDialog) {
        stepDialog->DestroyWindow();
        delete stepDialog;
        stepDialog = nullptr;
    }
}

// Prepares the windows for one engine job and posts it. The order matters: the dialogs are in
// place and the probe is emptied before the job is posted, so the first log lines find them ready.
// The call returns while the job still runs, and what comes next is decided in OnJobDone.
void CVqCDRDlg::StartJob(int operation)
{
    if (operation == WRITE || operation == READ_CD) {
        openWriteDialog(nullptr);
        m_progress.start();
        if (operation == READ_CD) {
            writeDialog->SetStatus("Reading...");
            writeDialog->SetBars(0, 0);
        }
    } else if (operation == BLANK) {
        closeStepDialog();
        stepDialog = new CStepProgressDlg;
        stepDialog->Open();
        EnableMainWindow(FALSE);
    } else if (operation == DISK_INFO) {
        // The probe's lines are gathered afresh for each disc, so a caller that needs the last
        // disc's figures must copy them before this call. No dialog opens yet; OnCdrLog opens one
        // at the first warning.
        m_road.probe().reset();
        warnCount = 0;
        EnableMainWindow(FALSE);
    }
    m_road.newJob(operation, m_drives.jobDevices());
    postJob();
}

bool CVqCDRDlg::driveMissing(const char* text)
{
    if (m_drives.deviceCount() != 0)
        return false;
    ::MessageBox(m_hWnd, text, "warning", MB_OK);
    return true;
}

void CVqCDRDlg::chooseDrive(int device)
{
    // Device 1 is list item 0. Selecting an item from code sends no change notification, so the
    // handler is called by hand.
    m_deviceBox.SetCurSel(device - 1);
    OnDeviceChange();
}

// ---- the engine's messages

void CVqCDRDlg::show(const JobProgress::View& view)
{
    // Log lines can arrive when no dialog is open, hence the tests. A value missing from the view
    // leaves what is on screen unchanged.
    if (writeDialog) {
        if (view.trackBar && view.totalBar)
            writeDialog->SetBars(*view.trackBar, *view.totalBar);
        if (view.status)
            writeDialog->SetStatus(view.status->c_str());
    }
    if (view.stepBar && stepDialog)
        stepDialog->SetBar(*view.stepBar);
}

// Sorts the engine's messages by level and by the operation now running: the same information line
// feeds the probe during a disc check, the step text during an erase and the progress during a
// write.
LRESULT CVqCDRDlg::OnCdrLog(WPARAM level, LPARAM data)
{
    // Handled before the null test below, because here `data` is the job's result, not a pointer.
    // The serial goes along so that OnJobDone can tell this job's end from an older one's.
    if (level == logFINISHED) {
        // Decided after the log thread's send has returned.
        PostMessage(WM_MORVELL_JOB_DONE, (WPARAM)m_road.finishedSerial()->load(), data);
        return 0;
    }
    if (!data)
        return 0;
    const int operation = m_road.currentOperation();
    if (level == logPROGRESS) {
        show(m_progress.progress(*reinterpret_cast<const CdrProgress*>(data), operation));
        return 0;
    }

    const CdrLogText& line = *reinterpret_cast<const CdrLogText*>(data);
    const char* text = line.text ? line.text : "";
    switch (level) {
    case logINFO:
        if (operation == DISK_INFO) {
            m_road.probe().readLine(text);
        } else if (operation == BLANK) {
            if (stepDialog)
                stepDialog->SetText(text);
        } else if (operation == WRITE) {
            show(m_progress.writeLine(text));
        }
        break;
    case logWARN:
        if (operation == DISK_INFO) {
            // A disc that is checked without a warning gets no window. The first warning opens it,
            // and the count tells OnJobDone that there is something to close.
            if (warnCount == 0 && !checkDialog) {
                checkDialog = new CCheckFilesDlg;
                checkDialog->Open("Check device", "Checking device...");
                EnableMainWindow(FALSE);
            }
            ++warnCount;
        } else if (operation == WRITE && !line.where) {
            // The sheet readers' lines have no tag: what the reader completed in the image.
            m_road.noteImageWarning(text);
        }
        break;
    case logERR:
        m_road.noteError(text);
        break;
    case logDUMP:
        m_road.noteDumpLine(line.text);
        break;
    case logPROGRESS_TEXT:
        if (operation == WRITE)
            show(m_progress.progressText(text));
        break;
    default:
        break;
    }
    return 0;
}

// Closes the windows of the finished job, then lets the road choose what follows. An end whose
// serial is not the current one is dropped before anything is touched, so a late message cannot
// close a newer job's dialog.
LRESULT CVqCDRDlg::OnJobDone(WPARAM serial, LPARAM result)
{
    if (!m_road.isCurrent((int)serial))
        return 0; // not the job that runs now
    if (warnCount != 0) {
        warnCount = 0;
        if (checkDialog) {
            checkDialog->DestroyWindow();
            delete checkDialog;
            checkDialog = nullptr;
        }
        EnableMainWindow(TRUE);
    }
    switch (m_road.currentOperation()) {
    case BLANK:
        if (stepDialog)
            stepDialog->SetBar(100);
        closeStepDialog();
        break;
    case READ_CD:
    case WRITE:
        closeWriteDialog();
        break;
    default:
        break;
    }
    // Enabled before the next step is followed: that step may ask the user something, or start a
    // job that disables the window again.
    EnableMainWindow(TRUE);
    // The end is worked out from the road before follow(), which may start another job and change
    // the road.
    JobEnd end = EndOfJob(m_road, (int)result);
    end.notes += imagerReport.notes(false);
    follow(NextStepAfterJob(end));
    return 0;
}

// Carries out one decision in a fixed order: files first, then the message or question, then the
// action. Answering a question with anything but OK runs filesOnCancel and stops there. BurnDisc
// calls this function again, so calls may nest until a step starts a job or ends.
void CVqCDRDlg::follow(const NextStep& next)
{
    handleImageFiles(next.files);
    if (!next.text.empty()) {
        const int answer = ::MessageBox(
            m_hWnd, next.text.c_str(), next.caption.c_str(), next.question ? MB_OKCANCEL : MB_OK);
        if (next.question && answer != IDOK) {
            handleImageFiles(next.filesOnCancel);
            return;
        }
    }
    using Run = NextStep::Run;
    switch (next.run) {
    case Run::Nothing:
        break;
    case Run::Probe:
        StartJob(DISK_INFO);
        break;
    case Run::ChooseCueThenProbe:
        // Cancelling the chooser returns 1, and the road simply stops with no job started.
        if (ChooseCuePath() == 0)
            StartJob(DISK_INFO);
        break;
    case Run::ChooseImageThenProbe:
        if (ChooseImageFile() == 0)
            StartJob(DISK_INFO);
        break;
    case Run::Blank:
        StartJob(BLANK);
        break;
    case Run::SecondPass:
        // Set before BurnDisc, which bases its next decision on the road's state; writing the
        // image or making it clears the mark again.
        m_road.setSecondPass(true);
        BurnDisc();
        break;
    case Run::Retry:
        m_road.begin(Step::Retry);
        BurnDisc();
        break;
    case Run::WriteImage:
        writeImageInPlace();
        break;
    case Run::MakeImageAndWrite:
        makeImageAndWrite();
        break;
    case Run::ReadDiscToImage:
        ReadDiscToImage();
        break;
    case Run::CopyCheckDestination:
        CopyCheckDestination();
        break;
    case Run::CopyEraseDestination:
        CopyEraseDestination();
        break;
    case Run::CopyReadSource:
        CopyReadSource();
        break;
    case Run::CopyWriteDestination:
        CopyWriteDestination();
        break;
    }
}

void CVqCDRDlg::handleImageFiles(NextStep::Files files)
{
    // Delete removes both files without looking at keepImageFiles(), so whoever asks for it has
    // decided already. EndRetry goes through dropRetryImage, which does respect it.
    switch (files) {
    case NextStep::Files::Keep:
        break;
    case NextStep::Files::Delete:
        if (!m_road.imagePath().empty())
            DeleteFile(m_road.imagePath().c_str());
        if (!m_road.dataPath().empty())
            DeleteFile(m_road.dataPath().c_str());
        break;
    case NextStep::Files::EndRetry:
        dropRetryImage();
        break;
    }
}

void CVqCDRDlg::deleteImageFiles()
{
    if (!m_road.keepImageFiles())
        handleImageFiles(NextStep::Files::Delete);
}

void CVqCDRDlg::noteImage()
{
    // Slot 0 is the sheet and slot 1 its data file; imageUnchanged compares in the same order. The
    // stamps must be taken before the first write, or a retry would have nothing valid to compare
    // with.
    imageStamps[0] = outside::StampFile(m_road.imagePath());
    imageStamps[1] = outside::StampFile(m_road.dataPath());
}

bool CVqCDRDlg::imageUnchanged()
{
    for (int i = 0; i < 2; ++i) {
        const std::string& path = i == 0 ? m_road.imagePath() : m_road.dataPath();
        if (outside::StampFile(path) == imageStamps[i])
            continue;
        const std::string text
            = "File " + path + " changed after the image was written:\nit is not written again.";
        ::MessageBox(m_hWnd, text.c_str(), "error", MB_OK);
        return false;
    }
    return true;
}

// Ends a pending retry. The mark is cleared as the files are given up, so a second call does
// nothing and cannot delete an image made later.
void CVqCDRDlg::dropRetryImage()
{
    if (!m_road.retryWrite())
        return;
    m_road.setRetryWrite(false);
    deleteImageFiles();
}

// ---- the burn road

void CVqCDRDlg::BurnDisc()
{
    // The choice depends on the road, on whether the list holds movies and on whether a drive is
    // present. This function starts nothing itself: it is called for a fresh burn, for a second
    // pass and for a retry, and follow() does the work.
    const NextStep next = NextBurnStep(BurnStartOf(m_road, !m_movies.IsEmpty(), m_drives.deviceCount() != 0));
    if (next.text.empty() && m_road.intent() != WRITE)
        m_road.begin(Step::Burn);
    follow(next);
}

void CVqCDRDlg::writeImageInPlace()
{
    m_road.setSecondPass(false);
    // A first write records the files' stamps. A retry compares against those instead of taking
    // new ones, since fresh stamps would hide a change made since the failed write.
    if (!m_road.retryWrite()) {
        noteImage();
    } else if (!imageUnchanged()) {
        // The image the failed write took is not the one in place now.
        dropRetryImage();
        return;
    }
    Sleep(100);
    // Cleared once the retry is under way, so the mark does not carry over to the write that
    // starts here.
    m_road.setRetryWrite(false);
    m_progress.newTrackCount();
    StartJob(WRITE);
}

void CVqCDRDlg::makeImageAndWrite()
{
    m_road.setSecondPass(false);
    // Set by hand because no job exists yet while the image is being made; newJob comes only after
    // MakeImageFile has succeeded.
    m_road.setCurrentOperation(WRITE);
    if (MakeImageFile() != 0)
        return;
    // Done here rather than through StartJob, which would open the dialog without this caption and
    // gives no access to the new record, whose blankMode is set to 0 before it is posted.
    openWriteDialog("Burn s/vcd to disc (step 3 of 3)");
    m_progress.start();
    m_progress.newTrackCount();
    m_road.newJob(WRITE, m_drives.jobDevices()).blankMode = 0;
    postJob();
}

void CVqCDRDlg::OnBurn()
{
    // The three burn commands differ in the image use they set. Each empties the imager's report
    // first, because OnJobDone adds its notes to the end message and old ones would show up again.
    imagerReport.clear();
    m_road.setImageUse(DiscRoad::ImageUse::Temporary);
    m_road.begin(Step::Burn);
    BurnDisc();
}

void CVqCDRDlg::OnBurnAndSaveImage()
{
    imagerReport.clear();
    m_road.setImageUse(DiscRoad::ImageUse::Kept);
    m_road.begin(Step::Burn);
    BurnDisc();
}

void CVqCDRDlg::OnBurnFromImage()
{
    imagerReport.clear();
    m_road.setImageUse(DiscRoad::ImageUse::Chosen);
    m_road.begin(Step::Burn);
    BurnDisc();
}

// ---- file choosers

int CVqCDRDlg::ChooseCuePath()
{
    const char title[] = "Save image(*.cue,*.bin) file at:";
    // Returns 0 with the path stored, or 1 when cancelled. A refused replacement asks for another
    // name.
    for (;;) {
        CFileDialog dialog(FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
            "CUE files (*.CUE; *.cue)|*.CUE; *.cue||", this);
        dialog.m_ofn.lpstrTitle = title;
        if (dialog.DoModal() != IDOK)
            return 1;
        // The dialog asked about the name as typed, not about the one written nor its BIN.
        const std::string chosen = (LPCTSTR)dialog.GetPathName();
        const std::string path = WithExtension(chosen, ".cue");
        if (!ConfirmReplace(m_hWnd, title, { path, PartnerPath(path, "bin") }, chosen))
            continue;
        m_road.setImagePath(path);
        return 0;
    }
}

namespace
{

// The file beside `path` with the same name and extension `extension` in any letter case
// (".cue" finds x.CUE), its lower-case spelling first; empty when there is none.
std::string besideWithExtension(const std::string& path, const char* extension)
{
    const size_t dot = path.find_last_of('.');
    const std::string base = path.substr(0, dot), wanted = base + extension;
    // The exact spelling is tried first to save reading the folder. For /d/x.BIN and ".cue" that
    // is /d/x.cue; failing this, the scan accepts /d/x.CUE, which has the same length and base,
    // but not /d/x.y.cue, which is longer.
    if (GetFileAttributes(wanted.c_str()) != INVALID_FILE_ATTRIBUTES)
        return wanted;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec)) {
        const std::string candidate = entry.path().string();
        if (candidate.size() == wanted.size() && candidate.compare(0, base.size(), base) == 0
            && WithExtension(candidate, extension) == candidate && entry.is_regular_file(ec))
            return candidate;
    }
    return std::string();
}

} // namespace

int CVqCDRDlg::ChooseImageFile()
{
    for (;;) {
        CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
            "CUE,TOC file (*.cue; *.toc)|*.CUE; *.cue; *.TOC; *.toc||", this);
        dialog.m_ofn.lpstrTitle = "Open image file from:";
        if (dialog.DoModal() != IDOK)
            return 1;
        std::string path = (LPCTSTR)dialog.GetPathName();
        // The image's data file chosen: its CUE or toc file beside it is the image.
        const bool bin = WithExtension(path, ".bin") == path, data = WithExtension(path, ".data") == path;
        if (bin || data) {
            const char* sheet = bin ? ".cue" : ".toc";
            // The sheet may be spelled in another letter case, so it is searched for, while the
            // data path keeps the spelling the user chose.
            const std::string found = besideWithExtension(path, sheet);
            if (found.empty()) {
                const std::string text = "File " + path + " is the data of an image: the "
                    + (bin ? "CUE" : "TOC") + " file of its name (" + path.substr(0, path.find_last_of('.'))
                    + sheet + ") is not there.\nChoose the image's " + (bin ? "CUE" : "TOC") + " file.";
                ::MessageBox(m_hWnd, text.c_str(), "warning", MB_OK);
                continue;
            }
            m_road.setImagePath(found);
            m_road.setDataPath(path);
            return 0;
        }
        if (WithExtension(path, ".toc") != path)
            path = WithExtension(path, ".cue");
        const char last = path.back();
        m_road.setImagePath(path);
        // The path now ends in .cue or .toc in some letter case, so its last letter tells them
        // apart: x.cue ends in e and pairs with bin, x.TOC ends in C and pairs with data.
        m_road.setDataPath(PartnerPath(path, last == 'e' || last == 'E' ? "bin" : "data"));
        return 0;
    }
}

int CVqCDRDlg::ChooseTocPath()
{
    const char title[] = "Save image(*.toc,*.data) file at:";
    for (;;) {
        CFileDialog dialog(FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
            "TOC files (*.TOC; *.toc)|*.TOC; *.toc||", this);
        dialog.m_ofn.lpstrTitle = title;
        if (dialog.DoModal() != IDOK)
            return 1;
        const std::string chosen = (LPCTSTR)dialog.GetPathName();
        const std::string path = WithExtension(chosen, ".toc");
        if (!ConfirmReplace(m_hWnd, title, { path, PartnerPath(path, "data") }, chosen))
            continue;
        // Both paths are stored here, as the read job that follows writes the toc and its data
        // file.
        m_road.setImagePath(path);
        m_road.setDataPath(PartnerPath(path, "data"));
        return 0;
    }
}

// ---- the other roads

void CVqCDRDlg::OnErase()
{
    if (driveMissing(kNoDrive))
        return;
    // The disc is probed first; the erase itself comes from the decision made when that probe
    // ends.
    m_road.begin(Step::Erase);
    StartJob(DISK_INFO);
}

void CVqCDRDlg::OnDiscInfo()
{
    if (driveMissing(kNoDrive))
        return;
    m_road.begin(Step::DiscInfo);
    StartJob(DISK_INFO);
}

void CVqCDRDlg::OnGenerateImageFromDisc()
{
    if (driveMissing("You have not a CD-ROM, or the device\nis used by other application!"))
        return;
    m_road.begin(Step::ImageFromDisc);
    StartJob(DISK_INFO);
}

void CVqCDRDlg::ReadDiscToImage()
{
    if (ChooseTocPath() == 0)
        StartJob(READ_CD);
}

void CVqCDRDlg::OnGenerateImageFromList()
{
    if (m_movies.IsEmpty()) {
        ::MessageBox(m_hWnd, "You must add one record at least.", "Warning", MB_OK);
        return;
    }
    if (ChooseCuePath() != 0)
        return;
    // The image is made right here without an engine job, so the road's step is borrowed for the
    // duration and put back afterwards, whether or not the image succeeds.
    const DiscRoad::Step before = m_road.step();
    m_road.begin(Step::ImageFromList);
    if (MakeImageFile() == 0) {
        char text[4400];
        std::snprintf(text, sizeof text, "Generate image file success,save file at:\n%s               ",
            m_road.imagePath().c_str());
        const std::string shown = text + imagerReport.notes(true);
        ::MessageBox(m_hWnd, shown.c_str(), "Make image file", MB_OK);
    }
    m_road.begin(before);
}

void CVqCDRDlg::OnCopyDisc()
{
    CCopyDiscDlg dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    StartCopy(dialog.Choice());
}

// A copy is a chain of jobs, each started from follow() when the one before ends. It opens with a
// probe of the source drive.
void CVqCDRDlg::StartCopy(const CopyChoice& choice)
{
    imagerReport.clear();
    m_road.startCopy(choice);
    chooseDrive(choice.copySource);
    StartJob(DISK_INFO);
}

void CVqCDRDlg::CopyCheckDestination()
{
    // What the source's probe read, kept for the destination's.
    m_road.setCopySourceBlocks(m_road.probe().recorded());
    // The source's figure has to be saved before StartJob, which empties the probe for the
    // destination's disc.
    m_road.begin(Step::CopyCheckDestination);
    chooseDrive(m_road.copy().copyDestination);
    StartJob(DISK_INFO);
}

void CVqCDRDlg::CopyEraseDestination()
{
    // Chooses no drive: it relies on the destination still being selected, as CopyCheckDestination
    // leaves it.
    m_road.begin(Step::CopyEraseDestination);
    StartJob(BLANK);
}

void CVqCDRDlg::CopyReadSource()
{
    m_road.begin(Step::CopyReadSource);
    chooseDrive(m_road.copy().copySource);
    // A kept image goes to the path already confirmed in the Copy dialog, so nothing is asked
    // here. Otherwise a folder is looked for, and if none can be written the copy ends with the
    // reasons.
    if (m_road.copy().copyKeepImage) {
        m_road.setImagePath(m_road.copy().copyImagePath);
        m_road.setDataPath(PartnerPath(m_road.imagePath(), "data"));
    } else {
        std::string why;
        const std::string folder = ImageFolder(0, &why);
        if (folder.empty()) {
            ::MessageBox(m_hWnd, why.c_str(), "error", MB_OK);
            return;
        }
        m_road.setImagePath(folder + "Morvell.toc");
        m_road.setDataPath(folder + "Morvell.data");
    }
    StartJob(READ_CD);
}

void CVqCDRDlg::CopyWriteDestination()
{
    m_road.begin(Step::CopyWriteDestination);
    chooseDrive(m_road.copy().copyDestination);
    m_progress.newTrackCount();
    m_road.setImageUse(
        m_road.copy().copyKeepImage ? DiscRoad::ImageUse::Kept : DiscRoad::ImageUse::Temporary);
    // This write does not pass through writeImageInPlace, so the stamps a retry needs are taken
    // here, after the read has finished the files.
    noteImage();
    StartJob(WRITE);
}

void CVqCDRDlg::StopCdrThread()
{
    // Both fields are cleared after stopping, so a second call returns at once.
    if (!engineThread && !engineThreadId)
        return;
    stopCdrThread(engineThread, engineThreadId);
    engineThread = nullptr;
    engineThreadId = 0;
}
