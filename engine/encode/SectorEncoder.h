#pragma once
// Completes raw 2352-byte CD-ROM sectors (ECMA-130 layout): sync pattern, header, EDC,
// the P and Q parity of the Reed-Solomon product code, and scrambling.
//
// The encoder holds no state of its own; all encoders share tables that the first
// construction builds (thread-safely) and that are only read afterwards, so encoders may
// run on any number of threads at once. Nothing here allocates.
#include <cstddef>
#include <cstdint>

class SectorEncoder
{
public:
    static constexpr int kSectorSize = 2352;

    SectorEncoder();
    virtual ~SectorEncoder() = default;

    // `address` is the sector's absolute address (logical block address + 150); `sector`
    // is a 2352-byte buffer changed in place.

    // Sync, header with mode 0, bytes 16-2351 zero.
    void encodeMode0Sector(int32_t address, uint8_t* sector) const;
    // Takes 2048 user bytes at 16: sync, header, EDC, zero bytes 2068-2075, P and Q parity.
    void encodeMode1Sector(int32_t address, uint8_t* sector) const;
    // Takes 2336 user bytes at 16: sync and header with mode 2, nothing else.
    void encodeMode2Sector(int32_t address, uint8_t* sector) const;
    // Takes the sub-header at 16 and 2048 user bytes at 24: sync, EDC over 16-2071, P and
    // Q parity computed with a zero header, then the header with mode 2.
    void encodeMode2Form1Sector(int32_t address, uint8_t* sector) const;
    // Takes the sub-header at 16 and 2324 user bytes at 24: sync, EDC over 16-2347, header.
    void encodeMode2Form2Sector(int32_t address, uint8_t* sector) const;
    // Scrambles bytes 12-2351 and exchanges the two bytes of every pair (sync included):
    // the byte order drivers take for full raw sectors.
    void scrambleSector(uint8_t* sector) const;

    // The ECMA-130 EDC (CRC-32, polynomial 0x8001801B, reflected, start 0, no inversion).
    static uint32_t edc(const uint8_t* data, size_t length);
    // BCD byte of the low 8 bits of `value`, as the header stores it.
    static uint8_t headerBcd(int32_t value);

private:
    struct Tables;
    static const Tables& tables();

    void writeSync(uint8_t* sector) const;
    void writeHeader(int32_t address, uint8_t mode, uint8_t* sector) const;
    void writeEdc(const uint8_t* from, size_t length, uint8_t* at) const;
    void writeParity(const uint8_t* a, const uint8_t* b, int lanes, uint8_t* p0, uint8_t* p1) const;
    void computeP(uint8_t* sector) const;
    void computeQ(uint8_t* sector) const;

    const Tables* tables_;
};
