#pragma once
// Fuzz support: the engine's reports on the fuzzing thread are dropped while the object
// lives (a parser's diagnostics would otherwise go to standard error for every input).
#include "engine/core/Log.h"

class QuietLog : public LogSink
{
public:
    QuietLog() { previous_ = setThreadLogSink(this); }
    ~QuietLog() override { setThreadLogSink(previous_); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

    void line(int, const char*, const char*) override { }
    void progress(const CdrProgress&) override { }

private:
    LogSink* previous_ = nullptr;
};
