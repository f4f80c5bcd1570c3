/*
 * Serves ASPI calls from memory, through a table of entry points whose lambdas forward to this
 * object. `send` sorts requests by command code and hands SCSI commands to `execute`, which
 * answers INQUIRY from the device table and the rest from the scripted replies. Requests are
 * recorded in public members for a test to inspect. The lambdas hold `this`, so the object must
 * stay at its address while the library is in use.
 */
#include "testing/drive/FakeAspi.h"

#include "platform/win/Sync.h"

#include <algorithm>
#include <cstring>

FakeAspi::FakeAspi(int adapters, BYTE supportStatus)
    : adapters_(adapters)
    , supportStatus_(supportStatus)
{
    aspi::EntryPoints e;
    // The status goes in the second byte and the adapter count in the lowest: SS_COMP with one
    // adapter gives 0x0101.
    e.supportInfo = [this] { return DWORD(supportStatus_) << 8 | DWORD(adapters_ & 0xFF); };
    e.send = [this](LPSRB srb) { return send(srb); };
    e.getBuffer = [this](PASPI32BUFF b) { return getBuffer(b); };
    e.freeBuffer = [](PASPI32BUFF b) {
        delete[] b->AB_BufPointer;
        b->AB_BufPointer = nullptr;
        return BOOL(TRUE);
    };
    e.translateAddress = [](DWORD*, DWORD*) { return BOOL(FALSE); };
    // The list is looked up at each query, so names can still be added after construction.
    e.exported = [this](const char* name) {
        return std::find(missing.begin(), missing.end(), name) == missing.end();
    };
    library_ = std::make_unique<aspi::InProcessLibrary>(std::move(e));
}

FakeAspi::~FakeAspi() = default;

void FakeAspi::addDevice(int bus, int target, int lun, BYTE type, const std::string& vendor,
    const std::string& product, const std::string& revision)
{
    std::vector<BYTE> inquiry(36, 0);
    inquiry[0] = type;
    // The additional length counts the bytes after this one: 36 - 5 = 31.
    inquiry[4] = 31;
    auto put = [&](size_t at, size_t width, const std::string& text) {
        // A text longer than its field is cut at the field's width.
        for (size_t i = 0; i < width; ++i)
            inquiry[at + i] = i < text.size() ? BYTE(text[i]) : ' ';
    };
    put(8, 8, vendor);
    put(16, 16, product);
    put(32, 4, revision);
    devices_[{ bus, target, lun }] = inquiry;
}

BOOL FakeAspi::getBuffer(PASPI32BUFF b)
{
    ++buffersRequested;
    lastBufferLength = b->AB_BufLen;
    b->AB_BufPointer = new BYTE[b->AB_BufLen];
    return TRUE;
}

DWORD FakeAspi::send(LPSRB srb)
{
    switch (srb->SRB_Cmd) {
    case SC_HA_INQUIRY: {
        auto* s = reinterpret_cast<SRB_HAInquiry*>(srb);
        s->HA_Count = BYTE(adapters_);
        s->SRB_Status = s->SRB_HaId < adapters_ ? SS_COMP : SS_INVALID_HA;
        return s->SRB_Status;
    }
    case SC_ABORT_SRB: {
        auto* s = reinterpret_cast<SRB_Abort*>(srb);
        ++aborts;
        // SRB_ToAbort must point to an exec request; its status changes here, but its event is not
        // signalled.
        static_cast<SRB_ExecSCSICmd*>(s->SRB_ToAbort)->SRB_Status = SS_ABORTED;
        s->SRB_Status = SS_COMP;
        return SS_COMP;
    }
    case SC_GETSET_TIMEOUTS:
        timeoutRequests.push_back(*reinterpret_cast<SRB_GetSetTimeouts*>(srb));
        srb->SRB_Status = SS_COMP;
        return SS_COMP;
    case SC_EXEC_SCSI_CMD:
        return execute(*reinterpret_cast<SRB_ExecSCSICmd*>(srb));
    default:
        srb->SRB_Status = SS_INVALID_CMD;
        return SS_INVALID_CMD;
    }
}

DWORD FakeAspi::execute(SRB_ExecSCSICmd& s)
{
    // Copied before the answer is filled in, so the record shows the request as sent. Its pointers
    // still refer to the caller's memory.
    commands.push_back(s);
    Reply reply;
    auto device = devices_.find({ s.SRB_HaId, s.SRB_Target, s.SRB_Lun });
    // INQUIRY does not use up a scripted reply.
    if (s.CDBByte[0] == 0x12) {
        if (device == devices_.end())
            reply.srbStatus = SS_NO_DEVICE;
        else
            reply.data = device->second;
    } else if (!replies.empty()) {
        reply = replies.front();
        // The last reply is kept so that it repeats; with none scripted, the default one completes
        // without data.
        if (replies.size() > 1)
            replies.erase(replies.begin());
    }
    // No event is set, so the request stays pending until an abort changes its status.
    if (reply.neverCompletes) {
        s.SRB_Status = SS_PENDING;
        return SS_PENDING;
    }
    if (!reply.data.empty() && s.SRB_BufPointer)
        std::memcpy(s.SRB_BufPointer, reply.data.data(), std::min<size_t>(reply.data.size(), s.SRB_BufLen));
    s.SRB_TargStat = reply.targetStatus;
    if (!reply.sense.empty())
        std::memcpy(
            s.SenseArea, reply.sense.data(), std::min<size_t>(reply.sense.size(), sizeof s.SenseArea));
    // Written after the data and sense, and before the event is set, so a caller that sees the
    // final status finds the results in place.
    s.SRB_Status = reply.srbStatus;
    if (completeSynchronously)
        return s.SRB_Status;
    if (s.SRB_Flags & SRB_EVENT_NOTIFY)
        SetEvent(s.SRB_PostProc);
    return SS_PENDING;
}
