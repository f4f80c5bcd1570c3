#pragma once
// Big-endian numbers in SCSI command blocks, mode pages and command data.
#include <cstdint>

inline void putBigEndian16(unsigned char* at, long value)
{
    at[0] = static_cast<unsigned char>(value >> 8);
    at[1] = static_cast<unsigned char>(value);
}

inline void putBigEndian32(unsigned char* at, long value)
{
    at[0] = static_cast<unsigned char>(value >> 24);
    at[1] = static_cast<unsigned char>(value >> 16);
    at[2] = static_cast<unsigned char>(value >> 8);
    at[3] = static_cast<unsigned char>(value);
}

inline long getBigEndian16(const unsigned char* at)
{
    return long(at[0]) << 8 | at[1];
}

// As a signed 32-bit value: addresses before the program area are two's complement.
inline long getBigEndian32(const unsigned char* at)
{
    return long(int32_t(uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3]));
}
