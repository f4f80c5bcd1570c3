// Interim log channel: formatting and the per-thread test sink. The log thread and its
// window delivery come with the engine thread.
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {
thread_local LogSink* t_sink = nullptr;
thread_local bool t_capturing = false;
thread_local std::string t_diag;
}

LogSink* setThreadLogSink(LogSink* sink)
{
    LogSink* previous = t_sink;
    t_sink = sink;
    return previous;
}

int logMessage(int level, const char* where, const char* format, ...)
{
    char buffer[10240];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    postLogText(level, where, buffer);
    return level;
}

int postLogText(int level, const char* where, const char* text)
{
    if (!t_sink)
        return 0;
    t_sink->line(level, (where && *where) ? where : nullptr, (text && *text) ? text : nullptr);
    return 1;
}

void postProgress(const CdrProgress* progress)
{
    if (t_sink && progress)
        t_sink->progress(*progress);
}

int diagPrintf(const char* format, ...)
{
    char buffer[10240];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (t_capturing)
        t_diag += buffer;
    else
        std::fputs(buffer, stderr);
    return n;
}

void captureOutput(int start, const char* name)
{
    if (start) {
        if (!t_capturing) {
            t_capturing = true;
            t_diag.clear();
        }
        return;
    }
    if (!t_capturing)
        return;
    t_capturing = false;
    if (t_diag.empty())
        return;
    std::string header = (name && *name) ? std::string(name) + ": Dump of 'stderr'" : "Dump of 'stderr'";
    postLogText(logDUMP, nullptr, header.c_str());
    size_t pos = 0;
    while (pos < t_diag.size()) {
        size_t nl = t_diag.find('\n', pos);
        std::string line = t_diag.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        postLogText(logDUMP, nullptr, line.c_str());
        if (nl == std::string::npos)
            break;
        pos = nl + 1;
    }
    t_diag.clear();
}

int setLogThreadIdle(int)
{
    return 0;
}
