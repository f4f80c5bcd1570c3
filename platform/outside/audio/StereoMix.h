#pragma once
// Any channel layout to stereo, on float frames. Mono is doubled, stereo passes; more
// channels are folded by speaker position: left-side speakers to the left, right-side to the
// right, centre ones to both at -3 dB, side and back ones at -3 dB, the LFE left out; each
// output is then scaled by the sum of its coefficients so that full-scale inputs cannot clip.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace audio
{

class StereoMix
{
public:
    // `mask`: one bit per channel in WAVE_FORMAT_EXTENSIBLE order (front left = bit 0).
    StereoMix(int channels, uint32_t mask);
    // Coefficient of input channel `c` in output `side` (0 left, 1 right).
    float coefficient(int side, int c) const { return coefficients_[size_t(side * channels_ + c)]; }
    void mix(const float* in, size_t frames, float* out) const;

private:
    int channels_;
    std::vector<float> coefficients_;
};

} // namespace audio
