/*
 * Turns operation codes into log names and carries stop requests: a controller stores 1 through a
 * slot, and the thread whose thread-local pointer holds that same word sees it when it polls.
 */
#include "engine/core/CdrJob.h"

const char* cdrOperationName(int operation)
{
    static const char* const names[] = { "SHOW_TOC", "READ_TOC", "SHOW_DATA", "READ_TEST", "DISK_INFO",
        "TOC_INFO", "TOC_SIZE", "MSINFO", "READ_CD", "READ_CDDB", "UNLOCK", "BLANK", "COPY_CD", "SIMULATE",
        "WRITE", "TOC2WAVE", "QUERY_DRIVE", "RUN_CALLBACK" };
    if (operation < SHOW_TOC || operation > RUN_CALLBACK)
        return nullptr;
    // Codes start at 1, so WRITE (15) reads index 14; the table must keep the enum's order.
    return names[operation - SHOW_TOC];
}

bool cdrRequestAbort(CdrAbortSlot* slot)
{
    if (!slot)
        return false;
    CdrAbortFlag* flag = slot->load();
    if (!flag)
        return false;
    flag->store(1);
    return true;
}

namespace
{
thread_local const CdrAbortFlag* t_abortFlag = nullptr;
} // namespace

const CdrAbortFlag* setThreadAbortFlag(const CdrAbortFlag* flag)
{
    const CdrAbortFlag* previous = t_abortFlag;
    t_abortFlag = flag;
    return previous;
}

bool threadAbortRequested()
{
    return t_abortFlag && t_abortFlag->load() != 0;
}
