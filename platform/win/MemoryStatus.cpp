/*
 * Answers a Windows memory query with Linux figures. Each call reads /proc/meminfo afresh, lowers
 * the available amount to what the control group has left, and takes the virtual size from the
 * address-space limit. Nothing is cached between calls. The one piece of shared state is an atomic
 * override; when it is nonzero it replaces the computed amount before the load and page-file
 * figures are derived from it.
 */
#include "platform/win/MemoryStatus.h"

#include "platform/win/Error.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>

namespace
{

// Zero means no override, so the setter has to turn a requested zero into one byte.
std::atomic<uint64_t> g_fakeAvailable { 0 };

// A "Name:   value kB" line of /proc/meminfo, in bytes; 0 when missing.
struct MemInfo {
    uint64_t total = 0, available = 0, swapTotal = 0, swapFree = 0;
};

MemInfo readMemInfo()
{
    MemInfo m;
    std::FILE* f = std::fopen("/proc/meminfo", "re");
    if (!f)
        return m;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long kb = 0;
        char name[64];
        // "MemTotal: 2048 kB" gives the name "MemTotal" and 2048, stored below as 2097152 bytes.
        // The width 63 leaves room for the terminator in name.
        if (std::sscanf(line, "%63[^:]: %llu", name, &kb) != 2)
            continue;
        const uint64_t bytes = uint64_t(kb) * 1024;
        if (std::strcmp(name, "MemTotal") == 0)
            m.total = bytes;
        else if (std::strcmp(name, "MemAvailable") == 0)
            m.available = bytes;
        else if (std::strcmp(name, "SwapTotal") == 0)
            m.swapTotal = bytes;
        else if (std::strcmp(name, "SwapFree") == 0)
            m.swapFree = bytes;
    }
    std::fclose(f);
    return m;
}

// A number from a control-group file ("max" and anything unreadable: none).
bool readNumber(const std::string& path, uint64_t& value)
{
    std::FILE* f = std::fopen(path.c_str(), "re");
    if (!f)
        return false;
    unsigned long long v = 0;
    const bool ok = std::fscanf(f, "%llu", &v) == 1;
    std::fclose(f);
    value = v;
    return ok;
}

// What the process's control group (version 2) still allows; UINT64_MAX without a limit.
uint64_t groupAllowance()
{
    std::FILE* f = std::fopen("/proc/self/cgroup", "re");
    if (!f)
        return UINT64_MAX;
    char line[4096];
    std::string group;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "0::", 3) == 0) {
            group = line + 3;
            // "0::/a/b" leaves "/a/b". The line ending must go because the rest becomes part of a
            // file path.
            while (!group.empty() && (group.back() == '\n' || group.back() == '\r'))
                group.pop_back();
        }
    std::fclose(f);
    // A path with ".." would lead out of the folder built below, so it counts as having no limit.
    if (group.empty() || group.find("..") != std::string::npos)
        return UINT64_MAX;
    const std::string folder = "/sys/fs/cgroup" + (group == "/" ? std::string() : group);
    uint64_t limit = 0, used = 0;
    if (!readNumber(folder + "/memory.max", limit) || !readNumber(folder + "/memory.current", used))
        return UINT64_MAX;
    // Usage can exceed the limit, and the unsigned subtraction would then wrap to a huge
    // allowance.
    return limit > used ? limit - used : 0;
}

} // namespace

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status)
{
    // The size is checked before any field is written, so a rejected structure stays untouched.
    if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const MemInfo m = readMemInfo();
    uint64_t available = std::min(m.available, groupAllowance());
    if (const uint64_t fake = g_fakeAvailable.load())
        available = fake;
    status->ullTotalPhys = m.total;
    status->ullAvailPhys = available;
    // With 16 GiB in total and 4 GiB available, 25 per cent is free and the load is 75. The cap
    // keeps a fake amount above the total from wrapping below zero, and an unknown total gives 0
    // instead of a division by zero.
    status->dwMemoryLoad = m.total ? DWORD(100 - std::min<uint64_t>(100, available * 100 / m.total)) : 0;
    status->ullTotalPageFile = m.total + m.swapTotal;
    status->ullAvailPageFile = available + m.swapFree;
    rlimit address {};
    const bool limited = getrlimit(RLIMIT_AS, &address) == 0 && address.rlim_cur != RLIM_INFINITY;
    // Without a limit the figure is 2 to the power 47 bytes, which is 128 TiB.
    status->ullTotalVirtual = limited ? uint64_t(address.rlim_cur) : (uint64_t(1) << 47);
    status->ullAvailVirtual = status->ullTotalVirtual;
    status->ullAvailExtendedVirtual = 0;
    return TRUE;
}

namespace platform
{

FakeAvailableMemory::FakeAvailableMemory(uint64_t bytes)
{
    g_fakeAvailable = std::max<uint64_t>(bytes, 1);
}

FakeAvailableMemory::~FakeAvailableMemory()
{
    g_fakeAvailable = 0;
}

} // namespace platform
