// The log channel: formatting on the reporting thread, filtering and delivery on the log
// thread, and the per-thread capture of the parsers' diagnostics.
#include "engine/core/Log.h"
#include "engine/core/LogChannel.h"

#include <cstdarg>
#include <cstring>
#include <string>

namespace
{

constexpr size_t kLineLimit = 10240; // one formatted report
constexpr size_t kFileLineLimit = 4096; // one line of the file mode
constexpr size_t kDumpPieceLimit = 4095; // one dump line

// Records posted to the log thread; each is released there.
struct LogTextRecord {
    int kind; // 1 = text
    char* text;
    char* where;
};
struct LogDumpRecord {
    char* name;
    std::string text;
};
struct LogFinishedRecord {
    int serial;
    int result;
    std::atomic<int>* serialOut;
};

// The two pointers reach into the LogChannel, so the log thread sees later changes of verbosity
// and dropping; the channel must therefore outlive the thread, which its destructor ensures by
// waiting.
struct LogThreadParams {
    std::atomic<int>* verbosityRef;
    std::atomic<bool>* droppingRef;
    int outputMode; // 1 file, 2 window
    HWND window;
    std::FILE* file;
    UINT messageId;
    HANDLE readyEvent;
};

// Per-thread bookkeeping: the thread's log thread and the channel that started it.
struct ThreadLogState {
    HANDLE logThreadHandle = nullptr;
    DWORD logThreadId = 0;
    LogChannel* logOwner = nullptr;
};
// Being per thread, this ties posting to the thread that built the channel: a thread with neither
// a channel nor a sink of its own has its reports dropped.
thread_local ThreadLogState t_log;
thread_local LogSink* t_sink = nullptr;

struct DiagCapture {
    bool active = false;
    std::string text;
};
thread_local DiagCapture t_capture;

// Empty text becomes null as well, so receivers have one form of "nothing" to test; a non-null
// result is freed with delete[].
char* copyOrNull(const char* s)
{
    if (!s || !*s)
        return nullptr;
    size_t n = std::strlen(s);
    char* out = new char[n + 1];
    std::memcpy(out, s, n + 1);
    return out;
}

std::string dumpHeader(const char* name)
{
    return (name && *name) ? std::string(name) + ": Dump of 'stderr'" : std::string("Dump of 'stderr'");
}

// Calls f(line) for every line of `text`: cut at newlines, a carriage return before a newline
// removed, lines longer than a dump piece split.
template <typename F> void forEachDumpLine(const std::string& text, F f)
{
    // "a\r\n\nb\n" yields "a", "" and "b"; the loop stops at the text's end, so a final newline
    // adds no empty line.
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        size_t end = nl == std::string::npos ? text.size() : nl;
        // A 5000-character line gives pieces of 4095 and 905. The newline is not consumed here, so
        // the next pass finds it again for the remainder.
        if (end - pos > kDumpPieceLimit) {
            f(text.substr(pos, kDumpPieceLimit));
            pos += kDumpPieceLimit;
            continue;
        }
        std::string line = text.substr(pos, end - pos);
        if (nl != std::string::npos && !line.empty() && line.back() == '\r')
            line.pop_back();
        f(line);
        pos = nl == std::string::npos ? text.size() : nl + 1;
    }
}

// Consumes the queue on the log thread and owns the records it takes out: the handlers free text,
// progress, dump and finished records even when nothing is delivered.
class LogThread
{
public:
    explicit LogThread(const LogThreadParams& p)
        : p_(p)
    {
    }

    DWORD run()
    {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
        MSG msg;
        // Peeking makes Windows create this thread's message queue. It has to exist before
        // readyEvent is set, because PostThreadMessage fails for a thread without a queue.
        PeekMessage(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        SetEvent(p_.readyEvent);
        for (;;) {
            // The filter spans WM_LOG_TEXT to WM_LOG_FINISHED; a new log message needs a number
            // inside that range, or it would stay in the queue unread.
            BOOL got = GetMessage(&msg, nullptr, WM_LOG_TEXT, WM_LOG_FINISHED);
            if (got == -1) {
                Sleep(250);
                continue;
            }
            switch (msg.message) {
            case WM_LOG_TEXT:
                text(static_cast<int>(msg.wParam), reinterpret_cast<LogTextRecord*>(msg.lParam));
                break;
            case WM_LOG_PROGRESS:
                progress(reinterpret_cast<CdrProgress*>(msg.lParam));
                break;
            case WM_LOG_CAPTURE:
                dump(reinterpret_cast<LogDumpRecord*>(msg.lParam));
                break;
            case WM_LOG_FINISHED:
                finished(reinterpret_cast<LogFinishedRecord*>(msg.lParam));
                break;
            case WM_LOG_PRIORITY:
                SetThreadPriority(
                    GetCurrentThread(), msg.wParam ? THREAD_PRIORITY_IDLE : THREAD_PRIORITY_NORMAL);
                break;
            case WM_LOG_GET_VERBOSITY:
                if (auto* q = reinterpret_cast<LogVerbosityQuery*>(msg.lParam)) {
                    // The query belongs to its sender and is not freed here; the value is written
                    // before the event wakes whoever waits on it.
                    q->out = p_.verbosityRef->load();
                    SetEvent(q->event);
                }
                break;
            case WM_LOG_QUIT:
                if (msg.lParam)
                    SetEvent(reinterpret_cast<HANDLE>(msg.lParam));
                return 0;
            default:
                break;
            }
        }
    }

private:
    bool windowOpen() const { return p_.outputMode == 2 && p_.messageId != 0 && !p_.droppingRef->load(); }

    void send(int wParam, const void* record)
    {
        // SendMessage returns only after the window handled the message, so the line and its
        // strings can live on this stack or be freed right afterwards. The window must copy what
        // it wants to keep.
        SendMessage(p_.window, p_.messageId, static_cast<WPARAM>(wParam), reinterpret_cast<LPARAM>(record));
    }

    void sendLine(int wParam, const char* where, const char* text)
    {
        CdrLogText line { where, text };
        send(wParam, &line);
    }

    void text(int level, LogTextRecord* rec)
    {
        if (!rec)
            return;
        if (rec->kind == 1) {
            // Verbosity is read at delivery, not when the report was made, so a change also
            // affects lines still in the queue. A mapped level of 0 drops the line.
            int mapped = logWindowLevel(level, p_.verbosityRef->load());
            if (mapped && p_.outputMode == 1 && p_.file) {
                // The 32 spare bytes hold the level prefix, line end and zero, so a text cut at
                // 4096 characters still ends its line.
                char line[kFileLineLimit + 32];
                formatLogFileLine(level, rec->where, rec->text, line, sizeof line);
                std::fputs(line, p_.file);
                std::fflush(p_.file);
            } else if (mapped && windowOpen()) {
                sendLine(mapped, rec->where, rec->text);
            }
        }
        delete[] rec->text;
        delete[] rec->where;
        delete rec;
    }

    void progress(CdrProgress* rec)
    {
        if (rec && windowOpen())
            send(logPROGRESS, rec);
        delete rec;
    }

    // Captured diagnostics: a header and every line at logDUMP, whatever the verbosity.
    void dump(LogDumpRecord* rec)
    {
        if (!rec)
            return;
        if (!rec->text.empty() && windowOpen()) {
            std::string header = dumpHeader(rec->name);
            sendLine(logDUMP, nullptr, header.c_str());
            forEachDumpLine(rec->text, [this](const std::string& line) {
                if (windowOpen())
                    sendLine(logDUMP, nullptr, line.empty() ? nullptr : line.c_str());
            });
        }
        delete[] rec->name;
        delete rec;
    }

    void finished(LogFinishedRecord* rec)
    {
        if (!rec)
            return;
        if (windowOpen()) {
            // Stored before the send, so the window can already read the matching serial while it
            // handles logFINISHED.
            if (rec->serialOut)
                rec->serialOut->store(rec->serial);
            send(logFINISHED, reinterpret_cast<const void*>(static_cast<intptr_t>(rec->result)));
        }
        delete rec;
    }

    LogThreadParams p_;
};

DWORD WINAPI logThreadMain(LPVOID param)
{
    // The constructor copies the parameters, which live on start()'s stack; this happens before
    // run() sets the ready event that lets start() return.
    LogThread thread(*static_cast<LogThreadParams*>(param));
    return thread.run();
}

// True hands the record in lParam to the log thread; on false the caller still owns it and has to
// free it.
bool postToLogThread(UINT message, WPARAM wParam, LPARAM lParam)
{
    return t_log.logThreadId && PostThreadMessage(t_log.logThreadId, message, wParam, lParam);
}

} // namespace

// Returns the level to show, or 0 to drop the line. Verbosity 1 lets INFO through but not DEBUG, 2
// lets both through and 4 neither; warnings and errors pass even at 0.
int logWindowLevel(int level, int verbosity)
{
    switch (level) {
    case logINFO:
    case logTOC:
    case logPROGRESS_TEXT:
        return (verbosity & 3) ? level : 0;
    case logDEBUG:
    case logDUMP:
        return (verbosity & 2) ? level : 0;
    case logWARN:
    case logERR:
    case logIntErr:
    case logFatErr:
        return level;
    case -1:
        return logERR;
    default:
        return 0;
    }
}

void formatLogFileLine(int level, const char* where, const char* text, char* out, size_t outSize)
{
    if (!outSize)
        return;
    out[0] = '\0';
    const char* format;
    switch (level) {
    case logINFO:
        format = "\xB7\xB7INFO: %s\n";
        break;
    case logPROGRESS_TEXT:
        // The carriage return leaves the cursor on the line, so on a terminal the next text
        // overwrites this progress line.
        format = "\xB7\xB7INFO: %s\r";
        break;
    case logWARN:
        format = "++WARN: %s\n";
        break;
    case logERR:
    case -1:
        format = "**ERR : %s\n";
        break;
    case logDEBUG:
        format = "  DBG : %s\n";
        break;
    case logIntErr:
    case logFatErr:
        format = "*iERR : %s\n";
        break;
    case logDUMP:
    case logTOC:
        format = "%s\n";
        break;
    default:
        return;
    }
    where = (where && *where) ? where : nullptr;
    text = (text && *text) ? text : nullptr;
    char line[kFileLineLimit + 1];
    if (where && text)
        std::snprintf(line, sizeof line, "[%s] %s", where, text);
    else if (where)
        std::snprintf(line, sizeof line, "[%s]", where);
    else
        std::snprintf(line, sizeof line, "%s", text ? text : "");
    std::snprintf(out, outSize, format, line);
}

LogChannel::LogChannel(HWND window, UINT messageId)
{
    start(2, window, nullptr, messageId);
}

LogChannel::LogChannel(std::FILE* file)
{
    start(1, nullptr, file, 0);
}

void LogChannel::start(int mode, HWND window, std::FILE* file, UINT messageId)
{
    if (t_log.logThreadHandle || t_log.logThreadId)
        return; // the first channel on a thread owns its log thread
    HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    if (!ready)
        return;
    LogThreadParams params { &verbosity, &dropping_, mode, window, file, messageId, ready };
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, logThreadMain, &params, 0, &id);
    if (!thread) {
        CloseHandle(ready);
        return;
    }
    t_log.logThreadHandle = thread;
    t_log.logThreadId = id;
    // Without this wait a report could be posted before the queue exists and be lost, and params
    // could leave scope while the new thread still reads it.
    WaitForSingleObject(ready, INFINITE);
    CloseHandle(ready);
    t_log.logOwner = this;
    owner_ = true;
}

LogChannel::~LogChannel()
{
    // t_log is per thread, so the shutdown below runs only when the channel is destroyed on the
    // thread that created it.
    if (!owner_ || t_log.logOwner != this)
        return;
    HANDLE done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // The quit message queues behind the records posted earlier, so those are handled and freed
    // before the thread ends.
    if (PostThreadMessage(t_log.logThreadId, WM_LOG_QUIT, 0, reinterpret_cast<LPARAM>(done)))
        WaitForSingleObject(done, INFINITE);
    // The event says the last message was handled; the thread handle says it is gone.
    WaitForSingleObject(t_log.logThreadHandle, INFINITE);
    CloseHandle(done);
    CloseHandle(t_log.logThreadHandle);
    t_log = ThreadLogState {};
}

bool LogChannel::ownsLogThread() const
{
    return owner_ && t_log.logOwner == this;
}

// Uses the same queue as the lines, so it is handled after everything this thread posted earlier;
// a sink set on the thread is not told.
bool LogChannel::postFinished(int serial, int result, std::atomic<int>* serialOut)
{
    if (!ownsLogThread())
        return false;
    auto* rec = new LogFinishedRecord { serial, result, serialOut };
    if (!postToLogThread(WM_LOG_FINISHED, 0, reinterpret_cast<LPARAM>(rec))) {
        delete rec;
        return false;
    }
    return true;
}

void LogChannel::beginShutdown()
{
    // From here the log thread frees records without sending them, so it no longer waits on the
    // window, apart from a send already under way.
    dropping_.store(true);
}

LogSink* setThreadLogSink(LogSink* sink)
{
    LogSink* previous = t_sink;
    t_sink = sink;
    return previous;
}

int logMessage(int level, const char* where, const char* format, ...)
{
    char buffer[kLineLimit];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    postLogText(level, where, buffer);
    return level;
}

int postLogText(int level, const char* where, const char* text)
{
    // A sink takes precedence over the log thread and is called at once on the reporting thread,
    // with no verbosity filter applied here.
    if (t_sink) {
        t_sink->line(level, (where && *where) ? where : nullptr, (text && *text) ? text : nullptr);
        return 1;
    }
    if (!t_log.logThreadId)
        return 0;
    // Both strings are copied because delivery happens later, when logMessage's stack buffer is
    // gone.
    auto* rec = new LogTextRecord { 1, copyOrNull(text), copyOrNull(where) };
    if (!postToLogThread(WM_LOG_TEXT, static_cast<WPARAM>(level), reinterpret_cast<LPARAM>(rec))) {
        delete[] rec->text;
        delete[] rec->where;
        delete rec;
        return 0;
    }
    return 1;
}

void postProgress(const CdrProgress* progress)
{
    if (!progress)
        return;
    if (t_sink) {
        t_sink->progress(*progress);
        return;
    }
    if (!t_log.logThreadId)
        return;
    auto* copy = new CdrProgress(*progress);
    if (!postToLogThread(WM_LOG_PROGRESS, 0, reinterpret_cast<LPARAM>(copy)))
        delete copy;
}

int diagPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the pass that fills the string needs its own copy.
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        std::string text(static_cast<size_t>(n), '\0');
        std::vsnprintf(text.data(), text.size() + 1, format, again);
        if (t_capture.active)
            t_capture.text += text;
        else
            std::fputs(text.c_str(), stderr);
    }
    va_end(again);
    return n;
}

void captureOutput(int start, const char* name)
{
    if (!t_sink && !t_log.logThreadId)
        return;
    if (start) {
        if (!t_capture.active) {
            t_capture.active = true;
            t_capture.text.clear();
        }
        return;
    }
    if (!t_capture.active)
        return;
    // Ended before delivery, so diagPrintf calls made by the sink go to stderr and not into a
    // capture.
    t_capture.active = false;
    std::string text;
    text.swap(t_capture.text);
    if (text.empty())
        return;
    if (t_sink) {
        std::string header = dumpHeader(name);
        t_sink->line(logDUMP, nullptr, header.c_str());
        forEachDumpLine(text, [](const std::string& line) {
            t_sink->line(logDUMP, nullptr, line.empty() ? nullptr : line.c_str());
        });
        return;
    }
    auto* rec = new LogDumpRecord { copyOrNull(name), std::move(text) };
    if (!postToLogThread(WM_LOG_CAPTURE, 0, reinterpret_cast<LPARAM>(rec))) {
        delete[] rec->name;
        delete rec;
    }
}

int setLogThreadIdle(int idle)
{
    return postToLogThread(WM_LOG_PRIORITY, idle ? 1 : 0, 0) ? 1 : 0;
}
