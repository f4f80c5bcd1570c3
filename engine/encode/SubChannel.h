#pragma once
// The sub-channel of one CD block: the P channel, the twelve Q bytes (track, index and
// times, catalog number or ISRC, CRC) and, in the 96-byte form, the R-W channels that
// carry CD-TEXT. `SubChannel` holds what both forms share; `PQSubChannel16` is the
// 16-byte P-Q form and `PWSubChannel96` the 96-byte interleaved P-W form drives exchange.
//
// Numeric getters return the BCD-decoded Q byte, numeric setters store the BCD-encoded
// value. A record is used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class SubChannel
{
public:
    // The record's view of the ADR nibble.
    enum QMode : int32_t {
        QMODE1_TOC = 0, // lead-in table of contents entry (written with ADR 1)
        QMODE1_DATA = 1, // position in program area and lead-out (ADR 1)
        QMODE2 = 2, // catalog number (ADR 2)
        QMODE3 = 3, // ISRC (ADR 3)
        QMODE5_TOC = 4, // mode-5 lead-in entry (ADR 5)
        QMODE_INVALID = 5, // any other ADR (written as 0)
    };

    virtual ~SubChannel() = default;

    // New record of the same form holding a copy of dataLength() raw bytes; qMode from ADR.
    virtual std::unique_ptr<SubChannel> makeFromData(const uint8_t* bytes) const = 0;
    // New zeroed record of the same form with that qMode and its ADR written.
    virtual std::unique_ptr<SubChannel> makeOfMode(QMode mode) const = 0;

    QMode qMode() const { return qMode_; }
    // ADR := adr & 0x0F, CONTROL kept; the qMode follows the ADR.
    void setAdr(int adr);
    virtual int dataLength() const = 0;
    virtual void setPChannel(int on) = 0;

    int control() const; // Q0 bits 7-4 as 0-15
    void setControl(int ctl); // ctl is already shifted: its bits 7-4 become Q0 bits 7-4

    int trackNumber() const { return bcdToInt(q(1)); }
    void setTrackNumber(int v) { setQ(1, uint8_t(bcd(v))); }
    int indexNumber() const { return bcdToInt(q(2)); }
    void setIndexNumber(int v) { setQ(2, uint8_t(bcd(v))); }
    void setPoint(int v) { setQ(2, uint8_t(bcd(v))); }
    int minute() const { return bcdToInt(q(3)); }
    void setMinute(int v) { setQ(3, uint8_t(bcd(v))); }
    int second() const { return bcdToInt(q(4)); }
    void setSecond(int v) { setQ(4, uint8_t(bcd(v))); }
    int frame() const { return bcdToInt(q(5)); }
    void setFrame(int v) { setQ(5, uint8_t(bcd(v))); }
    int absMinute() const { return bcdToInt(q(7)); }
    void setAbsMinute(int v) { setQ(7, uint8_t(bcd(v))); }
    int absSecond() const { return bcdToInt(q(8)); }
    void setAbsSecond(int v) { setQ(8, uint8_t(bcd(v))); }
    int absFrame() const { return bcdToInt(q(9)); }
    void setAbsFrame(int v) { setQ(9, uint8_t(bcd(v))); }
    void setPMinute(int v) { setQ(7, uint8_t(bcd(v))); }
    void setPSecond(int v) { setQ(8, uint8_t(bcd(v))); }
    void setPFrame(int v) { setQ(9, uint8_t(bcd(v))); }
    void setZeroByte(int v) { setQ(6, uint8_t(bcd(v))); }

    // The 13 catalog characters of Q1-Q7.
    std::string catalog() const;
    // Encodes 13 characters (need not be terminated) into Q1-Q7; Q8 := 0.
    void setCatalog(const char* digits);
    // The 12 ISRC characters of Q1-Q8.
    std::string isrc() const;
    // Encodes 12 characters (need not be terminated) into Q1-Q8.
    void setIsrc(const char* code);

    // One debug line describing the record.
    void print() const;

    // Writes the CRC of Q0-Q9 into Q10-Q11 (in the form's representation).
    void computeCrc();
    // 1 when the CRC holds or the crcCheck flag is clear, else 0.
    int checkCrc() const;
    // 1 when the fields are plausible for the qMode, else 0.
    virtual int checkConsistency() const;

    virtual const uint8_t* data() const = 0;

    // Whether checkCrc compares at all; set on new records. Readers of drives that return
    // Q data without a usable CRC clear it.
    int crcCheck() const { return crcCheck_; }
    void setCrcCheck(int on) { crcCheck_ = on ? 1 : 0; }

    // 0-99 become BCD; other values are returned unchanged.
    static int bcd(int value);
    // A valid BCD byte becomes its value; any other byte is returned as its plain value.
    static int bcdToInt(uint8_t byte);
    static int isBcd(uint8_t byte);
    static int asciiToIsrcCode(char c);
    static char isrcCodeToAscii(int code);
    static void encodeCatalog(uint8_t out[7], const char* digits);
    static std::string decodeCatalog(const uint8_t in[7]);
    static void encodeIsrc(uint8_t out[8], const char* code);
    static std::string decodeIsrc(const uint8_t in[8]);
    // CRC-16-CCITT (x^16 + x^12 + x^5 + 1), register 0, most significant bit first.
    static uint16_t crc16(const uint8_t* bytes, size_t length);

protected:
    explicit SubChannel(QMode mode)
        : qMode_(mode)
    {
    }
    static QMode qModeFromAdr(int adr);
    static int adrOfQMode(QMode mode);

    // Q byte n (0-11) as stored.
    virtual uint8_t q(int n) const = 0;
    virtual void setQ(int n, uint8_t value) = 0;
    // The P channel of the record as one byte, for print.
    virtual uint8_t pByte() const = 0;
    // Q10-Q11 from the CRC register (the 96-byte form stores it complemented).
    virtual void storeCrc(uint16_t crc) = 0;
    virtual bool crcMatches(uint16_t crc) const = 0;
    virtual const char* printTag() const = 0;

    QMode qMode_;
    int crcCheck_ = 1;
};

class PQSubChannel16 : public SubChannel
{
public:
    PQSubChannel16();

    std::unique_ptr<SubChannel> makeFromData(const uint8_t* bytes) const override;
    std::unique_ptr<SubChannel> makeOfMode(QMode mode) const override;
    int dataLength() const override { return 16; }
    void setPChannel(int on) override;
    // Adds to the base check, for QMODE1_DATA, that the time bytes are valid BCD.
    int checkConsistency() const override;
    const uint8_t* data() const override { return bytes_; }

protected:
    uint8_t q(int n) const override { return bytes_[n]; }
    void setQ(int n, uint8_t value) override { bytes_[n] = value; }
    uint8_t pByte() const override { return bytes_[15]; }
    void storeCrc(uint16_t crc) override;
    bool crcMatches(uint16_t crc) const override;
    const char* printTag() const override { return "PQSubChannel16::print"; }

private:
    uint8_t bytes_[16]; // Q0-Q9, CRC, three zero bytes, P channel (0x80 or 0)
};

class PWSubChannel96 : public SubChannel
{
public:
    PWSubChannel96();

    std::unique_ptr<SubChannel> makeFromData(const uint8_t* bytes) const override;
    std::unique_ptr<SubChannel> makeOfMode(QMode mode) const override;
    int dataLength() const override { return 96; }
    void setPChannel(int on) override;
    const uint8_t* data() const override { return bytes_; }

    // ORs 96 six-bit symbols, packed four to three bytes (72 bytes, most significant bits
    // first), into bits 5-0 of the 96 bytes.
    void setPackedRw(const uint8_t* packed);

protected:
    uint8_t q(int n) const override;
    void setQ(int n, uint8_t value) override;
    uint8_t pByte() const override;
    void storeCrc(uint16_t crc) override;
    bool crcMatches(uint16_t crc) const override;
    const char* printTag() const override { return "PWSubChannel96::print"; }

private:
    uint8_t bytes_[96]; // byte k: bit 7 P, bit 6 Q, bits 5-0 R-W
};
