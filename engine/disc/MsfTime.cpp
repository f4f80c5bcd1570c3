/*
 * Splits a block count into minute, second and frame; the three-part constructor first folds its
 * parts into one count, so 0, 75, 0 prints as 01:15:00.
 */
#include "engine/disc/MsfTime.h"

#include <cstdio>

MsfTime::MsfTime(int32_t blocks)
    : minute_(blocks / kBlocksPerMinute)
    , second_((blocks % kBlocksPerMinute) / kBlocksPerSecond)
    , frame_(blocks % kBlocksPerMinute % kBlocksPerSecond)
    , blocks_(blocks)
{
}

MsfTime::MsfTime(int32_t minute, int32_t second, int32_t frame)
    : MsfTime((minute * 60 + second) * kBlocksPerSecond + frame)
{
}

std::string MsfTime::text() const
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", minute_, second_, frame_);
    return buf;
}
