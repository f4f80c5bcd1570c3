#pragma once
// WAVE files: 8-bit unsigned, 16/24/32-bit signed integer and 32/64-bit float samples, in
// WAVE_FORMAT_PCM, WAVE_FORMAT_IEEE_FLOAT or WAVE_FORMAT_EXTENSIBLE headers. Parsing is
// bounded: a fixed number of chunks, fmt chunks of sane size, every size checked against the
// file.
#include "platform/outside/audio/ByteSource.h"
#include "platform/outside/audio/SampleSource.h"

#include <memory>

namespace audio
{

// Limits of what the reader takes.
constexpr int kMaxWavChannels = 18;
constexpr int kMinSampleRate = 1000;
constexpr int kMaxSampleRate = 768000;

struct WavLayout {
    AudioSourceInfo info;
    int bytesPerSample = 0; // container size of one sample
    int64_t dataOffset = 0;
};

// Reads the header: true with the layout, or false with Format/NoAudio/Read in `error`.
bool parseWavHeader(ByteSource& bytes, WavLayout* layout, AudioError* error);

std::unique_ptr<SampleSource> openWavSource(std::unique_ptr<ByteSource> bytes, AudioError* error);

} // namespace audio
