#include "platform/outside/MediaDuration.h"

#include <cerrno>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

int GetMpegDuration(const char* path, double* seconds)
{
    if (!path || !*path || !seconds)
        return AVERROR(EINVAL);
    AVFormatContext* context = nullptr;
    int rc = avformat_open_input(&context, path, nullptr, nullptr);
    if (rc < 0)
        return rc;
    // The container's header rarely holds the length of a program stream: it comes from
    // the time stamps found by reading ahead, as for any player.
    rc = avformat_find_stream_info(context, nullptr);
    if (rc >= 0 && context->duration == AV_NOPTS_VALUE)
        rc = AVERROR(ENODATA);
    if (rc >= 0) {
        *seconds = static_cast<double>(context->duration) / AV_TIME_BASE;
        rc = 0;
    }
    avformat_close_input(&context);
    return rc;
}
