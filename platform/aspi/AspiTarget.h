#pragma once
// What the ASPI manager asks of one addressable device (a LUN): execute a SCSI command.
// Backends: sg/ (Linux SG_IO on real drives) and sim/ (simulated drives).
#include <cstdint>
#include <cstring>
#include <string>

namespace aspi
{

// One command and its outcome, in the terms a backend speaks (not yet in ASPI status).
struct ScsiCommand {
    enum Direction { None, In, Out };

    uint8_t cdb[16] = {};
    int cdbLength = 0;
    Direction direction = None;
    uint8_t* data = nullptr; // dataLength bytes; for In the target fills at most that much
    uint32_t dataLength = 0;
    uint32_t timeoutMs = 0; // 0: the target's own default

    // Outcome. srbStatus is SS_COMP unless the command could not be carried out at all
    // (transport failure, time-out, no device): then targetStatus and sense are not used.
    uint8_t srbStatus = 0x01;
    uint8_t hostStatus = 0; // HASTAT_*
    uint8_t targetStatus = 0; // STATUS_* (CHECK CONDITION with sense)
    uint8_t sense[18] = {}; // fixed format
    int senseLength = 0;
    uint32_t residual = 0; // bytes not transferred

    void setCheckCondition(uint8_t key, uint8_t asc, uint8_t ascq)
    {
        targetStatus = 0x02;
        std::memset(sense, 0, sizeof sense);
        sense[0] = 0x70;
        sense[2] = key & 0x0F;
        sense[7] = 10;
        sense[12] = asc;
        sense[13] = ascq;
        senseLength = 18;
    }
};

class Target
{
public:
    virtual ~Target() = default;

    // Executes one command. Returns false when the command does not complete: the manager
    // then keeps it pending until it is aborted (aborted() follows).
    virtual bool execute(ScsiCommand& command) = 0;
    // A command that execute() left pending was aborted.
    virtual void aborted(const ScsiCommand& /*command*/) { }
    // True when execute() may block on hardware: the manager then runs this target's
    // commands on a worker thread of its own so that the caller's time-out can end them.
    virtual bool runsOnWorker() const { return false; }
    // Time-out for the target's commands, set through SC_GETSET_TIMEOUTS.
    virtual void setTimeoutMs(uint32_t /*ms*/) { }
    // Peripheral device type for SC_GET_DEV_TYPE.
    virtual int deviceType() const { return 5; }
};

// Where the layer reports problems that keep a device from being offered (a node without
// access rights, an unreadable image file). Standard error unless a test installs a sink.
void diagnostic(const std::string& text);
typedef void (*DiagnosticSink)(const std::string& text);
DiagnosticSink setDiagnosticSink(DiagnosticSink sink);

} // namespace aspi
