#include "engine/encode/SectorEncoder.h"

#include <cstring>

// Parity arithmetic runs on sixteen GF(2^8) symbols at a time (vector extensions of the
// compiler; plain scalar code where the target has no vector unit). The P code's 43
// columns and the Q code's 26 diagonals, each as two byte planes, are evaluated with
// Horner's rule: a = sum of the data symbols, b = sum of the symbols weighted with falling
// powers of alpha. For a vector of n symbols whose last two are parity, both the plain and
// the alpha-weighted sums vanish when
//   p0 = (a + alpha^2 * b) / (1 + alpha)   (position n-2)   and   p1 = a + p0.

namespace
{

constexpr uint32_t kEdcReflected = 0xD8018001u; // bit-reversed 0x8001801B
constexpr int kGfPolynomial = 0x11D; // x^8 + x^4 + x^3 + x^2 + 1

constexpr int kScramblerLength = 2340;
constexpr int kPRowBytes = 86; // 43 columns of 2-byte words
constexpr int kPRows = 24; // data rows; rows 24 and 25 hold the parity
constexpr int kPVectors = 6; // ceil(86 / 16)
constexpr int kQSteps = 43; // data words per diagonal
constexpr int kQLanes = 52; // 26 diagonals of 2-byte words
constexpr int kQVectors = 4; // ceil(52 / 16)

typedef uint8_t Symbols __attribute__((vector_size(16)));
typedef int8_t SignedSymbols __attribute__((vector_size(16)));
typedef uint16_t Words __attribute__((vector_size(16)));

inline Symbols loadSymbols(const uint8_t* p)
{
    Symbols v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline uint16_t loadWord(const uint8_t* p)
{
    uint16_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Sixteen symbols multiplied by alpha at once.
inline Symbols mulAlpha(Symbols x)
{
    const Symbols carry = (Symbols)((SignedSymbols)x < 0);
    return (x + x) ^ (carry & (kGfPolynomial & 0xFF));
}

inline uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Byte offset of row (j mod 26) of the word matrix, for j = m + i up to 42 + 25.
struct RowOffsets {
    int at[kQSteps + 26];
    constexpr RowOffsets()
        : at()
    {
        for (int j = 0; j < kQSteps + 26; ++j)
            at[j] = kPRowBytes * (j % 26);
    }
};
constexpr RowOffsets kRowOffsets;

} // namespace

struct SectorEncoder::Tables {
    uint8_t exp[512];
    uint8_t log[256];
    uint8_t mulAlpha2[256]; // x * alpha^2
    uint8_t divOnePlusAlpha[256]; // x / (1 + alpha)
    uint32_t edc[16][256]; // edc[0] is the byte-wise table; the others slice 16 bytes
    uint8_t scramble[SectorEncoder::kSectorSize]; // 12 zero bytes (sync), then the sequence

    Tables()
    {
        int x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[i] = uint8_t(x);
            exp[i + 255] = uint8_t(x);
            log[x] = uint8_t(i);
            x <<= 1;
            if (x & 0x100)
                x ^= kGfPolynomial;
        }
        exp[510] = exp[0];
        exp[511] = exp[1];
        log[0] = 0; // no logarithm of 0; never looked up for 0 below

        const int logOnePlusAlpha = log[1 ^ 2];
        for (int v = 0; v < 256; ++v) {
            mulAlpha2[v] = v ? exp[log[v] + 2] : 0;
            divOnePlusAlpha[v] = v ? exp[(log[v] + 255 - logOnePlusAlpha) % 255] : 0;
        }

        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i;
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 1) ? (r >> 1) ^ kEdcReflected : r >> 1;
            edc[0][i] = r;
        }
        for (int k = 1; k < 16; ++k)
            for (int i = 0; i < 256; ++i)
                edc[k][i] = (edc[k - 1][i] >> 8) ^ edc[0][edc[k - 1][i] & 0xFF];

        // ECMA-130 Annex B: x^15 + x + 1, preset to 1, least significant bit first.
        std::memset(scramble, 0, 12);
        uint32_t reg = 1;
        for (int i = 0; i < kScramblerLength; ++i) {
            uint8_t byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                byte |= uint8_t((reg & 1) << bit);
                const uint32_t feedback = (reg ^ (reg >> 1)) & 1;
                reg = (reg >> 1) | (feedback << 14);
            }
            scramble[12 + i] = byte;
        }
    }
};

const SectorEncoder::Tables& SectorEncoder::tables()
{
    static const Tables shared; // built once; initialisation of a local static is thread-safe
    return shared;
}

SectorEncoder::SectorEncoder()
    : tables_(&tables())
{
}

uint8_t SectorEncoder::headerBcd(int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value) & 0xFF;
    return uint8_t((v / 10) << 4 | v % 10);
}

uint32_t SectorEncoder::edc(const uint8_t* data, size_t length)
{
    const auto& t = tables().edc;
    uint32_t crc = 0;
    while (length >= 16) {
        const uint32_t w0 = crc ^ le32(data);
        const uint32_t w1 = le32(data + 4);
        const uint32_t w2 = le32(data + 8);
        const uint32_t w3 = le32(data + 12);
        crc = t[15][w0 & 0xFF] ^ t[14][(w0 >> 8) & 0xFF] ^ t[13][(w0 >> 16) & 0xFF] ^ t[12][w0 >> 24]
            ^ t[11][w1 & 0xFF] ^ t[10][(w1 >> 8) & 0xFF] ^ t[9][(w1 >> 16) & 0xFF] ^ t[8][w1 >> 24]
            ^ t[7][w2 & 0xFF] ^ t[6][(w2 >> 8) & 0xFF] ^ t[5][(w2 >> 16) & 0xFF] ^ t[4][w2 >> 24]
            ^ t[3][w3 & 0xFF] ^ t[2][(w3 >> 8) & 0xFF] ^ t[1][(w3 >> 16) & 0xFF] ^ t[0][w3 >> 24];
        data += 16;
        length -= 16;
    }
    while (length--)
        crc = (crc >> 8) ^ t[0][(crc ^ *data++) & 0xFF];
    return crc;
}

void SectorEncoder::writeSync(uint8_t* sector) const
{
    sector[0] = 0;
    std::memset(sector + 1, 0xFF, 10);
    sector[11] = 0;
}

void SectorEncoder::writeHeader(int32_t address, uint8_t mode, uint8_t* sector) const
{
    sector[12] = headerBcd(address / 4500);
    sector[13] = headerBcd((address / 75) % 60);
    sector[14] = headerBcd(address % 75);
    sector[15] = mode;
}

void SectorEncoder::writeEdc(const uint8_t* from, size_t length, uint8_t* at) const
{
    const uint32_t crc = edc(from, length);
    at[0] = uint8_t(crc);
    at[1] = uint8_t(crc >> 8);
    at[2] = uint8_t(crc >> 16);
    at[3] = uint8_t(crc >> 24);
}

// Final step of both codes: parity from the two sums, lane by lane.
void SectorEncoder::writeParity(const uint8_t* a, const uint8_t* b, int lanes, uint8_t* p0, uint8_t* p1) const
{
    const Tables& t = *tables_;
    for (int lane = 0; lane < lanes; ++lane) {
        const uint8_t parity = t.divOnePlusAlpha[a[lane] ^ t.mulAlpha2[b[lane]]];
        p0[lane] = parity;
        p1[lane] = a[lane] ^ parity;
    }
}

// P: 43 columns of 24 data words; column k holds the words 43j + k of bytes 12-2075, so
// row j of all columns is 86 consecutive bytes and the two parity rows follow at 2076.
void SectorEncoder::computeP(uint8_t* sector) const
{
    const uint8_t* base = sector + 12;
    Symbols a[kPVectors] = {};
    Symbols b[kPVectors] = {};
    for (int j = 0; j < kPRows; ++j) {
        const uint8_t* row = base + kPRowBytes * j;
        for (int v = 0; v < kPVectors; ++v) { // lanes 86-95 overhang into the next row: ignored
            const Symbols x = loadSymbols(row + 16 * v);
            a[v] ^= x;
            b[v] = mulAlpha(b[v]) ^ x;
        }
    }
    uint8_t sa[16 * kPVectors];
    uint8_t sb[16 * kPVectors];
    std::memcpy(sa, a, sizeof sa);
    std::memcpy(sb, b, sizeof sb);
    writeParity(sa, sb, kPRowBytes, sector + 2076, sector + 2162);
}

// Q: 26 diagonals over the 1118 words of data and P parity; diagonal i holds the words
// (44m + 43i) mod 1118 = 43 * ((m + i) mod 26) + m, that is row (m + i) mod 26 of column m.
void SectorEncoder::computeQ(uint8_t* sector) const
{
    const uint8_t* base = sector + 12;
    Symbols a[kQVectors] = {};
    Symbols b[kQVectors] = {};
    for (int m = 0; m < kQSteps; ++m) {
        const uint8_t* column = base + 2 * m;
        const int* row = kRowOffsets.at + m;
        auto w = [&](int i) { return loadWord(column + row[i]); };
        const Words x[kQVectors] = {
            { w(0), w(1), w(2), w(3), w(4), w(5), w(6), w(7) },
            { w(8), w(9), w(10), w(11), w(12), w(13), w(14), w(15) },
            { w(16), w(17), w(18), w(19), w(20), w(21), w(22), w(23) },
            { w(24), w(25), 0, 0, 0, 0, 0, 0 },
        };
        for (int v = 0; v < kQVectors; ++v) {
            const Symbols s = (Symbols)x[v];
            a[v] ^= s;
            b[v] = mulAlpha(b[v]) ^ s;
        }
    }
    uint8_t sa[16 * kQVectors];
    uint8_t sb[16 * kQVectors];
    std::memcpy(sa, a, sizeof sa);
    std::memcpy(sb, b, sizeof sb);
    writeParity(sa, sb, kQLanes, sector + 2248, sector + 2300);
}

void SectorEncoder::encodeMode0Sector(int32_t address, uint8_t* sector) const
{
    writeSync(sector);
    writeHeader(address, 0, sector);
    std::memset(sector + 16, 0, kSectorSize - 16);
}

void SectorEncoder::encodeMode1Sector(int32_t address, uint8_t* sector) const
{
    writeSync(sector);
    writeHeader(address, 1, sector);
    writeEdc(sector, 2064, sector + 2064);
    std::memset(sector + 2068, 0, 8);
    computeP(sector);
    computeQ(sector);
}

void SectorEncoder::encodeMode2Sector(int32_t address, uint8_t* sector) const
{
    writeSync(sector);
    writeHeader(address, 2, sector);
}

void SectorEncoder::encodeMode2Form1Sector(int32_t address, uint8_t* sector) const
{
    writeSync(sector);
    writeEdc(sector + 16, 2056, sector + 2072);
    std::memset(sector + 12, 0, 4); // the header lies outside the parity in mode 2
    computeP(sector);
    computeQ(sector);
    writeHeader(address, 2, sector);
}

void SectorEncoder::encodeMode2Form2Sector(int32_t address, uint8_t* sector) const
{
    writeSync(sector);
    writeEdc(sector + 16, 2332, sector + 2348);
    writeHeader(address, 2, sector);
}

void SectorEncoder::scrambleSector(uint8_t* sector) const
{
    const uint8_t* s = tables_->scramble;
    for (int off = 0; off < kSectorSize; off += 16) {
        Words x;
        Words mask;
        std::memcpy(&x, sector + off, sizeof x);
        std::memcpy(&mask, s + off, sizeof mask);
        x ^= mask;
        x = (x << 8) | (x >> 8); // exchange the bytes of every pair, whatever the byte order
        std::memcpy(sector + off, &x, sizeof x);
    }
}
