#pragma once
// The log channel: the log thread that filters the engine's reports and hands them to the
// main window. The first LogChannel built on a thread starts the log thread of that thread
// and owns it; reports made on any other thread are dropped.
#include "engine/core/Log.h"
#include "platform/win/windows.h"

#include <atomic>
#include <cstdio>

// Thread messages of the log thread.
#define WM_LOG_TEXT (WM_USER + 101) // wParam level, lParam LogTextRecord*
#define WM_LOG_QUIT (WM_USER + 102) // lParam event handle or null
#define WM_LOG_CAPTURE (WM_USER + 103) // lParam LogDumpRecord*: captured diagnostics
#define WM_LOG_PROGRESS (WM_USER + 104) // lParam CdrProgress copy
#define WM_LOG_PRIORITY (WM_USER + 105) // wParam 1 idle, 0 normal
#define WM_LOG_GET_VERBOSITY (WM_USER + 106) // lParam LogVerbosityQuery*
#define WM_LOG_FINISHED (WM_USER + 107) // lParam LogFinishedRecord*: a job ended

// Answer record of WM_LOG_GET_VERBOSITY: `out` is filled, then `event` is set.
struct LogVerbosityQuery {
    int out;
    HANDLE event;
};

// The wParam a line of `level` reaches the window with under `verbosity`, or 0 when the line
// is filtered out or its level is not a text level. Warnings and errors always pass.
int logWindowLevel(int level, int verbosity);

// The line the file mode prints for `level`: "[where] text" (either part may be missing, at
// most 4096 characters) behind the level's prefix, ended by a newline (a carriage return for
// progress text).
void formatLogFileLine(int level, const char* where, const char* text, char* out, size_t outSize);

class LogChannel
{
public:
    // Window mode: lines go to `window` as `messageId`; a
    // messageId of 0 suppresses them.
    LogChannel(HWND window, UINT messageId);
    // File mode: lines are printed with their level prefix to `file`.
    explicit LogChannel(std::FILE* file);
    virtual ~LogChannel();
    LogChannel(const LogChannel&) = delete;
    LogChannel& operator=(const LogChannel&) = delete;

    // Filter word read by the log thread for every line; 1 at start.
    std::atomic<int> verbosity { 1 };

    // True when this channel started (and so owns) the calling thread's log thread.
    bool ownsLogThread() const;

    // Tells the window that a job ended, after every line the job reported: the log thread
    // sends `messageId` with wParam logFINISHED and lParam `result`. While the window handles
    // it, `*serialOut` (when given) holds `serial`. Returns false when the calling thread has
    // no log thread of this channel.
    bool postFinished(int serial, int result, std::atomic<int>* serialOut);

    // Shutdown has begun: the log thread drops every line, progress record and finished
    // notice it has not started to deliver, so that it never blocks on a window that is
    // waiting for the engine to end.
    void beginShutdown();

private:
    void start(int mode, HWND window, std::FILE* file, UINT messageId);

    std::atomic<bool> dropping_ { false };
    bool owner_ = false;
};
