#pragma once
// The control's engine thread and its hidden message-only window on the thread that made the
// control. Jobs are posted to the engine; its reports (WM_CDR_LOG) reach `onReport` on that
// thread, the job-finished notices `onFinished` with the serial of the job that ended.
#include "engine/drivers/DeviceDrivers.h"
#include "engine/jobs/CdrEngine.h"

#include <atomic>
#include <functional>

namespace writer
{

class WriterEngine
{
public:
    WriterEngine();
    ~WriterEngine();
    WriterEngine(const WriterEngine&) = delete;
    WriterEngine& operator=(const WriterEngine&) = delete;

    HWND window() const { return window_; }

    // Posts the job and returns its serial (the n-th job of this engine, counting from 1).
    int post(CdrJob* job);
    // Runs the job and waits for its end, handling only what the engine sends meanwhile (no
    // posted message is dispatched). Returns the job's result.
    int run(CdrJob* job);
    // The CD drives with their drivers, scanned on the engine thread (freeDeviceList frees it).
    CdrDeviceInfo* scanDrives();

    // Every report but the finished notices: level (wParam) and lParam, valid during the call.
    std::function<void(int level, LPARAM lParam)> onReport;
    // A job ended: its serial and result.
    std::function<void(int serial, int result)> onFinished;

    // Posts the notice that an audio preparation ended (from any thread); `onPrepared` handles it.
    void postPrepared();
    std::function<void()> onPrepared;

    // Posts the notice that a write that ended is to be finished by the control (not from inside
    // the engine's report of its end, which holds the engine's log thread); `onFinish` handles it.
    void postFinish();
    std::function<void()> onFinish;

    // Posts the drain message of the control's event queue; `onDrain` handles it.
    void postDrain();
    std::function<void()> onDrain;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    // Waits, handling sent messages only, until `done` is true; `wakeMask` adds the message
    // kinds that end a wait to look at `done` again.
    void waitFor(const std::function<bool()>& done, DWORD wakeMask = 0);

    HWND window_ = nullptr;
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
    HANDLE wake_ = nullptr;
    CdrThreadParams params_;
    std::atomic<int> finishedSerial_ { 0 };
    int posted_ = 0;
    // The job the synchronous wait is for, and its result once it ended.
    int waitingFor_ = 0;
    bool waitDone_ = false;
    int waitResult_ = 0;
    bool scanReplied_ = false;
    CdrDeviceInfo* scanReply_ = nullptr;
};

} // namespace writer
