#pragma once
// The core of a simulated drive, shared by every command set: the disc and its image file,
// the tray and the medium lock, pending unit attentions, injected faults, the command
// trace, the clock, and the dispatch of each command to a command set (the MMC set in
// Mmc.h; vendor command sets can sit on the same core).
#include "platform/aspi/AspiTarget.h"
#include "platform/aspi/sim/Disc.h"
#include "platform/aspi/sim/ImageFile.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace aspi::sim
{

// Time as the simulated drive sees it.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual uint64_t nowMs() = 0;
    virtual void sleepMs(uint64_t ms) = 0;
};

class RealClock : public Clock
{
public:
    uint64_t nowMs() override;
    void sleepMs(uint64_t ms) override;
};

// A clock that only moves when told: sleeping moves it on at once (tests).
class ManualClock : public Clock
{
public:
    uint64_t nowMs() override { return now_; }
    void sleepMs(uint64_t ms) override { now_ += ms; }
    void advance(uint64_t ms) { now_ += ms; }

private:
    std::atomic<uint64_t> now_ { 1000000 };
};

// The sense a command ends with.
struct Sense {
    uint8_t key = 0, asc = 0, ascq = 0;
};

// Blocks of the disc that cannot be read (a scratch): reads of them end with `sense`.
struct UnreadableBlocks {
    int first = 0, last = 0;
    Sense sense { 0x03, 0x11, 0x00 }; // MEDIUM ERROR, UNRECOVERED READ ERROR
};

// What the drive is (INQUIRY identity and capabilities).
struct DriveOptions {
    std::string vendor = "CDSUITE";
    std::string product = "SIM CD-RW";
    std::string revision = "1.00";
    int maxWriteSpeed = 16; // x
    int maxReadSpeed = 40; // x
    int speed = 0; // simulated write speed in x (75 blocks per second each); 0: no timing
    int bufferKb = 2048;
    bool burnProof = true;
    bool sessionAtOnce = true; // accepts cue sheets
    unsigned rawModes = 0x0E; // bit n: raw data block type n accepted (1, 2, 3)
    bool cdText = true; // lead-in CD-TEXT in session-at-once
    bool opc = true; // SEND OPC INFORMATION supported
    bool formattedQBinary = false; // READ CD formatted Q with binary numbers (else BCD)
    bool rawTocBcd = false; // READ TOC format 2 with BCD points and times (older drives; else binary)
    bool trayManual = false; // an ejected tray stays open until a load command (else it closes by itself)
    bool writesCdRw = true; // records and blanks CD-RW discs (page 2A byte 3 bit 1; BLANK)
    bool noDisc = false; // the closed tray is empty (media=none)
    bool pressed = false; // the image's disc is made a pressed disc when the drive opens it (media=rom)
    std::string traceFile; // every command appended as a line, when set
    // "bad=<lba>[-<lba>][:<key>/<asc>/<ascq>]" (hexadecimal sense), one entry each.
    std::vector<UnreadableBlocks> unreadable;

    // Sets one option from its text form; false with a reason for an unknown key or value.
    bool set(const std::string& key, const std::string& value, std::string& error);
};

struct TraceEntry {
    uint64_t sequence = 0;
    uint8_t cdb[16] = {};
    int cdbLength = 0;
    uint32_t dataOut = 0; // bytes the host sent
    uint32_t dataIn = 0; // bytes the host asked for
    uint8_t status = 0; // target status
    uint8_t key = 0, asc = 0, ascq = 0; // sense of a CHECK CONDITION
    bool pending = false; // never completed (aborted later)
    uint8_t opcode() const { return cdb[0]; }
    std::string text() const; // one line: "WRITE(10) 2a 00 ... out=63648 -> GOOD"
};

struct Fault {
    enum Kind {
        CheckCondition, // the matching command ends with key/asc/ascq
        NotReady, // media commands answer 2/04/01 (becoming ready)
        UnitAttention, // the next command answers 6/29/00
        MediumError, // a read of `lba` (to `lbaLast`) answers 3/11/00, or key/asc/ascq when key is set
        WriteError, // a write of `lba` answers 3/0C/00 and spoils the session
        Hang, // the matching command never completes
        RefuseCueSheet, // SEND CUE SHEET answers 5/26/00 (see `cue`)
    };
    // BLANK fails with an erase failure (3/51/00).
    static Fault eraseFailure();
    // Which cue sheets are refused.
    enum Cue {
        AnyCueSheet,
        IsrcWithControl, // ISRC rows whose CTL/ADR carries a control nibble
        CdTextWithStartTime, // a CD-TEXT lead-in row with a start time
    };
    Kind kind = CheckCondition;
    int opcode = -1; // -1: every command the kind concerns
    int lba = -1; // MediumError, WriteError: the block (-1: any)
    int lbaLast = -1; // MediumError, WriteError: the last block of a range from `lba` (-1: `lba` alone)
    int times = 1; // how often it strikes; -1: always
    int after = 0; // matching commands let through first
    uint8_t key = 0, asc = 0, ascq = 0;
    Cue cue = AnyCueSheet;
};

class SimDevice;

class CommandSet
{
public:
    virtual ~CommandSet() = default;
    // Carries out one command (the core has checked the tray, attentions and generic
    // faults). May block on the clock when the drive is timed.
    virtual void execute(SimDevice& device, ScsiCommand& command) = 0;
    // Name of an operation code for the trace.
    virtual const char* name(uint8_t opcode) const = 0;
    // Whether the command needs a medium (answers NOT READY without one).
    virtual bool needsMedium(uint8_t opcode) const = 0;
    // The drive's own busy state (2/04/xx while it works on its own), checked before media
    // commands; false when idle.
    virtual bool busy(SimDevice& device, ScsiCommand& command) = 0;
    // The command set's state after the disc changed outside it (blank, load).
    virtual void reset(SimDevice& device) = 0;
};

class SimDevice : public Target
{
public:
    // How long an ejected tray stays open before it closes by itself (unless trayManual): a
    // person puts the disc back.
    static constexpr uint64_t kTrayCloseMs = 2000;

    SimDevice(std::unique_ptr<ImageFile> image, std::unique_ptr<CommandSet> commands, DriveOptions options,
        std::shared_ptr<Clock> clock);
    ~SimDevice() override;

    bool execute(ScsiCommand& command) override;
    void aborted(const ScsiCommand& command) override;
    int deviceType() const override { return 5; }

    // Test support.
    // Runs before each command reaches the drive, on the thread that sends it: what a person
    // does at a given moment of a run (takes the image away, for one).
    void setCommandHook(std::function<void(const ScsiCommand&)> hook);
    std::vector<TraceEntry> trace() const;
    void clearTrace();
    void addFault(const Fault& fault);
    void clearFaults();
    Disc disc() const;
    const DriveOptions& options() const { return options_; }
    std::shared_ptr<Clock> clock() const { return clock_; }
    // A person at the drive: opens the tray (false while the host locks it), or takes the disc
    // out, or puts the disc of `image` in (null: none), closing the tray again, so that the
    // host hears of a medium change. A recording in progress is lost.
    bool ejectTray();
    void changeMedium(std::unique_ptr<ImageFile> image);
    // A person at the computer does the same through the image's path, which the drive looks
    // at before each command that needs the medium: a file that left the path or was changed
    // by another program is the disc taken out (NOT READY, MEDIUM NOT PRESENT; a recording in
    // progress is lost), and an image appearing at the path again is the next disc (UNIT
    // ATTENTION, then the disc).

    // For command sets (the device lock is held while they run).
    ImageFile& image() { return *image_; }
    Clock& time() { return *clock_; }
    bool trayOpen() const { return trayOpen_; }
    // 0 with a disc in the closed tray, else the ASCQ of NOT READY 3A/xx: 1 the tray is closed
    // and empty, 2 it is open.
    uint8_t mediumAbsence() const { return trayOpen_ ? 0x02 : mediumPresent_ ? 0x00 : 0x01; }
    void setTrayOpen(bool open);
    bool locked() const { return locked_; }
    void setLocked(bool locked) { locked_ = locked; }
    // Takes a fault of `kind` that matches the command and the block range; copies it out.
    // `accept`, when given, decides whether a fault of the kind applies.
    bool takeFault(Fault::Kind kind, uint8_t opcode, int lba, int count, Fault* matched,
        const std::function<bool(const Fault&)>& accept = {});
    // Reads block `lba` for a read command: false with the sense to answer when a medium
    // error strikes it or the image lacks it.
    bool readBlock(uint8_t opcode, int lba, uint8_t* block, Sense& failure);
    // Stores the disc description; a failure is reported and leaves the drive answering
    // with a hardware error.
    bool saveDisc(const Disc& disc);

private:
    bool generic(ScsiCommand& command, bool& pendingForever);
    void record(const ScsiCommand& command, bool pending);
    void followImage();

    mutable std::mutex mutex_;
    std::unique_ptr<ImageFile> image_;
    std::unique_ptr<CommandSet> commands_;
    DriveOptions options_;
    std::shared_ptr<Clock> clock_;
    std::vector<Fault> faults_;
    std::function<void(const ScsiCommand&)> hook_;
    std::vector<TraceEntry> trace_;
    uint64_t sequence_ = 0;
    bool trayOpen_ = false;
    bool mediumPresent_ = true;
    uint64_t trayOpenedAt_ = 0; // clock time of the eject
    bool locked_ = false;
    bool attention_ = false; // a medium change the host has not heard of
    bool broken_ = false; // the image could not be written
    bool imageGone_ = false; // the image left its path: the drive waits for the next one there
    struct stat refused_ {
    }; // a file at the path that is no disc image, not tried again while it stays as it is
    FILE* traceFile_ = nullptr;
};

} // namespace aspi::sim
