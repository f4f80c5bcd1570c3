// The MMC commands that describe and read a disc.
#include "platform/aspi/sim/Codec.h"
#include "platform/aspi/sim/Mmc.h"
#include "platform/aspi/sim/MmcCommon.h"

namespace aspi::sim
{

namespace
{

// Fills a four-byte address field. The LBA form is big-endian two's complement, so a negative
// address survives; the MSF form is a zero byte followed by binary minute, second and frame.
void putAddress(uint8_t* p, int lba, bool msf)
{
    if (!msf)
        return put32(p, static_cast<uint32_t>(lba));
    uint8_t m, s, f;
    lbaToMsf(lba, m, s, f);
    p[0] = 0;
    p[1] = m;
    p[2] = s;
    p[3] = f;
}

// Writes three bytes with no reserved byte in front, so callers pass an offset already past it.
// READ DISC INFORMATION uses offset 17 and leaves byte 16 zero.
void putMsf(uint8_t* p, int lba)
{
    uint8_t m, s, f;
    lbaToMsf(lba, m, s, f);
    p[0] = m;
    p[1] = s;
    p[2] = f;
}

// Sector kinds, as READ CD's expected sector type numbers them.
enum SectorKind { Audio = 1, Mode1 = 2, Mode2Formless = 3, Form1 = 4, Form2 = 5 };

// The track decides only between audio and data; for data the sector's own bytes decide. It
// therefore needs a plain, unscrambled sector with the mode in byte 15.
SectorKind kindOf(const Track& t, const uint8_t* sector)
{
    if (t.mode == 0)
        return Audio;
    if (sector[15] == 1)
        return Mode1;
    // Mode 2 counts as XA when the two subheader copies, bytes 16-19 and 20-23, agree. Bit 0x20 of
    // the submode byte then separates form 2 from form 1.
    if (sector[15] == 2 && std::memcmp(sector + 16, sector + 20, 4) == 0)
        return (sector[18] & 0x20) ? Form2 : Form1;
    // Mode 2 without matching subheaders ends here, and so does a data sector whose mode byte is
    // neither 1 nor 2.
    return Mode2Formless;
}

// Searches from the newest session back, so an incomplete session at the end is passed over. The
// result points into `disc.sessions`, and is null when no session is complete.
const Session* lastComplete(const Disc& disc)
{
    for (auto it = disc.sessions.rbegin(); it != disc.sessions.rend(); ++it)
        if (it->complete)
            return &*it;
    return nullptr;
}

} // namespace

bool Mmc::readable(const Disc& disc, int lba) const
{
    return disc.trackAt(lba) != nullptr;
}

void Mmc::readCapacity(SimDevice& d, ScsiCommand& c)
{
    std::vector<uint8_t> out(8, 0);
    // The clamp keeps a negative last address from going out as a huge unsigned one. The block
    // length reported is 2048 whatever `blockLength_` is set to.
    put32(out.data(), static_cast<uint32_t>(std::max(0, d.image().disc().lastReadable())));
    put32(out.data() + 4, 2048);
    answer(c, out, 8);
}

void Mmc::readDiscInformation(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    std::vector<uint8_t> out(34, 0);
    // The length field does not count its own two bytes: 34 - 2 = 32.
    put16(out.data(), 32);
    int status = disc.status();
    // State 0 is an empty session, 1 an incomplete one and 3 a complete one. Blank and appendable
    // are tested first, so `sessions.back()` is reached only for a disc that is neither.
    int sessionState = disc.blank() || disc.appendable() ? 0 : disc.sessions.back().complete ? 3 : 1;
    // The session state sits in bits 2-3 above the disc status. A rewritable disc with state 3 and
    // status 2 gives 0x10 | 0x0C | 0x02 = 0x1E.
    out[2] = uint8_t((disc.rewritable() ? 0x10 : 0) | sessionState << 2 | status);
    out[3] = 1;
    // On an appendable disc the empty session still to be written counts too, so one recorded
    // session is reported as 2.
    int sessions = disc.blank() ? 1 : int(disc.sessions.size()) + (disc.appendable() ? 1 : 0);
    out[4] = uint8_t(sessions);
    int next = disc.firstTrackOfNextSession();
    int first = next, last = next;
    if (sessionState == 3) {
        int number = disc.sessions.back().number;
        for (const Track& t : disc.tracks)
            if (t.session == number) {
                // `first == next` means no track has been taken yet. With next = 4 and tracks 1 to
                // 3 in the session, `first` goes from 4 to 1 and stays, while `last` ends at 3.
                first = std::min(first == next ? t.number : first, t.number);
                last = t.number;
            }
    }
    out[5] = uint8_t(first);
    out[6] = uint8_t(last);
    out[7] = 0x20; // unrestricted use
    out[8] = uint8_t(disc.blank() ? 0x00 : disc.sessions.front().discType);
    if (disc.appendable()) {
        putMsf(out.data() + 17, disc.nextLeadIn());
        putMsf(out.data() + 21, disc.atip.lastLeadOut);
    } else {
        // With no further session possible, both the next lead-in and the last lead-out fields are
        // filled with 0xFF.
        std::memset(out.data() + 16, 0xFF, 8);
    }
    answer(c, out, be16(c.cdb + 7));
}

void Mmc::readTrackInformation(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    int type = c.cdb[1] & 0x03;
    int value = static_cast<int>(be32(c.cdb + 2));
    std::vector<uint8_t> out(36, 0);
    put16(out.data(), 34);

    // The request ends in one of three ways: a recorded track, the invisible track that stands for
    // the unwritten area of an appendable disc, or an error. Address type 3 matches no branch and
    // so becomes an error.
    const Track* track = nullptr;
    bool invisible = false;
    int nextNumber = disc.firstTrackOfNextSession();
    if (type == 0) {
        track = disc.trackAt(value);
        invisible = !track && disc.appendable() && value >= disc.nextProgramStart();
    } else if (type == 1) {
        for (const Track& t : disc.tracks)
            if (t.number == value)
                track = &t;
        invisible = !track && (value == 0xFF || value == nextNumber) && disc.appendable();
    } else if (type == 2) {
        // Several tracks can share a session, so `!track` keeps the first match, which is the
        // session's first track.
        for (const Track& t : disc.tracks)
            if (t.session == value && !track)
                track = &t;
        invisible = !track && disc.appendable() && value == int(disc.sessions.size()) + 1;
    }
    if (!track && !invisible)
        return invalidField(c, 2);

    if (invisible) {
        // The drive writes a session-at-once or raw session from its first pre-gap on.
        int start = disc.nextProgramStart() + (writeType() == 2 || writeType() == 3 ? 0 : 150);
        // During a recording the next address is where the host must continue, which may still lie
        // in the lead-in.
        if (recording_.kind != Recording::None)
            start = recording_.next;
        out[2] = uint8_t(nextNumber);
        out[3] = uint8_t(disc.sessions.size() + 1);
        out[5] = page5_[3] & 0x0F;
        // Bit 0x40 marks the track as blank. The low nibble follows the data block type of the
        // mode page: 8 gives 0x41, 10 and above give 0x42, the rest 0x4F.
        out[6] = 0x40 | ((page5_[4] & 0x0F) == 8 ? 1 : (page5_[4] & 0x0F) >= 10 ? 2 : 0x0F);
        out[7] = start < disc.atip.lastLeadOut ? 0x01 : 0x00; // NWA_V: only while blocks are free
        put32(out.data() + 8, static_cast<uint32_t>(start));
        put32(out.data() + 12, static_cast<uint32_t>(start));
        put32(out.data() + 16, static_cast<uint32_t>(std::max(0, disc.atip.lastLeadOut - start)));
        put32(out.data() + 24, static_cast<uint32_t>(std::max(0, disc.atip.lastLeadOut - start)));
    } else {
        out[2] = uint8_t(track->number);
        out[3] = uint8_t(track->session);
        // The copy-permitted bit 0x02 of the control nibble is repeated as the copy flag 0x10; a
        // control of 6 gives 0x16.
        out[5] = uint8_t((track->control & 0x02 ? 0x10 : 0) | track->control);
        out[6] = uint8_t(track->mode == 0 ? 0x0F : track->mode);
        out[7] = 0x02; // last recorded address valid
        put32(out.data() + 8, static_cast<uint32_t>(track->start));
        // `end` is exclusive: a track from 0 to 1000 has size 1000 and last recorded address 999.
        // The pre-gap is not part of the size.
        put32(out.data() + 24, static_cast<uint32_t>(track->end - track->start));
        put32(out.data() + 28, static_cast<uint32_t>(track->end - 1));
    }
    answer(c, out, be16(c.cdb + 7));
}

void Mmc::readToc(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    int format = c.cdb[2] & 0x0F;
    // The format can also be given in the top two bits of byte 9, which count only when byte 2
    // names none; 0x80 there selects format 2.
    if (format == 0)
        format = c.cdb[9] >> 6;
    bool msf = c.cdb[1] & 0x02;
    int number = c.cdb[6];
    size_t allocation = be16(c.cdb + 7);
    std::vector<uint8_t> out(4, 0);

    if (format == 4) {
        if (disc.media == Media::Rom)
            return c.setCheckCondition(0x05, 0x24, 0x00); // a pressed disc has no ATIP
        out.resize(28, 0);
        out[4] = 0x80 | 0x50 | 0x02; // indicative writing power 5, reference speed 2
        out[6] = uint8_t(0x80 | (disc.rewritable() ? 0x40 : 0) | (disc.atip.speedsValid ? 0x04 : 0));
        putMsf(out.data() + 8, disc.atip.leadInStart);
        putMsf(out.data() + 12, disc.atip.lastLeadOut);
        if (disc.atip.speedsValid)
            out[16] = disc.atip.a1;
        put16(out.data(), 26);
        return answer(c, out, allocation);
    }
    // Answers with the CD-TEXT of the first complete session that has some. Without any, the host
    // gets the bare header with length 2 rather than an error.
    if (format == 5) {
        for (const Session& s : disc.sessions)
            if (s.complete && !s.cdText.empty()) {
                out.insert(out.end(), s.cdText.begin(), s.cdText.end());
                break;
            }
        put16(out.data(), int(out.size() - 2));
        return answer(c, out, allocation);
    }
    // The remaining formats describe closed sessions, so a disc without a complete one is refused.
    // The field pointer names byte 2 for an unknown format and byte 6 otherwise.
    const Session* last = lastComplete(disc);
    if (format > 2 || !last || disc.tracks.empty())
        return invalidField(c, format > 2 ? 2 : 6);

    if (format == 0) {
        int first = number == 0 ? 1 : number;
        // Byte 6 is the first track wanted, with 0 meaning track 1. The value 0xAA is exempt from
        // the range check because it asks for the lead-out entry alone.
        if (number != 0xAA && first > disc.tracks.back().number)
            return invalidField(c, 6);
        for (const Track& t : disc.tracks) {
            if (number == 0xAA || t.number < first)
                continue;
            uint8_t e[8] = { 0, uint8_t(0x10 | t.control), uint8_t(t.number), 0 };
            putAddress(e + 4, t.start, msf);
            out.insert(out.end(), e, e + 8);
        }
        // The lead-out entry closes the list whatever the start track. On a disc of three tracks,
        // starting at 2 gives tracks 2 and 3 and the lead-out: 4 + 3 * 8 = 28 bytes, with length
        // field 26.
        uint8_t e[8] = { 0, uint8_t(0x10 | disc.tracks.back().control), 0xAA, 0 };
        putAddress(e + 4, last->leadOut, msf);
        out.insert(out.end(), e, e + 8);
        out[2] = uint8_t(disc.tracks.front().number);
        out[3] = uint8_t(disc.tracks.back().number);
    } else if (format == 1) {
        // Format 1 reports the first track of the last complete session, from which a host finds
        // the newest data on a multisession disc.
        const Track* first = nullptr;
        for (const Track& t : disc.tracks)
            if (t.session == last->number && !first)
                first = &t;
        uint8_t e[8] = { 0, uint8_t(0x10 | first->control), uint8_t(first->number), 0 };
        putAddress(e + 4, first->start, msf);
        out.insert(out.end(), e, e + 8);
        out[2] = 1;
        out[3] = uint8_t(last->number);
    } else {
        int firstSession = std::max(1, number);
        for (const Session& s : disc.sessions) {
            if (!s.complete || s.number < firstSession)
                continue;
            std::vector<const Track*> tracks;
            for (const Track& t : disc.tracks)
                if (t.session == s.number)
                    tracks.push_back(&t);
            if (tracks.empty())
                continue;
            // Appends one 11-byte descriptor for the current session. An `atime` below zero leaves
            // bytes 4-6 zero; `p` lands in bytes 8-10, and byte 7 stays zero for the caller to
            // patch.
            auto add = [&](int adr, int control, int point, int atime, const uint8_t p[3]) {
                uint8_t e[11] = { uint8_t(s.number), uint8_t(adr << 4 | control), 0, uint8_t(point) };
                if (atime >= 0)
                    putMsf(e + 4, atime);
                std::memcpy(e + 8, p, 3);
                out.insert(out.end(), e, e + 11);
            };
            // Each session starts with its pointers: A0 holds the first track number and the disc
            // type, A1 the last track number, A2 the lead-out start. The track entries follow.
            uint8_t p[3] = { uint8_t(tracks.front()->number), uint8_t(s.discType), 0 };
            add(1, tracks.front()->control, 0xA0, -1, p);
            uint8_t q[3] = { uint8_t(tracks.back()->number), 0, 0 };
            add(1, tracks.back()->control, 0xA1, -1, q);
            uint8_t r[3];
            putMsf(r, s.leadOut);
            add(1, tracks.back()->control, 0xA2, -1, r);
            for (const Track* t : tracks) {
                uint8_t a[3];
                putMsf(a, t->start);
                add(1, t->control, t->number, -1, a);
            }
            // Only the last session of an appendable disc gets mode-5 pointers. B0 tells where the
            // next program area starts and the latest possible lead-out; C0, added for session 1
            // alone, gives the lead-in start.
            if (&s == &disc.sessions.back() && disc.appendable()) {
                uint8_t b[3];
                putMsf(b, disc.atip.lastLeadOut);
                add(5, 0, 0xB0, disc.nextProgramStart(), b);
                // The descriptor just added fills the last 11 bytes, so size - 4 is its byte 7.
                // This has to come before C0 is appended; the later size - 7 is byte 4 of C0.
                out[out.size() - 4] = 1; // one kind of mode-5 pointer
                if (s.number == 1) {
                    uint8_t l[3];
                    putMsf(l, disc.atip.leadInStart);
                    add(5, 0, 0xC0, -1, l);
                    out[out.size() - 7] = 0x50; // ATIP writing power
                }
            }
        }
        out[2] = uint8_t(firstSession);
        out[3] = uint8_t(last->number);
        if (options_.rawTocBcd) {
            // Older drives: points and times of the Q-mode-1 descriptors in BCD (the disc
            // type in PSEC of point A0 is no number and stays).
            for (size_t at = 4; at + 11 <= out.size(); at += 11) {
                uint8_t* e = out.data() + at;
                // Mode-5 descriptors stay binary.
                if ((e[1] >> 4) != 1)
                    continue;
                // Points from A0 up are codes, not numbers. A converted track number is at most
                // 0x99, so the test for point A0 below still works after this step.
                if (e[3] < 0xA0)
                    e[3] = toBcd(e[3]);
                for (int k : { 4, 5, 6, 8, 9, 10 })
                    if (!(k == 9 && e[3] == 0xA0))
                        e[k] = toBcd(e[k]);
            }
        }
    }
    put16(out.data(), int(out.size() - 2));
    answer(c, out, allocation);
}

void Mmc::read10(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    int lba = static_cast<int32_t>(be32(c.cdb + 2));
    int count = be16(c.cdb + 7);
    std::vector<uint8_t> out;
    // The reservation is capped by the host's buffer, so a large count in the CDB does not by
    // itself reserve much memory.
    out.reserve(std::min<size_t>(size_t(count) * size_t(blockLength_), c.dataLength));
    uint8_t block[ImageFile::kBlock];
    for (int i = 0; i < count; ++i) {
        int l = lba + i;
        const Track* t = disc.trackAt(l);
        // An error at any block drops what was gathered so far, since data is copied to the host
        // only by `answer` at the end. The sense carries the failing address.
        if (!t)
            return checkWithInfo(c, 0x05, 0x21, 0x00, l);
        if (Sense bad; !d.readBlock(c.cdb[0], l, block, bad))
            return checkWithInfo(c, bad.key, bad.asc, bad.ascq, l);
        SectorKind kind = kindOf(*t, block);
        int from = 0, size = 0;
        // `from` is the offset of the wanted part within the 2352-byte sector, and -1 means that
        // this kind of sector has no such part. Length 2048 takes mode 1 data after the 16-byte
        // header, or form 1 data after the 8-byte subheader as well.
        switch (blockLength_) {
        case 2048:
            from = kind == Mode1 ? 16 : kind == Form1 ? 24 : -1;
            size = 2048;
            break;
        case 2056:
            from = kind == Form1 ? 16 : -1;
            size = 2056;
            break;
        case 2336:
            from = kind == Audio ? -1 : 16;
            size = 2336;
            break;
        case 2340:
            from = kind == Audio ? -1 : 12;
            size = 2340;
            break;
        default:
            from = 0;
            size = 2352;
            break;
        }
        if (from < 0)
            return checkWithInfo(c, 0x05, 0x64, 0x00, l);
        out.insert(out.end(), block + from, block + from + size);
    }
    // Passing the data's own size as allocation leaves the host's buffer as the only limit; a
    // shorter answer shows up in the residual.
    answer(c, out, out.size());
}

void Mmc::readCd(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    int expected = (c.cdb[1] >> 2) & 0x07;
    int lba = static_cast<int32_t>(be32(c.cdb + 2));
    int count = be24(c.cdb + 6);
    uint8_t fields = c.cdb[9];
    int sub = c.cdb[10] & 0x07;
    if (expected > 5)
        return invalidField(c, 1);
    if (sub != 0 && sub != 1 && sub != 2 && sub != 4)
        return invalidField(c, 10);
    std::vector<uint8_t> out;
    uint8_t block[ImageFile::kBlock];
    for (int i = 0; i < count; ++i) {
        int l = lba + i;
        const Track* t = disc.trackAt(l);
        if (!t)
            return checkWithInfo(c, 0x05, 0x21, 0x00, l);
        if (Sense bad; !d.readBlock(c.cdb[0], l, block, bad))
            return checkWithInfo(c, bad.key, bad.asc, bad.ascq, l);
        SectorKind kind = kindOf(*t, block);
        // Type 0 accepts every kind of sector, so tracks may be mixed. Any other value stops at
        // the first sector of a different kind.
        if (expected != 0 && expected != kind)
            return checkWithInfo(c, 0x05, 0x64, 0x00, l);

        const uint8_t* s = block;
        if (kind == Audio) {
            // Audio has no header or check bytes to pick from, so any main-channel bit delivers
            // the whole 2352 bytes once.
            if (fields & 0xF8)
                out.insert(out.end(), s, s + 2352);
        } else {
            // The parts are appended in sector order, so asking for all of them rebuilds the
            // sector. For 0xF8, mode 1 gives 12 + 4 + 2048 + 288 and form 2 gives 12 + 4 + 8 +
            // 2324 + 4, both 2352.
            int header = (fields >> 5) & 0x03;
            if (fields & 0x80)
                out.insert(out.end(), s, s + 12);
            if (header & 1)
                out.insert(out.end(), s + 12, s + 16);
            bool xa = kind == Form1 || kind == Form2;
            if ((header & 2) && xa)
                out.insert(out.end(), s + 16, s + 24);
            if (fields & 0x10) {
                if (kind == Mode1)
                    out.insert(out.end(), s + 16, s + 2064);
                else if (kind == Form1)
                    out.insert(out.end(), s + 24, s + 2072);
                else if (kind == Form2)
                    out.insert(out.end(), s + 24, s + 2348);
                else
                    out.insert(out.end(), s + 16, s + 2352);
            }
            if (fields & 0x08) {
                if (kind == Mode1)
                    out.insert(out.end(), s + 2064, s + 2352);
                else if (kind == Form1)
                    out.insert(out.end(), s + 2072, s + 2352);
                else if (kind == Form2)
                    out.insert(out.end(), s + 2348, s + 2352);
            }
        }
        // The C2 error bits are sent as zeros, so no byte is flagged. They go between main and
        // sub-channel data: 294 bytes, or 296 with the two block error bytes.
        int errorField = (fields >> 1) & 0x03;
        if (errorField == 1 || errorField == 2)
            out.insert(out.end(), errorField == 1 ? 294 : 296, 0);

        const uint8_t* pw = block + kRawBlock;
        if (sub == 1) {
            out.insert(out.end(), pw, pw + 96);
        } else if (sub == 4) {
            for (int k = 0; k < 96; ++k)
                out.push_back(pw[k] & 0x3F);
        } else if (sub == 2) {
            uint8_t q[12];
            getQ(pw, q);
            uint8_t f[16] = {};
            std::memcpy(f, q, 10);
            // The option turns the BCD numbers of a position Q into binary. The CRC is computed
            // afterwards over the ten bytes as sent, so it matches them in either form.
            if (options_.formattedQBinary && (q[0] & 0x0F) == 1)
                for (int k = 1; k <= 9; ++k)
                    f[k] = uint8_t(fromBcd(q[k]));
            uint16_t crc = crc16(f, 10);
            f[10] = uint8_t(crc >> 8);
            f[11] = uint8_t(crc);
            // The last byte carries the P bit, taken from the first sub-channel symbol.
            f[15] = (pw[0] & 0x80) ? 0x80 : 0;
            out.insert(out.end(), f, f + 16);
        }
    }
    answer(c, out, out.size());
}

void Mmc::readSubChannel(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    bool msf = c.cdb[1] & 0x02;
    bool subQ = c.cdb[2] & 0x40;
    int format = c.cdb[3];
    size_t allocation = be16(c.cdb + 7);
    std::vector<uint8_t> out(4, 0);
    // The status is stored in the answer before it is reset, so this command still reports the
    // completed or failed play and the next one reports 0x15.
    out[1] = audioStatus_;
    if (audioStatus_ == 0x13 || audioStatus_ == 0x14)
        audioStatus_ = 0x15; // reported once
    if (!subQ)
        return answer(c, out, allocation);

    if (format == 1) {
        out.resize(16, 0);
        out[4] = 1;
        // With no track under the head the answer keeps its full 16 bytes, with the position
        // fields left zero.
        if (const Track* t = disc.trackAt(playLba_)) {
            out[5] = uint8_t(0x10 | t->control);
            out[6] = uint8_t(t->number);
            out[7] = uint8_t(indexAt(*t, playLba_));
            putAddress(out.data() + 8, playLba_, msf);
            if (msf) {
                // This is a plain distance, so it is split by hand: 4650 blocks become 1:02:00. In
                // a pre-gap the MSF form counts the distance to the start, while the LBA form
                // below goes negative.
                int rel = std::abs(playLba_ - t->start);
                out[12] = 0;
                out[13] = uint8_t(rel / 4500);
                out[14] = uint8_t(rel / 75 % 60);
                out[15] = uint8_t(rel % 75);
            } else {
                put32(out.data() + 12, static_cast<uint32_t>(playLba_ - t->start));
            }
        }
    } else if (format == 2) {
        out.resize(24, 0);
        out[4] = 2;
        const Session* s = lastComplete(disc);
        // The catalog number comes from the first session and needs a complete session on the
        // disc. The copy relies on a non-empty number having 13 characters.
        if (s && !disc.sessions.front().mcn.empty()) {
            out[8] = 0x80;
            std::memcpy(out.data() + 9, disc.sessions.front().mcn.data(), 13);
        }
    } else if (format == 3) {
        const Track* track = nullptr;
        for (const Track& t : disc.tracks)
            if (t.number == c.cdb[6])
                track = &t;
        if (!track)
            return invalidField(c, 6);
        out.resize(24, 0);
        out[4] = 3;
        out[5] = uint8_t(0x10 | track->control);
        out[6] = uint8_t(track->number);
        if (!track->isrc.empty()) {
            out[8] = 0x80;
            std::memcpy(out.data() + 9, track->isrc.data(), 12);
        }
    } else {
        return invalidField(c, 3);
    }
    put16(out.data() + 2, int(out.size() - 4));
    answer(c, out, allocation);
}

void Mmc::playAudio10(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    int lba = static_cast<int32_t>(be32(c.cdb + 2));
    int length = be16(c.cdb + 7);
    // Address -1 means the current position, that is the last block played.
    if (lba == -1)
        lba = playLba_;
    // A zero length succeeds without moving the head or touching the audio status.
    if (length == 0)
        return;
    // Only the two ends of the range are checked for a track and for audio, not the blocks between
    // them.
    const Track* first = disc.trackAt(lba);
    const Track* last = disc.trackAt(lba + length - 1);
    if (!first || !last)
        return checkWithInfo(c, 0x05, 0x21, 0x00, lba);
    if (first->mode != 0 || last->mode != 0)
        return checkWithInfo(c, 0x05, 0x64, 0x00, lba);
    // Played at once: the head stays on the last block played.
    playLba_ = lba + length - 1;
    audioStatus_ = 0x13;
}

} // namespace aspi::sim
