#pragma once
// Builds WAVE files chunk by chunk for the track data tests.
#include <cstdint>
#include <string>

namespace wave_test
{

inline std::string le32(uint32_t v)
{
    return std::string { char(v), char(v >> 8), char(v >> 16), char(v >> 24) };
}

inline std::string le16(uint16_t v)
{
    return std::string { char(v), char(v >> 8) };
}

inline std::string chunk(const std::string& name, const std::string& body, uint32_t declared = UINT32_MAX)
{
    std::string c = name + le32(declared == UINT32_MAX ? uint32_t(body.size()) : declared) + body;
    if (body.size() % 2)
        c += '\0';
    return c;
}

inline std::string fmt(uint16_t format = 1, uint16_t channels = 2, uint32_t rate = 44100, uint16_t bits = 16)
{
    return chunk("fmt ",
        le16(format) + le16(channels) + le32(rate) + le32(rate * channels * bits / 8)
            + le16(channels * bits / 8) + le16(bits));
}

inline std::string riff(const std::string& chunks)
{
    return "RIFF" + le32(uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

// `samples` stereo samples; sample i holds left = i, right = ~i, little-endian.
inline std::string pcm(uint32_t samples)
{
    std::string s;
    for (uint32_t i = 0; i < samples; ++i)
        s += le16(uint16_t(i)) + le16(uint16_t(~i));
    return s;
}

} // namespace wave_test
