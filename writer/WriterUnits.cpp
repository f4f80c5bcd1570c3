/*
 * Stateless arithmetic behind the control's size and time figures.
 */
#include "writer/WriterUnits.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace writer
{

LONG ConvertToBytes(LONG amount, LONG unit)
{
    int64_t size = unit == kUnitBlocks ? 2048 : unit == kUnitAudioFrames ? 2352 : 0;
    // Multiplied in 64 bits before the clamp: 1048576 blocks make 2147483648 bytes, one past the
    // range, and give 2147483647.
    int64_t bytes = int64_t(amount) * size;
    return LONG(std::clamp<int64_t>(bytes, INT32_MIN, INT32_MAX));
}

std::string FormatTime(LONG sectors)
{
    LONG seconds = std::max<LONG>(sectors, 0) / 75;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", int(seconds / 60), int(seconds % 60));
    return text;
}

} // namespace writer
