#include "labeldoc/image/ImageLimits.h"

#include "platform/win/MemoryStatus.h"

#include <atomic>
#include <climits>
#include <cmath>

namespace image_limits
{

namespace
{
std::atomic<uint64_t> g_maxPixels { kMaxPixels };
thread_local bool t_checkFreeMemory = false;

bool fitsInFreeMemory(uint64_t bytes)
{
    MEMORYSTATUSEX status {};
    status.dwLength = sizeof status;
    return !GlobalMemoryStatusEx(&status) || bytes <= status.ullAvailPhys;
}
} // namespace

FreeMemoryCheck::FreeMemoryCheck()
    : outer_(!t_checkFreeMemory)
{
    t_checkFreeMemory = true;
}

FreeMemoryCheck::~FreeMemoryCheck()
{
    if (outer_)
        t_checkFreeMemory = false;
}

uint64_t maxPixels()
{
    return g_maxPixels.load(std::memory_order_relaxed);
}

void setMaxPixels(uint64_t pixels)
{
    g_maxPixels.store(pixels, std::memory_order_relaxed);
}

uint64_t rowStride(int64_t width, int bitCount)
{
    if (width < 1 || width > INT32_MAX || bitCount < 1 || bitCount > 32)
        return 0;
    uint64_t stride = (uint64_t(width) * uint64_t(bitCount) + 31) / 32 * 4;
    return stride > INT32_MAX ? 0 : stride;
}

bool sizeAllowed(int64_t width, int64_t height, int bitCount)
{
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX)
        return false;
    if (uint64_t(width) * uint64_t(height) > maxPixels())
        return false;
    uint64_t stride = rowStride(width, bitCount);
    if (stride == 0 || stride * uint64_t(height) > INT32_MAX)
        return false;
    return !t_checkFreeMemory
        || fitsInFreeMemory(stride * uint64_t(height) + uint64_t(width) * uint64_t(height));
}

int clampToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

int dpiOf(int32_t pixelsPerMetre)
{
    return clampToInt(std::floor(double(pixelsPerMetre) * 0.0254 + 0.5));
}

} // namespace image_limits
