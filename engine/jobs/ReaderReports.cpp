/*
 * Collects warnings and errors under a lock, and later posts them from the thread that calls
 * forward().
 */
#include "engine/jobs/ReaderReports.h"

void ReaderReports::line(int level, const char* where, const char* text)
{
    switch (level) {
    case logWARN:
    case logERR:
    case -1:
    case logIntErr:
    case logFatErr:
        break;
    default:
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back({ level, where ? where : "", text ? text : "" });
}

void ReaderReports::forward()
{
    std::vector<Entry> entries;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapping keeps the lock short: a thread calling line() does not have to wait for the
        // posting.
        entries.swap(entries_);
    }
    for (const Entry& e : entries)
        postLogText(e.level, e.where.empty() ? nullptr : e.where.c_str(), e.text.c_str());
}
