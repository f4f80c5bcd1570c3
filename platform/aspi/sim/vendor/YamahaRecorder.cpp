// The Yamaha CDR10x: cue sheet, WRITE TRACK, WRITE(10) and SYNCHRONIZE CACHE.
#include "platform/aspi/sim/vendor/YamahaRecorder.h"

#include "platform/aspi/sim/Codec.h"
#include "platform/aspi/sim/MmcCommon.h"

#include <algorithm>
#include <map>

namespace aspi::sim
{

// Takes a disc through a fixed order of commands: a cue sheet becomes plan_, WRITE TRACK starts a
// recording of that plan, WRITE(10) stores its blocks in address order, and SYNCHRONIZE CACHE ends
// it. The handlers share plan_ and recording_, and the first three answer a command that comes in
// the wrong state with sense 05/2C/00. The mode pages set here are the defaults until the host
// selects others.
YamahaRecorder::YamahaRecorder(const DriveOptions& options)
    : VendorRecorder(VendorFamily::Yamaha, options)
{
    pages_[0x31] = { 0x31, 0x02, 0x00, 0x20 };
    pages_[0x32] = { 0x32, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 };
}

// True means only that the opcode belongs to this drive: a handler that refuses the command sets
// the status itself.
bool YamahaRecorder::executeOwn(SimDevice& d, ScsiCommand& c)
{
    switch (c.cdb[0]) {
    case 0x2A:
        write10(d, c);
        return true;
    case 0x35:
        synchronizeCache(d, c);
        return true;
    case 0xEA:
        cueSheet(d, c);
        return true;
    case 0xE6:
        writeTrack(d, c);
        return true;
    default:
        return false;
    }
}

bool YamahaRecorder::testWrite() const
{
    // Only the low four bits count: the default 0x20 gives 0, a real write, while 0x21 would give
    // a test write.
    return (page(0x31)[3] & 0x0F) == 1;
}

void YamahaRecorder::cueSheet(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    if (recording_.active)
        return c.setCheckCondition(0x05, 0x2C, 0x00);
    if (!disc.blank()) // no multi-session recording
        return c.setCheckCondition(0x05, 0x30, 0x05);
    // The shorter of the CDB length and the host's buffer counts, and a command that sends no data
    // gets 0 and is refused.
    const int length
        = std::min<int>(be16(c.cdb + 7), c.direction == ScsiCommand::Out ? int(c.dataLength) : 0);
    if (length <= 0 || length % 8 || length > 32768)
        return invalidField(c, 7);
    // The earlier plan is dropped before parsing, so a refused sheet loses it too, while cueSheet_
    // keeps the last accepted one.
    plan_ = Plan();
    const uint8_t* sheet = c.data;
    const int entries = length / 8;
    bool leadIn = false;
    std::string why;
    std::map<int, std::string> isrcs;
    for (int i = 0; i < entries; ++i) {
        const uint8_t* e = sheet + 8 * i;
        const int adr = e[0] & 0x0F, control = e[0] >> 4;
        if (adr == 2 || adr == 3) {
            // A catalog number or ISRC fills two successive entries of the same ADR; the bound is
            // tested first so that e[8] stays inside the sheet.
            if (i + 1 >= entries || (e[8] & 0x0F) != adr)
                return c.setCheckCondition(0x05, 0x26, 0x00);
            if (adr == 2) {
                plan_.mcn.assign(reinterpret_cast<const char*>(e + 1), 7);
                plan_.mcn.append(reinterpret_cast<const char*>(e + 9), 6);
            } else {
                // Six characters from each entry make the 12 of an ISRC.
                std::string isrc(reinterpret_cast<const char*>(e + 2), 6);
                isrc.append(reinterpret_cast<const char*>(e + 10), 6);
                isrcs[fromBcd(e[1])] = isrc;
            }
            ++i;
            continue;
        }
        int time = 0;
        if (adr != 1 || !bcdTime(e + 5, time))
            return c.setCheckCondition(0x05, 0x26, 0x00);
        // Track 0 is the lead-in: it must come once, before any track or lead-out entry, though
        // catalog and ISRC entries may precede it.
        if (e[1] == 0) {
            if (leadIn)
                return c.setCheckCondition(0x05, 0x26, 0x00);
            leadIn = true;
            continue;
        }
        if (!leadIn)
            return c.setCheckCondition(0x05, 0x26, 0x00);
        if (e[1] == 0xAA) {
            if (i != entries - 1)
                return c.setCheckCondition(0x05, 0x26, 0x00);
            plan_.leadOut = time;
            continue;
        }
        int mode, hostSize;
        switch (e[3]) {
        case 0:
            mode = 0;
            hostSize = 2352;
            break;
        case 2:
            mode = 1;
            hostSize = 2048;
            break;
        case 3:
        case 4:
        case 5:
            mode = 2;
            hostSize = 2336;
            // Type 3 leaves the disc type as it is, so a 4 followed by a 3 still gives 0x10.
            plan_.discType = e[3] == 4 ? 0x10 : e[3] == 5 ? 0x20 : plan_.discType;
            break;
        default:
            return c.setCheckCondition(0x05, 0x26, 0x00);
        }
        if (!isBcd(e[1]) || !isBcd(e[2])
            || !addEntry(disc, fromBcd(e[1]), fromBcd(e[2]), control, mode, hostSize, time, why))
            return c.setCheckCondition(0x05, 0x26, 0x00);
    }
    if (!finishPlan(disc, why))
        return c.setCheckCondition(0x05, 0x26, 0x00);
    // Codes were kept by track number because their entries may precede the track's own.
    for (PlannedTrack& t : plan_.tracks)
        if (isrcs.count(t.number))
            t.isrc = isrcs[t.number];
    cueSheet_.assign(sheet, sheet + length);
}

void YamahaRecorder::writeTrack(SimDevice&, ScsiCommand& c)
{
    if (!plan_.ready || recording_.active)
        return c.setCheckCondition(0x05, 0x2C, 0x00);
    startRecording();
}

void YamahaRecorder::write10(SimDevice& d, ScsiCommand& c)
{
    const int lba = int32_t(be32(c.cdb + 2));
    const int count = be16(c.cdb + 7);
    if (!recording_.active || recording_.finished)
        return c.setCheckCondition(0x05, 0x2C, 0x00);
    if (count == 0)
        return;
    const PlannedTrack *t, *last;
    if (!placeWrite(c, lba, count, t, last))
        return;
    // One transfer has one block size, so it can't run from a 2352-byte track into a 2048-byte
    // one.
    if (last->hostSize != t->hostSize)
        return invalidField(c, 7);
    writeBlocks(d, c, lba, count, t->hostSize);
}

void YamahaRecorder::synchronizeCache(SimDevice& d, ScsiCommand&)
{
    if (!recording_.active)
        return;
    // The recording counts as finished once the writes have reached the lead-out; a flush before
    // that spoils it.
    if (recording_.finished)
        finishRecording(d);
    else
        spoilRecording(d);
}

} // namespace aspi::sim
