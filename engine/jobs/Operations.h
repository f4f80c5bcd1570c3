#pragma once
// The operations of the dispatcher itself, run by cdrEngine::Main once the common path is done.
#include "engine/jobs/JobOperations.h"

// Runs the job's operation with its start and end lines; the job result.
int runOperation(CdrJobRun& run);
// QUERY_DRIVE and RUN_CALLBACK, which set the recorder up themselves (no toc, no unit-ready
// wait, no reload).
int runQuickOperation(CdrJobRun& run);

// The recorder operations and the read test; each logs its own start and end lines.
int writeOperation(CdrJobRun& run); // WRITE and SIMULATE
int blankOperation(CdrJobRun& run);
int unlockOperation(CdrJobRun& run);
int readTestOperation(CdrJobRun& run);
