#pragma once
// The engine's log and progress channel: every part of the engine reports through
// logMessage and postProgress. Lines go to the log thread of the calling thread's
// LogChannel (the engine thread); reports from any other thread are dropped.

// Log levels: wParam of WM_CDR_LOG and first argument of logMessage.
enum LogLevel {
    logINFO = 1,
    logWARN = 2,
    logERR = 3,
    logDEBUG = 4,
    logIntErr = 5,
    logFatErr = 6,
    logDUMP = 7,
    logTOC = 8,
    logPROGRESS = 16,
    logPROGRESS_TEXT = logINFO | logPROGRESS, // 17: progress text
    logABORTABLE = 32,
    logFINISHED = 48,
};

// lParam of WM_CDR_LOG for text levels; valid only while the window handles the message.
struct CdrLogText {
    const char* where; // "Class::method", may be null
    const char* text; // may be null
};

// lParam of WM_CDR_LOG with wParam logPROGRESS.
struct CdrProgress {
    int status; // 1 analysing, 2 reading, 3 lead-in, 4 tracks, 5 lead-out, 6 erasing
    int totalTracks;
    int track; // 170 while the lead-out is written
    int trackProgress; // 0..1000
    int totalProgress; // 0..1000
    int bufferFill; // percent
};

// Formats a line (at most 10240 bytes) and hands it to the log thread; returns level.
int logMessage(int level, const char* where, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Hands an already formatted line to the log thread; 0 when the thread has none.
int postLogText(int level, const char* where, const char* text);
// Hands a copy of the record to the log thread.
void postProgress(const CdrProgress* progress);
// Starts (1) or stops (0) collecting the parsers' diagnostic stream; on stop the collected
// lines go to the log as dump lines under `name`.
void captureOutput(int start, const char* name);
// The parsers' diagnostic stream (what they would print to standard error).
int diagPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Drops the log thread to idle priority (1) or back to normal (0).
int setLogThreadIdle(int idle);

// Test support: a sink installed on a thread receives that thread's reports directly,
// unfiltered, in place of a log thread. The engine itself never installs one.
class LogSink
{
public:
    virtual ~LogSink() = default;
    virtual void line(int level, const char* where, const char* text) = 0;
    virtual void progress(const CdrProgress& progress) = 0;
};
// Installs `sink` for the calling thread (null removes it); returns the previous one.
LogSink* setThreadLogSink(LogSink* sink);
