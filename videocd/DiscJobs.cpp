// The disc jobs of the main window: the job record, the engine's log lines, the probe of the
// disc and the roads built on it (burn, erase, disc information, image from disc, copy).
#include "engine/core/Log.h"
#include "engine/jobs/DiskInfoLines.h"
#include "platform/win/windows.h"
#include "videocd/Dialogs.h"
#include "videocd/Settings.h"
#include "videocd/VqCDRDlg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

const char kBurnerCaption[] = "Kavora S/VCD Burner";
const char kNoDrive[] = "You have not a CDRW-ROM, or the device\nis used by other application!";

// The disc-state lines of the engine's disc information.
using disk_info_lines::kAppendable;
using disk_info_lines::kEmpty;
using disk_info_lines::kRewritable;
using disk_info_lines::kTotalCapacity;
using disk_info_lines::kYes;

// "<label>yes", and the label without the blank that ends it ("CD-R empty           :").
std::string yesLine(const char* label)
{
    return std::string(label) + kYes;
}
std::string labelOf(const char* label)
{
    std::string l = label;
    while (!l.empty() && l.back() == ' ')
        l.pop_back();
    return l;
}

bool startsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool endsWith(const std::string& text, const char* tail)
{
    const size_t n = std::strlen(tail);
    // The size test must come first: for a text shorter than the tail, size() - n would wrap
    // around to a huge offset.
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// `path` with its last three characters replaced.
std::string replaceTail(const std::string& path, const char* with)
{
    // "disc.toc" with "data" gives "disc.data"; a path under three characters is dropped whole,
    // leaving just `with`.
    return (path.size() >= 3 ? path.substr(0, path.size() - 3) : std::string()) + with;
}

} // namespace

// ---- folders

std::string ImageFolder()
{
    const std::string program = GetExeFolder();
    char probe[MAX_PATH + 64];
    // With a unique number of 0, GetTempFileName really creates the file, so success proves the
    // program's folder can be written. The empty file is removed again at once. The length test
    // keeps the result within `probe`.
    if (program.size() < MAX_PATH && GetTempFileName(program.c_str(), "mrv", 0, probe)) {
        DeleteFile(probe);
        return program;
    }
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string folder;
    if (cache && *cache) {
        folder = cache;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home ? home : "/tmp") + "/.cache";
    }
    // CreateDirectory makes one level at a time, so each level is created before the next is
    // added. Results are ignored because an already existing folder also counts as a failure here.
    CreateDirectory(folder.c_str(), nullptr);
    folder += "/compact-disc-suite";
    CreateDirectory(folder.c_str(), nullptr);
    folder += "/morvell/";
    CreateDirectory(folder.c_str(), nullptr);
    // The closing slash matters: CopyReadSource appends a bare file name to this result.
    return folder;
}

// ---- jobs

void CVqCDRDlg::fillJob(int operation)
{
    // A fresh record also clears the failure flags of the last job, which finishWrite reads. The
    // paths are copied into member buffers because the record holds plain pointers that the engine
    // follows later; a path longer than its buffer is cut.
    job = CdrJob();
    std::snprintf(jobTocFile, sizeof jobTocFile, "%s", imagePath.c_str());
    std::snprintf(jobDataFile, sizeof jobDataFile, "%s", dataPath.c_str());
    job.operation = operation;
    job.devices = &jobDevices;
    job.abortFlagSlot = &abortSlot;
    job.tocFile = jobTocFile;
    job.speed = 0;
    job.blankMode = 1;
    job.paranoiaMode = operation == READ_CD ? 3 : 0;
    job.session = operation == READ_CD ? 1 : 0;
    job.fifoBuffers = operation == READ_CD ? 0 : 32;
    job.dataFile = jobDataFile;
    job.subChanReadMode = 0;
    job.verbosity = 1;
    job.eject = operation == WRITE ? 1 : 0;
    // The engine refuses an image longer than the disc before it writes anything.
    job.overburn = 0;
}

void CVqCDRDlg::postJob()
{
    // Each job gets a new serial, and OnJobDone ignores a completion bearing any other. The error
    // list is emptied here too, so failureText shows only this job's messages.
    ++postedJobs;
    jobErrors.clear();
    if (job.operation == DISK_INFO)
        probeSerial = postedJobs;
    // Only the address of `job` travels, so the record must not be refilled while the engine works
    // on it. If the post fails, result 1 arrives as an ordinary completion, after the caller has
    // returned, and the usual finish code closes the dialogs and enables the window.
    if (!PostThreadMessage(engineThreadId, WM_CDR_RUN_JOB, 0, (LPARAM)&job)) {
        // No engine to take it: end the job as failed.
        PostMessage(WM_MORVELL_JOB_DONE, (WPARAM)postedJobs, 1);
    }
}

void CVqCDRDlg::openWriteDialog(const char* caption)
{
    closeWriteDialog();
    writeDialog = new CWriteProgressDlg;
    writeDialog->Open(caption);
    writeDialog->SetBars(0, 0);
    // The main window stays disabled until OnJobDone's handlers enable it again; a path that ended
    // a job without them would leave it locked.
    EnableMainWindow(FALSE);
}

void CVqCDRDlg::closeWriteDialog()
{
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

void CVqCDRDlg::StartJob(int operation)
{
    if (operation == WRITE || operation == READ_CD) {
        openWriteDialog(nullptr);
        progressPrefix.clear();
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
        // The answers of an earlier probe must not leak into this one. A capacity of -1 means
        // unknown, and discParsed stays FALSE until onProbeLine has met a deciding line.
        discRewritable = discEmpty = discAppendable = FALSE;
        discCapacity = -1;
        warnCount = 0;
        discParsed = discHandled = FALSE;
        EnableMainWindow(FALSE);
    }
    fillJob(operation);
    currentOperation = operation;
    discError = FALSE;
    postJob();
}

bool CVqCDRDlg::driveMissing(const char* text)
{
    if (deviceCount != 0)
        return false;
    ::MessageBox(m_hWnd, text, "warning", MB_OK);
    return true;
}

// ---- the engine's messages

LRESULT CVqCDRDlg::OnCdrLog(WPARAM level, LPARAM data)
{
    if (level == logFINISHED) {
        // Decided after the log thread's send has returned.
        PostMessage(WM_MORVELL_JOB_DONE, (WPARAM)finishedSerial.load(), data);
        return 0;
    }
    if (!data)
        return 0;
    if (level == logPROGRESS) {
        const CdrProgress& p = *reinterpret_cast<const CdrProgress*>(data);
        if (p.status == 1 || p.status == 2 || p.status == 4) {
            if (p.track != lastTrack) {
                lastTrack = p.track;
                const char* verb = p.status == 1 ? "Analizing" : p.status == 2 ? "Reading" : "Writing";
                char line[256];
                int n = std::snprintf(line, sizeof line, "%s track %d of %d track%s", verb, p.track,
                    p.totalTracks, p.totalTracks > 1 ? "s" : "");
                if (p.status == 4)
                    std::snprintf(line + n, sizeof line - (size_t)n, " (use buffer %3d%%).", p.bufferFill);
                else
                    std::snprintf(line + n, sizeof line - (size_t)n, ".");
                progressPrefix = "Writing tracks,";
                if (p.status == 2 && writeDialog)
                    writeDialog->SetStatus(line);
            }
        } else if (p.status == 3 || p.status == 5) {
            // The drive writes the lead-in or lead-out for a while without moving the bars.
            const char* prefix = p.status == 3 ? "Writing LEAD-IN," : "Writing LEAD-OUT,";
            // The prefix doubles as a memory of the phase: the status is set on the first message
            // of a lead-in or lead-out and left alone on the repeats.
            if (progressPrefix != prefix && writeDialog)
                writeDialog->SetStatus(p.status == 3 ? "Writing LEAD-IN..." : "Writing LEAD-OUT...");
            progressPrefix = prefix;
        } else if (p.status == 6) {
            discHandled = FALSE;
            if (stepDialog)
                stepDialog->SetBar(p.totalProgress / 10);
        }
        // The bars take a tenth of the engine's figures, so 505 shows as 50. Erasing is left out,
        // as its bar lives in the step dialog.
        if (p.status >= 1 && p.status <= 6 && (currentOperation == WRITE || currentOperation == READ_CD)
            && writeDialog)
            writeDialog->SetBars(p.trackProgress / 10, p.totalProgress / 10);
        return 0;
    }

    const CdrLogText& line = *reinterpret_cast<const CdrLogText*>(data);
    const char* text = line.text ? line.text : "";
    switch (level) {
    case logINFO:
        if (currentOperation == DISK_INFO) {
            onProbeLine(text);
        } else if (currentOperation == BLANK) {
            if (stepDialog)
                stepDialog->SetText(text);
        } else if (currentOperation == WRITE) {
            discHandled = FALSE;
            // Lines over 34 characters are not shown. One starting with 'T' gets dots and sets
            // both bars back to zero.
            if (std::strlen(text) <= 34 && writeDialog) {
                std::string status = text;
                if (text[0] == 'T') {
                    status += "...";
                    writeDialog->SetBars(0, 0);
                }
                writeDialog->SetStatus(status.c_str());
            }
        }
        break;
    case logWARN:
        if (currentOperation == DISK_INFO) {
            // The first warning of a probe opens the checking dialog; later ones are just counted.
            // OnJobDone takes a count other than zero as its cue to close it.
            if (warnCount == 0 && !checkDialog) {
                checkDialog = new CCheckFilesDlg;
                checkDialog->Open("Check device", "Checking device...");
                EnableMainWindow(FALSE);
            }
            ++warnCount;
        }
        break;
    case logERR:
        discError = TRUE;
        noteJobError(text);
        break;
    case logPROGRESS_TEXT:
        if (currentOperation == WRITE && writeDialog) {
            // The engine's text begins with "Wrote ".
            const char* rest = std::strlen(text) > 6 ? text + 6 : "";
            // With the prefix "Writing tracks,", the text "Wrote 10 of 600 MB" becomes "Writing
            // tracks, 10 of 600 MB". A text of six characters or fewer leaves the prefix and a
            // blank.
            std::string status = progressPrefix + " " + rest;
            writeDialog->SetStatus(status.c_str());
        }
        break;
    default:
        break;
    }
    return 0;
}

void CVqCDRDlg::onProbeLine(const char* text)
{
    if (discParsed)
        return;
    static const std::string rewritableYes = yesLine(kRewritable), emptyYes = yesLine(kEmpty),
                             appendableYes = yesLine(kAppendable), emptyLabel = labelOf(kEmpty),
                             appendableLabel = labelOf(kAppendable);
    if (text == rewritableYes)
        discRewritable = TRUE;
    if (text == emptyYes)
        discEmpty = TRUE;
    // Must follow the test above, which sets discEmpty from the same line. An empty disc is
    // decided here; for a disc with data, parsing goes on to the appendable line, whatever its
    // answer is.
    if (startsWith(text, emptyLabel.c_str()) && discEmpty)
        discParsed = TRUE;
    if (const char* capacity = disk_info_lines::valueOf(text, kTotalCapacity)) {
        // "74:00:00 (333000 blocks, ...)"
        const char* open = std::strchr(capacity, '(');
        // strtol stops at the blank after the number, so the sample yields 333000. A text without
        // a parenthesis, or with a count of zero, ends as -1, unknown.
        discCapacity = open ? std::strtol(open + 1, nullptr, 10) : -1;
        if (discCapacity <= 0)
            discCapacity = -1;
    }
    if (text == appendableYes)
        discAppendable = TRUE;
    if (startsWith(text, appendableLabel.c_str()))
        discParsed = TRUE;
}

LRESULT CVqCDRDlg::OnJobDone(WPARAM serial, LPARAM result)
{
    if ((int)serial != postedJobs)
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
    // currentOperation names the job that just ended, while `intent` names what the user asked
    // for. One request can take several jobs: a burn may run a probe, an erase and then the write.
    switch (currentOperation) {
    case DISK_INFO:
        EnableMainWindow(TRUE);
        // The probe's result code is not consulted; what counts is whether onProbeLine reached a
        // decision.
        probeFinished();
        break;
    case BLANK:
        finishBlank((int)result);
        break;
    case READ_CD:
        finishRead((int)result);
        break;
    case WRITE:
        finishWrite((int)result);
        break;
    default:
        break;
    }
    return 0;
}

void CVqCDRDlg::probeFinished()
{
    if (discParsed) {
        discHandled = TRUE;
        decideAfterProbe();
        discHandled = FALSE;
        return;
    }
    dropRetryImage();
    if (discError) {
        const char* text = "No disc in the device!";
        if (intent == COPY_CD && copyStage == 1)
            text = "No disc in the source device!";
        else if (intent == COPY_CD && copyStage == 2)
            text = "No disc in the destination device!";
        ::MessageBox(m_hWnd, text, "error", MB_OK);
    } else {
        ::MessageBox(m_hWnd, "The state of the disc in the device could not be read!", "error", MB_OK);
    }
}

void CVqCDRDlg::decideAfterProbe()
{
    switch (intent) {
    case DISK_INFO: {
        std::string text = discRewritable ? "\n            Rewritable   : yes                        \n\n"
                                          : "\n            Rewritable   : no                        \n\n";
        text += discEmpty ? "            Empty          : yes                        \n\n"
                          : "            Empty          : no                        \n\n";
        text += discAppendable ? "            Appendable : yes                        \n\n"
                               : "            Appendable : no                        \n\n";
        ::MessageBox(m_hWnd, text.c_str(), "Disc information", MB_OK);
        break;
    }
    case READ_CD:
        if (discError)
            ::MessageBox(m_hWnd, "No disc in the device!", "error", MB_OK);
        else if (discEmpty)
            ::MessageBox(m_hWnd, "It is an empty disc!", kBurnerCaption, MB_OK);
        else
            ReadDiscToImage();
        break;
    case COPY_CD:
        if (copyStage == 1) {
            if (discEmpty)
                ::MessageBox(m_hWnd, "Disc in the source device is empty!", kBurnerCaption, MB_OK);
            else
                CopyCheckDestination();
        } else if (!discEmpty && !discRewritable && copyStage == 2) {
            ::MessageBox(m_hWnd, "Disc in the destination device is not empty!", kBurnerCaption, MB_OK);
        } else if (!discEmpty && discRewritable && copyStage == 2) {
            if (::MessageBox(m_hWnd, "Not empty but Rewritable disc in the destination device!\nErase it?",
                    kBurnerCaption, MB_OKCANCEL)
                == IDOK)
                CopyEraseDestination();
        } else {
            // Reached in stage 2 with an empty destination, so reading the source can begin.
            CopyReadSource();
        }
        break;
    case BLANK:
        if (discError)
            ::MessageBox(m_hWnd, "No disc in the device!", "error", MB_OK);
        else if (discEmpty)
            ::MessageBox(m_hWnd, "It is already an empty disc!", "Erase", MB_OK);
        else if (discRewritable)
            StartJob(BLANK);
        else
            ::MessageBox(m_hWnd, "It is not a Rewritable disc!", "warning", MB_OK);
        break;
    case WRITE:
        if (discError) {
            dropRetryImage();
            ::MessageBox(m_hWnd, "No disc in the device!", "error", MB_OK);
        } else if (!discEmpty && !discRewritable) {
            dropRetryImage();
            ::MessageBox(m_hWnd, "Not empty disc!", "error", MB_OK);
        } else if (!discEmpty) {
            // Agreeing starts an erase with `intent` still WRITE, so finishBlank carries on to the
            // burn, and a pending retry keeps its image. Declining ends the road.
            if (::MessageBox(m_hWnd, "Not empty but Rewritable disc!\nErase it?", "warnning", MB_OKCANCEL)
                == IDOK)
                StartJob(BLANK);
            else
                dropRetryImage();
        } else {
            // Tells BurnDisc that the disc has been checked; without it BurnDisc would start
            // another probe and the two would go round forever.
            secondPass = TRUE;
            BurnDisc();
        }
        break;
    default:
        break;
    }
}

void CVqCDRDlg::deleteImageFiles()
{
    // Set when the files are the user's to keep: saved on request, opened for burning, or kept by
    // a copy.
    if (keepImageFiles)
        return;
    if (!imagePath.empty())
        DeleteFile(imagePath.c_str());
    if (!dataPath.empty())
        DeleteFile(dataPath.c_str());
}

void CVqCDRDlg::dropRetryImage()
{
    // Called where a burn road may end; without a pending retry it leaves the files alone.
    if (!retryWrite)
        return;
    retryWrite = FALSE;
    deleteImageFiles();
}

void CVqCDRDlg::noteJobError(const char* text)
{
    if (!text || !*text || jobErrors.size() >= kMaxJobErrors)
        return;
    for (const std::string& e : jobErrors)
        if (e == text)
            return;
    jobErrors.push_back(text);
}

std::string CVqCDRDlg::failureText(const char* first, const char* last) const
{
    // With one noted error, "Erasing error!" and "Try again?" give three lines; a null `last`
    // leaves out the closing one.
    std::string text = first;
    for (const std::string& e : jobErrors)
        text += "\n" + e;
    if (last)
        text += std::string("\n") + last;
    return text;
}

void CVqCDRDlg::finishBlank(int result)
{
    if (stepDialog)
        stepDialog->SetBar(100);
    closeStepDialog();
    EnableMainWindow(TRUE);
    if (result != 0) {
        // The retry goes straight to another erase with no new probe. Declining also gives up a
        // pending retry of the write.
        if (::MessageBox(m_hWnd, failureText("Erasing error!", "Try again?").c_str(), "error", MB_OKCANCEL)
            == IDOK)
            StartJob(BLANK);
        else
            dropRetryImage();
        return;
    }
    if (intent == BLANK) {
        ::MessageBox(m_hWnd, "Erasing success!", "Erase", MB_OK);
    } else if (intent == COPY_CD) {
        CopyReadSource();
    } else {
        secondPass = TRUE;
        BurnDisc();
    }
}

void CVqCDRDlg::finishRead(int result)
{
    closeWriteDialog();
    EnableMainWindow(TRUE);
    if (result != 0) {
        // The copy's own temporary image is of no use now.
        if (intent == COPY_CD && !copyKeepImage) {
            DeleteFile(imagePath.c_str());
            DeleteFile(dataPath.c_str());
        }
        ::MessageBox(m_hWnd, failureText("Generate image file from disc failured!").c_str(), "error", MB_OK);
        return;
    }
    if (intent == COPY_CD)
        CopyWriteDestination();
    else
        ::MessageBox(m_hWnd, "Generate image file from disc success!", "success", MB_OK);
}

void CVqCDRDlg::finishWrite(int result)
{
    closeWriteDialog();
    EnableMainWindow(TRUE);
    if (result == 0) {
        deleteImageFiles();
        ::MessageBox(m_hWnd, "Burn S/VCD success!", "success", MB_OK);
        return;
    }
    // Writing the same image again cannot help when the image itself was refused.
    const CdrFailure& why = job.failure;
    if (why.tocRefused || why.capacityExceeded || why.notAppendable) {
        deleteImageFiles();
        ::MessageBox(m_hWnd, failureText("Burn S/VCD failured!").c_str(), "error", MB_OK);
        return;
    }
    if (::MessageBox(m_hWnd, failureText("Burn S/VCD failured!", "Try again?").c_str(), "error", MB_OKCANCEL)
        == IDOK) {
        // Clearing secondPass forces a new probe, as the failed write may have changed the disc.
        // retryWrite makes BurnDisc skip the choosers and reuse the image. After a failed copy,
        // BurnDisc also turns `intent` from COPY_CD to WRITE, so the retry follows the burn road.
        secondPass = FALSE;
        retryWrite = TRUE;
        BurnDisc();
    } else {
        deleteImageFiles();
    }
}

// ---- the burn road

void CVqCDRDlg::BurnDisc()
{
    // A retry writes the image that exists: it needs no movies.
    if (m_movies.IsEmpty() && !fromImage && !retryWrite) {
        ::MessageBox(m_hWnd, "You must add one record at least.", "Warning", MB_OK);
        return;
    }
    if (driveMissing(kNoDrive)) {
        dropRetryImage();
        return;
    }
    intent = WRITE;
    // BurnDisc runs twice per burn: the first pass settles file names and starts the probe, then
    // decideAfterProbe or finishBlank sets secondPass and calls it again to write.
    if (!secondPass) {
        if (!retryWrite) {
            // A nonzero return from a chooser means the user cancelled; no job is posted and no
            // window disabled yet, so leaving is enough.
            if (keepImageFiles && !fromImage && ChooseCuePath() != 0)
                return;
            if (fromImage && ChooseImageFile() != 0)
                return;
        }
        StartJob(DISK_INFO);
        return;
    }
    // Spent at once, so the next burn starts with a probe again whichever way this one ends.
    secondPass = FALSE;
    if (retryWrite || fromImage) {
        Sleep(100);
        retryWrite = FALSE;
        lastTrack = -1;
        StartJob(WRITE);
        return;
    }
    currentOperation = WRITE;
    if (MakeImageFile() != 0)
        return;
    openWriteDialog("Burn s/vcd to disc (step 3 of 3)");
    progressPrefix.clear();
    abortSlot.store(nullptr);
    lastTrack = -1;
    // fillJob copies the paths as they stand, so it must run after they are final; it also sets
    // blankMode to 1, so the override has to come after it.
    fillJob(WRITE);
    job.blankMode = 0;
    discError = FALSE;
    postJob();
}

// All four flags are set by each burn command, so nothing left from an earlier road can steer this
// one.
void CVqCDRDlg::OnBurn()
{
    keepImageFiles = FALSE;
    fromImage = FALSE;
    retryWrite = FALSE;
    secondPass = FALSE;
    BurnDisc();
}

// keepImageFiles makes BurnDisc ask for a cue path and protects the files from deletion.
void CVqCDRDlg::OnBurnAndSaveImage()
{
    keepImageFiles = TRUE;
    fromImage = FALSE;
    retryWrite = FALSE;
    secondPass = FALSE;
    BurnDisc();
}

// fromImage takes BurnDisc past the movie check and MakeImageFile; keepImageFiles protects the
// user's own files after the write.
void CVqCDRDlg::OnBurnFromImage()
{
    keepImageFiles = TRUE;
    fromImage = TRUE;
    retryWrite = FALSE;
    secondPass = FALSE;
    BurnDisc();
}

// ---- file choosers

int CVqCDRDlg::ChooseCuePath()
{
    CFileDialog dialog(FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
        "CUE files (*.CUE; *.cue)|*.CUE; *.cue||", this);
    dialog.m_ofn.lpstrTitle = "Save image(*.cue,*.bin) file at:";
    if (dialog.DoModal() != IDOK)
        return 1;
    imagePath = (LPCTSTR)dialog.GetPathName();
    // "film" becomes "film.cue". Only imagePath is set; unlike the other choosers, this one leaves
    // dataPath alone.
    if (!endsWith(imagePath, ".cue") && !endsWith(imagePath, ".CUE"))
        imagePath += ".cue";
    return 0;
}

int CVqCDRDlg::ChooseImageFile()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
        "CUE,TOC file (*.cue; *.toc)|*.CUE; *.cue; *.TOC; *.toc||", this);
    dialog.m_ofn.lpstrTitle = "Open image file from:";
    if (dialog.DoModal() != IDOK)
        return 1;
    imagePath = (LPCTSTR)dialog.GetPathName();
    if (!endsWith(imagePath, ".cue") && !endsWith(imagePath, ".toc") && !endsWith(imagePath, ".CUE")
        && !endsWith(imagePath, ".TOC"))
        imagePath += ".cue";
    // The last letter tells the two kinds apart: "a.cue" pairs with "a.bin", "a.toc" with
    // "a.data".
    const char last = imagePath.back();
    dataPath = replaceTail(imagePath, last == 'e' || last == 'E' ? "bin" : "data");
    return 0;
}

int CVqCDRDlg::ChooseTocPath()
{
    CFileDialog dialog(FALSE, nullptr, nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
        "TOC files (*.TOC; *.toc)|*.TOC; *.toc||", this);
    dialog.m_ofn.lpstrTitle = "Save image(*.toc,*.data) file at:";
    if (dialog.DoModal() != IDOK)
        return 1;
    imagePath = (LPCTSTR)dialog.GetPathName();
    if (!endsWith(imagePath, ".toc") && !endsWith(imagePath, ".TOC"))
        imagePath += ".toc";
    dataPath = replaceTail(imagePath, "data");
    return 0;
}

// ---- the other roads

void CVqCDRDlg::OnErase()
{
    if (driveMissing(kNoDrive))
        return;
    // Erasing starts with a probe; decideAfterProbe starts the erase only for a rewritable disc
    // that is not empty.
    intent = BLANK;
    StartJob(DISK_INFO);
}

void CVqCDRDlg::OnDiscInfo()
{
    if (driveMissing(kNoDrive))
        return;
    intent = DISK_INFO;
    StartJob(DISK_INFO);
}

void CVqCDRDlg::OnGenerateImageFromDisc()
{
    if (driveMissing("You have not a CD-ROM, or the device\nis used by other application!"))
        return;
    intent = READ_CD;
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
    // The flag spans just this call and is cleared on failure too, so it cannot reach a later
    // burn.
    imageOnly = TRUE;
    if (MakeImageFile() == 0) {
        char text[4400];
        std::snprintf(text, sizeof text, "Generate image file success,save file at:\n%s               ",
            imagePath.c_str());
        ::MessageBox(m_hWnd, text, "Make image file", MB_OK);
    }
    imageOnly = FALSE;
}

void CVqCDRDlg::OnCopyDisc()
{
    CCopyDiscDlg dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    StartCopy();
}

void CVqCDRDlg::StartCopy()
{
    intent = COPY_CD;
    // The copy's stages: 1 probes the source, 2 probes the destination, 3 erases it, 4 reads the
    // source, 5 writes. Stage 3 is skipped for an empty destination.
    copyStage = 1;
    // copySource counts drives from 1 and the box from 0, so drive 2 selects row 1. SetCurSel
    // sends no change notification, hence the direct call of OnDeviceChange.
    m_deviceBox.SetCurSel(copySource - 1);
    OnDeviceChange();
    StartJob(DISK_INFO);
}

void CVqCDRDlg::CopyCheckDestination()
{
    copyStage = 2;
    m_deviceBox.SetCurSel(copyDestination - 1);
    OnDeviceChange();
    StartJob(DISK_INFO);
}

void CVqCDRDlg::CopyEraseDestination()
{
    copyStage = 3;
    StartJob(BLANK);
}

void CVqCDRDlg::CopyReadSource()
{
    copyStage = 4;
    // The destination check left the box on the destination, so the source has to be selected
    // again.
    m_deviceBox.SetCurSel(copySource - 1);
    OnDeviceChange();
    if (copyKeepImage) {
        imagePath = copyImagePath;
        dataPath = replaceTail(imagePath, "data");
    } else {
        imagePath = ImageFolder() + "Morvell.toc";
        dataPath = ImageFolder() + "Morvell.data";
    }
    StartJob(READ_CD);
}

void CVqCDRDlg::CopyWriteDestination()
{
    copyStage = 5;
    m_deviceBox.SetCurSel(copyDestination - 1);
    OnDeviceChange();
    lastTrack = -1;
    // Hands the copy's choice to deleteImageFiles, so a temporary image goes after the write and a
    // kept one stays.
    keepImageFiles = copyKeepImage;
    StartJob(WRITE);
}

void CVqCDRDlg::StopCdrThread()
{
    // Clearing both members below makes a second call return here, so the thread is stopped once.
    if (!engineThread && !engineThreadId)
        return;
    stopCdrThread(engineThread, engineThreadId);
    engineThread = nullptr;
    engineThreadId = 0;
}
