#pragma once
// The job record the S/VCD burner's main window fills and hands to the engine thread, with its
// device pair, device entries and operation codes.
#include "engine/core/CdrFailure.h"

#include <atomic>
#include <functional>

class Toc;
class CdrDriverCommon;
struct CdrDriveQuery;

// Job operation codes; the names are those of the engine's log lines.
enum CdrOperation {
    SHOW_TOC = 1,
    READ_TOC = 2,
    SHOW_DATA = 3,
    READ_TEST = 4,
    DISK_INFO = 5,
    TOC_INFO = 6,
    TOC_SIZE = 7,
    MSINFO = 8,
    READ_CD = 9,
    READ_CDDB = 10,
    UNLOCK = 11,
    BLANK = 12,
    COPY_CD = 13,
    SIMULATE = 14,
    WRITE = 15,
    TOC2WAVE = 16,
    // A quick look at the recorder: one TEST UNIT READY, the disc information when a disc is
    // ready and the drive's capabilities, stored in the job's `query`.
    QUERY_DRIVE = 17,
    // The job's `callback`, run with the recorder set up as QUERY_DRIVE sets it up.
    RUN_CALLBACK = 18,
};

// "WRITE" for 15 and so on; null for a code outside 1..18.
const char* cdrOperationName(int operation);

// One device with its chosen driver. The engine reads address, driverName and driverOptions.
struct CdrDeviceSpec {
    int address = 0; // bus << 16 | target << 8 | lun
    const char* driverName = nullptr;
    int driverOptions = 0; // OPT_* bits
    char vendor[9] = {};
    char product[17] = {};
    char revision[5] = {};
};

struct CdrJobDevices {
    CdrDeviceSpec* source = nullptr; // the reading device
    CdrDeviceSpec* recorder = nullptr; // the writing device
};

// The engine's abort word: any non-zero value asks the running write, simulation, read test or
// data dump to stop.
using CdrAbortFlag = std::atomic<int>;
// The controller's slot: null outside a job's abortable phase, the engine's abort word during it.
using CdrAbortSlot = std::atomic<CdrAbortFlag*>;

// Asks the job that currently publishes its abort word in `slot` to stop; false when the job
// is not abortable (the slot is null).
bool cdrRequestAbort(CdrAbortSlot* slot);

// The abort word of the engine that runs on the calling thread (set by the engine for its own
// thread; tests set their own), which drivers poll in their long waits for the drive. Returns
// the previous one; null clears it.
const CdrAbortFlag* setThreadAbortFlag(const CdrAbortFlag* flag);
// True when the calling thread has an abort word and it is set.
bool threadAbortRequested();

// One job. The window keeps the record, its device pair and both entries unchanged from
// WM_CDR_RUN_JOB until the job's logFINISHED arrives. The logFINISHED of a job reaches the
// window after every line the job reported and before any line of the next job; see
// CdrThreadParams::finishedSerial for telling jobs apart.
struct CdrJob {
    int operation = 0; // CdrOperation
    CdrJobDevices* devices = nullptr;
    CdrAbortSlot* abortFlagSlot = nullptr; // optional, see CdrAbortSlot
    char* tocFile = nullptr; // toc file or cue sheet (input or output)
    int speed = 0; // < 0 keep, 0 maximum, > 0 that speed
    int blankMode = 0; // BLANK: 0 whole disc, else minimal
    int paranoiaMode = 0; // audio read verification 0..3
    int session = 0; // session to read
    int fifoBuffers = 0; // ring-buffer slots (at least 10 are used)
    char* dataFile = nullptr; // image data file; COPY_CD may store a new name
    int subChanReadMode = 0;
    int verbosity = 0; // copied to the engine at the start of the job
    int eject = 0;
    int swapSamples = 0;
    int multiSession = 0;
    int fastToc = 0;
    int rawDataRead = 0;
    int reload = 0;
    int force = 0;
    int onTheFly = 0;
    int keepImage = 0;
    int overburn = 0;
    int fetchCddb = 0;
    int simulate = 0;
    char* cddbServers = nullptr;
    char* cddbLocalDir = nullptr;
    int cddbTimeout = 0;

    // A toc made in memory (owned by the window, alive until logFINISHED): used in place of
    // `tocFile` when set.
    Toc* toc = nullptr;
    // Why the job failed; the engine clears it at the start and fills it on the engine thread.
    CdrFailure failure;
    // QUERY_DRIVE: what the engine found (owned by the window); may be null.
    CdrDriveQuery* query = nullptr;
    // RUN_CALLBACK: runs on the engine thread with the recorder's driver and what the quick look
    // found; its result is the job's. Not called when no driver could be made for the drive.
    std::function<int(CdrDriverCommon* recorder, const CdrDriveQuery& drive)> callback;
};
