/*
 * Checks the two SubChannel record forms, 16 bytes with packed Q and 96 bytes with Q spread over
 * single bits, against the same expectations. Prototypes act as factories: makeOfMode creates an
 * empty record of a mode and makeFromData wraps given bytes, then setters fill the fields and
 * computeCrc closes the record. Raw Q bytes are extracted by helpers that bypass the getters, so a
 * setter and getter sharing the same error do not hide it. Where the forms differ, in CRC storage,
 * P channel and printed output, they are tested separately.
 */
#include "engine/encode/SubChannel.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using testing_support::LogCapture;

namespace
{

// Q byte n of a 96-byte record read straight from bit 6 of its eight bytes.
uint8_t rawQ96(const uint8_t* d, int n)
{
    // Q byte n is spread over bytes 8n to 8n + 7, highest bit first, so Q1 comes from bytes 8 to
    // 15. The other seven bits of these bytes belong to other channels and are masked off.
    unsigned v = 0;
    for (int k = 0; k < 8; ++k)
        v = v << 1 | ((d[8 * n + k] >> 6) & 1);
    return uint8_t(v);
}

// Gives both forms a common view of the Q bytes, so that a test needs one table of expected
// values.
uint8_t rawQ(const SubChannel& r, int n)
{
    return r.dataLength() == 16 ? r.data()[n] : rawQ96(r.data(), n);
}

// Holds one record of each form, through which the tests create the records they work on.
std::vector<std::unique_ptr<SubChannel>> prototypes()
{
    std::vector<std::unique_ptr<SubChannel>> p;
    p.push_back(std::make_unique<PQSubChannel16>());
    p.push_back(std::make_unique<PWSubChannel96>());
    return p;
}

} // namespace

TEST(SubChannel, BcdConversions)
{
    // Values from 0 to 99 are converted; others pass through unchanged, which lets 0xAA serve as
    // the lead-out's track number.
    struct {
        int value, bcd;
    } to[] = { { 0, 0x00 }, { 5, 0x05 }, { 59, 0x59 }, { 99, 0x99 }, { 100, 100 }, { 150, 150 },
        { 0xAA, 0xAA }, { -1, -1 } };
    for (auto c : to)
        EXPECT_EQ(SubChannel::bcd(c.value), c.bcd) << c.value;
    // A byte with a nibble above 9 comes back as it is: 0x5A reads as 90, not as 5 * 10 + 10 = 60.
    // Since 90 is also what 0x90 yields, isBcd is needed to tell the two apart.
    struct {
        uint8_t byte;
        int value, valid;
    } from[] = { { 0x00, 0, 1 }, { 0x59, 59, 1 }, { 0x99, 99, 1 }, { 0x5A, 0x5A, 0 }, { 0xA0, 0xA0, 0 },
        { 0xAA, 0xAA, 0 } };
    for (auto c : from) {
        EXPECT_EQ(SubChannel::bcdToInt(c.byte), c.value) << int(c.byte);
        EXPECT_EQ(SubChannel::isBcd(c.byte), c.valid) << int(c.byte);
    }
}

TEST(SubChannel, Crc16CheckValue)
{
    // crc16 returns the plain remainder; the complement used by the 96-byte form is applied when
    // the CRC is stored, not here.
    EXPECT_EQ(SubChannel::crc16(reinterpret_cast<const uint8_t*>("123456789"), 9), 0x31C3);
}

TEST(SubChannel, QModeFollowsTheAdrBothWays)
{
    // A record remembers the mode it was made with, but its bytes hold only the ADR. QMODE1_TOC
    // and QMODE1_DATA share ADR 1, so a TOC record read back from bytes reports QMODE1_DATA.
    struct {
        SubChannel::QMode made;
        int adr;
        SubChannel::QMode readBack;
    } cases[] = {
        { SubChannel::QMODE1_TOC, 1, SubChannel::QMODE1_DATA },
        { SubChannel::QMODE1_DATA, 1, SubChannel::QMODE1_DATA },
        { SubChannel::QMODE2, 2, SubChannel::QMODE2 },
        { SubChannel::QMODE3, 3, SubChannel::QMODE3 },
        { SubChannel::QMODE5_TOC, 5, SubChannel::QMODE5_TOC },
        { SubChannel::QMODE_INVALID, 0, SubChannel::QMODE_INVALID },
    };
    for (auto& proto : prototypes()) {
        for (auto c : cases) {
            auto r = proto->makeOfMode(c.made);
            EXPECT_EQ(r->qMode(), c.made);
            EXPECT_EQ(r->dataLength(), proto->dataLength());
            EXPECT_EQ(rawQ(*r, 0), c.adr);
            EXPECT_EQ(proto->makeFromData(r->data())->qMode(), c.readBack) << int(c.made);
        }
        auto r = proto->makeOfMode(SubChannel::QMODE1_DATA);
        // CONTROL is passed in the high nibble, as it lies in Q0, but control() returns it shifted
        // down: 0x40 goes in and 4 comes out.
        r->setControl(0x40);
        r->setAdr(0x13); // only the low nibble counts; CONTROL is kept
        EXPECT_EQ(rawQ(*r, 0), 0x43);
        // The mode follows the new ADR, although the record was made as QMODE1_DATA.
        EXPECT_EQ(r->qMode(), SubChannel::QMODE3);
        EXPECT_EQ(r->control(), 4);
    }
}

TEST(SubChannel, FieldsAreStoredAsBcdInTheirQBytes)
{
    for (auto& proto : prototypes()) {
        auto r = proto->makeOfMode(SubChannel::QMODE1_DATA);
        r->setTrackNumber(5);
        r->setIndexNumber(1);
        // Out of BCD range on purpose: 150 is kept as the byte 0x96, which is itself valid BCD and
        // therefore reads back as 96.
        r->setMinute(150);
        r->setSecond(59);
        r->setFrame(74);
        r->setZeroByte(0);
        r->setAbsMinute(12);
        r->setAbsSecond(34);
        r->setAbsFrame(56);
        const uint8_t expected[10] = { 0x01, 0x05, 0x01, 0x96, 0x59, 0x74, 0x00, 0x12, 0x34, 0x56 };
        for (int n = 0; n < 10; ++n)
            EXPECT_EQ(rawQ(*r, n), expected[n]) << "Q" << n << " of " << r->dataLength();
        EXPECT_EQ(r->minute(), 96); // 150 was stored unchanged, truncated to a byte
        EXPECT_EQ(r->trackNumber(), 5);
        EXPECT_EQ(r->absFrame(), 56);
        // The point shares Q2 with the index number, so this overwrites the index set above.
        r->setPoint(0xA0);
        EXPECT_EQ(rawQ(*r, 2), 0xA0);
    }
}

TEST(SubChannel, CatalogAndIsrcCodecs)
{
    for (auto& proto : prototypes()) {
        // The first five characters take six bits each and fill Q1 to Q4 with two bits to spare;
        // the seven digits follow as BCD from Q5 on. This is why the last digit ends up alone in
        // Q8.
        auto isrc = proto->makeOfMode(SubChannel::QMODE3);
        isrc->setIsrc("DEA123456789");
        EXPECT_EQ(rawQ(*isrc, 1), 0x51); // D = 20, E = 21: 20 << 2 | 21 >> 4
        EXPECT_EQ(isrc->isrc(), "DEA123456789");
        EXPECT_EQ(rawQ(*isrc, 8), 0x90); // last digit in the high nibble, then 0
        EXPECT_EQ(isrc->checkConsistency(), 1);
        // Lower case is accepted and stored as upper case.
        isrc->setIsrc("usxyz9912345");
        EXPECT_EQ(isrc->isrc(), "USXYZ9912345");

        auto mcn = proto->makeOfMode(SubChannel::QMODE2);
        mcn->setCatalog("1234567890123");
        // Thirteen digits fill six bytes and the high nibble of the seventh; the rest of Q7 and Q8
        // are zero.
        const uint8_t expected[] = { 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x30, 0x00 };
        for (int n = 0; n < 8; ++n)
            EXPECT_EQ(rawQ(*mcn, 1 + n), expected[n]) << n;
        EXPECT_EQ(mcn->catalog(), "1234567890123");
        EXPECT_EQ(mcn->checkConsistency(), 1);
    }
    // Decoding does not reject a bad nibble but adds it to '0', so 10 becomes ':'. Refusing such a
    // catalog is left to checkConsistency.
    uint8_t bad[7] = { 0x1A, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(SubChannel::decodeCatalog(bad), "1:00000000000");
    EXPECT_EQ(SubChannel::asciiToIsrcCode('-'), 0);
    EXPECT_EQ(SubChannel::isrcCodeToAscii(12), 0);
}

TEST(SubChannel, CrcIsStoredPlainInSixteenBytesAndComplementedInNinetySix)
{
    PQSubChannel16 pq;
    PWSubChannel96 pw;
    // The casts give both list elements the same pointer type, without which the list's type could
    // not be deduced.
    for (SubChannel* proto : { static_cast<SubChannel*>(&pq), static_cast<SubChannel*>(&pw) }) {
        auto r = proto->makeOfMode(SubChannel::QMODE1_DATA);
        r->setTrackNumber(1);
        r->setIndexNumber(1);
        r->computeCrc();
        EXPECT_EQ(r->checkCrc(), 1);
        uint8_t q[10];
        for (int n = 0; n < 10; ++n)
            q[n] = rawQ(*r, n);
        // The CRC covers Q0 to Q9 and is stored high byte first in Q10 and Q11.
        const uint16_t crc = SubChannel::crc16(q, 10);
        const bool complemented = r->dataLength() == 96;
        EXPECT_EQ(rawQ(*r, 10), uint8_t(complemented ? ~(crc >> 8) : crc >> 8));
        EXPECT_EQ(rawQ(*r, 11), uint8_t(complemented ? ~crc : crc));
    }
    // The bytes a 96-byte record holds fail as a 16-byte record, unless checking is off.
    auto pw1 = pw.makeOfMode(SubChannel::QMODE1_DATA);
    pw1->setTrackNumber(1);
    pw1->computeCrc();
    uint8_t bytes[16] = {};
    for (int n = 0; n < 12; ++n)
        bytes[n] = rawQ(*pw1, n);
    // Only the stored CRC differs between the forms, so the first ten bytes are right and the
    // check fails on the complement alone.
    auto asPq = pq.makeFromData(bytes);
    EXPECT_EQ(asPq->checkCrc(), 0);
    asPq->setCrcCheck(0);
    EXPECT_EQ(asPq->checkCrc(), 1);
}

TEST(SubChannel, ConsistencyChecks)
{
    for (auto& proto : prototypes()) {
        auto r = proto->makeOfMode(SubChannel::QMODE1_DATA);
        r->setTrackNumber(1);
        EXPECT_EQ(r->checkConsistency(), 1);
        r->setTrackNumber(0);
        EXPECT_EQ(r->checkConsistency(), 0) << "track 0";
        // Track 1 is restored first, so that the next failure can come only from the frame.
        r->setTrackNumber(1);
        r->setFrame(75);
        EXPECT_EQ(r->checkConsistency(), 0) << "frame 75";

        auto toc = proto->makeOfMode(SubChannel::QMODE1_TOC);
        toc->setSecond(60);
        EXPECT_EQ(toc->checkConsistency(), 0);
        // An empty mode 5 record passes the check, while an invalid mode fails whatever the fields
        // hold.
        EXPECT_EQ(proto->makeOfMode(SubChannel::QMODE5_TOC)->checkConsistency(), 1);
        EXPECT_EQ(proto->makeOfMode(SubChannel::QMODE_INVALID)->checkConsistency(), 0);

        auto isrc = proto->makeOfMode(SubChannel::QMODE3);
        isrc->setIsrc("DE1A23456789"); // digits and letters mix freely in characters 1-5
        EXPECT_EQ(isrc->checkConsistency(), 1);
    }
    // Nibbles above 9 decode to non-digits: refused in the ISRC's digits and in a catalog.
    const uint8_t isrcBytes[16] = { 0x03, 0x51, 0x50, 0x44, 0x04, 0x1A, 0x34, 0x56, 0x70 };
    // The low nibble of Q3, 0xF, spoils the sixth catalog digit.
    const uint8_t mcnBytes[16] = { 0x02, 0x12, 0x34, 0x5F };
    PQSubChannel16 pq16;
    EXPECT_EQ(pq16.makeFromData(isrcBytes)->checkConsistency(), 0);
    EXPECT_EQ(pq16.makeFromData(mcnBytes)->checkConsistency(), 0);
    // A non-BCD minute byte (0x5A reads as 90) fails only the 16-byte form's BCD check.
    uint8_t bytes[16] = { 0x01, 0x01, 0x01, 0x5A, 0, 0, 0, 0, 0x02, 0 };
    PQSubChannel16 pq;
    EXPECT_EQ(pq.makeFromData(bytes)->checkConsistency(), 0);
    PWSubChannel96 pw;
    auto r = pw.makeOfMode(SubChannel::QMODE1_DATA);
    r->setTrackNumber(1);
    r->setIndexNumber(1);
    r->setMinute(0x5A);
    EXPECT_EQ(r->checkConsistency(), 1);
}

TEST(SubChannel, PChannelAndPackedRwLeaveOtherChannelsAlone)
{
    PQSubChannel16 pq;
    pq.setPChannel(1);
    EXPECT_EQ(pq.data()[15], 0x80);
    pq.setPChannel(0);
    EXPECT_EQ(pq.data()[15], 0x00);

    PWSubChannel96 proto;
    auto r = proto.makeOfMode(SubChannel::QMODE1_DATA);
    // setPackedRw is called on the 96-byte type, while r keeps ownership; pw is valid only as long
    // as r lives.
    auto* pw = static_cast<PWSubChannel96*>(r.get());
    uint8_t packed[72];
    for (int i = 0; i < 72; ++i)
        packed[i] = uint8_t(i * 7 + 3);
    pw->setPackedRw(packed);
    pw->setTrackNumber(42);
    pw->computeCrc();
    // Taken after Q and the CRC are written, so the comparisons below isolate what setPChannel
    // changes: bit 7 of each byte and nothing else.
    std::vector<uint8_t> before(pw->data(), pw->data() + 96);
    pw->setPChannel(1);
    for (int k = 0; k < 96; ++k)
        ASSERT_EQ(pw->data()[k], before[k] | 0x80) << k;
    pw->setPChannel(0);
    EXPECT_EQ(std::memcmp(pw->data(), before.data(), 96), 0);
    // Unpacking the six-bit symbols gives the packed bytes back.
    for (int g = 0; g < 24; ++g) {
        const uint8_t* s = pw->data() + 4 * g;
        const uint32_t bits = uint32_t(s[0] & 0x3F) << 18 | uint32_t(s[1] & 0x3F) << 12
            | uint32_t(s[2] & 0x3F) << 6 | uint32_t(s[3] & 0x3F);
        ASSERT_EQ(bits >> 16, packed[3 * g]);
        ASSERT_EQ((bits >> 8) & 0xFF, packed[3 * g + 1]);
        ASSERT_EQ(bits & 0xFF, packed[3 * g + 2]);
    }
    EXPECT_EQ(pw->trackNumber(), 42);
    EXPECT_EQ(pw->checkCrc(), 1);
}

TEST(SubChannel, PrintDescribesTheRecord)
{
    LogCapture log;
    PQSubChannel16 pq;
    auto pos = pq.makeOfMode(SubChannel::QMODE1_DATA);
    pos->setControl(0x40);
    pos->setTrackNumber(1);
    pos->setIndexNumber(1);
    pos->setAbsSecond(2);
    pos->setPChannel(1);
    pos->computeCrc();
    pos->print();
    auto mcn = pq.makeOfMode(SubChannel::QMODE2);
    mcn->setCatalog("0123456789012");
    mcn->setAbsFrame(7);
    mcn->print();
    PWSubChannel96 pw;
    auto isrc = pw.makeOfMode(SubChannel::QMODE3);
    isrc->setIsrc("DEA123456789");
    isrc->setPChannel(1);
    isrc->print();
    // The temporary vector lives until the end of the full statement, so its bytes are still there
    // while print runs. ADR 4 has no mode here, and the whole Q0 byte is printed.
    pq.makeFromData(std::vector<uint8_t>(16, 0x04).data())->print();

    ASSERT_EQ(log.lines.size(), 4u) << log.dump();
    for (const auto& l : log.lines)
        EXPECT_EQ(l.level, logDEBUG);
    // Mirrors the Q bytes set on the first record, so the expected CRC text is computed from them;
    // Q8 holds the absolute second 2.
    const uint8_t q[10] = { 0x41, 0x01, 0x01, 0, 0, 0, 0, 0, 0x02, 0 };
    char crc[8];
    std::snprintf(crc, sizeof crc, "%04x", SubChannel::crc16(q, 10));
    EXPECT_EQ(log.lines[0].where, "PQSubChannel16::print");
    EXPECT_EQ(log.lines[0].text, std::string("P:80 Q: (41) 01,01 00:00:00 00 00:02:00 ") + crc + " 1");
    EXPECT_EQ(log.lines[1].text, "P:00 Q: (02) MCN: 0123456789012      07 0000 0"); // no CRC computed
    EXPECT_EQ(log.lines[2].where, "PWSubChannel96::print");
    // P prints as ff because eight P bits are gathered into one byte here, whereas the 16-byte
    // form prints its byte 15, 80. The final 0 is the result of the CRC check, which fails on the
    // CRC field left at zero.
    EXPECT_EQ(log.lines[2].text, "P:ff Q: (03) ISRC: DEA123456789      00 0000 0");
    EXPECT_EQ(log.lines[3].text, "INVALID QMODE: 04");
}
