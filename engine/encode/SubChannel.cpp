#include "engine/encode/SubChannel.h"

#include "engine/core/Log.h"

#include <cstdio>
#include <cstring>

namespace
{

struct Crc16Table {
    uint16_t entry[256];
    Crc16Table()
    {
        for (int i = 0; i < 256; ++i) {
            uint16_t r = uint16_t(i << 8);
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 0x8000) ? uint16_t((r << 1) ^ 0x1021) : uint16_t(r << 1);
            entry[i] = r;
        }
    }
};

const Crc16Table& crc16Table()
{
    static const Crc16Table table; // built once, thread-safely
    return table;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

// --- class-level helpers

int SubChannel::bcd(int value)
{
    if (value < 0 || value > 99)
        return value;
    return (value / 10) << 4 | value % 10;
}

int SubChannel::bcdToInt(uint8_t byte)
{
    return isBcd(byte) ? (byte >> 4) * 10 + (byte & 0x0F) : byte;
}

int SubChannel::isBcd(uint8_t byte)
{
    return (byte & 0x0F) <= 9 && byte < 0xA0;
}

int SubChannel::asciiToIsrcCode(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 17;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 17;
    return 0;
}

char SubChannel::isrcCodeToAscii(int code)
{
    if (code >= 0 && code <= 9)
        return char('0' + code);
    if (code >= 17 && code <= 42)
        return char('A' + code - 17);
    return 0;
}

void SubChannel::encodeCatalog(uint8_t out[7], const char* digits)
{
    for (int i = 0; i < 6; ++i)
        out[i] = uint8_t((digits[2 * i] & 0x0F) << 4 | (digits[2 * i + 1] & 0x0F));
    out[6] = uint8_t((digits[12] & 0x0F) << 4);
}

std::string SubChannel::decodeCatalog(const uint8_t in[7])
{
    std::string text(13, '0');
    for (int i = 0; i < 13; ++i) {
        const uint8_t byte = in[i / 2];
        text[i] = char(((i % 2 == 0) ? byte >> 4 : byte & 0x0F) | 0x30);
    }
    return text;
}

void SubChannel::encodeIsrc(uint8_t out[8], const char* code)
{
    int c[5];
    for (int i = 0; i < 5; ++i)
        c[i] = asciiToIsrcCode(code[i]);
    out[0] = uint8_t(c[0] << 2 | c[1] >> 4);
    out[1] = uint8_t(c[1] << 4 | c[2] >> 2);
    out[2] = uint8_t(c[2] << 6 | c[3]);
    out[3] = uint8_t(c[4] << 2);
    out[4] = uint8_t((code[5] & 0x0F) << 4 | (code[6] & 0x0F));
    out[5] = uint8_t((code[7] & 0x0F) << 4 | (code[8] & 0x0F));
    out[6] = uint8_t((code[9] & 0x0F) << 4 | (code[10] & 0x0F));
    out[7] = uint8_t((code[11] & 0x0F) << 4);
}

std::string SubChannel::decodeIsrc(const uint8_t in[8])
{
    std::string text(12, '0');
    text[0] = isrcCodeToAscii(in[0] >> 2);
    text[1] = isrcCodeToAscii((in[0] & 0x03) << 4 | in[1] >> 4);
    text[2] = isrcCodeToAscii((in[1] & 0x0F) << 2 | in[2] >> 6);
    text[3] = isrcCodeToAscii(in[2] & 0x3F);
    text[4] = isrcCodeToAscii(in[3] >> 2);
    for (int i = 0; i < 7; ++i) {
        const uint8_t byte = in[4 + i / 2];
        text[5 + i] = char(((i % 2 == 0) ? byte >> 4 : byte & 0x0F) | 0x30);
    }
    return text;
}

uint16_t SubChannel::crc16(const uint8_t* bytes, size_t length)
{
    const uint16_t* table = crc16Table().entry;
    uint16_t reg = 0;
    for (size_t i = 0; i < length; ++i)
        reg = uint16_t(table[(reg >> 8) ^ bytes[i]] ^ (reg << 8));
    return reg;
}

SubChannel::QMode SubChannel::qModeFromAdr(int adr)
{
    switch (adr) {
    case 1:
        return QMODE1_DATA;
    case 2:
        return QMODE2;
    case 3:
        return QMODE3;
    case 5:
        return QMODE5_TOC;
    default:
        return QMODE_INVALID;
    }
}

int SubChannel::adrOfQMode(QMode mode)
{
    switch (mode) {
    case QMODE1_TOC:
    case QMODE1_DATA:
        return 1;
    case QMODE2:
        return 2;
    case QMODE3:
        return 3;
    case QMODE5_TOC:
        return 5;
    default:
        return 0;
    }
}

// --- shared record operations

void SubChannel::setAdr(int adr)
{
    setQ(0, uint8_t((q(0) & 0xF0) | (adr & 0x0F)));
    qMode_ = qModeFromAdr(adr & 0x0F);
}

int SubChannel::control() const
{
    return q(0) >> 4;
}

void SubChannel::setControl(int ctl)
{
    setQ(0, uint8_t((ctl & 0xF0) | (q(0) & 0x0F)));
}

std::string SubChannel::catalog() const
{
    uint8_t bytes[7];
    for (int i = 0; i < 7; ++i)
        bytes[i] = q(1 + i);
    return decodeCatalog(bytes);
}

void SubChannel::setCatalog(const char* digits)
{
    uint8_t bytes[7];
    encodeCatalog(bytes, digits);
    for (int i = 0; i < 7; ++i)
        setQ(1 + i, bytes[i]);
    setQ(8, 0);
}

std::string SubChannel::isrc() const
{
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = q(1 + i);
    return decodeIsrc(bytes);
}

void SubChannel::setIsrc(const char* code)
{
    uint8_t bytes[8];
    encodeIsrc(bytes, code);
    for (int i = 0; i < 8; ++i)
        setQ(1 + i, bytes[i]);
}

void SubChannel::computeCrc()
{
    uint8_t bytes[10];
    for (int i = 0; i < 10; ++i)
        bytes[i] = q(i);
    storeCrc(crc16(bytes, 10));
}

int SubChannel::checkCrc() const
{
    if (!crcCheck_)
        return 1;
    uint8_t bytes[10];
    for (int i = 0; i < 10; ++i)
        bytes[i] = q(i);
    return crcMatches(crc16(bytes, 10)) ? 1 : 0;
}

int SubChannel::checkConsistency() const
{
    switch (qMode_) {
    case QMODE1_TOC:
        return minute() <= 99 && second() <= 59 && frame() <= 74;
    case QMODE1_DATA:
        return trackNumber() >= 1 && trackNumber() <= 99 && indexNumber() <= 99 && minute() <= 99
            && second() <= 59 && frame() <= 74 && absMinute() <= 99 && absSecond() <= 59 && absFrame() <= 74;
    case QMODE2: {
        const std::string text = catalog();
        for (char c : text)
            if (!isDigit(c))
                return 0;
        return 1;
    }
    case QMODE3: {
        const std::string text = isrc();
        for (int i = 0; i < 12; ++i) {
            const char c = text[i];
            const bool ok = i < 5 ? (isDigit(c) || (c >= 'A' && c <= 'Z')) : isDigit(c);
            if (!ok)
                return 0;
        }
        return 1;
    }
    case QMODE5_TOC:
        return 1;
    default:
        return 0;
    }
}

void SubChannel::print() const
{
    if (qMode_ == QMODE_INVALID) {
        logMessage(logDEBUG, printTag(), "INVALID QMODE: %02x", q(0));
        return;
    }
    char body[160];
    switch (qMode_) {
    case QMODE2:
        std::snprintf(body, sizeof body, "Q: (%02x) MCN: %s      %02x ", q(0), catalog().c_str(), q(9));
        break;
    case QMODE3:
        std::snprintf(body, sizeof body, "Q: (%02x) ISRC: %s      %02x ", q(0), isrc().c_str(), q(9));
        break;
    default:
        std::snprintf(body, sizeof body, "Q: (%02x) %02x,%02x %02x:%02x:%02x %02x %02x:%02x:%02x ", q(0),
            q(1), q(2), q(3), q(4), q(5), q(6), q(7), q(8), q(9));
        break;
    }
    logMessage(logDEBUG, printTag(), "P:%02x %s%04x %d", pByte(), body, q(10) << 8 | q(11), checkCrc());
}

// --- 16-byte P-Q form

PQSubChannel16::PQSubChannel16()
    : SubChannel(QMODE_INVALID)
{
    std::memset(bytes_, 0, sizeof bytes_);
}

std::unique_ptr<SubChannel> PQSubChannel16::makeFromData(const uint8_t* bytes) const
{
    auto record = std::make_unique<PQSubChannel16>();
    std::memcpy(record->bytes_, bytes, sizeof record->bytes_);
    record->qMode_ = qModeFromAdr(record->bytes_[0] & 0x0F);
    return record;
}

std::unique_ptr<SubChannel> PQSubChannel16::makeOfMode(QMode mode) const
{
    auto record = std::make_unique<PQSubChannel16>();
    record->bytes_[0] = uint8_t(adrOfQMode(mode));
    record->qMode_ = mode;
    return record;
}

void PQSubChannel16::setPChannel(int on)
{
    bytes_[15] = on ? 0x80 : 0x00;
}

int PQSubChannel16::checkConsistency() const
{
    if (qMode_ == QMODE1_DATA) {
        for (int n : { 3, 4, 5, 7, 8, 9 })
            if (!isBcd(bytes_[n]))
                return 0;
    }
    return SubChannel::checkConsistency();
}

void PQSubChannel16::storeCrc(uint16_t crc)
{
    bytes_[10] = uint8_t(crc >> 8);
    bytes_[11] = uint8_t(crc);
}

bool PQSubChannel16::crcMatches(uint16_t crc) const
{
    return bytes_[10] == uint8_t(crc >> 8) && bytes_[11] == uint8_t(crc);
}

// --- 96-byte P-W form

PWSubChannel96::PWSubChannel96()
    : SubChannel(QMODE_INVALID)
{
    std::memset(bytes_, 0, sizeof bytes_);
}

std::unique_ptr<SubChannel> PWSubChannel96::makeFromData(const uint8_t* bytes) const
{
    auto record = std::make_unique<PWSubChannel96>();
    std::memcpy(record->bytes_, bytes, sizeof record->bytes_);
    record->qMode_ = qModeFromAdr(record->q(0) & 0x0F);
    return record;
}

std::unique_ptr<SubChannel> PWSubChannel96::makeOfMode(QMode mode) const
{
    auto record = std::make_unique<PWSubChannel96>();
    record->setQ(0, uint8_t(adrOfQMode(mode)));
    record->qMode_ = mode;
    return record;
}

void PWSubChannel96::setPChannel(int on)
{
    for (uint8_t& b : bytes_)
        b = on ? uint8_t(b | 0x80) : uint8_t(b & 0x7F);
}

uint8_t PWSubChannel96::q(int n) const
{
    const uint8_t* p = bytes_ + 8 * n;
    unsigned v = 0;
    for (int k = 0; k < 8; ++k)
        v = v << 1 | ((p[k] >> 6) & 1);
    return uint8_t(v);
}

void PWSubChannel96::setQ(int n, uint8_t value)
{
    uint8_t* p = bytes_ + 8 * n;
    for (int k = 0; k < 8; ++k)
        p[k] = uint8_t((p[k] & ~0x40) | (((value >> (7 - k)) & 1) << 6));
}

uint8_t PWSubChannel96::pByte() const
{
    unsigned v = 0;
    for (int k = 0; k < 8; ++k)
        v = v << 1 | (bytes_[k] >> 7);
    return uint8_t(v);
}

void PWSubChannel96::storeCrc(uint16_t crc)
{
    setQ(10, uint8_t(~(crc >> 8)));
    setQ(11, uint8_t(~crc));
}

bool PWSubChannel96::crcMatches(uint16_t crc) const
{
    return uint8_t((crc >> 8) + q(10)) == 0xFF && uint8_t(crc + q(11)) == 0xFF;
}

void PWSubChannel96::setPackedRw(const uint8_t* packed)
{
    for (int group = 0; group < 24; ++group) {
        const uint8_t* in = packed + 3 * group;
        uint8_t* out = bytes_ + 4 * group;
        out[0] |= uint8_t(in[0] >> 2);
        out[1] |= uint8_t(((in[0] & 0x03) << 4) | (in[1] >> 4));
        out[2] |= uint8_t(((in[1] & 0x0F) << 2) | (in[2] >> 6));
        out[3] |= uint8_t(in[2] & 0x3F);
    }
}
