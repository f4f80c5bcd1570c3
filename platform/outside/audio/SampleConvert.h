#pragma once
// Float samples to 16-bit integers: scaled by 32768, rounded to nearest, clipped.
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace audio
{

// Not-a-number becomes silence and infinities full scale, so later arithmetic stays defined.
inline float finiteSample(float v)
{
    if (std::isnan(v))
        return 0.0f;
    if (std::isinf(v))
        return v > 0 ? 1.0f : -1.0f;
    return v;
}

inline int16_t floatToInt16(float v)
{
    float scaled = v * 32768.0f;
    if (!(scaled < 32767.0f))
        return scaled != scaled ? 0 : 32767;
    if (!(scaled > -32768.0f))
        return -32768;
    return int16_t(std::lrint(scaled));
}

inline void floatToInt16(const float* in, size_t count, int16_t* out)
{
    for (size_t i = 0; i < count; ++i)
        out[i] = floatToInt16(in[i]);
}

} // namespace audio
