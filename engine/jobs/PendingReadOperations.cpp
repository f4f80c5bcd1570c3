// Stand-ins for READ_TOC, READ_CD and COPY_CD until the disc-reading operations land: each
// fails with a clear line. The reading operations replace this file.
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

int cdrReadDiscJob(CdrJobRun& run)
{
    return notAvailable(run);
}

int cdrCopyCdJob(CdrJobRun& run)
{
    return notAvailable(run);
}
