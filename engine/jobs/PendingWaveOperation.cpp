// Stand-in for TOC2WAVE until the WAV extraction lands: it fails with a clear line. The WAV
// extraction replaces this file.
#include "engine/core/CdrJob.h"
#include "engine/core/Log.h"
#include "engine/jobs/JobOperations.h"

namespace
{

int notAvailable(const CdrJobRun& run)
{
    const char* name = run.job ? cdrOperationName(run.job->operation) : nullptr;
    logMessage(logERR, run.where, "Operation %s is not available in this build.", name ? name : "?");
    return 1;
}

} // namespace

int cdrTocToWaveJob(CdrJobRun& run)
{
    return notAvailable(run);
}
