#pragma once
// Small helpers of the MMC command set: big-endian fields and answering.
#include "platform/aspi/AspiTarget.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace aspi::sim
{

inline uint32_t be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline int be24(const uint8_t* p)
{
    return int(p[0]) << 16 | int(p[1]) << 8 | p[2];
}
inline int be16(const uint8_t* p)
{
    return int(p[0]) << 8 | p[1];
}
inline void put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
inline void put24(uint8_t* p, int v)
{
    p[0] = uint8_t(v >> 16);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v);
}
inline void put16(uint8_t* p, int v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

// Copies an answer into the host's buffer, at most the allocation length and the buffer.
inline void answer(ScsiCommand& c, const std::vector<uint8_t>& data, size_t allocation)
{
    size_t n = std::min<size_t>({ data.size(), allocation, c.dataLength });
    if (c.direction == ScsiCommand::In && n > 0)
        std::memcpy(c.data, data.data(), n);
    c.residual = c.dataLength - static_cast<uint32_t>(n);
}

// CHECK CONDITION with the information field (valid) set to `info`.
inline void checkWithInfo(ScsiCommand& c, uint8_t key, uint8_t asc, uint8_t ascq, int info)
{
    c.setCheckCondition(key, asc, ascq);
    c.sense[0] |= 0x80;
    put32(c.sense + 3, static_cast<uint32_t>(info));
}

// ILLEGAL REQUEST, INVALID FIELD IN CDB with the field pointer at `byte`.
inline void invalidField(ScsiCommand& c, int byte)
{
    c.setCheckCondition(0x05, 0x24, 0x00);
    c.sense[15] = 0xC0; // SKSV, command
    put16(c.sense + 16, byte);
}

} // namespace aspi::sim
