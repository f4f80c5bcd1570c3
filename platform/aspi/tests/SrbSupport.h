#pragma once
// One SCSI command sent through the ASPI manager as the engine sends it: a request block with a
// completion event, waited for on the platform's clock, aborted when still pending then.
#include "platform/aspi/AspiManager.h"
#include "platform/win/Sync.h"

#include <cstring>
#include <vector>

namespace srbtest
{

struct Sent {
    BYTE status = 0; // SRB_Status at the end
    BYTE hostStatus = 0;
    BYTE targetStatus = 0;
    std::vector<BYTE> sense; // SenseArea
    std::vector<BYTE> data; // the buffer after the command
    bool timedOut = false; // still pending after the wait: aborted
    BYTE abortStatus = 0;
    int key() const { return sense[2] & 0x0F; }
    int asc() const { return sense[12]; }
    int ascq() const { return sense[13]; }
};

inline Sent send(aspi::Manager& manager, int bus, int target, const std::vector<BYTE>& cdb,
    const std::vector<BYTE>& out = {}, DWORD in = 0, DWORD waitMs = 20000)
{
    SRB_ExecSCSICmd s;
    std::memset(&s, 0, sizeof s);
    s.SRB_Cmd = SC_EXEC_SCSI_CMD;
    s.SRB_HaId = BYTE(bus);
    s.SRB_Target = BYTE(target);
    s.SRB_CDBLen = BYTE(cdb.size());
    std::memcpy(s.CDBByte, cdb.data(), cdb.size());
    s.SRB_SenseLen = SENSE_LEN;
    std::vector<BYTE> buffer = out.empty() ? std::vector<BYTE>(in, 0xEE) : out;
    s.SRB_BufPointer = buffer.empty() ? nullptr : buffer.data();
    s.SRB_BufLen = DWORD(buffer.size());
    s.SRB_Flags = SRB_EVENT_NOTIFY | (!out.empty() ? SRB_DIR_OUT : in ? SRB_DIR_IN : 0);
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    s.SRB_PostProc = event;
    Sent sent;
    if (manager.send(reinterpret_cast<LPSRB>(&s)) == SS_PENDING)
        WaitForSingleObject(event, waitMs);
    if (__atomic_load_n(&s.SRB_Status, __ATOMIC_ACQUIRE) == SS_PENDING) {
        sent.timedOut = true;
        SRB_Abort a;
        std::memset(&a, 0, sizeof a);
        a.SRB_Cmd = SC_ABORT_SRB;
        a.SRB_HaId = BYTE(bus);
        a.SRB_ToAbort = &s;
        manager.send(reinterpret_cast<LPSRB>(&a));
        sent.abortStatus = a.SRB_Status;
    }
    CloseHandle(event);
    sent.status = s.SRB_Status;
    sent.hostStatus = s.SRB_HaStat;
    sent.targetStatus = s.SRB_TargStat;
    sent.sense.assign(s.SenseArea, s.SenseArea + SENSE_LEN);
    sent.data = buffer;
    return sent;
}

// Sets the time-out of every device, as the engine does at start (half seconds).
inline void setTimeouts(aspi::Manager& manager, DWORD seconds)
{
    SRB_GetSetTimeouts t;
    std::memset(&t, 0, sizeof t);
    t.SRB_Cmd = SC_GETSET_TIMEOUTS;
    t.SRB_HaId = 0xFF;
    t.SRB_Target = 0xFF;
    t.SRB_Lun = 0xFF;
    t.SRB_Flags = SRB_DIR_OUT;
    t.SRB_Timeout = seconds * 2;
    manager.send(reinterpret_cast<LPSRB>(&t));
}

} // namespace srbtest
