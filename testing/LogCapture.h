#pragma once
// Collects the engine's log lines and progress records reported on the current thread
// while the object lives (installs itself as the thread's log sink).
#include "engine/core/Log.h"

#include <string>
#include <vector>

namespace testing_support
{

struct LogLine {
    int level;
    std::string where;
    std::string text;
};

class LogCapture : public LogSink
{
public:
    LogCapture() { previous_ = setThreadLogSink(this); }
    ~LogCapture() override { setThreadLogSink(previous_); }

    void line(int level, const char* where, const char* text) override
    {
        lines.push_back({ level, where ? where : "", text ? text : "" });
    }
    void progress(const CdrProgress& p) override { progressRecords.push_back(p); }

    // True when a line of that level (0 = any) contains `fragment`.
    bool contains(const std::string& fragment, int level = 0) const
    {
        for (const auto& l : lines)
            if ((level == 0 || l.level == level) && l.text.find(fragment) != std::string::npos)
                return true;
        return false;
    }
    // All lines, one per row, as "level|where|text", for failure messages.
    std::string dump() const
    {
        std::string out;
        for (const auto& l : lines)
            out += std::to_string(l.level) + "|" + l.where + "|" + l.text + "\n";
        return out;
    }
    void clear()
    {
        lines.clear();
        progressRecords.clear();
    }

    std::vector<LogLine> lines;
    std::vector<CdrProgress> progressRecords;

private:
    LogSink* previous_ = nullptr;
};

} // namespace testing_support
