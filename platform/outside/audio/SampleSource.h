#pragma once
// A decoded stream of interleaved sample frames at the file's own rate and channel count, as
// floats in [-1, 1] or, for integer WAVE data, as the 16 most significant bits of each sample.
#include "platform/outside/audio/AudioTypes.h"

#include <cstddef>
#include <cstdint>

namespace audio
{

class SampleSource
{
public:
    virtual ~SampleSource() = default;
    const AudioSourceInfo& info() const { return info_; }
    // Up to `frames` frames: the number delivered, 0 at the end, -1 on failure (error() says
    // why). The end comes exactly after info().frames frames; a stream that ends early or runs
    // on is a Decode failure.
    virtual int64_t readFloat(float* out, size_t frames) = 0;
    // Only where hasInt16() says so.
    virtual bool hasInt16() const { return false; }
    // Asks for 16-bit integer samples before the first read, where the source can give them
    // (MP3 decodes straight to them); whether it does.
    virtual bool useInt16() { return hasInt16(); }
    virtual int64_t readInt16(int16_t*, size_t) { return fail(AudioFailure::Output, "no integer samples"); }
    const AudioError& error() const { return error_; }

protected:
    AudioSourceInfo info_;
    AudioError error_;

    int64_t fail(AudioFailure kind, std::string message)
    {
        failWith(&error_, kind, std::move(message));
        return -1;
    }
};

} // namespace audio
