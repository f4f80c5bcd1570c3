// The control's session import: the disc's last session read into the layout, and read again
// when a session is written over it.
#include "writer/CdWriterControl.h"

#include "engine/core/CdrJob.h"
#include "writer/drive/DiscBlocks.h"
#include "writer/drive/DiscState.h"
#include "writer/drive/WriterEngine.h"

namespace writer
{

bool CdWriterControl::importLast(ImportedSession* session, CdrDriveQuery* seen)
{
    if (run_ || selected_ < 0)
        return false;
    bool refused = false;
    CdrJob job;
    job.operation = RUN_CALLBACK;
    job.devices = selectedDevices();
    job.callback = [&](CdrDriverCommon* recorder, const CdrDriveQuery& drive) {
        *seen = drive;
        // Only an appendable disc has a last session a new one can follow.
        if (discStatus(drive) != DISC_APPENDABLE || drive.disc.sessionCount < 1) {
            refused = true;
            return 0;
        }
        BlockReader reader
            = [recorder](uint32_t lba, uint8_t* block) { return readUserBlock(recorder, lba, block); };
        if (!importSession(reader, uint32_t(drive.disc.lastSessionLba), ImportLimits {}, session))
            refused = true;
        return 0;
    };
    const int result = engine_->run(&job);
    discState_ = *seen;
    return result == 0 && !refused;
}

BOOL CdWriterControl::ImportLastSession(BOOL import)
{
    if (!import)
        return FALSE;
    ImportedSession session;
    CdrDriveQuery seen;
    if (!importLast(&session, &seen))
        return FALSE;
    importedIdentity_ = session.identity;
    layout_.replace(std::move(session.tree));
    return TRUE;
}

} // namespace writer
