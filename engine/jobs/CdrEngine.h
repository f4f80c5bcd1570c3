#pragma once
// The engine thread and the engine object that lives on it. The window starts cdrThread
// once, posts jobs to it as thread messages and receives log lines, progress records and
// the job-finished notice as WM_CDR_LOG.
#include "engine/core/CdrJob.h"
#include "engine/core/LogChannel.h"
#include "platform/win/windows.h"

#include <atomic>

class ScsiDevice;
struct DiskInfo;
struct CdrDriveQuery;
class CdrDriverCommon;
class Toc;
struct BufferHeader;

// Thread messages to cdrThread.
#define WM_CDR_QUIT (WM_USER + 1225) // lParam: event set once the thread has ended its work
#define WM_CDR_LIST_DEVICES (WM_USER + 1226) // reply WM_CDR_REPLY wParam 3
#define WM_CDR_GET_DRIVER_TABLE (WM_USER + 1227) // wParam 1 read, 2 write table
#define WM_CDR_RUN_JOB (WM_USER + 1228) // lParam: CdrJob*
#define WM_CDR_SCAN_DEVICES (WM_USER + 1229) // lParam: drivers-file path; reply wParam 4

// Window messages from the engine.
#define WM_CDR_REPLY (WM_USER + 1325) // posted answers to the queries above
#define WM_CDR_LOG (WM_USER + 1326) // wParam level, lParam CdrLogText*, CdrProgress* or result

// Start record of cdrThread; read only until the ready event is set.
struct CdrThreadParams {
    HINSTANCE instance = nullptr; // owner of the engine's dialogs
    HWND window = nullptr; // receiver of WM_CDR_LOG and WM_CDR_REPLY
    HANDLE readyEvent = nullptr; // set once the engine exists; may be null
    int outputMode = 2; // initial verbosity: 2 gives 2, 1 gives 1, else 0
    // Optional, owned by the window and alive as long as the thread: while the window handles
    // a logFINISHED notice this holds the serial of the job that finished (the n-th job the
    // thread took, counting from 1).
    std::atomic<int>* finishedSerial = nullptr;
};

// The engine's thread procedure (for CreateThread). Exit code 0 after WM_CDR_QUIT, 1 for a
// null start record.
DWORD WINAPI cdrThread(LPVOID params);

// Posts WM_CDR_QUIT with a fresh event and waits for the thread to end while still handling
// the messages that the engine and its log thread send to the calling thread's windows, so a
// window thread can stop the engine in the middle of a job without a deadlock. Closes
// `thread`.
void stopCdrThread(HANDLE thread, DWORD threadId);

class cdrEngine : public LogChannel
{
public:
    cdrEngine(HINSTANCE instance, HWND window, UINT messageId, int initialVerbosity);
    ~cdrEngine() override;

    // Runs one job (the job dispatcher); 0 success, 1 failure, some operations more.
    int Main(CdrJob* job);

    // Start of every job: the job's abort slot, its failure record and the abort word are
    // cleared and the job's verbosity becomes the engine's.
    void beginJob(CdrJob* job);
    // End of Main: notes an abort request in the failure record and clears the abort slot;
    // returns `result`.
    int endJob(CdrJob* job, int result);

    // Enters the abortable phase of the running job: logs it, publishes the abort word in the
    // job's slot and tells the window with logABORTABLE.
    void enterAbortable(CdrJob* job, const char* where);
    bool abortRequested() const { return abortFlag.load() != 0; }

    // The job operations (engine/jobs/).
    // A driver for the device (owned by the caller) after its set-up, or null.
    CdrDriverCommon* SetupDevice(
        CdrDeviceSpec* spec, bool initDevice, bool checkReady, bool reloadWritten, bool quietReload);
    // A driver for the device without any set-up (its inquiry done), or null after a logged reason.
    CdrDriverCommon* createDeviceDriver(CdrDeviceSpec* spec);
    // A driver for the device after one TEST UNIT READY (no waiting, no reload), with what that,
    // the disc information and the capabilities page say in `query`; null when no driver could
    // be made.
    CdrDriverCommon* queryDevice(CdrDeviceSpec* spec, CdrDriveQuery& query);

    // The running job's failure record (the job's own, null outside a job).
    CdrFailure* failure = nullptr;
    // Notes in the failure record the last command of `device` that failed after `since` (the
    // device's command count before the step that failed); the first command noted in a job
    // stays. Nothing without a record or when no command of the step failed.
    void noteCommandFailure(const ScsiDevice* device, unsigned long long since);
    void noteCommandFailure(const CdrDriverCommon* driver, unsigned long long since);
    // The command count of the driver's device (0 without one), taken before a step.
    static unsigned long long commandMark(const CdrDriverCommon* driver);
    // 0 when the toc may be used, else the toc's check result.
    int checkToc(Toc* toc, CdrJob* job);
    // One disc-at-once run of the toc through the driver (null with readTest: the read test).
    // 0 success, 1 failure or abort.
    int writeDiskAtOnce(
        Toc* toc, CdrDriverCommon* driver, int fifoBuffers, int swap, int readTest, int readTestSpeed);
    int getSharedMemory(int buffers, BufferHeader** header);
    void releaseSharedMemory(BufferHeader* header);
    int Writer(Toc* toc, CdrDriverCommon* driver, BufferHeader* header, long lba, int readTestSpeed,
        HANDLE bufferFilled);
    static DWORD WINAPI ReaderThread(LPVOID params);
    // CDDB data as CD-TEXT of the toc: 0 added, 1 nothing added, 2 lookup failed.
    int readCddb(Toc* toc, CdrJob* job);
    // COPY_CD once the drives are set up: the source read into an image, then the image
    // written to the recorder. 0 or 1.
    int copyCd(CdrDriverCommon* source, CdrDriverCommon* recorder, CdrJob* job);

    // The information operations.
    void showToc(const Toc* toc);
    void showTocInfo(const Toc* toc, const char* tocFile);
    void showTocSize(const Toc* toc);
    int showData(const Toc* toc, bool swap);
    void showDiskInfo(const DiskInfo* info);
    // 0, 1 not appendable, 2 state unknown.
    int showMultiSessionInfo(const DiskInfo* info);

    HINSTANCE instance = nullptr;
    HWND window = nullptr;
    ScsiDevice* scsiDevice = nullptr; // owned
    int blocksPerSlot = 75; // blocks per ring-buffer slot: one second of audio
    CdrAbortFlag abortFlag { 0 };
};

// The function the engine thread runs each job through. Null (the default) runs
// cdrEngine::Main; tests install their own.
using CdrJobEntry = int (*)(cdrEngine* engine, CdrJob* job);
CdrJobEntry setCdrJobEntry(CdrJobEntry entry);
