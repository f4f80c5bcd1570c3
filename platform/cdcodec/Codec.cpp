/*
 * Turns block numbers, user data and codes into the byte layouts found on a CD, and reads them
 * back: sector addresses, framed 2352-byte data sectors and the 96-byte sub-channel form. The
 * functions work in place on buffers the caller owns and do not check their sizes. Address
 * conversion feeds both the sector header and the Q times. A sector is completed in a fixed order,
 * header, EDC, then ECC, because the later parts cover the earlier ones, and a Q frame likewise
 * gets its CRC last. The only shared state is a few lookup tables, built on first use and
 * read-only afterwards.
 */
#include "platform/cdcodec/Codec.h"

#include <array>
#include <cstring>

namespace cdcodec
{

namespace
{

// EDC: CRC-32 with polynomial x^32 + x^31 + x^16 + x^15 + x^4 + x^3 + x + 1, bit-reversed.
const std::array<uint32_t, 256>& edcTable()
{
    // Built on the first call; C++ initializes a function-local static once even when threads race
    // for it, so callers need no lock.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t {};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i;
            for (int b = 0; b < 8; ++b)
                r = (r >> 1) ^ ((r & 1) ? 0xD8018001u : 0);
            t[i] = r;
        }
        return t;
    }();
    return table;
}

// GF(2^8) with x^8 + x^4 + x^3 + x^2 + 1 for the Reed-Solomon parity of ECC.
struct Galois {
    // Holds the powers of 2 twice over, so a sum of two logarithms can be used as an index without
    // a modulo by 255. The largest index is 254 + 254 = 508 in mul and 254 + 255 = 509 in div.
    uint8_t exp[512];
    uint8_t log[256];
    Galois()
    {
        int x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[i] = static_cast<uint8_t>(x);
            log[x] = static_cast<uint8_t>(i);
            x <<= 1;
            if (x & 0x100)
                x ^= 0x11D;
        }
        for (int i = 255; i < 512; ++i)
            exp[i] = exp[i - 255];
        // Zero has no logarithm, so this entry only fills the slot. mul tests both operands for
        // zero and div tests its dividend; the divisor of div must not be zero.
        log[0] = 0;
    }
    uint8_t mul(uint8_t a, uint8_t b) const { return (a && b) ? exp[log[a] + log[b]] : 0; }
    uint8_t div(uint8_t a, uint8_t b) const { return a ? exp[log[a] + 255 - log[b]] : 0; }
};
const Galois& gf()
{
    static const Galois g;
    return g;
}

// Parity pair (p0, p1) of a code word of n data symbols such that
// sum d_i + p0 + p1 = 0 and sum d_i a^(n+1-i) + p0 a + p1 = 0 (the CD-ROM P and Q codes).
void parity(const uint8_t* const* symbols, int n, uint8_t& p0, uint8_t& p1)
{
    const Galois& g = gf();
    uint8_t s0 = 0, s1 = 0;
    // With n = 24 the first symbol is weighted a^25 and the last a^2, which leaves a^1 for p0 and
    // a^0 for p1. Addition in this field is XOR, so subtraction is the same operation.
    for (int i = 0; i < n; ++i) {
        uint8_t d = *symbols[i];
        s0 ^= d;
        s1 ^= g.mul(d, g.exp[(n + 1 - i) % 255]);
    }
    // p0 + p1 = s0, a p0 + p1 = s1  =>  p0 = (s0 + s1) / (1 + a)
    p0 = g.div(s0 ^ s1, 1 ^ 2);
    p1 = s0 ^ p0;
}

// ECC over bytes 12-2075 (the header through EDC) into 2076-2351.
void computeEcc(uint8_t* sector)
{
    // The covered bytes form 24 rows of 43 words. P becomes rows 24 and 25 (sector bytes
    // 2076-2247). Q then runs over all 26 rows, P included, so P must be finished first; Q fills
    // bytes 2248-2351.
    uint8_t* base = sector + 12;
    // P parity: 43 columns (of 16-bit words, each byte plane separately) of 24 rows.
    for (int plane = 0; plane < 2; ++plane) {
        for (int col = 0; col < 43; ++col) {
            const uint8_t* symbols[24];
            for (int row = 0; row < 24; ++row)
                symbols[row] = base + 2 * (43 * row + col) + plane;
            uint8_t p0, p1;
            parity(symbols, 24, p0, p1);
            base[2 * (43 * 24 + col) + plane] = p0;
            base[2 * (43 * 25 + col) + plane] = p1;
        }
    }
    // Q parity: 26 diagonals of 43 words.
    for (int plane = 0; plane < 2; ++plane) {
        for (int diag = 0; diag < 26; ++diag) {
            // Each step goes one row down and one word to the right, wrapping at 26 * 43 = 1118
            // words. On diagonal 0, k = 1 is word 44 (row 1, column 1) and k = 26 is 1144 - 1118 =
            // word 26 (row 0, column 26).
            const uint8_t* symbols[43];
            for (int k = 0; k < 43; ++k)
                symbols[k] = base + 2 * ((44 * k + 43 * diag) % 1118) + plane;
            uint8_t q0, q1;
            parity(symbols, 43, q0, q1);
            base[2 * (1118 + diag) + plane] = q0;
            base[2 * (1118 + 26 + diag) + plane] = q1;
        }
    }
}

void putEdc(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}

uint32_t getEdc(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// Works from the most significant bit down, the opposite of the EDC table, so crc16 must index it
// with the top byte of the register.
const uint16_t* crcTable()
{
    static uint16_t table[256];
    static bool made = [] {
        for (int i = 0; i < 256; ++i) {
            uint16_t r = static_cast<uint16_t>(i << 8);
            for (int b = 0; b < 8; ++b)
                r = static_cast<uint16_t>((r & 0x8000) ? (r << 1) ^ 0x1021 : r << 1);
            table[i] = r;
        }
        return true;
    }();
    (void)made;
    return table;
}

// The scrambler's mask for bytes 12-2351: x^15 + x + 1 from 1, least significant bit first.
const std::array<uint8_t, kRawBlock - 12>& scramblerMask()
{
    static const std::array<uint8_t, kRawBlock - 12> mask = [] {
        std::array<uint8_t, kRawBlock - 12> m {};
        // Bit 0 is the output, and bit 0 XOR bit 1 re-enters at bit 14. Starting from 1 the first
        // mask byte is 0x01; the bit fed back then needs 14 shifts to reach the output, which
        // makes the second byte 0x80.
        uint16_t reg = 0x0001;
        for (uint8_t& byte : m) {
            for (int bit = 0; bit < 8; ++bit) {
                byte = static_cast<uint8_t>(byte | (reg & 1) << bit);
                const uint16_t feedback = (reg ^ (reg >> 1)) & 1;
                reg = static_cast<uint16_t>(reg >> 1 | feedback << 14);
            }
        }
        return m;
    }();
    return mask;
}

// A is 17 and Z is 42, so every code fits in six bits. Lower case counts as upper case, and other
// characters become 0, which reads back as the digit 0.
int isrcCode(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 17;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 17;
    return 0;
}

char isrcChar(int code)
{
    if (code >= 0 && code <= 9)
        return static_cast<char>('0' + code);
    if (code >= 17 && code <= 42)
        return static_cast<char>('A' + code - 17);
    return '0';
}

} // namespace

// LBA -151 becomes 449999, the time 99:59:74. Going back, counts from 405000 (90:00:00) up are
// negative addresses, so the two functions are inverse only for LBA -45150 to 404849.
int lbaToCount(int lba)
{
    return lba >= -150 ? lba + 150 : lba + 450150;
}

int countToLba(int count)
{
    return count >= 90 * 4500 ? count - 450150 : count - 150;
}

void lbaToMsf(int lba, uint8_t& minute, uint8_t& second, uint8_t& frame)
{
    int count = lbaToCount(lba);
    // Addresses below -450150 have no time and are shown as 00:00:00.
    if (count < 0)
        count = 0;
    minute = static_cast<uint8_t>(count / 4500);
    second = static_cast<uint8_t>(count / 75 % 60);
    frame = static_cast<uint8_t>(count % 75);
}

int msfToLba(int minute, int second, int frame)
{
    return countToLba(minute * 4500 + second * 75 + frame);
}

void writeSyncAndHeader(uint8_t* sector, int lba, int mode)
{
    sector[0] = 0;
    std::memset(sector + 1, 0xFF, 10);
    sector[11] = 0;
    uint8_t m, s, f;
    lbaToMsf(lba, m, s, f);
    sector[12] = toBcd(m);
    sector[13] = toBcd(s);
    sector[14] = toBcd(f);
    sector[15] = static_cast<uint8_t>(mode);
}

// The register starts at 0 and is not inverted at the end, so data that is all zero has an EDC of
// 0.
uint32_t edc(const uint8_t* data, size_t length)
{
    const auto& t = edcTable();
    uint32_t r = 0;
    for (size_t i = 0; i < length; ++i)
        r = (r >> 8) ^ t[(r ^ data[i]) & 0xFF];
    return r;
}

void completeMode1(uint8_t* sector, int lba)
{
    // The EDC covers bytes 0-2063 and so needs the header in place, and the ECC covers the EDC and
    // the eight zero bytes after it. Any other order yields check bytes that do not match.
    writeSyncAndHeader(sector, lba, 1);
    putEdc(sector + 2064, edc(sector, 2064));
    std::memset(sector + 2068, 0, 8);
    computeEcc(sector);
}

void completeMode2Xa(uint8_t* sector, int lba)
{
    writeSyncAndHeader(sector, lba, 2);
    // Form 2 gives the room of the ECC to user data: its EDC covers bytes 16-2347 and sits at the
    // very end. The EDC of form 1 covers bytes 16-2071. Both leave out the header.
    bool form2 = sector[18] & 0x20;
    if (form2) {
        putEdc(sector + 2348, edc(sector + 16, 2332));
        return;
    }
    putEdc(sector + 2072, edc(sector + 16, 2056));
    // ECC of form 1 is computed with a zero header.
    uint8_t header[4];
    std::memcpy(header, sector + 12, 4);
    std::memset(sector + 12, 0, 4);
    computeEcc(sector);
    std::memcpy(sector + 12, header, 4);
}

bool edcValid(const uint8_t* sector)
{
    // The mode byte is read as it stands, so a scrambled sector must go through
    // unscrambleDataSector first. A form 2 EDC of zero means none was recorded and passes, and so
    // does a mode without an EDC.
    switch (sector[15]) {
    case 1:
        return getEdc(sector + 2064) == edc(sector, 2064);
    case 2:
        if (sector[18] & 0x20)
            return getEdc(sector + 2348) == 0 || getEdc(sector + 2348) == edc(sector + 16, 2332);
        return getEdc(sector + 2072) == edc(sector + 16, 2056);
    default:
        return true;
    }
}

bool unscrambleDataSector(uint8_t* sector)
{
    static const uint8_t sync[12]
        = { 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00 };
    if (std::memcmp(sector, sync, sizeof sync) != 0)
        return false;
    const auto& mask = scramblerMask();
    // XOR with the mask is its own inverse, so a second call on the same sector scrambles it
    // again.
    for (size_t i = 0; i < mask.size(); ++i)
        sector[12 + i] ^= mask[i];
    return true;
}

uint16_t crc16(const uint8_t* data, size_t length)
{
    const uint16_t* t = crcTable();
    uint16_t r = 0;
    for (size_t i = 0; i < length; ++i)
        r = static_cast<uint16_t>(t[(r >> 8) ^ data[i]] ^ (r << 8));
    return r;
}

void putQ(uint8_t* pw, const uint8_t q[12])
{
    // The most significant bit of q[0] goes to pw[0] and the least significant bit of q[11] to
    // pw[95]. Only bit 6 changes, so P and R-W keep their values.
    for (int i = 0; i < 96; ++i) {
        bool bit = q[i / 8] & (0x80 >> (i % 8));
        pw[i] = static_cast<uint8_t>((pw[i] & ~0x40) | (bit ? 0x40 : 0));
    }
}

void getQ(const uint8_t* pw, uint8_t q[12])
{
    std::memset(q, 0, 12);
    for (int i = 0; i < 96; ++i)
        if (pw[i] & 0x40)
            q[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
}

void putP(uint8_t* pw, bool on)
{
    for (int i = 0; i < 96; ++i)
        pw[i] = static_cast<uint8_t>((pw[i] & 0x7F) | (on ? 0x80 : 0));
}

void finishQ(uint8_t q[12])
{
    uint16_t c = crc16(q, 10);
    q[10] = static_cast<uint8_t>(~(c >> 8));
    q[11] = static_cast<uint8_t>(~c);
}

bool qCrcValid(const uint8_t q[12])
{
    // Because the CRC is stored inverted, a Q frame of twelve zero bytes is invalid: its CRC is 0
    // and would have to be stored as FF FF.
    uint16_t c = crc16(q, 10);
    return q[10] == static_cast<uint8_t>(~(c >> 8)) && q[11] == static_cast<uint8_t>(~c);
}

void encodeIsrc(const std::string& isrc, uint8_t* q)
{
    std::string s = isrc;
    // Short codes are padded with the digit 0 and long ones cut, so the fixed indexes below stay
    // in range.
    s.resize(12, '0');
    int c[5];
    for (int i = 0; i < 5; ++i)
        c[i] = isrcCode(s[i]);
    // Five six-bit codes fill 30 bits, followed by two zero bits. For "US" the codes are 37 and
    // 35, so the first byte is 37 * 4 + 2 = 0x96. The seven digits follow as BCD, with the last
    // low nibble zero.
    q[0] = static_cast<uint8_t>(c[0] << 2 | c[1] >> 4);
    q[1] = static_cast<uint8_t>(c[1] << 4 | c[2] >> 2);
    q[2] = static_cast<uint8_t>(c[2] << 6 | c[3]);
    q[3] = static_cast<uint8_t>(c[4] << 2);
    for (int i = 0; i < 4; ++i) {
        int hi = s[5 + 2 * i] & 0x0F;
        int lo = 5 + 2 * i + 1 < 12 ? s[5 + 2 * i + 1] & 0x0F : 0;
        q[4 + i] = static_cast<uint8_t>(hi << 4 | lo);
    }
}

std::string decodeIsrc(const uint8_t* q)
{
    std::string s;
    s += isrcChar(q[0] >> 2);
    s += isrcChar((q[0] & 0x03) << 4 | q[1] >> 4);
    s += isrcChar((q[1] & 0x0F) << 2 | q[2] >> 6);
    s += isrcChar(q[2] & 0x3F);
    s += isrcChar(q[3] >> 2);
    for (int i = 0; i < 7; ++i) {
        int nibble = (i % 2 == 0) ? q[4 + i / 2] >> 4 : q[4 + i / 2] & 0x0F;
        // The modulo keeps the result a digit even when a damaged frame holds a nibble above 9; 12
        // becomes 2.
        s += static_cast<char>('0' + (nibble % 10));
    }
    return s;
}

void encodeCatalog(const std::string& mcn, uint8_t* q)
{
    std::string s = mcn;
    s.resize(13, '0');
    for (int i = 0; i < 7; ++i) {
        int hi = s[2 * i] & 0x0F;
        int lo = 2 * i + 1 < 13 ? s[2 * i + 1] & 0x0F : 0;
        q[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
}

std::string decodeCatalog(const uint8_t* q)
{
    std::string s;
    for (int i = 0; i < 13; ++i) {
        int nibble = (i % 2 == 0) ? q[i / 2] >> 4 : q[i / 2] & 0x0F;
        s += static_cast<char>('0' + (nibble % 10));
    }
    return s;
}

void positionQ(int control, int number, int index, int start, int lba, uint8_t q[12])
{
    std::memset(q, 0, 12);
    // In the pre-gap (index 0) the relative time counts down to the track start, so it stays
    // positive. With start 1000 and LBA 925 it is 75 blocks, 00:01:00, while the absolute time is
    // 00:14:25.
    const int rel = index == 0 ? start - lba : lba - start;
    uint8_t am, as, af;
    lbaToMsf(lba, am, as, af);
    q[0] = uint8_t(control << 4 | 1);
    q[1] = toBcd(number);
    q[2] = toBcd(index);
    q[3] = toBcd(rel / 4500);
    q[4] = toBcd(rel / 75 % 60);
    q[5] = toBcd(rel % 75);
    q[7] = toBcd(am);
    q[8] = toBcd(as);
    q[9] = toBcd(af);
    finishQ(q);
}

bool bcdTime(const uint8_t* msf, int& lba)
{
    if (!isBcd(msf[0]) || !isBcd(msf[1]) || !isBcd(msf[2]))
        return false;
    const int m = fromBcd(msf[0]), s = fromBcd(msf[1]), f = fromBcd(msf[2]);
    if (s > 59 || f > 74)
        return false;
    // The output is written only on success. Minutes from 90 up give negative addresses, as in
    // countToLba.
    lba = msfToLba(m, s, f);
    return true;
}

void putBcdMsf(uint8_t* p, int lba)
{
    uint8_t m, s, f;
    lbaToMsf(lba, m, s, f);
    p[0] = toBcd(m);
    p[1] = toBcd(s);
    p[2] = toBcd(f);
}

void packFromSymbols(const uint8_t* symbols, uint8_t* pack)
{
    // Four symbols of six bits make three bytes. The masks drop the two upper bits, so P-W bytes
    // that still carry P and Q can be passed in directly.
    for (int i = 0; i < 6; ++i) {
        const uint32_t v = uint32_t(symbols[4 * i] & 0x3F) << 18 | uint32_t(symbols[4 * i + 1] & 0x3F) << 12
            | uint32_t(symbols[4 * i + 2] & 0x3F) << 6 | (symbols[4 * i + 3] & 0x3F);
        pack[3 * i] = uint8_t(v >> 16);
        pack[3 * i + 1] = uint8_t(v >> 8);
        pack[3 * i + 2] = uint8_t(v);
    }
}

bool packCrcValid(const uint8_t* pack)
{
    const uint16_t crc = crc16(pack, 16);
    return pack[16] == uint8_t(~(crc >> 8)) && pack[17] == uint8_t(~crc);
}

} // namespace cdcodec
