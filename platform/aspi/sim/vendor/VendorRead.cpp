// The reading commands of the vendor recorders.
#include "platform/aspi/sim/vendor/VendorRecorder.h"

#include "platform/aspi/sim/Codec.h"
#include "platform/aspi/sim/MmcCommon.h"

#include <algorithm>
#include <cstring>

namespace aspi::sim
{

// The family decides what a capacity is. For Teac, bit 7 of the control byte asks for the capacity
// of the medium instead of the end of the readable data. Otherwise a negative last readable
// address is raised to 0, since the unsigned field would turn it into a huge number. The block
// length is 2048 here even when MODE SELECT has chosen another.
void VendorRecorder::readCapacity(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    std::vector<uint8_t> out(8, 0);
    if (family_ == VendorFamily::Yamaha && disc.blank()) {
        put32(out.data(), uint32_t(disc.atip.lastLeadOut)); // a blank disc: its capacity, no block length
    } else if (family_ == VendorFamily::Teac && (c.cdb[9] & 0x80)) {
        put32(out.data(), uint32_t(disc.atip.lastLeadOut));
        put32(out.data() + 4, 2048);
    } else {
        put32(out.data(), uint32_t(std::max(0, disc.lastReadable())));
        put32(out.data() + 4, 2048);
    }
    answer(c, out, 8);
}

// Collects all blocks before it answers, so an error in the middle of the range returns only the
// check condition with the failing address and none of the blocks before it.
void VendorRecorder::read10(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    const int lba = int32_t(be32(c.cdb + 2));
    const int count = be16(c.cdb + 7);
    std::vector<uint8_t> out;
    uint8_t block[ImageFile::kBlock];
    for (int i = 0; i < count; ++i) {
        const int l = lba + i;
        const Track* t = disc.trackAt(l);
        if (!t)
            return checkWithInfo(c, 0x05, 0x21, 0x00, l);
        if (Sense bad; !d.readBlock(c.cdb[0], l, block, bad))
            return checkWithInfo(c, bad.key, bad.asc, bad.ascq, l);
        // Stays -1 when the track cannot deliver the selected block length. Audio tracks (mode 0)
        // never get an offset, so this command refuses them at any length.
        int from = -1;
        const int size = blockLength_;
        if (t->mode != 0) {
            switch (blockLength_) {
            case 2048:
                // User data follows the 12 sync and 4 header bytes in mode 1. In mode 2 the 8
                // subheader bytes come in between, hence 24.
                from = block[15] == 1 ? 16 : 24;
                break;
            case 2336:
                from = 16;
                break;
            case 2340:
                // Leaves out the sync pattern only: 12 + 2340 is the full 2352 bytes.
                from = 12;
                break;
            case 2352:
                from = 0;
                break;
            default:
                break;
            }
        }
        if (from < 0)
            return checkWithInfo(c, 0x05, 0x64, 0x00, l); // illegal mode for this track
        out.insert(out.end(), block + from, block + from + size);
    }
    answer(c, out, out.size());
}

// Each block is answered as 2352 main-channel bytes followed by 16 position bytes, 2368 in all.
// Unlike read10 this takes tracks of any mode and ignores the selected block length.
void VendorRecorder::readCdDa(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    const int lba = int32_t(be32(c.cdb + 2));
    const int count = int(be32(c.cdb + 6));
    // The count is a 32-bit field, so a set top bit shows up as a negative number. The limit keeps
    // the buffer reserved below under 2.4 MB.
    if (c.cdb[10] != 1 || count < 0 || count > 1000)
        return invalidField(c, c.cdb[10] != 1 ? 10 : 6);
    std::vector<uint8_t> out;
    out.reserve(size_t(count) * 2368);
    uint8_t block[ImageFile::kBlock];
    for (int i = 0; i < count; ++i) {
        const int l = lba + i;
        const Track* t = disc.trackAt(l);
        if (!t)
            return checkWithInfo(c, 0x05, 0x21, 0x00, l);
        if (Sense bad; !d.readBlock(c.cdb[0], l, block, bad))
            return checkWithInfo(c, bad.key, bad.asc, bad.ascq, l);
        out.insert(out.end(), block, block + kRawBlock);
        uint8_t q[12];
        const int index = indexAt(*t, l);
        positionQ(t->control, t->number, index, t->start, l, q);
        // Now and then the disc's catalog number or the track's ISRC takes the place of the
        // position, never at a track or index boundary.
        bool boundary = l == t->pregap || l == t->start || l + 1 == t->end;
        for (int at : t->indexes)
            boundary = boundary || l == at;
        const Session* session = disc.session(t->session);
        uint8_t am, as, af;
        lbaToMsf(l, am, as, af);
        // The two remainders differ, so catalog number and ISRC never compete for a block: LBA 110
        // can carry the first, LBA 160 the second. Pre-gaps keep their position data throughout.
        if (index > 0 && !boundary && session && !session->mcn.empty() && l % 100 == 10) {
            std::memset(q, 0, 12);
            q[0] = uint8_t(t->control << 4 | 2);
            encodeCatalog(session->mcn, q + 1);
            // Only the frame of the absolute time remains in such a Q: LBA 110 is frame 35 of its
            // second, stored as 0x35.
            q[9] = toBcd(af);
            finishQ(q);
        } else if (index > 0 && !boundary && t->mode == 0 && !t->isrc.empty() && l % 100 == 60) {
            std::memset(q, 0, 12);
            q[0] = uint8_t(t->control << 4 | 3);
            encodeIsrc(t->isrc, q + 1);
            q[9] = toBcd(af);
            finishQ(q);
        }
        uint8_t sub[16] = {};
        if (isSony()) {
            std::memcpy(sub, q, 12);
        } else {
            // CONTROL and ADR in bytes of their own, no zero byte and no CRC.
            sub[0] = uint8_t(q[0] >> 4);
            // A first byte of 0x41 becomes 0x04 and 0x01. The running time moves up by one byte to
            // make room, and dropping the zero byte puts the absolute time back at offset 7.
            sub[1] = uint8_t(q[0] & 0x0F);
            std::memcpy(sub + 2, q + 1, 5);
            std::memcpy(sub + 7, q + 7, 3);
        }
        // The last byte tells the host that the block lies in a pre-gap, for both layouts.
        sub[15] = index == 0 ? 0x80 : 0x00;
        out.insert(out.end(), sub, sub + 16);
    }
    answer(c, out, out.size());
}

// The control byte picks the format: 0x80 raw entries, 0x40 the last session, anything else the
// track list. A spoiled session is not complete, so it never becomes `last`.
void VendorRecorder::readToc(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    const size_t allocation = be16(c.cdb + 7);
    std::vector<uint8_t> out(4, 0);
    const Session* last = nullptr;
    for (const Session& s : disc.sessions)
        if (s.complete)
            last = &s;

    if (c.cdb[9] == 0x80) { // raw: the lead-in's entries of one session, BCD times
        if (family_ == VendorFamily::Yamaha)
            return invalidField(c, 9);
        // Session number 0 asks for the entries of every complete session.
        const int number = c.cdb[6];
        for (const Session& s : disc.sessions) {
            if (!s.complete || (number != 0 && s.number != number))
                continue;
            std::vector<const Track*> tracks;
            for (const Track& t : disc.tracks)
                if (t.session == s.number)
                    tracks.push_back(&t);
            // Besides having nothing to list, an empty session would break the front() and back()
            // calls below.
            if (tracks.empty())
                continue;
            // The lead-in's own running time where an entry has none of its own.
            uint8_t leadInTime[3];
            putBcdMsf(leadInTime, s.leadIn);
            // Appends one 11-byte entry: session, ADR and control, zero, point, three time bytes,
            // zero, and the three bytes of `p`.
            auto add = [&](int adr, int control, int point, const uint8_t* atime, const uint8_t p[3]) {
                uint8_t e[11] = { uint8_t(s.number), uint8_t(adr << 4 | control), 0, uint8_t(point) };
                std::memcpy(e + 4, atime ? atime : leadInTime, 3);
                std::memcpy(e + 8, p, 3);
                out.insert(out.end(), e, e + 11);
            };
            const uint8_t a0[3] = { toBcd(tracks.front()->number), uint8_t(s.discType), 0 };
            add(1, tracks.front()->control, 0xA0, nullptr, a0);
            const uint8_t a1[3] = { toBcd(tracks.back()->number), 0, 0 };
            add(1, tracks.back()->control, 0xA1, nullptr, a1);
            uint8_t a2[3];
            putBcdMsf(a2, s.leadOut);
            add(1, tracks.back()->control, 0xA2, nullptr, a2);
            for (const Track* t : tracks) {
                uint8_t p[3];
                putBcdMsf(p, t->start);
                // The point is BCD as well, so track 12 is listed as 0x12.
                add(1, t->control, toBcd(t->number), nullptr, p);
            }
            // Only the newest session of a disc that can still grow gets this entry, which tells
            // where the next program area starts and the last possible lead-out. The address
            // comparison works because the loop walks `disc.sessions` by reference.
            if (&s == &disc.sessions.back() && disc.appendable()) {
                uint8_t next[3], end[3];
                putBcdMsf(next, disc.nextProgramStart());
                putBcdMsf(end, disc.atip.lastLeadOut);
                add(5, 0, 0xB0, next, end);
            }
        }
        out[2] = disc.sessions.empty() ? 0 : 1;
        out[3] = uint8_t(last ? last->number : 0);
    } else if (c.cdb[9] == 0x40) { // sessions
        if (!last)
            return invalidField(c, 9);
        const Track* first = nullptr;
        for (const Track& t : disc.tracks)
            if (t.session == last->number && !first)
                first = &t;
        uint8_t e[8]
            = { 0, uint8_t(0x10 | (first ? first->control : 0)), uint8_t(first ? first->number : 0), 0 };
        put32(e + 4, uint32_t(first ? first->start : 0));
        out.insert(out.end(), e, e + 8);
        out[2] = 1;
        out[3] = uint8_t(last->number);
    } else { // tracks; a blank disc has none
        // `last` must be tested too, because its lead-out closes the list. Point 0xAA stands for
        // the lead-out.
        if (!disc.tracks.empty() && last) {
            for (const Track& t : disc.tracks) {
                uint8_t e[8] = { 0, uint8_t(0x10 | t.control), uint8_t(t.number), 0 };
                put32(e + 4, uint32_t(t.start));
                out.insert(out.end(), e, e + 8);
            }
            uint8_t e[8] = { 0, uint8_t(0x10 | disc.tracks.back().control), 0xAA, 0 };
            put32(e + 4, uint32_t(last->leadOut));
            out.insert(out.end(), e, e + 8);
            out[2] = uint8_t(disc.tracks.front().number);
            out[3] = uint8_t(disc.tracks.back().number);
        } else {
            // First track 1 with last track 0 gives the host an empty range.
            out[2] = 1;
            out[3] = 0;
        }
    }
    // The length leaves out its own two bytes: one track and the lead-out make 4 + 8 + 8 = 20
    // bytes, stored as 18. It tells the full size even when the host allocated less.
    put16(out.data(), int(out.size() - 2));
    answer(c, out, allocation);
}

} // namespace aspi::sim
