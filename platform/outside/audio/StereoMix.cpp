#include "platform/outside/audio/StereoMix.h"

#include <cmath>

namespace audio
{

namespace
{

// Speaker positions of WAVE_FORMAT_EXTENSIBLE, bit by bit: where each one goes.
enum class Side { Left, Right, Centre, None };
struct Speaker {
    Side side;
    bool front; // full weight; others at -3 dB
};
constexpr Speaker kSpeakers[18] = {
    { Side::Left, true }, // front left
    { Side::Right, true }, // front right
    { Side::Centre, false }, // front centre
    { Side::None, false }, // LFE
    { Side::Left, false }, // back left
    { Side::Right, false }, // back right
    { Side::Left, false }, // front left of centre
    { Side::Right, false }, // front right of centre
    { Side::Centre, false }, // back centre
    { Side::Left, false }, // side left
    { Side::Right, false }, // side right
    { Side::Centre, false }, // top centre
    { Side::Left, false }, // top front left
    { Side::Centre, false }, // top front centre
    { Side::Right, false }, // top front right
    { Side::Left, false }, // top back left
    { Side::Centre, false }, // top back centre
    { Side::Right, false }, // top back right
};

} // namespace

StereoMix::StereoMix(int channels, uint32_t mask)
    : channels_(channels)
    , coefficients_(size_t(2 * channels), 0.0f)
{
    if (channels == 1) {
        coefficients_ = { 1.0f, 1.0f };
        return;
    }
    const float minus3dB = float(M_SQRT1_2);
    int c = 0;
    for (int bit = 0; bit < 32 && c < channels; ++bit) {
        if (!(mask & (1u << bit)))
            continue;
        Speaker s = bit < 18 ? kSpeakers[bit] : Speaker { Side::Centre, false };
        float weight = s.front ? 1.0f : minus3dB;
        if (s.side == Side::Left || s.side == Side::Centre)
            coefficients_[size_t(c)] = weight;
        if (s.side == Side::Right || s.side == Side::Centre)
            coefficients_[size_t(channels + c)] = weight;
        ++c;
    }
    for (int side = 0; side < 2; ++side) {
        float sum = 0;
        for (int i = 0; i < channels; ++i)
            sum += coefficients_[size_t(side * channels + i)];
        if (sum > 1.0f)
            for (int i = 0; i < channels; ++i)
                coefficients_[size_t(side * channels + i)] /= sum;
    }
}

void StereoMix::mix(const float* in, size_t frames, float* out) const
{
    if (channels_ == 2) {
        for (size_t i = 0; i < 2 * frames; ++i)
            out[i] = in[i];
        return;
    }
    const float* left = coefficients_.data();
    const float* right = left + channels_;
    for (size_t f = 0; f < frames; ++f) {
        const float* frame = in + f * size_t(channels_);
        float l = 0, r = 0;
        for (int c = 0; c < channels_; ++c) {
            l += left[c] * frame[c];
            r += right[c] * frame[c];
        }
        out[2 * f] = l;
        out[2 * f + 1] = r;
    }
}

} // namespace audio
