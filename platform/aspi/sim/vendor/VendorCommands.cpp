/*
 * Puts vendor commands in front of an MMC command set as a chain of layers: each layer answers the
 * opcodes it knows and passes the rest to next(). The write-session layer takes a track layout
 * first, then one continuous raw stream from lead-in to lead-out, and adds the session to the disc
 * when the last block arrives. The other layers add audio reading with subcode and error flags, or
 * refuse audio reads until the right density and block length are set. All learn block settings or
 * pages through parseModeSelect, and makeChainedDrive joins a chain to an image.
 */
#include "platform/aspi/sim/vendor/VendorCommands.h"

#include "platform/aspi/sim/Codec.h"
#include "platform/aspi/sim/Mmc.h"
#include "platform/aspi/sim/MmcCommon.h"
#include "platform/aspi/sim/SimDrive.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace aspi::sim
{

namespace
{

// Codes are ASCII distances from '0', so 17 gives A, 18 gives B and 42 gives Z. Codes outside
// digits and capital letters become a question mark.
char isrcChar(int code)
{
    if (code >= 0 && code <= 9)
        return char('0' + code);
    if (code >= 17 && code <= 42)
        return char('A' + code - 17);
    return '?';
}

// Reverses the byte order of 16-bit samples in place; a single byte left at the end is untouched.
void swapPairs(uint8_t* data, size_t bytes)
{
    for (size_t i = 0; i + 1 < bytes; i += 2)
        std::swap(data[i], data[i + 1]);
}

// The control nibble of a track from its WRITE SESSION flags (the bits coincide).
int controlOf(int flags)
{
    // A data track keeps only bits 0x04 and 0x02, an audio track everything but 0x04: flags 0x85
    // give 0x04, flags 0x83 give 0x03.
    return flags & (flags & 0x04 ? 0x06 : 0x0B);
}

bool isAudio(const Disc& disc, int lba)
{
    // Also false where no track covers the block, so callers that must tell a missing block from a
    // data block check trackAt first.
    const Track* t = disc.trackAt(lba);
    return t && t->mode == 0;
}

} // namespace

// Splits a MODE SELECT of 6 or 10 bytes into its block descriptor and pages. Each page keeps its
// two leading bytes, so bytes[2] is its first parameter. On false the outputs may be partly filled
// and should not be used.
bool parseModeSelect(const ScsiCommand& c, std::vector<uint8_t>& descriptor, std::vector<SelectedPage>& pages)
{
    const bool ten = c.cdb[0] == 0x55;
    const size_t listLength = ten ? size_t(be16(c.cdb + 7)) : c.cdb[4];
    const size_t n = std::min<size_t>(listLength, c.direction == ScsiCommand::Out ? c.dataLength : 0);
    const size_t header = ten ? 8 : 4;
    descriptor.clear();
    pages.clear();
    // An empty list is valid and selects nothing; one that stops inside the header is an error.
    if (n < header)
        return n == 0;
    const uint8_t* p = c.data;
    const size_t descriptorLength = ten ? size_t(be16(p + 6)) : p[3];
    // Only no descriptor or a single 8-byte one is accepted, and it must lie within the data sent.
    if (header + descriptorLength > n || (descriptorLength != 0 && descriptorLength != 8))
        return false;
    descriptor.assign(p + header, p + header + descriptorLength);
    size_t pos = header + descriptorLength;
    // A page needs at least its code and length bytes; a lone trailing byte is ignored.
    while (pos + 2 <= n) {
        const size_t length = size_t(p[pos + 1]) + 2;
        if (pos + length > n)
            return false;
        // The upper two bits of the first byte are not part of the page code, so they are masked
        // off here but stay in the stored bytes.
        pages.push_back({ p[pos] & 0x3F, std::vector<uint8_t>(p + pos, p + pos + length) });
        pos += length;
    }
    return true;
}

// openDrive picks the chain path by this test, so the list must hold the same names as
// makeCommandChain.
bool isCommandChainName(const std::string& name)
{
    for (const char* known : { "cdd2600", "ricoh-mp6200", "taiyo-yuden", "plextor", "toshiba" })
        if (name == known)
            return true;
    return false;
}

// The outermost layer sees a command first. For taiyo-yuden that is the write-session layer, with
// the audio reader between it and the MMC set. An unknown name gives null, and the MMC set passed
// in is destroyed.
std::unique_ptr<CommandSet> makeCommandChain(const std::string& name, std::unique_ptr<CommandSet> mmc)
{
    if (name == "cdd2600")
        return std::make_unique<WriteSessionCommands>(std::move(mmc), false, true);
    if (name == "ricoh-mp6200")
        return std::make_unique<WriteSessionCommands>(std::move(mmc), true, false);
    if (name == "taiyo-yuden")
        return std::make_unique<WriteSessionCommands>(
            std::make_unique<PlextorCommands>(std::move(mmc)), true, false);
    if (name == "plextor")
        return std::make_unique<PlextorCommands>(std::move(mmc));
    if (name == "toshiba")
        return std::make_unique<ToshibaCommands>(std::move(mmc));
    return nullptr;
}

std::shared_ptr<SimDevice> makeChainedDrive(const std::string& path, const std::string& name,
    const DriveOptions& options, const std::string& media, std::shared_ptr<Clock> clock, std::string& error)
{
    // The chain is made before the image is touched, so an unknown name does not leave a new file
    // behind.
    auto chain = makeCommandChain(name, std::make_unique<Mmc>(options));
    if (!chain) {
        error = "unknown command set '" + name + "'";
        return nullptr;
    }
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !createImage(path, media.empty() ? "cdr" : media, error))
        return nullptr;
    auto image = ImageFile::open(path, error);
    if (!image)
        return nullptr;
    return std::make_shared<SimDevice>(std::move(image), std::move(chain), options, std::move(clock));
}

// ---- Write-session recorders ----

WriteSessionCommands::WriteSessionCommands(
    std::unique_ptr<CommandSet> next, bool mmcDiscInformation, bool bigEndianAudio)
    : VendorCommands(std::move(next))
    , mmcDiscInformation_(mmcDiscInformation)
    , bigEndianAudio_(bigEndianAudio)
{
}

const char* WriteSessionCommands::name(uint8_t opcode) const
{
    switch (opcode) {
    case 0xE2:
        return "NEXT-WRITABLE-ADDRESS";
    case 0xE7:
        return "LOAD-UNLOAD";
    case 0xED:
        return "WRITE-SESSION";
    case 0xEE:
        return "READ-SESSION-INFO";
    default:
        return VendorCommands::name(opcode);
    }
}

bool WriteSessionCommands::needsMedium(uint8_t opcode) const
{
    switch (opcode) {
    case 0xE2:
    case 0xED:
    case 0xEE:
    case 0x2A:
        return true;
    // Loading must work with an empty or open tray, so 0xE7 may not ask for a medium.
    case 0xE7:
        return false;
    default:
        return VendorCommands::needsMedium(opcode);
    }
}

void WriteSessionCommands::reset(SimDevice& d)
{
    // A reset with the tray closed leaves the open session as it is.
    if (d.trayOpen())
        open_ = false; // the session is lost with the disc
    VendorCommands::reset(d);
}

void WriteSessionCommands::execute(SimDevice& d, ScsiCommand& c)
{
    switch (c.cdb[0]) {
    case 0x15:
    case 0x55:
        return modeSelect(d, c);
    case 0x2A:
        return write(d, c);
    case 0x35:
        return; // the stream is stored as it arrives
    case 0xE2:
        return nextWritable(d, c);
    case 0xE7:
        return loadUnload(d, c);
    case 0xED:
        return writeSession(d, c);
    case 0xEE:
        return readSessionInfo(d, c);
    case 0x42:
        if (c.cdb[3] == 0) { // all of Q: the current position
            // The next layer gets the request as format 1, and the byte is put back afterwards
            // because the command block belongs to the caller.
            c.cdb[3] = 1;
            next().execute(d, c);
            c.cdb[3] = 0;
            return;
        }
        break;
    case 0x28:
        // Only raw reads are swapped, and only the bytes really delivered: the transfer length
        // less the residual. A failed read is left alone.
        if (blockLength_ == 2352 && bigEndianAudio_) {
            next().execute(d, c);
            if (c.targetStatus == 0 && c.direction == ScsiCommand::In)
                swapPairs(c.data, c.dataLength - c.residual);
            return;
        }
        break;
    case 0x51:
    case 0x52:
    case 0x54:
    case 0x5C:
    case 0x5D:
    case 0xA1:
    case 0xBB:
        // Without MMC disc information these opcodes are answered as unknown commands instead of
        // reaching the MMC set behind.
        if (!mmcDiscInformation_)
            return c.setCheckCondition(0x05, 0x20, 0x00);
        break;
    default:
        break;
    }
    next().execute(d, c);
}

// Pages 0x22 and 0x23 are handled here; a list without them goes to the next layer whole.
void WriteSessionCommands::modeSelect(SimDevice& d, ScsiCommand& c)
{
    std::vector<uint8_t> descriptor;
    std::vector<SelectedPage> pages;
    if (!parseModeSelect(c, descriptor, pages))
        return c.setCheckCondition(0x05, 0x26, 0x00);
    bool vendor = false, other = false;
    // The conditional picks which of the two flags is set, so after the loop each tells whether
    // its kind occurred.
    for (const SelectedPage& p : pages)
        (p.code == 0x22 || p.code == 0x23 ? vendor : other) = true;
    if (!vendor) {
        next().execute(d, c);
        // The block length is taken over only once the next layer has accepted it. It sits in
        // descriptor bytes 5 to 7: 00 09 30 is 2352.
        if (c.targetStatus == 0 && descriptor.size() == 8)
            blockLength_ = be24(descriptor.data() + 5);
        return;
    }
    // Vendor pages may not share a list with other pages or a descriptor, since such a list is
    // never passed on and its remainder would be lost.
    if (other || !descriptor.empty())
        return c.setCheckCondition(0x05, 0x26, 0x00);
    for (const SelectedPage& p : pages) {
        if (p.code == 0x23) {
            if (p.bytes.size() < 8)
                return c.setCheckCondition(0x05, 0x1A, 0x00);
            writeSpeed_ = p.bytes[2];
            simulate_ = p.bytes[3] & 1;
            readSpeed_ = p.bytes[4];
        } else {
            if (p.bytes.size() < 10)
                return c.setCheckCondition(0x05, 0x1A, 0x00);
            // Kept undecoded; finish() reads the catalog number from it when the session is
            // closed.
            catalogPage_ = p.bytes;
        }
    }
}

void WriteSessionCommands::readSessionInfo(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    if (!disc.appendable())
        return c.setCheckCondition(0x05, 0x30, 0x00);
    std::vector<uint8_t> out(4, 0);
    // Tells the host how many blocks of lead-in and lead-out it must send around the program area.
    // write() counts on the same two lengths.
    put16(out.data(), disc.nextProgramStart() - disc.nextLeadIn());
    put16(out.data() + 2, disc.nextLeadOutLength());
    answer(c, out, c.cdb[8]);
}

void WriteSessionCommands::nextWritable(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    if (!disc.appendable())
        return c.setCheckCondition(0x05, 0x30, 0x00);
    std::vector<uint8_t> out(6, 0);
    // The address starts at byte 1 and is absolute time in blocks, 150 ahead of the block number.
    put32(out.data() + 1, static_cast<uint32_t>(disc.nextProgramStart() + 150));
    answer(c, out, c.cdb[8]);
}

void WriteSessionCommands::loadUnload(SimDevice& d, ScsiCommand& c)
{
    const bool eject = c.cdb[8] & 1;
    // The lock holds back only an eject; loading is allowed regardless.
    if (eject && d.locked())
        return c.setCheckCondition(0x05, 0x53, 0x02);
    d.setTrayOpen(eject);
}

// Parses one variable-length descriptor per track and opens the session that write() then fills.
// Members change only after the entire list has passed, so a refused command leaves the earlier
// state intact.
void WriteSessionCommands::writeSession(SimDevice& d, ScsiCommand& c)
{
    const Disc& disc = d.image().disc();
    if (open_)
        return c.setCheckCondition(0x05, 0x2C, 0x00);
    if (!disc.appendable())
        return c.setCheckCondition(0x05, 0x30, 0x00);
    const size_t n = std::min<size_t>(be16(c.cdb + 7), c.direction == ScsiCommand::Out ? c.dataLength : 0);
    const uint8_t* p = c.data;
    std::vector<Planned> tracks;
    size_t at = 0;
    while (at < n) {
        if (at + 20 > n)
            return c.setCheckCondition(0x05, 0x26, 0x00);
        const size_t length = size_t(be16(p + at));
        // A descriptor has 20 fixed bytes plus 4 for each index mark. A length of 28 means two
        // marks, at bytes 16 and 20, with the track end at byte 24.
        if (length < 20 || (length - 20) % 4 != 0 || at + length > n)
            return c.setCheckCondition(0x05, 0x26, 0x00);
        const uint8_t* b = p + at;
        Planned t;
        // Numbers go on from the sessions already on the disc.
        t.number = disc.firstTrackOfNextSession() + int(tracks.size());
        t.flags = b[2];
        // Bit 7 announces an ISRC: five character codes in bytes 3 to 7, then seven BCD digits up
        // to the high nibble of byte 11. Bytes 8 to 11 of 12 34 56 70 read as 1234567.
        if (t.flags & 0x80) {
            for (int i = 0; i < 5; ++i)
                t.isrc += isrcChar(b[3 + i]);
            for (int i = 0; i < 4; ++i)
                t.isrc += char('0' + ((b[8 + i / 2] >> (i % 2 ? 0 : 4)) & 0x0F));
            t.isrc += char('0' + (b[10] >> 4));
            t.isrc += char('0' + (b[10] & 0x0F));
            t.isrc += char('0' + (b[11] >> 4));
        }
        t.start = int(be32(b + 12));
        const int marks = int(length - 20) / 4;
        for (int i = 0; i < marks; ++i)
            t.indexes.push_back(int(be32(b + 16 + 4 * i)));
        t.end = int(be32(b + 16 + 4 * marks));
        // Tracks must hold at least one block and follow each other without overlap. A gap before
        // a track is allowed and becomes its pregap.
        if (t.end <= t.start || (!tracks.empty() && t.start < tracks.back().end))
            return c.setCheckCondition(0x05, 0x26, 0x00);
        tracks.push_back(t);
        at += length;
    }
    if (tracks.empty())
        return c.setCheckCondition(0x05, 0x26, 0x00);
    parameters_.assign(p, p + n);
    discTypeByte_ = c.cdb[6];
    tracks_ = tracks;
    // The stream begins at the lead-in, not at the first track, and received_ counts blocks from
    // there.
    streamStart_ = disc.nextLeadIn();
    programStart_ = disc.nextProgramStart();
    leadOut_ = tracks.back().end;
    leadOutLength_ = disc.nextLeadOutLength();
    received_ = 0;
    open_ = true;
}

// Builds the P and Q channels for one block from the planned layout. The starting values describe
// the lead-out; the loop replaces them when a track or its pregap covers the block.
void WriteSessionCommands::subChannel(int lba, uint8_t* pw) const
{
    uint8_t q[12] = {};
    int control = 0, number = 0xAA, index = 1, relative = lba - leadOut_;
    bool pause = false;
    for (size_t i = 0; i < tracks_.size(); ++i) {
        const Planned& t = tracks_[i];
        // The first pregap starts with the program area, the others where the previous track ends.
        const int pregapStart = i == 0 ? programStart_ : tracks_[i - 1].end;
        if (lba < pregapStart || lba >= t.end)
            continue;
        number = t.number;
        control = controlOf(t.flags);
        if (lba < t.start) {
            index = 0;
            // Time runs backwards in a pregap: with the track starting at 1000, block 925 shows 75
            // blocks, or 00:01:00, and block 999 shows one.
            relative = t.start - lba;
            pause = true;
        } else {
            // Each mark already reached raises the index by one: with marks at 500 and 900, block
            // 600 has index 2.
            index = 1
                + int(std::count_if(t.indexes.begin(), t.indexes.end(), [lba](int m) { return lba >= m; }));
            relative = lba - t.start;
        }
    }
    // The lead-out inherits only the data bit of the last track, not its other control bits.
    if (number == 0xAA)
        control = tracks_.back().flags & 0x04 ? 0x4 : 0;
    q[0] = uint8_t(control << 4 | 1);
    q[1] = number == 0xAA ? 0xAA : toBcd(number);
    q[2] = toBcd(index);
    // There are 75 blocks to the second and 4500 to the minute, so 4650 becomes 01:02:00.
    q[3] = toBcd(relative / 4500);
    q[4] = toBcd(relative / 75 % 60);
    q[5] = toBcd(relative % 75);
    uint8_t m, s, f;
    lbaToMsf(lba, m, s, f);
    q[7] = toBcd(m);
    q[8] = toBcd(s);
    q[9] = toBcd(f);
    finishQ(q);
    std::memset(pw, 0, kSubBlock);
    putQ(pw, q);
    // P is set throughout pregaps and the lead-out.
    putP(pw, pause || number == 0xAA);
}

// Takes the next piece of the stream. The position follows from the blocks received so far, so
// writes must arrive in order and together cover lead-in, program area and lead-out.
void WriteSessionCommands::write(SimDevice& d, ScsiCommand& c)
{
    if (!open_)
        return c.setCheckCondition(0x05, 0x2C, 0x00);
    if (be32(c.cdb + 2) != 0)
        return invalidField(c, 2); // the drive writes on where it stands
    const int count = be16(c.cdb + 7);
    // Only whole raw blocks are taken, so the host must have set a block length of 2352 by MODE
    // SELECT before.
    if (blockLength_ != kRawBlock || c.direction != ScsiCommand::Out
        || c.dataLength != uint32_t(count) * kRawBlock)
        return c.setCheckCondition(0x05, 0x26, 0x00);
    const int first = streamStart_ + received_;
    if (first + count > leadOut_ + leadOutLength_)
        return checkWithInfo(c, 0x05, 0x21, 0x00, first);
    // An injected write error ends the session; further writes are refused until a new layout is
    // sent.
    if (d.takeFault(Fault::WriteError, c.cdb[0], first, count, nullptr)) {
        open_ = false;
        return checkWithInfo(c, 0x03, 0x0C, 0x00, first);
    }
    // In simulation nothing reaches the image, yet the position below still advances so that the
    // host sees the same course.
    if (!simulate_) {
        // The program area and lead-out are kept; the drive makes its own lead-in.
        const int skip = std::max(0, programStart_ - first);
        // A write may straddle the start of the program area: with the program at 0, 26 blocks
        // from -10 skip 10 and store 16.
        if (skip < count) {
            std::vector<uint8_t> blocks(size_t(count - skip) * ImageFile::kBlock);
            for (int i = skip; i < count; ++i) {
                uint8_t* block = blocks.data() + size_t(i - skip) * ImageFile::kBlock;
                std::memcpy(block, c.data + size_t(i) * kRawBlock, kRawBlock);
                // The swap comes first, as unscrambling needs the bytes in disc order.
                if (bigEndianAudio_)
                    swapPairs(block, kRawBlock);
                unscrambleDataSector(
                    block); // data travels scrambled as on the disc; the image keeps it plain
                subChannel(first + i, block + kRawBlock);
            }
            if (!d.image().write(first + skip, count - skip, blocks.data()))
                return c.setCheckCondition(0x03, 0x0C, 0x00);
        }
    }
    received_ += count;
    // The last lead-out block closes the session; finish() is not called from anywhere else here.
    if (streamStart_ + received_ == leadOut_ + leadOutLength_)
        finish(d);
}

// Turns the planned layout into a session with its tracks. It works on a copy of the disc, which
// saveDisc takes over complete. A simulated session leaves the disc unchanged.
void WriteSessionCommands::finish(SimDevice& d)
{
    open_ = false;
    if (simulate_)
        return;
    Disc disc = d.image().disc();
    Session s;
    s.number = int(disc.sessions.size()) + 1;
    s.leadIn = streamStart_;
    s.leadOut = leadOut_;
    s.leadOutLength = leadOutLength_;
    const int type = discTypeByte_ & 0x07;
    s.discType = type == 3 ? 0x20 : type == 4 ? 0x10 : 0x00;
    // Bit 0 of byte 2 marks the catalog number as valid. Its 13 BCD digits fill bytes 3 to 8 and
    // the high nibble of byte 9.
    if (catalogPage_.size() >= 10 && (catalogPage_[2] & 1)) {
        for (int i = 0; i < 6; ++i) {
            s.mcn += char('0' + (catalogPage_[3 + i] >> 4));
            s.mcn += char('0' + (catalogPage_[3 + i] & 0x0F));
        }
        s.mcn += char('0' + (catalogPage_[9] >> 4));
    }
    for (size_t i = 0; i < tracks_.size(); ++i) {
        const Planned& p = tracks_[i];
        Track t;
        t.number = p.number;
        t.session = s.number;
        t.control = controlOf(p.flags);
        uint8_t block[ImageFile::kBlock] = {};
        t.mode = 0;
        // The layout does not give the data mode, so it is read from byte 15, the mode byte in the
        // header of the track's first stored sector. This works only because write() stored the
        // sector unscrambled.
        if ((p.flags & 0x04) && d.image().read(p.start, block))
            t.mode = block[15] == 2 ? 2 : 1;
        t.pregap = i == 0 ? programStart_ : tracks_[i - 1].end;
        t.start = p.start;
        t.end = p.end;
        t.indexes = p.indexes;
        t.isrc = p.isrc;
        disc.tracks.push_back(t);
    }
    disc.sessions.push_back(s);
    // Bit 3 of the disc type byte keeps the disc open for another session.
    disc.closed = !(discTypeByte_ & 0x08);
    d.saveDisc(disc);
}

// ---- Plextor readers ----

PlextorCommands::PlextorCommands(std::unique_ptr<CommandSet> next)
    : VendorCommands(std::move(next))
{
}

const char* PlextorCommands::name(uint8_t opcode) const
{
    switch (opcode) {
    case 0xD8:
        return "READ-CDDA";
    case 0xD4:
        return "READ-CDDA(D4)";
    default:
        return VendorCommands::name(opcode);
    }
}

bool PlextorCommands::needsMedium(uint8_t opcode) const
{
    return opcode == 0xD8 || opcode == 0xD4 || VendorCommands::needsMedium(opcode);
}

// Queues results for later reads of one block with subcode 9. Each reading lists the bad samples
// of one pass and is used up by it; once the queue is empty, the block reads without errors.
void PlextorCommands::scriptC2(int lba, std::vector<std::vector<int>> readings)
{
    auto& queue = script_[lba];
    for (auto& r : readings)
        queue.push_back(std::move(r));
}

int PlextorCommands::readingsOf(int lba) const
{
    // Counts only reads with subcode 9, the ones that deliver error flags.
    const auto it = readings_.find(lba);
    return it == readings_.end() ? 0 : it->second;
}

void PlextorCommands::execute(SimDevice& d, ScsiCommand& c)
{
    switch (c.cdb[0]) {
    case 0xD8:
        return readCdda(d, c, false);
    case 0xD4:
        return readCdda(d, c, true);
    case 0x1A:
        if ((c.cdb[2] & 0x3F) == 0x31)
            return modeSense6(d, c);
        break;
    case 0x15: {
        std::vector<uint8_t> descriptor;
        std::vector<SelectedPage> pages;
        // Only a list consisting of page 0x31 alone is taken here; mixed lists go on to the next
        // layer unchanged.
        if (parseModeSelect(c, descriptor, pages) && pages.size() == 1 && pages[0].code == 0x31)
            return modeSelect6(d, c);
        break;
    }
    default:
        break;
    }
    next().execute(d, c);
}

void PlextorCommands::modeSense6(SimDevice&, ScsiCommand& c)
{
    std::vector<uint8_t> out(4, 0);
    out.insert(out.end(), page31_, page31_ + sizeof page31_);
    // The length byte does not count itself. The header has no block descriptor, so the page
    // follows directly after 4 bytes.
    out[0] = uint8_t(out.size() - 1);
    answer(c, out, c.cdb[4]);
}

// Relies on execute() having parsed the same list and found exactly one page, so pages[0] exists.
void PlextorCommands::modeSelect6(SimDevice&, ScsiCommand& c)
{
    std::vector<uint8_t> descriptor;
    std::vector<SelectedPage> pages;
    parseModeSelect(c, descriptor, pages);
    const std::vector<uint8_t>& page = pages[0].bytes;
    if (page.size() < 3)
        return c.setCheckCondition(0x05, 0x1A, 0x00);
    page31_[2] = page[2];
    // Keeps the speed bytes accepted, in order, while page31_ holds just the latest.
    speeds_.push_back(page[2]);
}

// Reads audio blocks with the subcode form asked for. The 0xD4 variant has a 16-bit count and
// delivers plain audio only. The answer is sent after the loop, so one bad block fails the command
// without partial data.
void PlextorCommands::readCdda(SimDevice& d, ScsiCommand& c, bool d4)
{
    const Disc& disc = d.image().disc();
    const int lba = int(static_cast<int32_t>(be32(c.cdb + 2)));
    const int count = d4 ? be16(c.cdb + 8) : int(be32(c.cdb + 6));
    const int subCode = d4 ? 0 : c.cdb[10];
    int size = 0;
    // Sizes are 2352 bytes of audio plus 16 for formatted Q, 96 for raw subcode, or 295 of error
    // flags and 96 of subcode, 2743 in all.
    switch (subCode) {
    case 0:
        size = 2352;
        break;
    case 1:
        size = 2368;
        break;
    case 2:
        size = 2448;
        break;
    case 9:
        size = 2743;
        break;
    default:
        return invalidField(c, 10);
    }
    std::vector<uint8_t> out;
    out.reserve(size_t(count) * size_t(size));
    uint8_t block[ImageFile::kBlock];
    for (int i = 0; i < count; ++i) {
        const int l = lba + i;
        if (!disc.trackAt(l))
            return checkWithInfo(c, 0x05, 0x21, 0x00, l);
        if (!isAudio(disc, l))
            return checkWithInfo(c, 0x05, 0x64, 0x00, l);
        if (Sense bad; !d.readBlock(c.cdb[0], l, block, bad))
            return checkWithInfo(c, bad.key, bad.asc, bad.ascq, l);
        out.insert(out.end(), block, block + kRawBlock);
        if (subCode == 1) {
            uint8_t q[12];
            getQ(block + kRawBlock, q);
            uint8_t f[16] = {};
            std::memcpy(f, q, 12);
            // With ADR 1 the fields hold BCD numbers. Converting them to binary changes the
            // checksummed bytes, so the CRC is computed anew over the first ten.
            if (d.options().formattedQBinary && (q[0] & 0x0F) == 1) {
                for (int k = 1; k <= 9; ++k)
                    f[k] = uint8_t(fromBcd(q[k]));
                const uint16_t crc = crc16(f, 10);
                f[10] = uint8_t(crc >> 8);
                f[11] = uint8_t(crc);
            }
            // The last of the 16 bytes carries the P bit in bit 7, taken from the first subcode
            // byte.
            f[15] = (block[kRawBlock] & 0x80) ? 0x80 : 0;
            out.insert(out.end(), f, f + 16);
        } else if (subCode == 2) {
            out.insert(out.end(), block + kRawBlock, block + ImageFile::kBlock);
        } else if (subCode == 9) {
            uint8_t flags[295] = {};
            auto it = script_.find(l);
            if (it != script_.end() && !it->second.empty()) {
                std::vector<int> bad = std::move(it->second.front());
                it->second.pop_front();
                // Points at the audio just appended, so it must be taken before the flags and
                // subcode go into out.
                uint8_t* audio = out.data() + out.size() - kRawBlock;
                for (int s : bad) {
                    // A block has 588 stereo pairs, so sample numbers run from 0 to 1175; others
                    // are skipped.
                    if (s < 0 || s >= 588 * 2)
                        continue;
                    // One flag bit stands for one audio byte, two per sample, after a summary
                    // byte. Sample 5 sets 0x30 in flags[2].
                    flags[1 + s / 4] |= uint8_t(0xC0 >> (2 * (s % 4)));
                    audio[2 * s] ^= 0x5A; // what a bad reading delivers
                    audio[2 * s + 1] ^= 0xA5;
                }
                flags[0] = bad.empty() ? 0 : 1;
            }
            ++readings_[l];
            out.insert(out.end(), flags, flags + sizeof flags);
            out.insert(out.end(), block + kRawBlock, block + ImageFile::kBlock);
        }
    }
    answer(c, out, out.size());
}

// ---- Toshiba readers ----

ToshibaCommands::ToshibaCommands(std::unique_ptr<CommandSet> next)
    : VendorCommands(std::move(next))
{
}

void ToshibaCommands::execute(SimDevice& d, ScsiCommand& c)
{
    if (c.cdb[0] == 0x15) {
        std::vector<uint8_t> descriptor;
        std::vector<SelectedPage> pages;
        const bool parsed = parseModeSelect(c, descriptor, pages);
        // The list is parsed beforehand but adopted only if the next layer accepts it, so a
        // refused MODE SELECT does not change density or block length.
        next().execute(d, c);
        if (parsed && c.targetStatus == 0 && descriptor.size() == 8) {
            density_ = descriptor[0];
            blockLength_ = be24(descriptor.data() + 5);
        }
        return;
    }
    if (c.cdb[0] == 0x28) {
        const Disc& disc = d.image().disc();
        const int lba = int(static_cast<int32_t>(be32(c.cdb + 2)));
        const int count = be16(c.cdb + 7);
        // All blocks are checked before the read is passed on: a single audio block without
        // density 0x82 and 2352-byte blocks fails the command, with its address in the sense data.
        for (int i = 0; i < count; ++i)
            if (isAudio(disc, lba + i) && (density_ != 0x82 || blockLength_ != kRawBlock))
                return checkWithInfo(c, 0x05, 0x64, 0x00, lba + i);
    }
    next().execute(d, c);
}

} // namespace aspi::sim
