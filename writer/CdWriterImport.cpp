// The control's session import: the disc's last session read into the layout, and read again
// when a session is written over it.
#include "writer/CdWriterControl.h"

#include "engine/core/CdrJob.h"
#include "writer/drive/DiscBlocks.h"
#include "writer/drive/DiscState.h"
#include "writer/drive/WriterEngine.h"

namespace writer
{

// The callback writes to this call's locals and to the caller's objects by reference, so it relies
// on the engine's run() returning only after the job is over.
bool CdWriterControl::importLast(ImportedSession* session, CdrDriveQuery* seen, std::string* why)
{
    if (run_ || selected_ < 0) {
        *why = run_ ? "the recorder is busy" : "no recorder is selected";
        return false;
    }
    // A refusal is kept apart from the job's result: the callback returns 0 for it, so the job
    // itself does not count as failed.
    bool refused = false;
    CdrJob job;
    job.operation = RUN_CALLBACK;
    job.devices = selectedDevices();
    job.callback = [&](CdrDriverCommon* recorder, const CdrDriveQuery& drive) {
        *seen = drive;
        // Only an appendable disc has a last session a new one can follow.
        const DiscStatus status = discStatus(drive);
        // The session count is checked as well, since lastSessionLba is used below as the place to
        // read from.
        if (status != DISC_APPENDABLE || drive.disc.sessionCount < 1) {
            refused = true;
            *why = status == DISC_EMPTY ? "the disc is blank"
                : status == DISC_CLOSED ? "the disc is closed: no session can follow its last one"
                : drive.noDisc          ? "there is no disc in the drive"
                                        : "the disc cannot be read";
            return 0;
        }
        BlockReader reader
            = [recorder](uint32_t lba, uint8_t* block) { return readUserBlock(recorder, lba, block); };
        if (!importSession(reader, uint32_t(drive.disc.lastSessionLba), ImportLimits {}, session)) {
            refused = true;
            *why = session->error;
        }
        return 0;
    };
    const int result = engine_->run(&job);
    discState_ = *seen;
    // A reason the callback already gave is more exact and is kept; this one covers a job that
    // failed without any.
    if (result != 0 && why->empty())
        *why = "the disc cannot be read";
    return result == 0 && !refused;
}

BOOL CdWriterControl::ImportLastSession(BOOL import)
{
    importFailure_.clear();
    if (!import || readingLayout_)
        return FALSE;
    ImportedSession session;
    CdrDriveQuery seen;
    if (!importLast(&session, &seen, &importFailure_))
        return FALSE;
    // Identity and tree change together, and only after a successful read, so a failed import
    // leaves both as they were.
    importedIdentity_ = session.identity;
    layout_.replace(std::move(session.tree));
    return TRUE;
}

} // namespace writer
