#pragma once
// A drive whose answers are a fuzz input, for the targets that read what drives say. Each
// command takes the next answer of the script:
//
//   kind      bit 0-1: 0 GOOD with the data, 1 CHECK CONDITION with the data as sense,
//             2 the command does not complete
//   length    2 bytes, big-endian (cut to what the script holds)
//   data
//
// An exhausted script answers ILLEGAL REQUEST. INQUIRY is answered with a CD recorder's
// identity unless the drive is told to take it from the script too. A drive may be given a
// budget of written blocks: a WRITE(10) past it fails with a write error (each block a driver
// writes is encoded first, and a script of short GOOD answers would otherwise have it encode
// tens of thousands).
#include "platform/aspi/AspiTarget.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace aspi
{

class ScriptedDrive : public Target
{
public:
    void load(const uint8_t* data, size_t size, bool scriptedInquiry = false)
    {
        at_ = data;
        end_ = data + size;
        scriptedInquiry_ = scriptedInquiry;
        commands_ = 0;
        written_ = 0;
    }
    void setWriteBudget(long blocks) { writeBudget_ = blocks; }
    void setDeviceType(int type) { type_ = type; }
    int deviceType() const override { return type_; }
    // Commands answered since the last load (INQUIRY included).
    int commands() const { return commands_; }

    bool execute(ScsiCommand& c) override
    {
        ++commands_;
        c.srbStatus = 0x01;
        c.targetStatus = 0;
        c.residual = 0;
        if (c.cdb[0] == 0x12 && !scriptedInquiry_) {
            static const uint8_t identity[36]
                = { 5, 0x80, 2, 2, 31, 0, 0, 0, 'F', 'U', 'Z', 'Z', ' ', ' ', ' ', ' ', 'D', 'R', 'I', 'V',
                      'E', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', '1', '.', '0', '0' };
            fill(c, identity, sizeof identity);
            return true;
        }
        if (c.cdb[0] == 0x2A && writeBudget_ >= 0) {
            written_ += long(c.cdb[7]) << 8 | c.cdb[8];
            if (written_ > writeBudget_) {
                c.setCheckCondition(3, 0x0C, 0);
                return true;
            }
        }
        if (end_ - at_ < 3) {
            c.setCheckCondition(5, 0x20, 0);
            fill(c, nullptr, 0);
            return true;
        }
        const int kind = at_[0] & 3;
        size_t length = size_t(at_[1]) << 8 | at_[2];
        at_ += 3;
        length = std::min<size_t>(length, size_t(end_ - at_));
        const uint8_t* bytes = at_;
        at_ += length;
        if (kind == 2) {
            c.srbStatus = 0x04; // SS_ERR: no completion
            return true;
        }
        if (kind == 1) {
            c.targetStatus = 0x02;
            std::memset(c.sense, 0, sizeof c.sense);
            std::memcpy(c.sense, bytes, std::min(length, sizeof c.sense));
            c.senseLength = int(std::min(length, sizeof c.sense));
            fill(c, nullptr, 0);
            return true;
        }
        fill(c, bytes, length);
        return true;
    }

private:
    const uint8_t* at_ = nullptr;
    const uint8_t* end_ = nullptr;
    bool scriptedInquiry_ = false;
    int type_ = 5;
    int commands_ = 0;
    long writeBudget_ = -1; // none
    long written_ = 0;

    static void fill(ScsiCommand& c, const uint8_t* bytes, size_t length)
    {
        if (c.direction != ScsiCommand::In || !c.data)
            return;
        const size_t n = std::min<size_t>(length, c.dataLength);
        if (n)
            std::memcpy(c.data, bytes, n);
        c.residual = c.dataLength - uint32_t(n);
    }
};

} // namespace aspi
