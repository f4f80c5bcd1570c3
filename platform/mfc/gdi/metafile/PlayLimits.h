#pragma once
// How much one playing of a metafile may cost, so a crafted picture cannot stall the thread
// that plays it (thumbnail loaders play pictures too).
#include <cstdint>

namespace metafile
{

struct PlayLimits {
    uint64_t maxRecords = uint64_t(1) << 20;
    // Estimated drawing work: device pixels covered plus points and characters drawn.
    uint64_t maxWork = uint64_t(1) << 30;
    // Pixels of one embedded picture.
    uint64_t maxDibPixels = uint64_t(1) << 24;
    // Nested SaveDC records.
    int maxSaveDepth = 1024;
};

// The limits in force (shared by all threads), and a way for tests to change them.
PlayLimits playLimits();
void setPlayLimits(const PlayLimits& limits);

} // namespace metafile
