/*
 * Dispatches each SCSI command by operation code and answers the ones that identify, configure and
 * query the drive. Before execute() runs, the core is expected to have dealt with an open tray and
 * to have asked busy(), which holds commands back with a not-ready sense and completes a pending
 * recording once its time is up. MODE SELECT and SET CD SPEED change the write parameters page,
 * block length and speeds kept in the object, and MODE SENSE reports them. Handlers refuse a
 * request by setting a check condition and returning before they change any of that state.
 */
#include "platform/aspi/sim/Mmc.h"

#include "platform/aspi/sim/Codec.h"
#include "platform/aspi/sim/MmcCommon.h"

namespace aspi::sim
{

namespace
{

constexpr int kSpeed1x = 176; // kB/s per speed factor (the drive reports 176, hosts send 177)

} // namespace

Mmc::Mmc(const DriveOptions& options)
    : options_(options)
{
    // Page code, then page length 0x32, which counts the 50 bytes after these two and so gives the
    // 52 of page5_. Bytes not set here stay zero. modeSense() repeats these values as the
    // defaults, so both places have to change together.
    page5_[0] = 0x05;
    page5_[1] = 0x32;
    page5_[2] = 0x01; // track-at-once
    page5_[3] = 0x04; // track mode 4
    page5_[4] = 0x08; // mode 1, 2048 bytes
    page5_[15] = 150; // audio pause length
    readSpeed_ = options_.maxReadSpeed * kSpeed1x;
    writeSpeed_ = options_.maxWriteSpeed * kSpeed1x;
}

const char* Mmc::name(uint8_t op) const
{
    switch (op) {
    case 0x00:
        return "TEST-UNIT-READY";
    case 0x03:
        return "REQUEST-SENSE";
    case 0x12:
        return "INQUIRY";
    case 0x15:
        return "MODE-SELECT(6)";
    case 0x1A:
        return "MODE-SENSE(6)";
    case 0x1B:
        return "START-STOP-UNIT";
    case 0x1E:
        return "PREVENT-ALLOW-MEDIUM-REMOVAL";
    case 0x25:
        return "READ-CAPACITY";
    case 0x28:
        return "READ(10)";
    case 0x2A:
        return "WRITE(10)";
    case 0x35:
        return "SYNCHRONIZE-CACHE";
    case 0x42:
        return "READ-SUB-CHANNEL";
    case 0x43:
        return "READ-TOC";
    case 0x45:
        return "PLAY-AUDIO(10)";
    case 0x46:
        return "GET-CONFIGURATION";
    case 0x51:
        return "READ-DISC-INFORMATION";
    case 0x52:
        return "READ-TRACK-INFORMATION";
    case 0x54:
        return "SEND-OPC-INFORMATION";
    case 0x55:
        return "MODE-SELECT(10)";
    case 0x5A:
        return "MODE-SENSE(10)";
    case 0x5C:
        return "READ-BUFFER-CAPACITY";
    case 0x5D:
        return "SEND-CUE-SHEET";
    case 0xA1:
        return "BLANK";
    case 0xBB:
        return "SET-CD-SPEED";
    case 0xBD:
        return "MECHANISM-STATUS";
    case 0xBE:
        return "READ-CD";
    default:
        return "UNSUPPORTED";
    }
}

// REQUEST SENSE is absent from this list because it reports a missing medium itself, in its data.
// INQUIRY, the mode commands, START STOP UNIT and GET CONFIGURATION also have to answer with no
// disc in the drive.
bool Mmc::needsMedium(uint8_t op) const
{
    switch (op) {
    case 0x00:
    case 0x25:
    case 0x28:
    case 0x2A:
    case 0x35:
    case 0x42:
    case 0x43:
    case 0x45:
    case 0x51:
    case 0x52:
    case 0x54:
    case 0x5D:
    case 0xA1:
    case 0xBE:
        return true;
    default:
        return false;
    }
}

// A recording is spoiled only when the tray is open; with the tray closed it survives the reset.
// Audio status 0x15 means there is no current audio status to report.
void Mmc::reset(SimDevice& d)
{
    if (recording_.kind != Recording::None && d.trayOpen())
        spoilRecording(d);
    playLba_ = 0;
    audioStatus_ = 0x15;
}

bool Mmc::busy(SimDevice& d, ScsiCommand& c)
{
    // SYNCHRONIZE CACHE gets through without a look at the deadline, so it reaches its handler
    // while the drive is still working, and a pending finish is not carried out here on its
    // behalf.
    if (busyUntil_ == 0 || c.cdb[0] == 0x35)
        return false;
    uint64_t now = d.time().nowMs();
    if (now >= busyUntil_) {
        // There is no timer: the first command after the deadline does the outstanding work. The
        // deadline is cleared first, so the drive no longer counts as busy while finishRecording()
        // runs.
        busyUntil_ = 0;
        if (finalizePending_)
            finishRecording(d);
        return false;
    }
    // Not ready, with the qualifier telling which long operation is running.
    c.setCheckCondition(0x02, 0x04, busyAscq_);
    uint64_t total = busyUntil_ - busyFrom_;
    // Progress is a fraction of 65536: 30 s into a 120 s operation gives 30000 * 65536 / 120000 =
    // 16384, a quarter. The test on total avoids a division by zero.
    int progress = total ? int((now - busyFrom_) * 65536 / total) : 0;
    // The top bit marks the sense-key specific bytes as valid; without it a host ignores the
    // progress in bytes 16 and 17.
    c.sense[15] = 0x80;
    put16(c.sense + 16, std::min(progress, 65535));
    return true;
}

// An operation code added here also needs an entry in name(), or it is called UNSUPPORTED although
// it works, and one in needsMedium() if it cannot do without a disc.
void Mmc::execute(SimDevice& d, ScsiCommand& c)
{
    switch (c.cdb[0]) {
    case 0x00:
        return testUnitReady(d, c);
    case 0x03:
        return requestSense(d, c);
    case 0x12:
        return inquiry(d, c);
    case 0x15:
        return modeSelect(d, c, false);
    case 0x1A:
        return modeSense(d, c, false);
    case 0x1B:
        return startStopUnit(d, c);
    case 0x1E:
        return preventAllow(d, c);
    case 0x25:
        return readCapacity(d, c);
    case 0x28:
        return read10(d, c);
    case 0x2A:
        return write10(d, c);
    case 0x35:
        return synchronizeCache(d, c);
    case 0x42:
        return readSubChannel(d, c);
    case 0x43:
        return readToc(d, c);
    case 0x45:
        return playAudio10(d, c);
    case 0x46:
        return getConfiguration(d, c);
    case 0x51:
        return readDiscInformation(d, c);
    case 0x52:
        return readTrackInformation(d, c);
    case 0x54:
        return sendOpc(d, c);
    case 0x55:
        return modeSelect(d, c, true);
    case 0x5A:
        return modeSense(d, c, true);
    case 0x5C:
        return readBufferCapacity(d, c);
    case 0x5D:
        return sendCueSheet(d, c);
    case 0xA1:
        return blank(d, c);
    case 0xBB:
        return setCdSpeed(d, c);
    case 0xBD:
        return mechanismStatus(d, c);
    case 0xBE:
        return readCd(d, c);
    default:
        c.setCheckCondition(0x05, 0x20, 0x00);
    }
}

void Mmc::testUnitReady(SimDevice&, ScsiCommand&)
{
    // The core has answered for an open tray and for a busy drive.
}

// Returns the drive's present condition as data instead of failing. A missing medium takes
// precedence over a busy drive, and with neither the sense key stays 0, no sense.
void Mmc::requestSense(SimDevice& d, ScsiCommand& c)
{
    std::vector<uint8_t> s(18, 0);
    s[0] = 0x70;
    s[7] = 10;
    // busy() writes its check condition into this scratch command, so the sense can be copied out
    // while the host's own command still succeeds. The call can also complete a recording whose
    // time is up.
    ScsiCommand probe;
    if (uint8_t absence = d.mediumAbsence()) {
        s[2] = 0x02;
        s[12] = 0x3A;
        s[13] = absence;
    } else if (busy(d, probe)) {
        std::memcpy(s.data(), probe.sense, 18);
    }
    answer(c, s, c.cdb[4]);
}

void Mmc::inquiry(SimDevice& d, ScsiCommand& c)
{
    if (c.cdb[1] & 0x01)
        return invalidField(c, 1); // vital product data pages are not offered
    // Filled with spaces because SCSI pads its text fields with them: a vendor shorter than 8
    // characters needs no further work, and a longer one is cut.
    std::vector<uint8_t> q(36, ' ');
    q[0] = 0x05; // CD/DVD device
    q[1] = 0x80; // removable
    q[2] = 0x00;
    q[3] = 0x32; // response data format 2, hierarchical support
    // Additional length: the bytes after this one, 36 - 5 = 31.
    q[4] = 31;
    q[5] = q[6] = q[7] = 0;
    const DriveOptions& o = d.options();
    std::memcpy(q.data() + 8, o.vendor.data(), std::min<size_t>(8, o.vendor.size()));
    std::memcpy(q.data() + 16, o.product.data(), std::min<size_t>(16, o.product.size()));
    std::memcpy(q.data() + 32, o.revision.data(), std::min<size_t>(4, o.revision.size()));
    answer(c, q, c.cdb[4]);
}

// Builds header, optional block descriptor and pages separately, then joins them, since the header
// holds the sizes of the rest. Page control 0 asks for current values, 1 for a mask of changeable
// bits, 2 for defaults; page code 0x3F asks for both pages.
void Mmc::modeSense(SimDevice& d, ScsiCommand& c, bool ten)
{
    int pageCode = c.cdb[2] & 0x3F;
    int control = c.cdb[2] >> 6;
    bool noDescriptor = c.cdb[1] & 0x08;
    size_t allocation = ten ? be16(c.cdb + 7) : c.cdb[4];
    if (control == 3)
        return c.setCheckCondition(0x05, 0x39, 0x00); // saving parameters not supported
    if (pageCode != 0x05 && pageCode != 0x2A && pageCode != 0x3F)
        return invalidField(c, 2);

    std::vector<uint8_t> pages;
    if (pageCode == 0x05 || pageCode == 0x3F) {
        uint8_t p[52];
        std::memcpy(p, page5_, sizeof p);
        if (control == 1) { // changeable bits
            std::memset(p + 2, 0, 50);
            // The mask offers the buffer underrun bit only on drives that have the feature, in
            // line with modeSelect(), which clears that bit on the others.
            p[2] = 0x1F | (options_.burnProof ? 0x40 : 0);
            p[3] = 0xFF;
            p[4] = 0x0F;
            p[8] = 0xFF;
            std::memset(p + 10, 0xFF, 6);
            std::memset(p + 16, 0xFF, 36);
        } else if (control == 2) {
            std::memset(p + 2, 0, 50);
            p[2] = 0x01;
            p[3] = 0x04;
            p[4] = 0x08;
            p[15] = 150;
        }
        pages.insert(pages.end(), p, p + 52);
    }
    if (pageCode == 0x2A || pageCode == 0x3F) {
        uint8_t p[26] = {};
        p[0] = 0x2A;
        p[1] = 0x18;
        // For changeable values the page stays zero after its header, as a host can set nothing in
        // it. Current and default requests get the same contents.
        if (control != 1) {
            p[2] = 0x07; // reads CD-R, CD-RW, method 2
            p[3] = options_.writesCdRw ? 0x07 : 0x05; // writes CD-R, CD-RW, test write
            p[4] = 0x71 | (options_.burnProof ? 0x80 : 0); // audio play, mode 2 forms, multi-session
            p[5] = 0x6F; // CD-DA commands, accurate stream, R-W (de-interleaved), ISRC, UPC
            p[6] = 0x29 | (d.locked() ? 0x02 : 0); // lock, eject, tray
            p[7] = 0x03;
            put16(p + 8, options_.maxReadSpeed * kSpeed1x);
            put16(p + 10, 256);
            put16(p + 12, options_.bufferKb);
            put16(p + 14, readSpeed_);
            put16(p + 18, options_.maxWriteSpeed * kSpeed1x);
            put16(p + 20, writeSpeed_);
        }
        pages.insert(pages.end(), p, p + sizeof p);
    }

    std::vector<uint8_t> descriptor;
    if (!noDescriptor) {
        descriptor.assign(8, 0);
        put24(descriptor.data() + 5, blockLength_);
    }
    std::vector<uint8_t> out;
    if (ten) {
        out.assign(8, 0);
        put16(out.data() + 6, static_cast<int>(descriptor.size()));
    } else {
        out.assign(4, 0);
        out[3] = static_cast<uint8_t>(descriptor.size());
    }
    out.insert(out.end(), descriptor.begin(), descriptor.end());
    out.insert(out.end(), pages.begin(), pages.end());
    // The length field does not count itself. Both pages with a descriptor make 8 + 8 + 52 + 26 =
    // 94 bytes and a length of 92 in the ten-byte form, 4 + 8 + 78 = 90 and 89 in the six-byte
    // form.
    if (ten)
        put16(out.data(), static_cast<int>(out.size() - 2));
    else
        out[0] = static_cast<uint8_t>(std::min<size_t>(out.size() - 1, 255));
    answer(c, out, allocation);
}

// Checks the whole parameter list against local copies and stores them only at the end, so a
// refused list leaves page and block length as they were.
void Mmc::modeSelect(SimDevice& d, ScsiCommand& c, bool ten)
{
    size_t listLength = ten ? be16(c.cdb + 7) : c.cdb[4];
    // Limited to the bytes the host really sent, and zero when the command carries no outgoing
    // data, so later reads stay inside the buffer whatever length the CDB claims.
    size_t n = std::min<size_t>(listLength, c.direction == ScsiCommand::Out ? c.dataLength : 0);
    const uint8_t* p = c.data;
    size_t header = ten ? 8 : 4;
    if (n < header)
        return n == 0 ? void() : c.setCheckCondition(0x05, 0x1A, 0x00);
    size_t descriptorLength = ten ? be16(p + 6) : p[3];
    if (header + descriptorLength > n || (descriptorLength != 0 && descriptorLength != 8))
        return c.setCheckCondition(0x05, 0x26, 0x00);
    int newBlockLength = blockLength_;
    if (descriptorLength == 8) {
        newBlockLength = be24(p + header + 5);
        switch (newBlockLength) {
        case 2048:
        case 2056:
        case 2336:
        case 2340:
        case 2352:
            break;
        default:
            c.setCheckCondition(0x05, 0x26, 0x00);
            // Field pointer to the rejected value: the block length starts at byte 5 of the
            // descriptor, so byte 8 + 5 = 13 of a ten-byte list.
            put16(c.sense + 16, int(header + 5));
            c.sense[15] = 0x80;
            return;
        }
    }
    uint8_t newPage5[52];
    std::memcpy(newPage5, page5_, sizeof newPage5);
    size_t pos = header + descriptorLength;
    while (pos + 2 <= n) {
        int code = p[pos] & 0x3F;
        size_t length = size_t(p[pos + 1]) + 2;
        if (pos + length > n)
            return c.setCheckCondition(0x05, 0x26, 0x00);
        if (code == 0x05) {
            // A page sent shorter than 52 bytes is filled up with zeros and does not keep the
            // earlier values; a longer one is cut.
            uint8_t page[52] = {};
            std::memcpy(page, p + pos, std::min<size_t>(length, sizeof page));
            int type = page[2] & 0x0F;
            int blockType = page[4] & 0x0F;
            int multi = page[3] >> 6;
            bool ok = multi != 2 && (page[8] == 0x00 || page[8] == 0x10 || page[8] == 0x20);
            // Write type 1 is track-at-once, 2 session-at-once, 3 raw. rawModes has one bit for
            // each raw block type, so block type 3 passes only if bit 3 (0x08) is set.
            if (type == 1)
                ok = ok && (blockType == 0 || (blockType >= 8 && blockType <= 13));
            else if (type == 2)
                ok = ok && options_.sessionAtOnce && (blockType <= 3 || (blockType >= 8 && blockType <= 13));
            else if (type == 3)
                ok = ok && blockType >= 1 && blockType <= 3 && (options_.rawModes & (1u << blockType));
            else
                ok = false;
            if (!ok) {
                c.setCheckCondition(0x05, 0x26, 0x00);
                c.sense[15] = 0x80;
                put16(c.sense + 16, int(pos + 2));
                return;
            }
            // Code and length are normalised, so that a short length or a flag bit in the host's
            // first byte does not show up in a later MODE SENSE.
            page[0] = 0x05;
            page[1] = 0x32;
            if (!options_.burnProof)
                page[2] &= ~0x40;
            std::memcpy(newPage5, page, sizeof newPage5);
        } else if (code != 0x2A) {
            return c.setCheckCondition(0x05, 0x26, 0x00);
        }
        pos += length;
    }
    // Compares only the first five bytes: code, length, write type, track mode and block type. The
    // fields after them may still change during a recording.
    if (recording_.kind != Recording::None && std::memcmp(newPage5, page5_, 5) != 0)
        return c.setCheckCondition(0x05, 0x2C, 0x00); // not while a session is recorded
    std::memcpy(page5_, newPage5, sizeof page5_);
    blockLength_ = newBlockLength;
    (void)d;
}

void Mmc::setCdSpeed(SimDevice&, ScsiCommand& c)
{
    int read = be16(c.cdb + 2), write = be16(c.cdb + 4);
    // 0xFFFF asks for the maximum, and a request below single speed is raised to 176.
    auto clamp = [](int asked, int max) {
        return (asked == 0xFFFF || asked > max) ? max : std::max(asked, kSpeed1x);
    };
    readSpeed_ = clamp(read, options_.maxReadSpeed * kSpeed1x);
    // Whole speed factors only, as drives do.
    writeSpeed_ = clamp(write, options_.maxWriteSpeed * kSpeed1x) / kSpeed1x * kSpeed1x;
}

// No calibration is simulated; success just means that the disc can take another session. A drive
// without the option answers as for an unknown operation code.
void Mmc::sendOpc(SimDevice& d, ScsiCommand& c)
{
    if (!options_.opc)
        return c.setCheckCondition(0x05, 0x20, 0x00);
    if (!recordable(d.image().disc()))
        return c.setCheckCondition(0x05, 0x30, 0x05);
}

// Without the load/eject bit the command succeeds and does nothing. The lock prevents opening the
// tray, not closing it.
void Mmc::startStopUnit(SimDevice& d, ScsiCommand& c)
{
    bool loadEject = c.cdb[4] & 0x02, start = c.cdb[4] & 0x01;
    if (!loadEject)
        return;
    if (!start) {
        if (d.locked())
            return c.setCheckCondition(0x05, 0x53, 0x02); // medium removal prevented
        d.setTrayOpen(true);
    } else if (d.trayOpen()) {
        d.setTrayOpen(false);
    }
}

void Mmc::preventAllow(SimDevice& d, ScsiCommand& c)
{
    d.setLocked(c.cdb[4] & 0x01);
}

void Mmc::mechanismStatus(SimDevice& d, ScsiCommand& c)
{
    std::vector<uint8_t> s(8, 0);
    // The mechanism state sits in the top three bits, so playing (audio status 0x11) gives 0x20;
    // 0x10 is the open door.
    s[1] = static_cast<uint8_t>((audioStatus_ == 0x11 ? 1 : 0) << 5 | (d.trayOpen() ? 0x10 : 0));
    // The address field is unsigned, so a position before block 0 is reported as 0.
    put24(s.data() + 2, playLba_ < 0 ? 0 : playLba_);
    answer(c, s, be16(c.cdb + 8));
}

void Mmc::readBufferCapacity(SimDevice& d, ScsiCommand& c)
{
    // Brings the laser position up to the present first; otherwise the free space would date from
    // an earlier command.
    drain(d);
    std::vector<uint8_t> s(12, 0);
    put16(s.data(), 10);
    uint32_t size = uint32_t(options_.bufferKb) * 1024;
    // Capped at the buffer size so the subtraction below cannot wrap. With 2048 KB and 100 blocks
    // waiting, 235200 of 2097152 bytes are used and 1861952 are free.
    uint32_t used = std::min<uint32_t>(size, uint32_t(buffered(laser_) * 2352));
    put32(s.data() + 4, size);
    put32(s.data() + 8, size - used);
    answer(c, s, be16(c.cdb + 7));
}

// Lists features from the requested code upwards. Request type 0 returns them all, 1 only the
// current ones, 2 just the one named; a feature the drive lacks then yields the header alone.
void Mmc::getConfiguration(SimDevice& d, ScsiCommand& c)
{
    int requestType = c.cdb[1] & 0x03;
    int startFeature = be16(c.cdb + 2);
    const Disc& disc = d.image().disc();
    bool present = d.mediumAbsence() == 0;
    int profile = !present ? 0 : disc.media == Media::Rom ? 0x0008 : disc.rewritable() ? 0x000A : 0x0009;

    struct Feature {
        int code;
        bool current;
        std::vector<uint8_t> data;
    };
    // Output follows the order of insertion, so new features have to be added in ascending code
    // order.
    std::vector<Feature> features;
    std::vector<uint8_t> profiles;
    for (int p : { 0x000A, 0x0009, 0x0008 }) {
        for (uint8_t b : { uint8_t(p >> 8), uint8_t(p), uint8_t(p == profile ? 1 : 0), uint8_t(0) })
            profiles.push_back(b);
    }
    features.push_back({ 0x0000, true, profiles });
    features.push_back({ 0x0001, true, { 0, 0, 0, 2, 0, 0, 0, 0 } }); // core: ATAPI
    features.push_back({ 0x0002, true, { 0, 0, 0, 0 } }); // morphing
    features.push_back({ 0x0003, true, { uint8_t(0x29 | (d.locked() ? 0x01 : 0)), 0, 0, 0 } }); // removable
    // Random reading is current only if the disc holds something to read; the first four data
    // bytes give the block size, 0x0800 = 2048.
    features.push_back({ 0x0010, present && disc.lastReadable() >= 0, { 0, 0, 8, 0, 0, 1, 0, 0 } });
    features.push_back({ 0x001D, present, {} }); // multi-read
    features.push_back({ 0x001E, present, { 0x81, 0, 0, 0 } }); // CD read: DAP, CD-TEXT
    uint8_t mastering = uint8_t((options_.burnProof ? 0x40 : 0) | (options_.sessionAtOnce ? 0x20 : 0)
        | (options_.rawModes ? 0x08 : 0) | 0x04 | 0x02 | 0x01);
    features.push_back({ 0x002E, present && recordable(disc), { mastering, 0x00, 0xFF, 0xFF } });

    std::vector<uint8_t> out(8, 0);
    put16(out.data() + 6, profile);
    for (const Feature& f : features) {
        if (f.code < startFeature || (requestType == 2 && f.code != startFeature)
            || (requestType == 1 && !f.current))
            continue;
        out.push_back(uint8_t(f.code >> 8));
        out.push_back(uint8_t(f.code));
        // Features 0 to 3 carry the persistent bit, as they are current whatever disc is loaded.
        out.push_back(uint8_t((f.code <= 3 ? 0x02 : 0) | (f.current ? 0x01 : 0)));
        out.push_back(uint8_t(f.data.size()));
        out.insert(out.end(), f.data.begin(), f.data.end());
    }
    // Leaves out the four bytes of the length itself: feature 0x001D alone makes 8 + 4 = 12 bytes
    // and a length of 8.
    put32(out.data(), uint32_t(out.size() - 4));
    answer(c, out, be16(c.cdb + 7));
}

} // namespace aspi::sim
