#pragma once
// Little-endian fields of the picture formats, read from and written to byte buffers.
#include <cstdint>
#include <string>

namespace image_bytes
{

inline uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

inline uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void putLe16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

inline void putLe32(uint8_t* p, uint32_t v)
{
    putLe16(p, v);
    putLe16(p + 2, v >> 16);
}

// Appending forms, for encoders that build a header in a string.
inline void appendLe16(std::string& out, uint32_t v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

inline void appendLe32(std::string& out, uint32_t v)
{
    appendLe16(out, v);
    appendLe16(out, v >> 16);
}

} // namespace image_bytes
