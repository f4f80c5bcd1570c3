#pragma once
// Test harness of the engine thread: a receiver thread with a message-only window that plays
// the S/VCD main window, and an engine thread started the way the window starts it.
#include "engine/jobs/CdrEngine.h"
#include "platform/aspi/InProcess.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine_test
{

// One WM_CDR_LOG (or WM_CDR_REPLY) as the window saw it.
struct Received {
    UINT message = 0;
    int level = 0; // wParam
    bool hasWhere = false;
    bool hasText = false;
    std::string where;
    std::string text;
    CdrProgress progress {};
    LPARAM lParam = 0; // the job result of logFINISHED, the answer of WM_CDR_REPLY
    int serial = 0; // the finished serial while logFINISHED was handled
    DWORD thread = 0; // the thread that handled it
};

class Receiver
{
public:
    Receiver();
    ~Receiver();
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    HWND window() const { return window_; }
    DWORD threadId() const { return threadId_; }
    std::atomic<int>& finishedSerial() { return finishedSerial_; }

    std::vector<Received> received();
    // Everything received, one message a row, for failure messages.
    std::string describe();
    // Waits (at most 30 s) until `count` messages matching `pred` have arrived.
    bool waitFor(size_t count, const std::function<bool(const Received&)>& pred);
    bool waitFinished(size_t count);
    // Runs `f` on the receiver's thread from its message loop and waits for it.
    void runOnWindowThread(std::function<void()> f);
    // Called on the receiver's thread for every message, after it is recorded.
    void setHandler(std::function<void(const Received&)> handler);

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void record(UINT message, WPARAM wParam, LPARAM lParam);
    void loop();

    std::thread thread_;
    DWORD threadId_ = 0;
    HWND window_ = nullptr;
    std::atomic<int> finishedSerial_ { 0 };
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Received> received_;
    std::function<void(const Received&)> handler_;
    bool ready_ = false;
};

// The engine thread, started and stopped as the main window does it. Its SCSI layer finds an
// ASPI library without host adapters, and the engine starts at verbosity 0, so nothing is
// reported before the first job.
class EngineThread
{
public:
    explicit EngineThread(Receiver& receiver, int outputMode = 0);
    ~EngineThread();
    EngineThread(const EngineThread&) = delete;
    EngineThread& operator=(const EngineThread&) = delete;

    DWORD id() const { return id_; }
    HANDLE handle() const { return handle_; }
    bool post(UINT message, WPARAM wParam, LPARAM lParam);
    bool run(CdrJob* job) { return post(WM_CDR_RUN_JOB, 0, reinterpret_cast<LPARAM>(job)); }
    // Posts WM_CDR_QUIT with an event and waits for it (at most 30 s); false on time-out.
    bool quit();
    // The thread was stopped elsewhere (stopCdrThread closed the handle).
    void forget() { handle_ = nullptr; }

private:
    aspi::InProcessLibrary aspi_;
    CdrThreadParams params_;
    HANDLE handle_ = nullptr;
    DWORD id_ = 0;
};

// Installs a job entry for the test's length.
class JobEntry
{
public:
    explicit JobEntry(std::function<int(cdrEngine*, CdrJob*)> entry);
    ~JobEntry();

private:
    CdrJobEntry previous_;
};

} // namespace engine_test
