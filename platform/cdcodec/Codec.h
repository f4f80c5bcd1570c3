#pragma once
// What a CD drive computes itself: MSF addresses, CD-ROM sector framing with EDC and the
// P and Q parity of ECC, the P-Q sub-channel with its CRC, and the 96-byte P-W form in
// which the simulated drives store sub-channel data (byte k carries P in bit 7, Q in bit 6
// and R-W in bits 5-0 of symbol k). The simulated drives and the imager share it.
#include <cstdint>
#include <string>

namespace cdcodec
{

constexpr int kRawBlock = 2352;
constexpr int kSubBlock = 96;

// Absolute block count of a logical block address (LBA + 150; addresses before -150 wrap
// to the lead-in times at 90:00:00 and above) and back.
int lbaToCount(int lba);
int countToLba(int count);
void lbaToMsf(int lba, uint8_t& minute, uint8_t& second, uint8_t& frame);
int msfToLba(int minute, int second, int frame);
inline uint8_t toBcd(int v)
{
    return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}
inline int fromBcd(uint8_t b)
{
    return (b >> 4) * 10 + (b & 0x0F);
}
inline bool isBcd(uint8_t b)
{
    return (b & 0x0F) <= 9 && b < 0xA0;
}

// Sector framing. `sector` is 2352 bytes.
void writeSyncAndHeader(uint8_t* sector, int lba, int mode);
// Mode 1: user data at 16 (2048 bytes) already in place; writes EDC and ECC.
void completeMode1(uint8_t* sector, int lba);
// Mode 2 XA: sub-header at 16 and data in place; form from the sub-header (bit 5 of byte 18);
// writes EDC (and ECC for form 1). The header is left as it is for ECC and restored.
void completeMode2Xa(uint8_t* sector, int lba);
uint32_t edc(const uint8_t* data, size_t length);
// True when the sector's EDC matches (mode 1 and mode 2 form 1/2; formless mode 2 has none).
bool edcValid(const uint8_t* sector);
// A data sector as it lies on the disc is scrambled (bytes 12-2351, ECMA-130 annex B); hosts
// that write data as audio blocks send it so. Undoes the scrambling of a sector that starts
// with the sync pattern and tells whether it did.
bool unscrambleDataSector(uint8_t* sector);

// Sub-channel.
uint16_t crc16(const uint8_t* data, size_t length); // CRC-16-CCITT, register 0
// Q channel of 12 bytes (Q0-Q9 and the CRC, stored inverted as on the disc) into/out of P-W.
void putQ(uint8_t* pw, const uint8_t q[12]);
void getQ(const uint8_t* pw, uint8_t q[12]);
void putP(uint8_t* pw, bool on);
// Q0-Q9 with a freshly computed CRC (inverted) into q[10..11].
void finishQ(uint8_t q[12]);
bool qCrcValid(const uint8_t q[12]);
// Q of a block in the program area (ADR 1), CRC included; `start` is the track's index 1.
void positionQ(int control, int number, int index, int start, int lba, uint8_t q[12]);

// BCD times: false when a byte is not BCD or the time is out of range.
bool bcdTime(const uint8_t* msf, int& lba);
void putBcdMsf(uint8_t* p, int lba);

// CD-TEXT: an 18-byte pack from 24 six-bit symbols, and its CRC.
void packFromSymbols(const uint8_t* symbols, uint8_t* pack);
bool packCrcValid(const uint8_t* pack);

// ISRC (12 characters) and catalog (13 digits) in Q1-Q8 / Q1-Q7.
void encodeIsrc(const std::string& isrc, uint8_t* q1);
std::string decodeIsrc(const uint8_t* q1);
void encodeCatalog(const std::string& mcn, uint8_t* q1);
std::string decodeCatalog(const uint8_t* q1);

} // namespace cdcodec
