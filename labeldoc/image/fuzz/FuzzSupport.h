#pragma once
// Shared set-up of the image fuzz targets: a lower picture size cap, so a header that asks
// for a huge picture is refused quickly instead of exhausting the fuzzer's memory.
#include "labeldoc/image/ImageLimits.h"

inline void imageFuzzSetUp()
{
    static bool done = [] {
        image_limits::setMaxPixels(uint64_t(1) << 22);
        return true;
    }();
    (void)done;
}
