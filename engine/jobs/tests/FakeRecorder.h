/*
 * Lets the engine's real job code run against a scripted drive. A test fills a DriveScript, and
 * while a FakeRecorderFactory lives, createDriver hands out FakeRecorders that all refer to that
 * script. Most driver calls add their name to `calls` before the answer is chosen, so refused
 * calls are on record too; writeData logs to `writes` instead. Answers and records sit in the
 * script rather than in the driver, so they outlast a driver that the engine deletes. The script
 * must therefore outlive the factory and the drivers made from it.
 */
#pragma once
// A recorder driver that plays a drive from a script: its answers come from a DriveScript,
// and what the engine asks of it is recorded there (calls in order, speeds, the blocks
// written). It sends no SCSI command.
#include "engine/drivers/CdrDriver.h"
#include "engine/drivers/DriverFactory.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace jobs_test
{

// The arguments of one writeData call; `lba` is the address before the call advanced it, and
// `count` is in blocks.
struct WriteCall {
    int mode = 0;
    int subChannel = 0;
    long lba = 0;
    long count = 0;
};

// The result fields default to 0, success, so a test sets just the answers that should differ.
// Most are looked up at the moment of the call and can be changed while a job runs, for example
// from `onWrite`.
struct DriveScript {
    // Answers.
    std::deque<int> unitReady; // testUnitReady, in order; 0 once used up
    // False makes diskInfo() return null.
    bool hasDiskInfo = true;
    DiskInfo disc;
    bool ejectReloadsEmpty = false; // after an eject and load the disc is a blank one
    int bigEndian = 0;
    // Copied once, in the FakeRecorder constructor, so it has to be set before the driver is made.
    int encodingMode = 1;
    std::vector<int> refusedSpeeds; // speed() answers 1 for these
    int checkTocResult = 0;
    int lockResult = 0;
    int unlockResult = 0;
    int ejectResult = 0;
    int loadResult = 0;
    int blankResult = 0;
    int setMultiSessionResult = 0;
    int initDaoResult = 0;
    int startDaoResult = 0;
    int finishDaoResult = 0;
    // Calls count from 0, so -1 matches none of them.
    int failWriteCall = -1; // 0-based writeData call that fails
    std::function<void(int call)> onWrite; // runs before each writeData is answered

    // Record.
    std::vector<std::string> calls;
    // Refused speeds are listed too.
    std::vector<int> speeds;
    std::vector<WriteCall> writes;
    std::vector<uint8_t> written;
    int abortDaoCalls = 0;
    int driversMade = 0;
    // Back at 0 once each driver made has been deleted, which lets a test check for leaks.
    int driversAlive = 0;

    bool called(const std::string& name) const
    {
        for (const auto& c : calls)
            if (c == name)
                return true;
        return false;
    }
    int count(const std::string& name) const
    {
        int n = 0;
        for (const auto& c : calls)
            n += c == name;
        return n;
    }
};

class FakeRecorder : public CdrDriverCommon
{
public:
    explicit FakeRecorder(DriveScript& script, ScsiDevice* device = nullptr, int options = 0)
        : CdrDriverCommon(device, options)
        , s_(script)
    {
        driverName_ = "Fake recorder";
        encodingMode_ = script.encodingMode;
        ++s_.driversMade;
        ++s_.driversAlive;
    }
    ~FakeRecorder() override { --s_.driversAlive; }

    int bigEndianSamples() const override { return s_.bigEndian; }
    int subChannelEncodingMode(TrackData::SubChannelMode) const override { return 0; }

    int testUnitReady(int) override
    {
        s_.calls.push_back("testUnitReady");
        // With { 1, 1 } queued the first two calls answer 1 and later ones answer 0, like a drive
        // that becomes ready after a while.
        if (s_.unitReady.empty())
            return 0;
        int r = s_.unitReady.front();
        s_.unitReady.pop_front();
        return r;
    }
    int rezeroUnit(int) override
    {
        s_.calls.push_back("rezeroUnit");
        return 0;
    }
    int loadUnload(int unload) override
    {
        s_.calls.push_back(unload ? "eject" : "load");
        // The load swaps the disc, not the eject, and a failed load leaves the old one in place.
        // Starting from a fresh DiskInfo drops the old sessions and tracks; the valid bits are
        // needed as well, since a state without its bit counts as unknown.
        if (!unload && s_.loadResult == 0 && s_.ejectReloadsEmpty) {
            s_.disc = DiskInfo();
            s_.disc.valid.empty = s_.disc.valid.appendable = s_.disc.valid.capacity = 1;
            s_.disc.state.empty = s_.disc.state.appendable = 1;
            s_.disc.capacity = 359849;
        }
        return unload ? s_.ejectResult : s_.loadResult;
    }
    int preventMediumRemoval(int block) override
    {
        s_.calls.push_back(block ? "lock" : "unlock");
        return block ? s_.lockResult : s_.unlockResult;
    }
    DiskInfo* diskInfo() override
    {
        s_.calls.push_back("diskInfo");
        if (!s_.hasDiskInfo)
            return nullptr;
        // The caller gets a pointer to the driver's own copy, so a change to the script shows up
        // at the next diskInfo() call, which overwrites that copy.
        info_ = s_.disc;
        return &info_;
    }
    int speed(int factor) override
    {
        s_.calls.push_back("speed");
        s_.speeds.push_back(factor);
        // A refused speed returns before `speed_` is set, so currentSpeed() keeps reporting the
        // last accepted one.
        for (int refused : s_.refusedSpeeds)
            if (refused == factor)
                return 1;
        speed_ = factor;
        return 0;
    }
    int currentSpeed() override { return speed_ < 0 ? 0 : speed_; }
    int setMultiSession(bool on) override
    {
        s_.calls.push_back("setMultiSession");
        // On a scripted failure the base class is not told, so its setting stays as it was.
        if (s_.setMultiSessionResult)
            return s_.setMultiSessionResult;
        return CdrDriverCommon::setMultiSession(on);
    }
    int checkToc(const Toc*) override
    {
        s_.calls.push_back("checkToc");
        return s_.checkTocResult;
    }
    int blankDisk(int mode) override
    {
        s_.calls.push_back(mode ? "blankMinimal" : "blankAll");
        return s_.blankResult;
    }
    int initDao(const Toc* toc) override
    {
        s_.calls.push_back("initDao");
        toc_ = toc;
        return s_.initDaoResult;
    }
    int startDao() override
    {
        s_.calls.push_back("startDao");
        return s_.startDaoResult;
    }
    int finishDao() override
    {
        s_.calls.push_back("finishDao");
        return s_.finishDaoResult;
    }
    void abortDao() override
    {
        s_.calls.push_back("abortDao");
        ++s_.abortDaoCalls;
    }
    int writeData(TrackData::Mode mode, TrackData::SubChannelMode kind, long& lba,
        const unsigned char* buffer, long count) override
    {
        // Taken before the call is recorded, so it is the 0-based index that `failWriteCall` uses.
        // The hook runs before that comparison and can still make this very call fail.
        const int call = int(s_.writes.size());
        if (s_.onWrite)
            s_.onWrite(call);
        s_.writes.push_back({ mode, kind, lba, count });
        // A failed call is listed in `writes` but adds nothing to `written` and leaves the
        // caller's `lba` alone.
        if (call == s_.failWriteCall)
            return 1;
        const long bytes = count * blockSize(mode, kind);
        s_.written.insert(s_.written.end(), buffer, buffer + bytes);
        // `lba` is the caller's variable: a call at 150 with 26 blocks leaves it at 176.
        lba += count;
        return 0;
    }

private:
    DriveScript& s_;
    DiskInfo info_;
};

// Makes createDriver build FakeRecorders on `script` under the driver name "generic-mmc"
// while the object lives.
class FakeRecorderFactory
{
public:
    explicit FakeRecorderFactory(DriveScript& script)
    {
        // Set before the constructor is registered, because make() dereferences it; the destructor
        // undoes the two in reverse order.
        current() = &script;
        setDriverConstructor("generic-mmc", &make);
    }
    ~FakeRecorderFactory()
    {
        setDriverConstructor("generic-mmc", nullptr);
        current() = nullptr;
    }
    FakeRecorderFactory(const FakeRecorderFactory&) = delete;
    FakeRecorderFactory& operator=(const FakeRecorderFactory&) = delete;

private:
    // One pointer is shared by all factories, so just one may live at a time: a second would take
    // over the script, and its end would clear it.
    static DriveScript*& current()
    {
        static DriveScript* script = nullptr;
        return script;
    }
    // A plain function pointer can't carry the script along, hence the detour through current().
    // The caller owns the new driver.
    static CdrDriverCommon* make(ScsiDevice* device, int options)
    {
        return new FakeRecorder(*current(), device, options);
    }
};

// A blank CD-R of 80 minutes: empty and appendable, capacity known.
inline DiskInfo blankCdr()
{
    // 359849 blocks are 79:57:74 at 75 blocks a second. The rewritable bit is valid while its
    // state stays 0, which means "known not to be rewritable" rather than "unknown".
    DiskInfo d;
    d.capacity = 359849;
    d.valid.empty = d.valid.appendable = d.valid.capacity = d.valid.rewritable = 1;
    d.state.empty = d.state.appendable = 1;
    return d;
}

// A written and closed disc.
inline DiskInfo closedDisc(bool rewritable = false)
{
    // The empty and appendable states stay 0 with their valid bits set: a known "no" to both.
    DiskInfo d;
    d.capacity = 359849;
    d.sessionCount = 1;
    d.lastTrackNr = 2;
    d.valid.empty = d.valid.appendable = d.valid.capacity = d.valid.rewritable = 1;
    d.state.rewritable = rewritable;
    return d;
}

} // namespace jobs_test
