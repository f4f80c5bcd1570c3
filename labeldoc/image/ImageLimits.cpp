/*
 * Decides whether a picture of a given size may be made, and keeps the reason when a limit refuses
 * it. sizeAllowed tests the sides, the pixel count, the byte count and, while a FreeMemoryCheck
 * lives on the thread, the free memory. The pixel limit is shared by all threads; the last refusal
 * is kept per thread, so it must be read on the thread that asked.
 */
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
thread_local SizeRefusal t_refusal;

bool fitsInFreeMemory(uint64_t bytes, uint64_t* free)
{
    MEMORYSTATUSEX status {};
    status.dwLength = sizeof status;
    // When the system cannot tell, the picture is allowed.
    if (!GlobalMemoryStatusEx(&status))
        return true;
    *free = status.ullAvailPhys;
    return bytes <= status.ullAvailPhys;
}

bool refuse(int64_t width, int64_t height, bool byMemory = false, uint64_t needed = 0, uint64_t free = 0)
{
    t_refusal = SizeRefusal { true, byMemory, width, height, needed, free };
    return false;
}
} // namespace

SizeRefusal LastRefusal()
{
    return t_refusal;
}

void ForgetRefusal()
{
    t_refusal = SizeRefusal {};
}

// Only the outermost check on a thread switches the flag off again, so nested ones do not end it
// early.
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
    // Rounds up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, 16 bytes.
    uint64_t stride = (uint64_t(width) * uint64_t(bitCount) + 31) / 32 * 4;
    return stride > INT32_MAX ? 0 : stride;
}

bool sizeAllowed(int64_t width, int64_t height, int bitCount)
{
    // An empty size is not recorded, so LastRefusal keeps whatever it held.
    if (width < 1 || height < 1)
        return false;
    // With both sides within 31 bits, the product below cannot overflow 64 bits.
    if (width > INT32_MAX || height > INT32_MAX)
        return refuse(width, height);
    if (uint64_t(width) * uint64_t(height) > maxPixels())
        return refuse(width, height);
    uint64_t stride = rowStride(width, bitCount);
    if (stride == 0 || stride * uint64_t(height) > INT32_MAX)
        return refuse(width, height);
    if (!t_checkFreeMemory)
        return true;
    // Pixel rows plus one alpha byte per pixel: 100 x 100 at 24 bits needs 30000 + 10000 bytes.
    const uint64_t needed = stride * uint64_t(height) + uint64_t(width) * uint64_t(height);
    uint64_t free = 0;
    return fitsInFreeMemory(needed, &free) || refuse(width, height, true, needed, free);
}

int clampToInt(double value)
{
    // NaN fails both comparisons below, and converting it to int is undefined.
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
    // For example, 2835 pixels per metre gives 72.009, so 72.
    return clampToInt(std::floor(double(pixelsPerMetre) * 0.0254 + 0.5));
}

} // namespace image_limits
