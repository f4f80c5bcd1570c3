// The Sony CDU920 and CDU948: cue sheet, byte-counted write with the CD-TEXT lead-in, abort.
#include "platform/aspi/sim/vendor/SonyRecorder.h"

#include "platform/aspi/sim/Codec.h"
#include "platform/aspi/sim/MmcCommon.h"

#include <algorithm>
#include <cstring>

namespace aspi::sim
{

SonyRecorder::SonyRecorder(VendorFamily family, const DriveOptions& options)
    : VendorRecorder(family, options)
{
    // Byte 1 of a mode page counts the bytes after the first two, so 8 bytes give 0x06 and 32
    // bytes give 0x1E.
    pages_[0x20] = std::vector<uint8_t>(8, 0);
    pages_[0x20][0] = 0x20;
    pages_[0x20][1] = 0x06;
    pages_[0x22] = std::vector<uint8_t>(32, 0);
    pages_[0x22][0] = 0x22;
    pages_[0x22][1] = 0x1E;
    pages_[0x31] = { 0x31, 0x02, 0x00, 0x00 };
}

bool SonyRecorder::executeOwn(SimDevice& d, ScsiCommand& c)
{
    switch (c.cdb[0]) {
    case 0xE0:
        cueSheet(d, c);
        return true;
    case 0xE1:
        write(d, c);
        return true;
    case 0xE2:
        abortWrite(d, c);
        return true;
    case 0xF8:
        if (family_ != VendorFamily::Sony948)
            return false;
        setWriteParameters(d, c);
        return true;
    default:
        return false;
    }
}

bool SonyRecorder::testWrite() const
{
    return page(0x20)[3] == 2;
}

bool SonyRecorder::multiSession() const
{
    // On the CDU920 this is false whatever writeParameters_ holds, as command 0xF8 is accepted
    // only by the CDU948.
    return family_ == VendorFamily::Sony948 && writeParameters_[3] == 0xC0;
}

// Checks the sheet entry by entry and turns it into plan_. Nothing is recorded yet: the first
// write command starts the recording from this plan.
void SonyRecorder::cueSheet(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    if (recording_.active)
        return c.setCheckCondition(0x05, 0x2C, 0x00);
    if (!disc.appendable())
        return c.setCheckCondition(0x05, 0x30, 0x05);
    // The 20-bit length in the CDB is cut to the data really sent. Entries take 8 bytes, so the
    // limit of 3600 allows 450 of them.
    const int length = std::min<int>(
        (c.cdb[1] & 0x0F) << 16 | be16(c.cdb + 2), c.direction == ScsiCommand::Out ? int(c.dataLength) : 0);
    if (length <= 0 || length % 8 || length > 3600)
        return invalidField(c, 3);
    // The old plan goes before parsing starts, so a sheet refused below does not leave the
    // previous layout in force.
    plan_ = Plan();
    const uint8_t* sheet = c.data;
    const int entries = length / 8;
    bool leadIn = false;
    std::string why;
    for (int i = 0; i < entries; ++i) {
        const uint8_t* e = sheet + 8 * i;
        int time = 0;
        if ((e[0] & 0x0F) != 1)
            return c.setCheckCondition(0x05, 0x26, 0x00);
        if (e[1] == 0) {
            // Exactly one lead-in entry may appear, and it must precede the tracks. It carries the
            // disc type in byte 6, and 0xC0 in byte 3 announces CD-TEXT.
            if (leadIn || e[5] != 0 || e[7] != 0)
                return c.setCheckCondition(0x05, 0x26, 0x00);
            leadIn = true;
            plan_.discType = e[6];
            plan_.cdTextLeadIn = e[3] == 0xC0;
            if ((e[3] != 0 && !plan_.cdTextLeadIn)
                || (plan_.cdTextLeadIn && family_ != VendorFamily::Sony948))
                return c.setCheckCondition(0x05, 0x26, 0x00);
            continue;
        }
        if (!leadIn || !bcdTime(e + 5, time))
            return c.setCheckCondition(0x05, 0x26, 0x00);
        // The lead-out must be the last entry, since its time closes the layout.
        if (e[1] == 0xAA) {
            if (i != entries - 1)
                return c.setCheckCondition(0x05, 0x26, 0x00);
            plan_.leadOut = time;
            continue;
        }
        int mode, hostSize;
        // The data form fixes both the track mode (0 is audio) and the bytes per block the host
        // will send, which write() uses to turn byte counts into blocks.
        switch (e[3]) {
        case 0x01:
            mode = 0;
            hostSize = 2352;
            break;
        case 0x11:
            mode = 1;
            hostSize = 2048;
            break;
        case 0x19:
        case 0x23:
            mode = 2;
            hostSize = 2336;
            break;
        default:
            return c.setCheckCondition(0x05, 0x26, 0x00);
        }
        if (!isBcd(e[1]) || !isBcd(e[2])
            || !addEntry(disc, fromBcd(e[1]), fromBcd(e[2]), e[0] >> 4, mode, hostSize, time, why))
            return c.setCheckCondition(0x05, 0x26, 0x00);
    }
    if (!finishPlan(disc, why))
        return c.setCheckCondition(0x05, 0x26, 0x00);
    // CD-TEXT gathered for an earlier sheet must not mix with the packs of this one.
    cueSheet_.assign(sheet, sheet + length);
    packs_.clear();
    cdTextBlocks_ = 0;
    cdTextCycled_ = false;
}

void SonyRecorder::setWriteParameters(SimDevice&, ScsiCommand& c)
{
    if (c.cdb[8] != 52 || c.direction != ScsiCommand::Out || c.dataLength != 52)
        return invalidField(c, 8);
    if (recording_.active)
        return c.setCheckCondition(0x05, 0x2C, 0x00);
    std::memcpy(writeParameters_, c.data, 52);
}

void SonyRecorder::write(SimDevice& d, ScsiCommand& c)
{
    // A 21-bit byte count, not a block count; it must equal the transfer length exactly.
    const int bytes = (c.cdb[1] & 0x1F) << 16 | be16(c.cdb + 2);
    if (c.direction != ScsiCommand::Out || c.dataLength != uint32_t(bytes) || bytes == 0)
        return invalidField(c, 1);
    const Disc& disc = d.image().disc();
    if (!recording_.active) {
        if (!plan_.ready)
            return c.setCheckCondition(0x05, 0x2C, 0x00);
        startRecording();
        // With CD-TEXT announced, the host must first fill the whole lead-in; otherwise the count
        // is 0 and program data is expected at once.
        leadInNext_ = plan_.cdTextLeadIn ? disc.nextProgramStart() - disc.nextLeadIn() : 0;
    }
    if (recording_.finished)
        return c.setCheckCondition(0x05, 0x2C, 0x00);
    if (leadInNext_ > 0) { // CD-TEXT records of the lead-in
        // Each lead-in block is one 96-byte record, so 9600 bytes use up 100 blocks. A transfer
        // may not run past the lead-in into program data.
        if (bytes % 96 || bytes / 96 > leadInNext_)
            return invalidField(c, 1);
        for (int i = 0; i < bytes / 96; ++i)
            gatherCdText(c.data + 96 * i);
        cdTextBlocks_ += bytes / 96;
        leadInNext_ -= bytes / 96;
        return;
    }
    // The track at the current position sets the block size: 40960 bytes in a track of 2048-byte
    // blocks are 20 blocks.
    const PlannedTrack* t = trackOf(recording_.next);
    if (!t || bytes % t->hostSize)
        return invalidField(c, 1);
    const int count = bytes / t->hostSize;
    // The count was worked out from the first track's size, so the last block must lie in the plan
    // and use the same size.
    const PlannedTrack* last = trackOf(recording_.next + count - 1);
    if (!last || last->hostSize != t->hostSize)
        return invalidField(c, 1);
    if (!store(d, c, recording_.next, count, c.data, t->hostSize))
        return;
    // The write that brings the position to the lead-out closes the recording; no separate command
    // does it.
    if (recording_.next >= plan_.leadOut)
        finishRecording(d);
}

void SonyRecorder::abortWrite(SimDevice& d, ScsiCommand&)
{
    if (recording_.active)
        spoilRecording(d);
    // The plan is dropped even when no recording was active.
    plan_ = Plan();
}

} // namespace aspi::sim
