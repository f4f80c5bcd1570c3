/*
 * Runs each SCSI command through a simulated drive whose disc lives in an image file. execute()
 * lets generic() answer first, with tray, medium, attention and injected-fault conditions, and
 * hands over to the command set only when none of them applies; either way the outcome goes into
 * the trace. One mutex guards the shared state. Public calls such as addFault() and changeMedium()
 * take it themselves, while setTrayOpen(), takeFault(), readBlock() and saveDisc() expect it to be
 * held already, except during construction.
 */
#include "platform/aspi/sim/SimDevice.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <thread>

namespace aspi::sim
{

uint64_t RealClock::nowMs()
{
    using namespace std::chrono;
    // The steady clock never jumps when the system time is changed, so differences between two
    // readings stay valid; the absolute value has no calendar meaning.
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void RealClock::sleepMs(uint64_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

namespace
{

// Accepts a decimal number only if it uses up the whole text and lies in low..high, both included.
// On failure `value` keeps what it had, so a rejected option leaves its old number standing.
bool parseNumber(const std::string& text, int low, int high, int& value)
{
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // The empty check is needed because strtol reads "" as 0 and also stops at the terminator,
    // which would otherwise pass as a valid zero.
    if (text.empty() || *end || v < low || v > high)
        return false;
    value = static_cast<int>(v);
    return true;
}

// "<lba>[-<lba>][:<key>/<asc>/<ascq>]", the sense in hexadecimal.
bool parseUnreadable(const std::string& text, UnreadableBlocks& out)
{
    const size_t colon = text.find(':');
    const std::string range = text.substr(0, colon);
    const size_t dash = range.find('-');
    int first = 0, last = 0;
    // Counted at 75 frames a second, less the 150 frames before block 0: (99 * 60 + 59) * 75 + 74
    // - 150 = 449849.
    constexpr int kLastBlock = 449849; // 99:59:74
    if (!parseNumber(range.substr(0, dash), 0, kLastBlock, first))
        return false;
    last = first;
    // Using `first` as the lower limit refuses reversed ranges: "100-200" gives 100 and 200,
    // "200-100" fails. Without a dash the range is the single block `first`.
    if (dash != std::string::npos && !parseNumber(range.substr(dash + 1), first, kLastBlock, last))
        return false;
    out.first = first;
    out.last = last;
    // Without a sense part `out` keeps its default sense, 3/11/00.
    if (colon == std::string::npos)
        return true;
    unsigned key = 0, asc = 0, ascq = 0;
    char end = 0;
    // The trailing %c catches leftovers: "3/11/00" converts three items, "3/11/00z" four, and is
    // refused. Key 0 is refused too, because readBlock() takes a zero key to mean that no sense
    // was given.
    if (std::sscanf(text.c_str() + colon + 1, "%x/%x/%x%c", &key, &asc, &ascq, &end) != 3 || key == 0
        || key > 0x0F || asc > 0xFF || ascq > 0xFF)
        return false;
    out.sense = Sense { uint8_t(key), uint8_t(asc), uint8_t(ascq) };
    return true;
}

bool parseBool(const std::string& text, bool& value)
{
    if (text == "1" || text == "yes" || text == "on") {
        value = true;
        return true;
    }
    if (text == "0" || text == "no" || text == "off") {
        value = false;
        return true;
    }
    return false;
}

const char* statusName(uint8_t status)
{
    switch (status) {
    case 0x00:
        return "GOOD";
    case 0x02:
        return "CHECK CONDITION";
    case 0x08:
        return "BUSY";
    default:
        return "STATUS";
    }
}

} // namespace

bool DriveOptions::set(const std::string& key, const std::string& value, std::string& error)
{
    bool ok = true;
    // Refuses text that is too long instead of cutting it. The limits 8, 16 and 4 used below are
    // the widths of the vendor, product and revision fields in standard INQUIRY data.
    auto text = [&](std::string& field, size_t max) {
        if (value.size() > max)
            return false;
        field = value;
        return true;
    };
    if (key == "vendor")
        ok = text(vendor, 8);
    else if (key == "product")
        ok = text(product, 16);
    else if (key == "revision")
        ok = text(revision, 4);
    else if (key == "speed")
        ok = parseNumber(value, 0, 100, speed);
    else if (key == "max-write-speed")
        ok = parseNumber(value, 1, 100, maxWriteSpeed);
    else if (key == "max-read-speed")
        ok = parseNumber(value, 1, 100, maxReadSpeed);
    else if (key == "buffer")
        ok = parseNumber(value, 64, 65536, bufferKb);
    else if (key == "burn-proof")
        ok = parseBool(value, burnProof);
    else if (key == "sao")
        ok = parseBool(value, sessionAtOnce);
    else if (key == "cd-text")
        ok = parseBool(value, cdText);
    else if (key == "opc")
        ok = parseBool(value, opc);
    else if (key == "q-format") {
        ok = value == "bcd" || value == "binary";
        formattedQBinary = value == "binary";
    } else if (key == "raw-toc") {
        ok = value == "bcd" || value == "binary";
        rawTocBcd = value == "bcd";
    } else if (key == "raw-modes") {
        // "1,2,3", "3" or "none"
        unsigned modes = 0;
        // Builds the mask with bit n for type n, so "1,3" becomes 0x02 | 0x08 = 0x0A. "none"
        // leaves it 0, and so does an empty value.
        if (value != "none") {
            for (char c : value) {
                if (c >= '1' && c <= '3')
                    modes |= 1u << (c - '0');
                else if (c != ',')
                    ok = false;
            }
        }
        rawModes = modes;
    } else if (key == "tray") {
        ok = value == "auto" || value == "manual";
        trayManual = value == "manual";
    } else if (key == "trace")
        traceFile = value;
    else if (key == "bad") {
        UnreadableBlocks blocks;
        ok = parseUnreadable(value, blocks);
        // Repeated "bad" options add up, where most other keys overwrite the earlier value.
        if (ok)
            unreadable.push_back(blocks);
    } else if (key == "cdrw-write")
        ok = parseBool(value, writesCdRw);
    else if (key == "media") {
        // none and rom here; the recordable kinds when the image is made
        noDisc = value == "none";
        pressed = value == "rom";
    } else {
        error = "unknown option '" + key + "'";
        return false;
    }
    if (!ok)
        error = "bad value '" + value + "' for " + key;
    return ok;
}

std::string TraceEntry::text() const
{
    // With a CDB of at most 16 bytes the longest line is about 125 characters, so no snprintf is
    // cut short and n stays inside the buffer. That matters because snprintf returns the length it
    // wanted, not the length it wrote.
    char line[256];
    size_t n = std::snprintf(line, sizeof line, "%06llu", (unsigned long long)sequence);
    for (int i = 0; i < cdbLength; ++i)
        n += std::snprintf(line + n, sizeof line - n, " %02x", cdb[i]);
    if (dataOut)
        n += std::snprintf(line + n, sizeof line - n, " out=%u", dataOut);
    if (dataIn)
        n += std::snprintf(line + n, sizeof line - n, " in=%u", dataIn);
    // Tested before the status, since a command that never completed has no meaningful one.
    if (pending)
        std::snprintf(line + n, sizeof line - n, " -> never completed");
    else if (status == 0x02)
        std::snprintf(line + n, sizeof line - n, " -> CHECK CONDITION %X/%02X/%02X", key, asc, ascq);
    else
        std::snprintf(line + n, sizeof line - n, " -> %s", statusName(status));
    return line;
}

SimDevice::SimDevice(std::unique_ptr<ImageFile> image, std::unique_ptr<CommandSet> commands,
    DriveOptions options, std::shared_ptr<Clock> clock)
    : image_(std::move(image))
    , commands_(std::move(commands))
    , options_(std::move(options))
    , clock_(clock ? std::move(clock) : std::make_shared<RealClock>())
{
    // If the file cannot be opened the pointer stays null, and commands are then traced in memory
    // only.
    if (!options_.traceFile.empty())
        traceFile_ = std::fopen(options_.traceFile.c_str(), "a");
    mediumPresent_ = !options_.noDisc;
    for (const UnreadableBlocks& bad : options_.unreadable) {
        Fault f;
        f.kind = Fault::MediumError;
        f.lba = bad.first;
        f.lbaLast = bad.last;
        // A negative count is never used up, so these blocks stay unreadable until clearFaults().
        f.times = -1;
        f.key = bad.sense.key;
        f.asc = bad.sense.asc;
        f.ascq = bad.sense.ascq;
        faults_.push_back(f);
    }
    // Done before the command set is reset, so that it starts from the pressed, closed disc. If
    // the save fails, broken_ is set before the first command arrives.
    if (options_.pressed && image_->disc().media != Media::Rom) {
        Disc disc = image_->disc();
        disc.media = Media::Rom;
        disc.closed = true;
        saveDisc(disc);
    }
    commands_->reset(*this);
}

SimDevice::~SimDevice()
{
    if (traceFile_)
        std::fclose(traceFile_);
}

bool SimDevice::execute(ScsiCommand& c)
{
    // The hook is copied under the lock but called without it. It may call changeMedium(),
    // ejectTray() or addFault(), which lock the same non-recursive mutex and would deadlock if it
    // were still held.
    std::function<void(const ScsiCommand&)> hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hook = hook_;
    }
    if (hook)
        hook(c);
    std::lock_guard<std::mutex> lock(mutex_);
    bool pendingForever = false;
    if (generic(c, pendingForever))
        commands_->execute(*this, c);
    record(c, pendingForever);
    // False tells the caller that the command is still outstanding; the trace entry stays pending,
    // and aborted() can find it later.
    return !pendingForever;
}

// The checks every command set shares; false when the command has been answered.
bool SimDevice::generic(ScsiCommand& c, bool& pendingForever)
{
    // The order of the checks decides which answer wins. Hang and CheckCondition faults come first
    // and can strike even INQUIRY; attentions come before the broken state, and that before the
    // medium checks.
    uint8_t op = c.cdb[0];
    // No timer runs: the tray closes when the first command arrives 2000 ms or more after the
    // eject. Opened at 10000, it is still open for a command at 11999 and closes for one at 12000,
    // which may then receive the unit attention raised by closing.
    if (trayOpen_ && !options_.trayManual && clock_->nowMs() - trayOpenedAt_ >= kTrayCloseMs)
        setTrayOpen(false);
    Fault f;
    if (takeFault(Fault::Hang, op, -1, 0, &f)) {
        pendingForever = true;
        return false;
    }
    if (takeFault(Fault::CheckCondition, op, -1, 0, &f)) {
        c.setCheckCondition(f.key, f.asc, f.ascq);
        return false;
    }
    // These two are answered whatever the drive's condition, and they leave a pending attention in
    // place for the next other command.
    bool exempt = op == 0x12 || op == 0x03; // INQUIRY, REQUEST SENSE
    // Must come before the attention check, so that a newly found image is announced by this very
    // command. An open tray is left alone, as no disc is loaded then.
    if (commands_->needsMedium(op) && !trayOpen_)
        followImage();
    if (!exempt && takeFault(Fault::UnitAttention, op, -1, 0, &f)) {
        c.setCheckCondition(0x06, 0x29, 0x00);
        return false;
    }
    if (!exempt && attention_) {
        // An attention is reported once; the host is expected to repeat the command, which then
        // gets past this point.
        attention_ = false;
        c.setCheckCondition(0x06, 0x28, 0x00);
        return false;
    }
    if (broken_ && !exempt) {
        c.setCheckCondition(0x04, 0x44, 0x00); // internal target failure
        return false;
    }
    if (commands_->needsMedium(op)) {
        if (takeFault(Fault::NotReady, op, -1, 0, &f)) {
            c.setCheckCondition(0x02, 0x04, 0x01);
            return false;
        }
        if (uint8_t absence = mediumAbsence()) {
            c.setCheckCondition(0x02, 0x3A, absence);
            return false;
        }
        if (commands_->busy(*this, c))
            return false;
    }
    return true;
}

// Compares the drive with the file at the image's path. A loaded disc whose file was replaced
// becomes an empty closed tray; after that, each call looks for a usable image there. A drive that
// is empty for another reason, such as media=none, does not watch the path.
void SimDevice::followImage()
{
    if (mediumPresent_ && !imageGone_) {
        if (!image_->replaced())
            return;
        // The disc went away with the recording in progress; nothing reaches the file again.
        image_->detach();
        // Opening the tray resets the command set and drops its work in progress. The flag is then
        // cleared directly, because setTrayOpen(false) would raise an attention; this way the same
        // command is answered 2/3A/01, closed and empty.
        setTrayOpen(true);
        trayOpen_ = false;
        mediumPresent_ = false;
        imageGone_ = true;
        return;
    }
    if (!imageGone_)
        return;
    struct stat now;
    if (::stat(image_->path().c_str(), &now) != 0)
        return;
    // The same inode, device, size and modification time mean the file already refused, so it is
    // neither opened nor reported again with every command. Any difference earns it a new try.
    if (now.st_ino == refused_.st_ino && now.st_dev == refused_.st_dev && now.st_size == refused_.st_size
        && now.st_mtim.tv_sec == refused_.st_mtim.tv_sec && now.st_mtim.tv_nsec == refused_.st_mtim.tv_nsec)
        return;
    std::string error;
    auto next = ImageFile::open(image_->path(), error);
    if (!next) {
        refused_ = now;
        diagnostic("simulated drive " + image_->path() + ": no disc: " + error);
        return;
    }
    image_ = std::move(next);
    // Forgets the refused file, clears an earlier write failure and raises the attention, so the
    // host hears 6/28/00 before it can use the new disc.
    refused_ = {};
    imageGone_ = false;
    broken_ = false;
    mediumPresent_ = true;
    attention_ = true;
    commands_->reset(*this);
}

void SimDevice::record(const ScsiCommand& c, bool pending)
{
    TraceEntry e;
    // clearTrace() does not restart the numbering, so a sequence number identifies one command for
    // the life of the device.
    e.sequence = ++sequence_;
    std::memcpy(e.cdb, c.cdb, sizeof e.cdb);
    e.cdbLength = c.cdbLength;
    if (c.direction == ScsiCommand::Out)
        e.dataOut = c.dataLength;
    if (c.direction == ScsiCommand::In)
        e.dataIn = c.dataLength;
    e.pending = pending;
    e.status = c.targetStatus;
    if (c.targetStatus == 0x02) {
        // Fixed-format sense data: the key is the low half of byte 2, with asc and ascq in bytes
        // 12 and 13.
        e.key = c.sense[2] & 0x0F;
        e.asc = c.sense[12];
        e.ascq = c.sense[13];
    }
    trace_.push_back(e);
    // Drops the oldest half in one go, from 100001 entries to 50001, so the costly move of the
    // remaining entries happens rarely.
    if (trace_.size() > 100000)
        trace_.erase(trace_.begin(), trace_.begin() + 50000);
    if (traceFile_) {
        std::fprintf(traceFile_, "%s %s\n", commands_->name(c.cdb[0]), e.text().c_str());
        // Flushed line by line, so the file is complete up to the last command even if the process
        // dies.
        std::fflush(traceFile_);
    }
}

void SimDevice::aborted(const ScsiCommand& c)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Searches from the newest entry, so of several identical commands that hung, the latest is
    // taken. The entry itself stays marked pending.
    for (auto it = trace_.rbegin(); it != trace_.rend(); ++it) {
        if (it->pending && std::memcmp(it->cdb, c.cdb, sizeof c.cdb) == 0) {
            if (traceFile_) {
                std::fprintf(traceFile_, "aborted %06llu\n", (unsigned long long)it->sequence);
                std::fflush(traceFile_);
            }
            break;
        }
    }
}

void SimDevice::setCommandHook(std::function<void(const ScsiCommand&)> hook)
{
    std::lock_guard<std::mutex> lock(mutex_);
    hook_ = std::move(hook);
}

std::vector<TraceEntry> SimDevice::trace() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return trace_;
}

void SimDevice::clearTrace()
{
    std::lock_guard<std::mutex> lock(mutex_);
    trace_.clear();
}

void SimDevice::addFault(const Fault& fault)
{
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.push_back(fault);
}

void SimDevice::clearFaults()
{
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
}

Disc SimDevice::disc() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return image_->disc();
}

// Only a real change from open to closed raises the attention, and only one from closed to open
// restarts the closing time. The command set is reset in either case. The caller holds the lock.
void SimDevice::setTrayOpen(bool open)
{
    if (trayOpen_ && !open)
        attention_ = true; // a medium may have been changed
    if (!trayOpen_ && open)
        trayOpenedAt_ = clock_->nowMs();
    trayOpen_ = open;
    commands_->reset(*this);
}

// The disc stays in the tray: when it closes again the same image is back, announced as a possible
// medium change.
bool SimDevice::ejectTray()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (locked_)
        return false;
    setTrayOpen(true);
    return true;
}

void SimDevice::changeMedium(std::unique_ptr<ImageFile> image)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Opening first makes the later close a real change, which raises the attention even if the
    // tray was closed all along. The command set is thus reset once with the old image still in
    // place and once with the new state.
    setTrayOpen(true);
    mediumPresent_ = image != nullptr;
    if (image) {
        image_ = std::move(image);
        broken_ = false;
        imageGone_ = false;
    }
    setTrayOpen(false);
}

// Aimed at opcode 0xA1, BLANK, and strikes once by default. As a CheckCondition fault it is
// answered in generic(), so the command set never sees that command.
Fault Fault::eraseFailure()
{
    Fault f;
    f.kind = CheckCondition;
    f.opcode = 0xA1;
    f.key = 0x03;
    f.asc = 0x51;
    return f;
}

// Finds the first fault that fits, in the order they were added, and uses up one of its strikes.
// Callers without a block address pass lba -1, which skips the range test.
bool SimDevice::takeFault(Fault::Kind kind, uint8_t opcode, int lba, int count, Fault* matched,
    const std::function<bool(const Fault&)>& accept)
{
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        Fault& f = *it;
        if (f.kind != kind || (f.opcode >= 0 && f.opcode != opcode))
            continue;
        // Tests whether the two block ranges overlap. A fault on 100-200 hits a request for 27
        // blocks from 190, since 200 >= 190 and 100 < 217, but misses one starting at 201. An
        // lbaLast of -1 reduces the fault to its first block.
        if (f.lba >= 0 && lba != -1
            && (std::max(f.lba, f.lbaLast) < lba || f.lba >= lba + std::max(count, 1)))
            continue;
        if (accept && !accept(f))
            continue;
        // Each fault counts down its own delay, and the search goes on to later faults. With after
        // = 2, two matching commands pass and the third is struck.
        if (f.after > 0) {
            --f.after;
            continue;
        }
        // Copied before the erase below, which destroys the stored fault.
        if (matched)
            *matched = f;
        if (f.times > 0 && --f.times == 0)
            faults_.erase(it);
        return true;
    }
    return false;
}

bool SimDevice::readBlock(uint8_t opcode, int lba, uint8_t* block, Sense& failure)
{
    Fault f;
    if (takeFault(Fault::MediumError, opcode, lba, 1, &f)) {
        // A fault without its own key answers with the default unrecovered read error, 3/11/00.
        failure = f.key ? Sense { f.key, f.asc, f.ascq } : Sense { 0x03, 0x11, 0x00 };
        return false;
    }
    if (!image_->read(lba, block)) {
        failure = Sense { 0x03, 0x11, 0x00 };
        return false;
    }
    return true;
}

bool SimDevice::saveDisc(const Disc& disc)
{
    std::string error;
    if (image_->save(disc, error))
        return true;
    diagnostic("simulated drive " + image_->path() + ": " + error);
    // From here on generic() answers commands with 4/44/00, INQUIRY and REQUEST SENSE excepted,
    // until another image is loaded.
    broken_ = true;
    return false;
}

} // namespace aspi::sim
