/*
 * Runs the engine on a thread of its own: cdrThread builds a cdrEngine, then takes one thread
 * message at a time until WM_CDR_QUIT, so queries and jobs do not overlap. A job goes through
 * beginJob, then the installed entry or Main, and ends with a finished notice; a query is answered
 * by a posted WM_CDR_REPLY. While a job runs, the abort word it publishes in its slot is the way
 * to reach it. On the window's side stopCdrThread posts the quit message and keeps serving sent
 * messages until the engine is gone.
 */
#include "engine/jobs/CdrEngine.h"
#include "engine/jobs/EngineDevices.h"

namespace
{

// Loaded once per job, so a new entry takes effect with the next job and not in the middle of one.
std::atomic<CdrJobEntry> g_jobEntry { nullptr };

int initialVerbosity(int outputMode)
{
    return outputMode == 2 ? 2 : outputMode == 1 ? 1 : 0;
}

int runJob(cdrEngine* engine, CdrJob* job)
{
    CdrJobEntry entry = g_jobEntry.load();
    return entry ? entry(engine, job) : engine->Main(job);
}

void reply(HWND window, WPARAM kind, LPARAM answer)
{
    if (window)
        PostMessage(window, WM_CDR_REPLY, kind, answer);
}

} // namespace

CdrJobEntry setCdrJobEntry(CdrJobEntry entry)
{
    return g_jobEntry.exchange(entry);
}

cdrEngine::cdrEngine(HINSTANCE theInstance, HWND theWindow, UINT messageId, int initialVerbosity)
    : LogChannel(theWindow, messageId)
    , instance(theInstance)
    , window(theWindow)
{
    verbosity.store(initialVerbosity);
    scsiDevice = createEngineScsiDevice();
    setThreadAbortFlag(&abortFlag); // the engine lives on its thread; drivers poll the word
}

cdrEngine::~cdrEngine()
{
    // Withdrawn first, because the pointer leads into this object.
    setThreadAbortFlag(nullptr);
    destroyEngineScsiDevice(scsiDevice);
    scsiDevice = nullptr;
}

void cdrEngine::beginJob(CdrJob* job)
{
    if (job->abortFlagSlot)
        job->abortFlagSlot->store(nullptr);
    // The engine keeps a pointer into the job from here until the job has returned, so the job
    // must stay alive that long.
    job->failure.clear();
    failure = &job->failure;
    abortFlag.store(0);
    verbosity.store(job->verbosity);
}

void cdrEngine::enterAbortable(CdrJob* job, const char* where)
{
    if (!job || !job->abortFlagSlot)
        return;
    logMessage(logDEBUG, where, "Process can be aborted with QUIT signal.");
    // Published before the window is told, so the slot is already filled when logABORTABLE is
    // handled.
    job->abortFlagSlot->store(&abortFlag);
    if (window)
        SendMessage(window, WM_CDR_LOG, logABORTABLE, 0);
}

DWORD WINAPI cdrThread(LPVOID param)
{
    auto* params = static_cast<CdrThreadParams*>(param);
    if (!params)
        return 1;
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    MSG msg;
    // The queue exists before anyone learns that the thread is ready.
    PeekMessage(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);

    HWND window = params->window;
    std::atomic<int>* finishedSerial = params->finishedSerial;
    auto* engine = new cdrEngine(params->instance, window, WM_CDR_LOG, initialVerbosity(params->outputMode));
    if (params->readyEvent)
        SetEvent(params->readyEvent); // the start record is not touched from here on

    int serial = 0;
    for (;;) {
        // The filter covers the consecutive numbers from QUIT to SCAN_DEVICES; a new thread
        // message must lie in that range or it is never fetched.
        BOOL got = GetMessage(&msg, nullptr, WM_CDR_QUIT, WM_CDR_SCAN_DEVICES);
        // The pause keeps a lasting error from turning the loop into a busy one.
        if (got == -1) {
            Sleep(250);
            continue;
        }
        switch (msg.message) {
        case WM_CDR_QUIT:
            engine->beginShutdown();
            delete engine; // stops the log thread
            if (msg.lParam)
                SetEvent(reinterpret_cast<HANDLE>(msg.lParam));
            return 0;
        case WM_CDR_LIST_DEVICES:
            if (window)
                reply(window, 3, engine->scsiDevice ? engineListDevices(engine->scsiDevice) : 0);
            break;
        case WM_CDR_GET_DRIVER_TABLE:
            if (window) {
                int kind = static_cast<int>(msg.wParam);
                // A kind other than 1 or 2 is still answered, with 0.
                reply(window, msg.wParam, (kind == 1 || kind == 2) ? engineDriverTable(kind) : 0);
            }
            break;
        case WM_CDR_RUN_JOB: {
            auto* job = reinterpret_cast<CdrJob*>(msg.lParam);
            // A null job gets neither a serial nor a finished notice.
            if (!job)
                break;
            ++serial;
            engine->beginJob(job);
            int result = runJob(engine, job);
            // The record pointer and the slot are withdrawn before the notice goes out; after it
            // this thread no longer touches the job.
            engine->failure = nullptr;
            if (job->abortFlagSlot)
                job->abortFlagSlot->store(nullptr);
            // Through the log thread, so that it reaches the window after the job's last line.
            engine->postFinished(serial, result, finishedSerial);
            break;
        }
        case WM_CDR_SCAN_DEVICES:
            if (window)
                reply(window, 4, engineScanDevices(reinterpret_cast<const char*>(msg.lParam)));
            break;
        default:
            break;
        }
    }
}

void stopCdrThread(HANDLE thread, DWORD threadId)
{
    HANDLE done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    if (done && PostThreadMessage(threadId, WM_CDR_QUIT, 0, reinterpret_cast<LPARAM>(done))) {
        // Lines and the abortable notice are sent to this thread's windows while the engine
        // winds down: keep handling them until the engine says it is done.
        for (;;) {
            DWORD r = MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_SENDMESSAGE);
            if (r == WAIT_OBJECT_0 + 1) {
                MSG msg;
                // Peeking delivers the pending sent messages to their window procedures;
                // PM_NOREMOVE leaves posted ones in the queue.
                PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
                continue;
            }
            break;
        }
        // Waited for only when the quit message was posted, since otherwise nothing here would
        // have told the thread to end.
        if (thread)
            WaitForSingleObject(thread, INFINITE);
    }
    if (done)
        CloseHandle(done);
    if (thread)
        CloseHandle(thread);
}
