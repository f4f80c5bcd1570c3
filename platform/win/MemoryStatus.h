#pragma once
// The machine's memory as GlobalMemoryStatusEx reports it: physical memory in all and what is
// available now (the kernel's estimate of what can be had without swapping, lowered to what
// the process's control group still allows when it has a limit).
#include "platform/win/wintypes.h"

#include <cstdint>

typedef uint64_t DWORDLONG;

typedef struct _MEMORYSTATUSEX {
    DWORD dwLength; // sizeof(MEMORYSTATUSEX), set by the caller
    DWORD dwMemoryLoad; // per cent of physical memory in use
    DWORDLONG ullTotalPhys;
    DWORDLONG ullAvailPhys;
    DWORDLONG ullTotalPageFile;
    DWORDLONG ullAvailPageFile;
    DWORDLONG ullTotalVirtual;
    DWORDLONG ullAvailVirtual;
    DWORDLONG ullAvailExtendedVirtual;
} MEMORYSTATUSEX, *LPMEMORYSTATUSEX;

// FALSE (ERROR_INVALID_PARAMETER) when dwLength is not the structure's size.
BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status);

namespace platform
{

// Tests: while one lives, GlobalMemoryStatusEx reports `bytes` as the available physical
// memory (one at a time).
class FakeAvailableMemory
{
public:
    explicit FakeAvailableMemory(uint64_t bytes);
    ~FakeAvailableMemory();
    FakeAvailableMemory(const FakeAvailableMemory&) = delete;
    FakeAvailableMemory& operator=(const FakeAvailableMemory&) = delete;
};

} // namespace platform
