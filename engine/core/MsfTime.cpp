/*
 * Splits a count of 1/75-second blocks into minute, second and frame and prints them; the
 * three-part constructor goes through the block count, so 0:61:80 becomes 4655 blocks and reads
 * 01:02:05.
 */
#include "engine/core/MsfTime.h"

#include <cstdint>
#include <cstdio>

MsfTime::MsfTime(int32_t blocks)
    : minute_(blocks / kBlocksPerMinute)
    , second_((blocks % kBlocksPerMinute) / kBlocksPerSecond)
    , frame_(blocks % kBlocksPerMinute % kBlocksPerSecond)
    , blocks_(blocks)
{
}

// Values past the range of a block count are held at its limits.
static int32_t clampBlocks(int64_t blocks)
{
    return blocks > INT32_MAX ? INT32_MAX : blocks < INT32_MIN ? INT32_MIN : int32_t(blocks);
}

// The sum is made in 64 bits, so it can be clamped before it is narrowed.
MsfTime::MsfTime(int32_t minute, int32_t second, int32_t frame)
    : MsfTime(clampBlocks((int64_t(minute) * 60 + second) * kBlocksPerSecond + frame))
{
}

std::string MsfTime::text() const
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", minute_, second_, frame_);
    return buf;
}
