// The operations a job runs once cdrEngine::Main has its toc, drives and disc information:
// the dispatch, the recorder operations (WRITE, SIMULATE, BLANK, UNLOCK) and the read test.
#include "engine/jobs/Operations.h"

#include "engine/core/Log.h"
#include "engine/disc/Toc.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/jobs/CdrEngine.h"

namespace
{

constexpr const char* kMainWhere = "cdrEngine::Main";

void startLine(const CdrJobRun& run, const char* name)
{
    logMessage(logDEBUG, run.where, "Start of %s", name);
}

void endLine(const CdrJobRun& run, const char* name)
{
    logMessage(logDEBUG, run.where, "End of %s", name);
}

// SHOW_TOC, TOC_INFO and TOC_SIZE print the toc even when its check finds errors, and then
// say so.
int reportInconsistentToc(const CdrJobRun& run)
{
    // A result of 0 or 1 from checkTracks passes here; higher values are logged and turn the job
    // result into 1.
    if (run.toc->checkTracks() <= 1)
        return 0;
    logMessage(
        logERR, kMainWhere, "Toc file \"%s\" is inconsistent.", run.job->tocFile ? run.job->tocFile : "");
    return 1;
}

// Runs an operation built elsewhere between its start and end lines.
int between(CdrJobRun& run, const char* name, int (*operation)(CdrJobRun&))
{
    startLine(run, name);
    int result = operation(run);
    endLine(run, name);
    return result;
}

int readCddbOperation(CdrJobRun& run)
{
    logMessage(logDEBUG, kMainWhere, "Start of READ_CDDB");
    int result = run.engine->readCddb(run.toc, run.job);
    // The toc goes back to the file it came from only when the lookup returned 0, so a failed
    // lookup leaves that file untouched and its own code becomes the result. A lookup that worked
    // but could not be saved gives 2.
    if (result == 0 && run.toc->write(run.job->tocFile) != 0)
        result = 2;
    logMessage(logDEBUG, kMainWhere, "End of READ_CDDB");
    return result;
}

} // namespace

int runOperation(CdrJobRun& run)
{
    cdrEngine* engine = run.engine;
    CdrJob* job = run.job;
    const int operation = job->operation;
    const char* name = cdrOperationName(operation);
    int result = 0;

    // READ_CDDB, READ_TEST, BLANK and the write operations log their own start and end lines, so
    // they are called directly; passing them through between() would log those lines twice.
    switch (operation) {
    case SHOW_TOC:
        startLine(run, name);
        engine->showToc(run.toc);
        result = reportInconsistentToc(run);
        endLine(run, name);
        return result;
    case TOC_INFO:
    case TOC_SIZE:
        startLine(run, name);
        if (operation == TOC_INFO)
            engine->showTocInfo(run.toc, job->tocFile);
        else
            engine->showTocSize(run.toc);
        result = reportInconsistentToc(run);
        endLine(run, name);
        return result;
    case SHOW_DATA:
        startLine(run, name);
        engine->enterAbortable(job, run.where);
        result = engine->showData(run.toc, job->swapSamples != 0);
        endLine(run, name);
        return result;
    case DISK_INFO:
        startLine(run, name);
        // This prints what the set-up already found, and the printing has no influence on the job
        // result.
        engine->showDiskInfo(&run.recorderInfo);
        endLine(run, name);
        return 0;
    case MSINFO: {
        startLine(run, name);
        // Maps the return values 0, 1 and 2 to the job results 0, 2 and 3. A return of 1 therefore
        // becomes 2, and a value outside 0 to 2, negative ones included, becomes 3.
        static const int kJobResult[] = { 0, 2, 3 };
        int r = engine->showMultiSessionInfo(&run.recorderInfo);
        endLine(run, name);
        return (r >= 0 && r <= 2) ? kJobResult[r] : 3;
    }
    case READ_TOC:
    case READ_CD:
        return between(run, name, cdrReadDiscJob);
    case COPY_CD:
        return between(run, name, cdrCopyCdJob);
    case TOC2WAVE:
        // This operation is logged as WAVE_ENCODE instead of the name cdrOperationName gives.
        return between(run, "WAVE_ENCODE", cdrTocToWaveJob);
    case READ_CDDB:
        return readCddbOperation(run);
    case READ_TEST:
        return readTestOperation(run);
    case UNLOCK:
        return unlockOperation(run);
    case BLANK:
        return blankOperation(run);
    case SIMULATE:
    case WRITE:
        return writeOperation(run);
    // An operation without a case above fails with 1 and no log line from here.
    default:
        return 1;
    }
}

// Checks the disc state, the length, the session mode, the speed and the toc, in that order, and
// only then locks the tray and writes. Since the lock comes last, the early returns have no tray
// to unlock. The result is 0 only when writeDiskAtOnce returns 0.
int writeOperation(CdrJobRun& run)
{
    CdrJob* job = run.job;
    CdrDriverCommon* recorder = run.recorder;
    const DiskInfo& disc = run.recorderInfo;
    // A WRITE job with its simulate flag set is a simulation too, and is then logged as SIMULATE.
    const bool simulation = job->operation == SIMULATE || job->simulate;
    const char* name = simulation ? "SIMULATE" : "WRITE";
    const char* what = simulation ? "Simulation" : "Writing";
    // Returns after the start line go through this helper, so that the end line is logged whatever
    // the outcome.
    auto end = [&](int result) {
        endLine(run, name);
        return result;
    };

    startLine(run, name);
    recorder->setSimulate(simulation);

    if (!discIsRecordable(disc)) {
        logMessage(logERR, run.where, "Inserted disc is not empty and not appendable.");
        // The flag lets whoever holds the job tell this refusal from the other causes of result 1.
        job->failure.notAppendable = true;
        return end(1);
    }

    const long tocBlocks = run.toc->length().blocks();
    // An unknown capacity only warns and the write goes on. With a known capacity of 336000
    // blocks, a toc of 336000 passes and one of 336001 is refused, unless overburn turns the error
    // into a warning.
    if (!disc.valid.capacity) {
        logMessage(logWARN, run.where,
            "The capacity of the inserted disc is not known; the length of the toc cannot be checked.");
    } else if (tocBlocks > disc.capacity) {
        const bool overburn = job->overburn != 0;
        logMessage(overburn ? logWARN : logERR, run.where,
            "Length of toc (%s, %ld blocks) %s capacity of CD-R (%s, %ld blocks).",
            run.toc->length().text().c_str(), tocBlocks, overburn ? "would exceed" : "exceeds",
            MsfTime(disc.capacity).text().c_str(), long(disc.capacity));
        if (!overburn) {
            logMessage(logINFO, run.where, "Please use option 'overburn' to start recording anyway.");
            job->failure.capacityExceeded = true;
            return end(1);
        }
        logMessage(logWARN, run.where,
            "Ignored because of option 'overburn'. Some drives may fail to record this image.");
    }

    if (job->multiSession && recorder->setMultiSession(true) != 0) {
        logMessage(logERR, run.where, "This driver does not support multi-session discs.");
        return end(1);
    }
    // The mark has to be taken before the command whose failure it may have to describe.
    unsigned long long mark = cdrEngine::commandMark(recorder);
    // The job's own value decides whether a speed was asked for, and 0 counts as asked; the drive
    // gets the clamped run.speed. If the job asks for 48 and the disc's range ends at 24, the
    // drive is sent 24, while the error line still names 48.
    if (job->speed >= 0 && recorder->speed(run.speed) != 0) {
        run.engine->noteCommandFailure(recorder, mark);
        logMessage(logERR, run.where, "Writing speed %d not supported by device.", job->speed);
        return end(1);
    }

    recorder->setForce(job->force != 0);
    const char* tocFile = job->tocFile ? job->tocFile : "";
    // A result of 1 means doubtful, which the force option may override. Other non-zero results
    // end the job even with force.
    switch (recorder->checkToc(run.toc)) {
    case 0:
        break;
    case 1:
        logMessage(job->force ? logWARN : logERR, run.where, "Toc-file \"%s\" may create undefined results.",
            tocFile);
        if (!job->force) {
            logMessage(logINFO, run.where, "Use option 'force' to use it anyway.");
            return end(1);
        }
        break;
    default:
        logMessage(logERR, run.where, "Toc-file \"%s\" is not suitable for this drive.", tocFile);
        return end(1);
    }

    logMessage(logINFO, run.where, "Starting write%s at speed %d...%s",
        recorder->simulate() ? "-simulation" : "", recorder->currentSpeed(),
        recorder->multiSession() ? " Using multi-session mode." : "");

    // A fresh mark, so that the speed command sent since the first one is not taken into account
    // for the lock.
    mark = cdrEngine::commandMark(recorder);
    const bool lockFailed = recorder->preventMediumRemoval(1) != 0;
    if (lockFailed)
        run.engine->noteCommandFailure(recorder, mark);
    run.engine->enterAbortable(job, run.where);

    // When the lock failed, the write is not attempted and control falls through to the failure
    // path below.
    if (!lockFailed
        && run.engine->writeDiskAtOnce(run.toc, recorder, job->fifoBuffers, job->swapSamples, 0, 0) == 0) {
        logMessage(logINFO, run.where, "%s finished successfully.", what);
        Sleep(500);
        // The eject further down depends on the unlock: a tray that would not unlock is not told
        // to open.
        recorder->rezeroUnit(0);
        // The disc is written: a tray that stays locked is worth a warning, not a failed job.
        if (recorder->preventMediumRemoval(0) != 0)
            logMessage(logWARN, run.where, "Cannot unlock the drive's tray after %s; the disc is complete.",
                simulation ? "the simulation" : "writing");
        else if (job->eject)
            recorder->loadUnload(1);
        return end(0);
    }

    logMessage(logERR, run.where, "%s failed.", what);
    // Only a lock that was obtained is undone. The job has already failed, so the outcome of this
    // unlock is not looked at.
    if (!lockFailed) {
        recorder->preventMediumRemoval(0);
        recorder->rezeroUnit(0);
    }
    return end(1);
}

// Sets the speed if the job asks for one, then blanks with the job's blank mode. If either command
// fails, the failure is noted on the engine and the result is 1. The eject is reached only after a
// successful blanking.
int blankOperation(CdrJobRun& run)
{
    CdrJob* job = run.job;
    CdrDriverCommon* recorder = run.recorder;
    startLine(run, "BLANK");
    unsigned long long mark = cdrEngine::commandMark(recorder);
    if (job->speed >= 0 && recorder->speed(run.speed) != 0) {
        run.engine->noteCommandFailure(recorder, mark);
        logMessage(logERR, run.where, "Erasing speed %d not supported by device.", job->speed);
        endLine(run, "BLANK");
        return 1;
    }
    recorder->setSimulate(job->simulate != 0);
    logMessage(logINFO, run.where, "Erasing disc at speed %d...", recorder->currentSpeed());
    // Taken again right before blanking, so that the mark belongs to this command and not to the
    // speed setting.
    mark = cdrEngine::commandMark(recorder);
    if (recorder->blankDisk(job->blankMode) != 0) {
        run.engine->noteCommandFailure(recorder, mark);
        logMessage(logERR, run.where, "Erasing failed.");
        endLine(run, "Erase");
        return 1;
    }
    if (job->eject)
        recorder->loadUnload(1);
    endLine(run, "BLANK");
    return 0;
}

// The unlock alone decides the result. The abort is sent first and without any condition, so this
// can be run whatever state the recorder was left in.
int unlockOperation(CdrJobRun& run)
{
    CdrDriverCommon* recorder = run.recorder;
    logMessage(logINFO, run.where, "Trying to unlock drive...");
    recorder->abortDao();
    const int result = recorder->preventMediumRemoval(0) != 0 ? 1 : 0;
    endLine(run, "UNLOCK");
    return result;
}

// Takes the same route as a write but hands writeDiskAtOnce no recorder and a 1 where a write
// passes 0. It also passes the job's own speed, not the run.speed that was fitted to a disc.
int readTestOperation(CdrJobRun& run)
{
    CdrJob* job = run.job;
    startLine(run, "READ_TEST");
    logMessage(logINFO, run.where, "Starting read test...");
    run.engine->enterAbortable(job, run.where);
    int result = 0;
    if (run.engine->writeDiskAtOnce(run.toc, nullptr, job->fifoBuffers, job->swapSamples, 1, job->speed)
        != 0) {
        logMessage(logERR, run.where, "Read test failed.");
        result = 1;
    }
    endLine(run, "READ_TEST");
    return result;
}
