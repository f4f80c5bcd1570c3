/*
 * Encodes 2352-byte CD sectors in place and checks them against separately written arithmetic:
 * bitwise field multiplication for the parity, a bitwise EDC and a shift register for the
 * scrambler. Buffers are mostly filled with seeded random bytes first, so that a field the encoder
 * leaves unwritten shows up. The encode calls keep the payload found in the buffer, except for
 * Mode 0, and add header, EDC and parity as the mode requires. The last test rebuilds stored
 * sectors from their payload and compares them whole.
 */
#include "engine/encode/SectorEncoder.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

using Sector = std::array<uint8_t, 2352>;

// GF(2^8) with x^8 + x^4 + x^3 + x^2 + 1, multiplied bit by bit: independent of the
// encoder's tables.
uint8_t gfMul(uint8_t a, uint8_t b)
{
    // x is wider than a byte so that the bit shifted out at the top stays visible and triggers the
    // reduction. For 0x80 times 2, x becomes 0x100 and then 0x100 ^ 0x11D = 0x1D, the product.
    unsigned r = 0, x = a;
    for (; b; b >>= 1) {
        if (b & 1)
            r ^= x;
        x <<= 1;
        if (x & 0x100)
            x ^= 0x11D;
    }
    return uint8_t(r);
}

uint8_t gfPow2(int e)
{
    uint8_t r = 1;
    while (e-- > 0)
        r = gfMul(r, 2);
    return r;
}

// Both syndromes of a vector (plain sum, alpha-weighted sum with the last symbol at alpha^0).
std::pair<uint8_t, uint8_t> syndromes(const std::vector<uint8_t>& v)
{
    // Addition in this field is XOR. A valid vector brings both sums to zero, while a single wrong
    // symbol leaves its error value in s0. In a 26-symbol P vector the first symbol is weighted
    // with alpha^25.
    uint8_t s0 = 0, s1 = 0;
    const int n = int(v.size());
    for (int i = 0; i < n; ++i) {
        s0 ^= v[i];
        s1 ^= gfMul(v[i], gfPow2(n - 1 - i));
    }
    return { s0, s1 };
}

// ECMA-130 Annex A check: every P column and Q diagonal of both byte planes is a code word.
int countBadParityVectors(const Sector& s)
{
    int bad = 0;
    // Even and odd bytes from offset 12 on are coded separately. Each plane has 1118 words, seen
    // as 26 rows of 43 columns, so a sector holds 2 * (43 + 26) = 138 vectors.
    for (int plane = 0; plane < 2; ++plane) {
        auto word = [&](int w) { return s[12 + 2 * w + plane]; };
        for (int k = 0; k < 43; ++k) {
            std::vector<uint8_t> v;
            for (int j = 0; j < 26; ++j)
                v.push_back(word(43 * j + k)); // rows 24 and 25 are the parity at 2076 and 2162
            auto [s0, s1] = syndromes(v);
            bad += (s0 || s1);
        }
        // A diagonal moves one row down and one column right, 44 words, and wraps at 1118:
        // diagonal 0 takes words 0, 44 and so on to 1100, then 1144 - 1118 = 26. It also crosses
        // the P parity rows, so P must be final before Q is computed. The two Q symbols lie
        // outside the grid.
        for (int i = 0; i < 26; ++i) {
            std::vector<uint8_t> v;
            for (int m = 0; m < 43; ++m)
                v.push_back(word((44 * m + 43 * i) % 1118));
            v.push_back(s[2248 + 2 * i + plane]);
            v.push_back(s[2300 + 2 * i + plane]);
            auto [s0, s1] = syndromes(v);
            bad += (s0 || s1);
        }
    }
    return bad;
}

uint32_t storedLe32(const uint8_t* p)
{
    // The casts come before the shifts, so a top byte of 0x80 or more is not shifted into the sign
    // bit of an int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

Sector randomSector(unsigned seed)
{
    // A fixed seed yields the same bytes on each run, so a failure can be reproduced from its
    // seed.
    std::mt19937 rng(seed);
    Sector s;
    for (auto& b : s)
        b = uint8_t(rng());
    return s;
}

int bcdValue(uint8_t b)
{
    return (b >> 4) * 10 + (b & 0x0F);
}

} // namespace

TEST(SectorEncoder, EdcCheckValues)
{
    const char* text = "123456789";
    EXPECT_EQ(SectorEncoder::edc(reinterpret_cast<const uint8_t*>(text), 9), 0x6EC2EDC4u);
    // Zeros give zero because the EDC starts from 0 and is not inverted at the end.
    std::vector<uint8_t> zeros(2064, 0);
    EXPECT_EQ(SectorEncoder::edc(zeros.data(), zeros.size()), 0u);
    // The sliced loop and the byte-wise tail agree at every split.
    std::vector<uint8_t> data(37);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 37 + 11);
    // Reference computed one bit at a time, lowest bit first; the constant is applied when the bit
    // shifted out is 1.
    uint32_t bitwise = 0;
    for (uint8_t b : data) {
        bitwise ^= b;
        for (int k = 0; k < 8; ++k)
            bitwise = (bitwise & 1) ? (bitwise >> 1) ^ 0xD8018001u : bitwise >> 1;
    }
    EXPECT_EQ(SectorEncoder::edc(data.data(), data.size()), bitwise);
}

TEST(SectorEncoder, HeaderCarriesBcdAddressAndMode)
{
    SectorEncoder enc;
    // An address is minutes * 4500 + seconds * 75 + frames. 4576 is therefore 01:01:01, and 449999
    // is 99:59:74, the highest time that two BCD digits per field can hold.
    struct Case {
        int address;
        uint8_t m, s, f;
    } cases[]
        = { { 150, 0x00, 0x02, 0x00 }, { 4500 + 75 + 1, 0x01, 0x01, 0x01 }, { 449999, 0x99, 0x59, 0x74 } };
    for (const auto& c : cases) {
        Sector s = randomSector(c.address);
        enc.encodeMode1Sector(c.address, s.data());
        EXPECT_EQ(s[12], c.m) << c.address;
        EXPECT_EQ(s[13], c.s) << c.address;
        EXPECT_EQ(s[14], c.f) << c.address;
        EXPECT_EQ(s[15], 1);
        const uint8_t sync[12] = { 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0 };
        EXPECT_EQ(std::memcmp(s.data(), sync, 12), 0);
    }
}

TEST(SectorEncoder, Mode1SectorsAreValidCodeWords)
{
    SectorEncoder enc;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        Sector s = randomSector(seed);
        const Sector user = s;
        enc.encodeMode1Sector(150 + int(seed) * 977, s.data());
        EXPECT_EQ(std::memcmp(s.data() + 16, user.data() + 16, 2048), 0) << "user data changed";
        // The Mode 1 EDC spans sync, header and user data, so these must be in place before it is
        // computed. The parity covers the EDC in turn and has to come after it.
        EXPECT_EQ(storedLe32(s.data() + 2064), SectorEncoder::edc(s.data(), 2064));
        for (int i = 2068; i < 2076; ++i)
            EXPECT_EQ(s[i], 0) << i;
        EXPECT_EQ(countBadParityVectors(s), 0) << "seed " << seed;
    }
    // A single flipped byte is seen by the check, so the check above is not vacuous.
    Sector s = randomSector(99);
    enc.encodeMode1Sector(150, s.data());
    // Byte 700 is word 344 of plane 0, in row 8 and column 0, so the flip upsets one P column and
    // one Q diagonal.
    s[700] ^= 0x10;
    EXPECT_GT(countBadParityVectors(s), 0);
}

TEST(SectorEncoder, Mode2Form1ParityTreatsTheHeaderAsZero)
{
    SectorEncoder enc;
    for (unsigned seed = 1; seed <= 10; ++seed) {
        Sector s = randomSector(seed);
        enc.encodeMode2Form1Sector(300 + int(seed), s.data());
        // Here the EDC leaves out sync and header: it covers 8 sub-header bytes and 2048 user
        // bytes from offset 16.
        EXPECT_EQ(storedLe32(s.data() + 2072), SectorEncoder::edc(s.data() + 16, 2056));
        EXPECT_EQ(s[15], 2);
        EXPECT_EQ(bcdValue(s[14]), (300 + int(seed)) % 75);
        // The parity is checked on a copy with bytes 12 to 15 cleared. With the real header the
        // check must fail, since the mode byte 2 alone makes it non-zero.
        Sector zeroHeader = s;
        std::memset(zeroHeader.data() + 12, 0, 4);
        EXPECT_EQ(countBadParityVectors(zeroHeader), 0) << "seed " << seed;
        EXPECT_GT(countBadParityVectors(s), 0);
    }
}

TEST(SectorEncoder, Mode0AndMode2TouchOnlyWhatTheyOwn)
{
    SectorEncoder enc;
    Sector s = randomSector(7);
    enc.encodeMode0Sector(150, s.data());
    EXPECT_EQ(s[15], 0);
    for (int i = 16; i < 2352; ++i)
        ASSERT_EQ(s[i], 0) << i;

    s = randomSector(8);
    const Sector before = s;
    enc.encodeMode2Sector(151, s.data());
    EXPECT_EQ(s[12], 0x00);
    EXPECT_EQ(s[13], 0x02);
    EXPECT_EQ(s[14], 0x01);
    EXPECT_EQ(s[15], 2);
    // Plain Mode 2 leaves everything after the header to the caller, so no EDC or parity may
    // appear there.
    EXPECT_EQ(std::memcmp(s.data() + 16, before.data() + 16, 2336), 0);

    s = randomSector(9);
    const Sector form2 = s;
    enc.encodeMode2Form2Sector(152, s.data());
    EXPECT_EQ(std::memcmp(s.data() + 16, form2.data() + 16, 2332), 0);
    // Form 2 has no parity: the EDC over the 2332 preserved bytes fills the last four bytes of the
    // sector.
    EXPECT_EQ(storedLe32(s.data() + 2348), SectorEncoder::edc(s.data() + 16, 2332));
}

TEST(SectorEncoder, ScramblingSwapsPairsAndAppliesTheSequence)
{
    SectorEncoder enc;
    // Scrambling zeros leaves the bare mask, already pair-swapped, which serves below as the
    // reference for a random sector.
    Sector zero {};
    enc.scrambleSector(zero.data());
    // Scrambler bytes 0-7 are 01 80 00 60 00 28 00 1E; pairs come out exchanged.
    const uint8_t expected[8] = { 0x80, 0x01, 0x60, 0x00, 0x28, 0x00, 0x1E, 0x00 };
    EXPECT_EQ(std::memcmp(zero.data() + 12, expected, 8), 0);

    Sector s = randomSector(3);
    const Sector before = s;
    enc.scrambleSector(s.data());
    // The 12 sync bytes are swapped like the rest but get no mask.
    EXPECT_EQ(s[0], before[1]);
    EXPECT_EQ(s[1], before[0]);
    EXPECT_EQ(s[12], before[13] ^ 0x80);
    EXPECT_EQ(s[13], before[12] ^ 0x01);
    // The same sequence applied to a zero sector: scrambling is an XOR mask after the swap.
    for (int i = 12; i < 2352; ++i)
        ASSERT_EQ(s[i], uint8_t(before[i ^ 1] ^ zero[i])) << i;

    // An independent 15-bit register (x^15 + x + 1, preset 1) gives the same 2340 bytes.
    uint32_t reg = 1;
    // Bits leave at the low end and fill each byte from bit 0. The preset 1 comes out first and
    // makes byte 0 0x01; its feedback enters at bit 14 and emerges as output bit 15, making byte 1
    // 0x80. The index k ^ 1 undoes the pair swap.
    for (int k = 0; k < 2340; ++k) {
        uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
            byte |= uint8_t((reg & 1) << bit);
            reg = (reg >> 1) | (((reg ^ (reg >> 1)) & 1) << 14);
        }
        ASSERT_EQ(zero[12 + (k ^ 1)], byte) << k;
    }
}

// Sectors written by vcdxbuild (an independent encoder), rebuilt from their sub-header and
// user data alone, come out byte for byte the same.
TEST(SectorEncoder, ReproducesVcdxbuildSectors)
{
    const std::string bytes = testing_support::TempDir::read(
        testing_support::sourcePath("engine/encode/tests/fixtures/vcd-sectors.bin"));
    ASSERT_EQ(bytes.size() % 2352, 0u);
    ASSERT_GE(bytes.size() / 2352, 9u);
    SectorEncoder enc;
    int form1 = 0, form2 = 0;
    for (size_t n = 0; n < bytes.size() / 2352; ++n) {
        Sector original;
        std::memcpy(original.data(), bytes.data() + 2352 * n, 2352);
        ASSERT_EQ(original[15], 2);
        const int address
            = bcdValue(original[12]) * 4500 + bcdValue(original[13]) * 75 + bcdValue(original[14]);
        Sector s {};
        // Bit 5 of the submode byte, the third of the sub-header, marks Form 2. Its payload ends
        // at 2348, that of Form 1 at 2072; the bytes beyond stay zero here and must come from the
        // encoder.
        const bool isForm2 = original[18] & 0x20;
        const size_t userEnd = isForm2 ? 2348 : 2072;
        std::memcpy(s.data() + 16, original.data() + 16, userEnd - 16);
        if (isForm2) {
            enc.encodeMode2Form2Sector(address, s.data());
            ++form2;
        } else {
            enc.encodeMode2Form1Sector(address, s.data());
            ++form1;
        }
        EXPECT_EQ(std::memcmp(s.data(), original.data(), 2352), 0) << "sector " << n << " at " << address;
    }
    // Makes sure the fixture exercises both branches.
    EXPECT_GE(form1, 3);
    EXPECT_GE(form2, 3);
}
