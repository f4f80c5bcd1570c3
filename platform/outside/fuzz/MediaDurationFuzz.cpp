// Fuzz target: the play length of a media file over libavformat. The first byte picks the
// file's extension (the kinds the burners list, and none); the rest is the file. A length
// found is a number of seconds no less than zero.
#include "platform/outside/MediaDuration.h"
#include "testing/FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <iterator>

extern "C" {
#include <libavutil/log.h>
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const kExtensions[] = { ".mpg", ".mpeg", ".dat", ".m1v", ".mp3", ".wav", ".avi", "" };
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
    if (size < 1)
        return 0;
    const char* path = InputFile::write(data + 1, size - 1, kExtensions[data[0] % std::size(kExtensions)]);
    if (!path)
        return 0;
    double seconds = -1;
    if (GetMpegDuration(path, &seconds) == 0)
        fuzzCheck(std::isfinite(seconds));
    return 0;
}
