// Stand-in for the job dispatcher until it is linked in: a job runs the common prologue and
// epilogue and fails. The dispatcher's own cdrEngine::Main replaces this file.
#include "engine/core/CdrEngine.h"

int cdrEngine::Main(CdrJob* job)
{
    if (!job)
        return 1;
    beginJob(job);
    const char* name = cdrOperationName(job->operation);
    if (name)
        logMessage(logERR, "cdrEngine::Main", "Operation %s is not available.", name);
    else
        logMessage(logERR, "cdrEngine::Main", "Unknown operation %d.", job->operation);
    if (job->abortFlagSlot)
        job->abortFlagSlot->store(nullptr);
    return 1;
}
