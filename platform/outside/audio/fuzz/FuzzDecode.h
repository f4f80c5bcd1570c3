#pragma once
// Shared by the decoder's fuzz targets: open the bytes, read a bounded number of frames.
#include "platform/outside/audio/AudioDecoder.h"

#include <cstddef>
#include <cstdint>

inline void fuzzDecode(const uint8_t* data, size_t size, audio::AudioFormat format, int outputRate)
{
    audio::AudioError error;
    auto decoder = audio::AudioDecoder::openBytes(data, size, format, outputRate, &error);
    if (!decoder)
        return;
    int16_t buffer[2 * 1024];
    for (int i = 0; i < 256; ++i)
        if (decoder->read(buffer, 1024) <= 0)
            break;
}
