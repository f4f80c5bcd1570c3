#pragma once
// What the disc writer's reader thread reports. That thread has no log channel, so its
// warnings and errors are kept here and logged again by the engine thread, which has one.
#include "engine/core/Log.h"

#include <mutex>
#include <string>
#include <vector>

class ReaderReports : public LogSink
{
public:
    // Keeps warnings and errors; everything else the reader says is dropped.
    void line(int level, const char* where, const char* text) override;
    void progress(const CdrProgress&) override { }

    // Logs what was kept, in order, on the calling thread and forgets it.
    void forward();

private:
    struct Entry {
        int level;
        std::string where;
        std::string text;
    };
    std::mutex mutex_;
    std::vector<Entry> entries_;
};

// Installs the reports as the calling thread's log sink for the scope's length.
class ReaderReportsScope
{
public:
    explicit ReaderReportsScope(ReaderReports* reports)
        : previous_(setThreadLogSink(reports))
    {
    }
    ~ReaderReportsScope() { setThreadLogSink(previous_); }
    ReaderReportsScope(const ReaderReportsScope&) = delete;
    ReaderReportsScope& operator=(const ReaderReportsScope&) = delete;

private:
    LogSink* previous_;
};
