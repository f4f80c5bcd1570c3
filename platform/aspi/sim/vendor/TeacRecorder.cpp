// The Teac CD-R55: the layout by subcode ranges and the lead-in toc, then WRITE(10).
#include "platform/aspi/sim/vendor/TeacRecorder.h"

#include "platform/aspi/sim/Codec.h"
#include "platform/aspi/sim/MmcCommon.h"

#include <algorithm>
#include <cstring>

namespace aspi::sim
{

TeacRecorder::TeacRecorder(const DriveOptions& options)
    : VendorRecorder(VendorFamily::Teac, options)
{
    // Byte 1 is the page length without the two leading bytes: 0x01 for three bytes, 0x07 for
    // nine.
    pages_[0x21] = { 0x21, 0x01, 0x00 };
    pages_[0x22] = { 0x22, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 };
    pages_[0x31] = { 0x31, 0x02, 0x02, 0x00 };
}

bool TeacRecorder::executeOwn(SimDevice& d, ScsiCommand& c)
{
    switch (c.cdb[0]) {
    case 0x2A:
        write10(d, c);
        return true;
    case 0xE6:
        nextWritableAddress(d, c);
        return true;
    case 0xEC:
        judgeOrCalibrate(d, c);
        return true;
    case 0xE4:
        clearSubcodes(d, c);
        return true;
    case 0xB3:
        setLimits(d, c);
        return true;
    case 0xC2:
        setSubcodeData(d, c);
        return true;
    default:
        return false;
    }
}

bool TeacRecorder::testWrite() const
{
    return page(0x21)[2] != 0;
}

bool TeacRecorder::multiSession() const
{
    return page(0x22)[4] == 4;
}

void TeacRecorder::nextWritableAddress(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    if (!disc.appendable())
        return c.setCheckCondition(0x05, 0x30, 0x05); // cannot write medium
    std::vector<uint8_t> out(4, 0);
    // The address is reported as absolute time in blocks, which runs 150 ahead of the block
    // number: program start 0 is answered as 150.
    put32(out.data(), uint32_t(disc.nextProgramStart() + 150));
    answer(c, out, 4);
}

void TeacRecorder::judgeOrCalibrate(SimDevice& d, ScsiCommand& c)
{
    if (!d.image().disc().appendable())
        return c.setCheckCondition(0x05, 0x30, 0x05);
    // Bit 0 of byte 1 selects disc judgement, otherwise the command is a power calibration. Both
    // merely set a flag here.
    if (c.cdb[1] & 0x01)
        judged_ = true;
    else
        calibrated_ = true;
}

void TeacRecorder::clearSubcodes(SimDevice&, ScsiCommand& c)
{
    // The layout may not change under a running recording. Otherwise everything the host has set
    // for a disc is forgotten, the plan included.
    if (recording_.active)
        return c.setCheckCondition(0x05, 0x2C, 0x00);
    subcodes_.clear();
    leadInToc_.clear();
    isrc_.clear();
    mcn_.clear();
    // A length of -1 means that no limits are waiting, so a range cannot be added before the next
    // limits command.
    limitLength_ = -1;
    plan_ = Plan();
}

// Holds start and length of one range until a 4-byte setSubcodeData call uses them.
void TeacRecorder::setLimits(SimDevice&, ScsiCommand& c)
{
    const int start = int32_t(be32(c.cdb + 2));
    const int length = int32_t(be32(c.cdb + 6));
    if (length <= 0)
        return invalidField(c, 6);
    limitStart_ = start;
    limitLength_ = length;
}

// The transfer length and the ADR nibble in byte 1 tell what is being set: 4 bytes for a range, 15
// for the catalog (ADR 2) or an ISRC (ADR 3), and 20 or more for the lead-in toc.
void TeacRecorder::setSubcodeData(SimDevice&, ScsiCommand& c)
{
    const int length
        = std::min<int>(be16(c.cdb + 7), c.direction == ScsiCommand::Out ? int(c.dataLength) : 0);
    const uint8_t* p = c.data;
    if (recording_.active)
        return c.setCheckCondition(0x05, 0x2C, 0x00);
    if (length == 4) { // P, CTL/ADR, track and index of the range set by the limits
        if (limitLength_ <= 0 || !isBcd(p[2]) || !isBcd(p[3]) || (p[1] & 0x0F) != 1)
            return c.setCheckCondition(0x05, 0x26, 0x00);
        SubcodeRange r;
        // The end is exclusive. Limits 0 and 1000 with the bytes 00 41 01 01 give blocks 0 to 999,
        // control 4, track 1, index 1.
        r.start = limitStart_;
        r.end = limitStart_ + limitLength_;
        r.p = p[0] & 1;
        r.control = p[1] >> 4;
        r.track = fromBcd(p[2]);
        r.index = fromBcd(p[3]);
        subcodes_.push_back(r);
        // Limits serve one range only; each further range needs its own.
        limitLength_ = -1;
        return;
    }
    if (length == 15 && (p[1] & 0x0F) == 2 && c.cdb[6] == 0) {
        mcn_.clear();
        for (int i = 0; i < 13; ++i) {
            // Catalog digits arrive as binary values 0 to 9 and are stored as text.
            if (p[2 + i] > 9)
                return c.setCheckCondition(0x05, 0x26, 0x00);
            mcn_ += char('0' + p[2 + i]);
        }
        return;
    }
    // Byte 6 of the CDB names the track here, and the 12 characters are taken as they come.
    if (length == 15 && (p[1] & 0x0F) == 3 && c.cdb[6] >= 1 && c.cdb[6] <= 99) {
        isrc_[c.cdb[6]] = std::string(reinterpret_cast<const char*>(p + 2), 12);
        return;
    }
    // Toc entries take five bytes. The minimum of 20 keeps a 15-byte catalog or ISRC that failed
    // the tests above from being stored as a toc.
    if (length >= 20 && length % 5 == 0) {
        leadInToc_.assign(p, p + length);
        return;
    }
    c.setCheckCondition(0x05, 0x26, 0x00);
}

// Sorts the ranges, requires them to join without gaps up to the lead-out, and feeds each change
// of track or index to addEntry. False means the layout cannot be recorded.
bool TeacRecorder::planFromLayout(SimDevice& d)
{
    const Disc& disc = d.image().disc();
    if (subcodes_.empty() || leadInToc_.empty() || !disc.appendable())
        return false;
    plan_ = Plan();
    // The lead-in toc: lead-out and disc type.
    for (size_t at = 0; at + 5 <= leadInToc_.size(); at += 5) {
        // Byte 1 is the point: 0xA2 carries the lead-out time, 0xA0 the disc type. Other points
        // are ignored, as the tracks come from the ranges.
        const uint8_t* e = leadInToc_.data() + at;
        if (e[1] == 0xA2 && !bcdTime(e + 2, plan_.leadOut))
            return false;
        if (e[1] == 0xA0)
            plan_.discType = e[3];
    }
    // The host may send ranges in any order; a copy is sorted, so subcodes_ stays as received.
    std::vector<SubcodeRange> ranges = subcodes_;
    std::sort(ranges.begin(), ranges.end(),
        [](const SubcodeRange& a, const SubcodeRange& b) { return a.start < b.start; });
    std::string why;
    for (size_t i = 0; i < ranges.size(); ++i) {
        const SubcodeRange& r = ranges[i];
        if (i > 0 && r.start != ranges[i - 1].end)
            return false; // a hole or an overlap in the layout
        const bool continues = !plan_.tracks.empty() && plan_.tracks.back().number == r.track;
        if (continues) {
            const PlannedTrack& t = plan_.tracks.back();
            // A start of INT32_MIN marks a track that has only its index 0 so far. Otherwise the
            // current index is 1 plus the further marks: two marks mean index 3.
            const int current = t.start == INT32_MIN ? 0 : 1 + int(t.indexes.size());
            if (r.index == current)
                continue; // the same index, P changes
        }
        // The control nibble tells data from audio but not the data mode, hence -1. The block size
        // is left at 0 because the density set by the host decides it in write10.
        const int mode = (r.control & 0x04) ? -1 : 0;
        if (!addEntry(disc, r.track, r.index, r.control, mode, 0, r.start, why))
            return false;
    }
    if (ranges.back().end != plan_.leadOut)
        return false;
    plan_.mcn = mcn_;
    // Looking up with count first keeps isrc_[...] from adding empty entries for tracks without a
    // code.
    for (PlannedTrack& t : plan_.tracks)
        if (isrc_.count(t.number))
            t.isrc = isrc_[t.number];
    return finishPlan(disc, why);
}

void TeacRecorder::write10(SimDevice& d, ScsiCommand& c)
{
    const int lba = int32_t(be32(c.cdb + 2));
    const int count = be16(c.cdb + 7);
    if (count == 0 && c.cdb[9] == 0) { // abort
        if (recording_.active)
            spoilRecording(d);
        return;
    }
    // The first write freezes the layout into a plan and starts the recording; later writes go on
    // with it.
    if (!recording_.active) {
        if (!planFromLayout(d))
            return c.setCheckCondition(0x05, 0x2C, 0x00);
        startRecording();
    }
    if (!recording_.active || recording_.finished)
        return c.setCheckCondition(0x05, 0x2C, 0x00);
    // A count of 0 with byte 9 set can start the recording but transfers nothing.
    if (count == 0)
        return;
    const PlannedTrack *t, *last;
    if (!placeWrite(c, lba, count, t, last))
        return;
    // The density set decides the block length; it must suit the track.
    const bool audioDensity = density_ == 0x04;
    // Density 0x04 is for audio, anything else for data. Both the first and the last track touched
    // must agree with it.
    if (audioDensity != (t->mode == 0) || audioDensity != (last->mode == 0))
        return checkWithInfo(c, 0x05, 0x64, 0x00, lba);
    if (!writeBlocks(d, c, lba, count, blockLength_))
        return;
    if (c.cdb[9] == 0) { // the last write command
        // The host may mark a write as the last only once the plan is filled; ending early spoils
        // the recording and fails the command.
        if (!recording_.finished) {
            spoilRecording(d);
            return c.setCheckCondition(0x05, 0x2C, 0x00);
        }
        finishRecording(d);
    }
}

} // namespace aspi::sim
