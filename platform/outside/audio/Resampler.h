#pragma once
// Stereo float frames from one rate to another through libsoxr (high quality).
#include "platform/outside/audio/AudioTypes.h"

#include <cstddef>
#include <memory>
#include <vector>

struct soxr;

namespace audio
{

class Resampler
{
public:
    static std::unique_ptr<Resampler> create(int inputRate, int outputRate, AudioError* error);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Takes `frames` input frames and appends the output they produce to `out`.
    bool process(const float* in, size_t frames, std::vector<float>& out);
    // After the last input: appends what is still held back.
    bool flush(std::vector<float>& out);
    const char* errorText() const { return error_ ? error_ : ""; }

private:
    explicit Resampler(soxr* handle, double ratio)
        : handle_(handle)
        , ratio_(ratio)
    {
    }
    soxr* handle_;
    double ratio_;
    const char* error_ = nullptr;

    bool run(const float* in, size_t frames, std::vector<float>& out);
};

} // namespace audio
