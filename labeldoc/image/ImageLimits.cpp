#include "labeldoc/image/ImageLimits.h"

#include <atomic>
#include <climits>
#include <cmath>

namespace image_limits
{

namespace
{
std::atomic<uint64_t> g_maxPixels { kMaxPixels };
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
    return stride != 0 && stride * uint64_t(height) <= INT32_MAX;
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
