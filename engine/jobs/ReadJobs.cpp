// The read jobs: READ_TOC (a toc-file of the disc), READ_CD (a toc-file and an image of all
// tracks) and COPY_CD (an image read from the source, then written to the recorder).
// cdrEngine::Main has set up the drives, read their disc information and logged the start
// line; it logs the end line after these return.
#include "engine/core/CdrJob.h"
#include "engine/core/EngineUtil.h"
#include "engine/core/Log.h"
#include "engine/disc/Toc.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/jobs/CdrEngine.h"
#include "engine/jobs/JobOperations.h"
#include "platform/win/windows.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

namespace
{

const char* const kCopyWhere = "cdrEngine::copyCd";

// A disc whose empty state is unknown does not count as empty, so the reading goes ahead and the
// drive has the last word.
bool discIsEmpty(const DiskInfo& info)
{
    return info.valid.empty && info.state.empty;
}

// The toc-file may be replaced: it is no directory and not write-protected. It stays in
// place until the new toc is written over it.
int checkTocFileTarget(const char* path, const char* where)
{
    // Without a name there is no target to check.
    if (!path || !*path)
        return 0;
    const DWORD attributes = GetFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // A target that does not exist yet is fine. A missing folder passes as well, so that
        // problem only shows when the toc is written.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return 0;
        logMessage(logERR, where, "Cannot 'stat' \"%s\".", path);
        return 1;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        logMessage(logERR, where, "It seems \"%s\" is a directory.", path);
        return 1;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        logMessage(logERR, where, "File \"%s\" exists and cannot be overwriten.", path);
        return 1;
    }
    return 0;
}

// Passes the job's settings to the source drive before a read. The paranoia mode is set only on
// request, which cdrReadDiscJob makes for READ_CD and not for READ_TOC.
void applyReadSettings(CdrDriverCommon* source, const CdrJob* job, bool paranoia)
{
    int kind = job->subChanReadMode;
    // A value outside the enum's range falls back to no sub-channel reading, so the cast below
    // only sees values within it.
    if (kind < TrackData::SUBCHAN_NONE || kind > TrackData::SUBCHAN_RW_RAW)
        kind = TrackData::SUBCHAN_NONE;
    source->setSubChanReadMode(TrackData::SubChannelMode(kind));
    source->setRawDataRead(job->rawDataRead != 0);
    source->setFastToc(job->fastToc != 0);
    source->setSourceTao(false);
    source->setForce(job->force != 0);
    if (paranoia)
        source->setParanoiaMode(job->paranoiaMode);
    // A speed below 0 leaves the drive's speed alone; 0 is passed on like other values.
    if (job->speed >= 0) {
        source->setReadSpeed(job->speed);
        source->speed(0);
    }
}

// The toc-file of a kept copy image: the image's name with ".toc" for its extension.
std::string tocFileBeside(const std::string& image)
{
    const size_t slash = image.find_last_of("/\\");
    // A dot before the last slash belongs to a folder name and is not an extension. So
    // "cd/disc.bin" gives "cd/disc.toc", while "my.cds/disc" gives "my.cds/disc.toc".
    const size_t dot = image.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return image + ".toc";
    return image.substr(0, dot) + ".toc";
}

// A file that cannot be deleted only causes a warning, so the result of the copy does not depend
// on it.
void removeImage(const std::string& image)
{
    if (!DeleteFile(image.c_str()))
        logMessage(logWARN, kCopyWhere, "Cannot remove CD image file \"%s\": %s", image.c_str(),
            std::strerror(errno ? errno : ENOENT));
}

// A new empty file in the temporary folder that nobody else can have made or named.
std::string makeTemporaryImage()
{
    char folder[MAX_PATH] = {};
    const DWORD length = GetTempPath(sizeof folder, folder);
    // GetTempPath returns 0 on failure and the needed size when the buffer is too small. In both
    // cases the current folder is used instead.
    if (length == 0 || length >= sizeof folder) {
        GetCurrentDirectory(sizeof folder, folder);
        std::strncat(folder, "/", sizeof folder - std::strlen(folder) - 1);
    }
    char path[MAX_PATH] = {};
    // With 0 as the number, Windows picks a free name and creates the file at once, which reserves
    // it. An empty string tells the caller that this failed.
    if (GetTempFileName(folder, "cpy", 0, path) == 0)
        return {};
    return path;
}

} // namespace

// Reads the disc into a toc, adds CD-TEXT if asked, and writes the toc-file. The result is 0 only
// once the toc-file is in place; the eject waits for that too.
int cdrReadDiscJob(CdrJobRun& run)
{
    CdrJob* job = run.job;
    CdrDriverCommon* source = run.source;
    const char* where = run.where;
    if (!job || !source)
        return 1;
    const bool readCd = job->operation == READ_CD;

    if (discIsEmpty(run.sourceInfo)) {
        logMessage(logERR, where, "Inserted disc is empty.");
        return 1;
    }
    if (readCd)
        logMessage(logDEBUG, where, "Reading toc and track data...");
    else
        logMessage(logINFO, where, "Reading toc data...");
    // Checked before the read, so that a long read is not spent on a toc-file that cannot be
    // replaced.
    if (checkTocFileTarget(job->tocFile, where) != 0)
        return 1;

    applyReadSettings(source, job, readCd);
    // The name is also passed on when only the toc is read.
    const char* dataFile = job->dataFile ? job->dataFile : "data.bin";
    const unsigned long long mark = cdrEngine::commandMark(source);
    std::unique_ptr<Toc> toc(
        readCd ? source->readDisk(job->session, dataFile) : source->readDiskToc(job->session, dataFile));
    // Noted before the rezero below, so that this further command does not come between the failed
    // read and the record of it.
    if (!toc && run.engine)
        run.engine->noteCommandFailure(source, mark); // what the drive said of the read that failed
    // Done before the null check, so that it happens after a failed read as well.
    source->rezeroUnit(0);
    if (!toc)
        return 1;
    // The lookup is an extra: if it fails, the toc is written without CD-TEXT and the job goes on.
    if (job->fetchCddb && run.engine && run.engine->readCddb(toc.get(), job) == 0)
        logMessage(logDEBUG, where, "CD-TEXT data was added to toc-file.");

    // Written beside the target and renamed over it: a failure leaves an earlier file alone.
    int error = 0;
    switch (toc->writeFile(job->tocFile, &error)) {
    case Toc::WRITE_OK:
        break;
    case Toc::WRITE_CANNOT_OPEN:
        logMessage(logERR, where, "Cannot open \"%s\" for writing: %s", job->tocFile ? job->tocFile : "",
            std::strerror(error));
        return 1;
    case Toc::WRITE_FAILED:
        logMessage(logERR, where, "Cannot write file \"%s\": %s", job->tocFile, std::strerror(error));
        return 1;
    }
    if (job->eject)
        source->loadUnload(1);
    logMessage(logINFO, where,
        readCd ? "Reading of toc and track data finished successfully."
               : "Reading of toc data finished successfully.");
    return 0;
}

// Reads the source into an image file, checks the resulting toc, waits for a recordable disc and
// writes the image to it. cdrCopyCdJob must have applied the recorder's settings and most of the
// source's before this call. The result is 0 only when both the write and the unlocking succeed.
int cdrEngine::copyCd(CdrDriverCommon* source, CdrDriverCommon* recorder, CdrJob* job)
{
    if (!source || !recorder || !job)
        return 1;

    std::string image;
    // Without a data file name the job gets a temporary image, and its name is stored in the job
    // as a separate copy.
    const bool temporary = !job->dataFile;
    if (!temporary) {
        image = job->dataFile;
    } else {
        image = makeTemporaryImage();
        if (image.empty()) {
            logMessage(logERR, kCopyWhere, "Cannot create a temporary image file: %s", std::strerror(errno));
            return 1;
        }
        job->dataFile = copyString(image.c_str());
    }
    // This covers an image the job named as well: once the read has succeeded, the file is deleted
    // at the end unless keepImage is set.
    const bool keep = job->keepImage != 0;
    // Every way out removes the image unless it is to be kept.
    auto fail = [&]() {
        if (!keep)
            removeImage(image);
        return 1;
    };

    // Raw reading is switched on here whatever the job's own rawDataRead says.
    source->setRawDataRead(true);
    source->setSourceTao(false);
    std::unique_ptr<Toc> toc(source->readDisk(job->session, image.c_str()));
    if (!toc) {
        // A failed read leaves a named file as it was (or absent): only the job's own goes.
        if (temporary)
            removeImage(image);
        logMessage(logERR, kCopyWhere, "Creation of source CD image failed.");
        return 1;
    }

    if (job->fetchCddb) {
        if (readCddb(toc.get(), job) == 0)
            logMessage(logINFO, kCopyWhere, "CD-TEXT data was added to toc-file.");
        else
            logMessage(
                logWARN, kCopyWhere, "Reading of CD-TEXT data failed - continuing without CD-TEXT data.");
    }
    // The toc-file is written before the checks below, so a kept image has its toc even when the
    // copy is then refused.
    if (keep) {
        const std::string tocFile = tocFileBeside(image);
        logMessage(logINFO, kCopyWhere, "Keeping created image file \"%s\".", image.c_str());
        logMessage(logINFO, kCopyWhere, "Corresponding toc-file is written to \"%s\".", tocFile.c_str());
        toc->write(tocFile.c_str());
    }

    // The toc comes from this program's own read and not from a user's file, so an inconsistency
    // is logged as an internal error, with the whole toc dumped.
    if (checkToc(toc.get(), job) != 0) {
        logMessage(logIntErr, kCopyWhere, "Toc created from source CD image is inconsistent.");
        std::ostringstream text;
        toc->print(text);
        logMessage(logDUMP, kCopyWhere, "%s", text.str().c_str());
        return fail();
    }
    // As in writeOperation, 1 is doubtful and can be forced, while other non-zero results are
    // final.
    const int suitable = recorder->checkToc(toc.get());
    if (suitable == 1 && !job->force) {
        logMessage(logERR, kCopyWhere,
            "The toc extracted from the source CD is not suitable for the recorder device and may produce "
            "undefined "
            "results.");
        logMessage(logINFO, kCopyWhere, "Use option 'force' to use it anyway.");
        return fail();
    }
    if (suitable != 0 && suitable != 1) {
        logMessage(
            logERR, kCopyWhere, "The toc extracted from the source CD is not suitable for this drive.");
        return fail();
    }

    // With a single drive the source disc is still in it, so the user has to change discs first.
    // With two drives the question is skipped.
    if (source->sameDevice(recorder)
        && MessageBox(window, "Please insert a recordable medium", "Ready to start writing",
               MB_OKCANCEL | MB_ICONINFORMATION)
            == IDCANCEL)
        return fail();

    // The drive is asked again on each round, because the user may have changed the disc while the
    // message was open. A recordable disc ends the loop without a question, and Cancel gives up
    // the copy.
    for (;;) {
        const DiskInfo* info = recorder->diskInfo();
        if (!info) {
            logMessage(logERR, kCopyWhere, "Cannot get disc information from recorder device.");
            return fail();
        }
        int answer = IDOK;
        // The unknown state has to be tested first, since discIsRecordable would accept it.
        if (!info->valid.empty)
            answer = MessageBox(window, "Cannot determine disc status.\nHit <OK> to try again.",
                "DiskStatus error", MB_OKCANCEL | MB_ICONWARNING);
        else if (!discIsRecordable(*info))
            answer = MessageBox(window,
                "Medium in recorder device is not empty and not appendable.\nPlease insert a recordable "
                "medium.",
                "Medium error", MB_OKCANCEL | MB_ICONWARNING);
        else
            break;
        if (answer == IDCANCEL)
            return fail();
    }

    // Nothing has been written at this point, so a tray that cannot be locked simply ends the
    // copy.
    if (recorder->preventMediumRemoval(1) != 0)
        return fail();
    bool failed = false;
    const bool simulate = recorder->simulate();
    if (writeDiskAtOnce(toc.get(), recorder, job->fifoBuffers, job->swapSamples, 0, 0) != 0) {
        logMessage(logERR, kCopyWhere, simulate ? "Simulation failed." : "Writing failed.");
        failed = true;
    } else {
        logMessage(logINFO, kCopyWhere,
            simulate ? "Simulation finished successfully." : "Writing finished successfully.");
    }
    // A failed unlock makes the result 1 even after a good write, and it also holds back the
    // eject.
    if (recorder->preventMediumRemoval(0) != 0)
        failed = true;
    recorder->rezeroUnit(0);
    if (!failed && job->eject)
        recorder->loadUnload(1);
    if (!keep)
        removeImage(image);
    return failed ? 1 : 0;
}

// Checks the two discs and applies the job's settings to both drives, then leaves the work to
// copyCd. The settings have to come first, because copyCd itself sets only raw reading and the TAO
// flag on the source.
int cdrCopyCdJob(CdrJobRun& run)
{
    CdrJob* job = run.job;
    CdrDriverCommon* recorder = run.recorder;
    CdrDriverCommon* source = run.source;
    const char* where = run.where;
    if (!job || !recorder || !source)
        return 1;

    const bool sameDevice = recorder->sameDevice(source);
    if (sameDevice && job->onTheFly) {
        logMessage(logERR, where, "Two different device are required for on-the-fly copying.");
        return 1;
    }
    // When one drive does both jobs, it still holds the source disc, which need not be recordable.
    // That check is then left to copyCd, after the change of discs.
    if (!sameDevice && !discIsRecordable(run.recorderInfo)) {
        logMessage(logERR, where, "Medium in recorder device is not empty and not appendable.");
        return 1;
    }
    if (discIsEmpty(run.sourceInfo)) {
        logMessage(logERR, where, "Medium in source device is empty.");
        return 1;
    }

    recorder->setSimulate(job->simulate != 0);
    recorder->setForce(job->force != 0);
    if (job->multiSession && recorder->setMultiSession(true) != 0) {
        logMessage(logERR, where, "This driver does not support multi session discs.");
        return 1;
    }
    // As for a write, the job's speed decides whether to set one, and the clamped value is sent.
    if (job->speed >= 0 && recorder->speed(run.speed) != 0) {
        logMessage(logERR, where, "Writing speed %d not supported by device.", job->speed);
        return 1;
    }

    source->setParanoiaMode(job->paranoiaMode);
    int kind = job->subChanReadMode;
    if (kind < TrackData::SUBCHAN_NONE || kind > TrackData::SUBCHAN_RW_RAW)
        kind = TrackData::SUBCHAN_NONE;
    source->setSubChanReadMode(TrackData::SubChannelMode(kind));
    source->setFastToc(job->fastToc != 0);
    source->setForce(job->force != 0);

    std::string start = std::string("Starting ") + (job->onTheFly ? "on-the-fly " : " ") + "CD copy";
    // The line is built from what the recorder reports and not from the job's flags, so it shows
    // the settings in effect.
    if (recorder->simulate())
        start += "-simulation";
    start += " at speed " + std::to_string(recorder->currentSpeed()) + "...";
    if (recorder->multiSession())
        start += " Using multi session mode.";
    logMessage(logINFO, where, "%s", start.c_str());

    if (job->onTheFly) {
        logMessage(logERR, where, "On-the-fly COPY currently not supported.");
        return 1;
    }
    // copyCd logs the cause of most failures itself; the line below only closes the job. A run
    // without an engine counts as failed.
    if (run.engine && run.engine->copyCd(source, recorder, job) == 0) {
        logMessage(logINFO, where, "CD copying finished successfully.");
        return 0;
    }
    logMessage(logERR, where, "CD copying failed.");
    return 1;
}
