/*
 * Registers a builtin module whose exports are the static functions below; having no context
 * argument, they find the live object through current(). Requests enter at send, which answers
 * adapter queries, aborts and timeout settings itself and passes SCSI commands to execute. There
 * the command is recorded, a reply is chosen from the device map or the script, and the request
 * block is filled in and completed. Tests set the public fields before sending and read the
 * counters and copies afterwards. There is one slot for the live object, so two must not exist at
 * the same time.
 */
#pragma once
// A scripted ASPI library served in-process under the library's name: adapters, devices
// that answer INQUIRY, and scripted answers to every other command.
#include "platform/aspi/wnaspi32.h"
#include "platform/win/Module.h"
#include "platform/win/Sync.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

class FakeAspi
{
public:
    // A default Reply is a command that succeeds with good status and no data.
    struct Reply {
        BYTE srbStatus = SS_COMP;
        BYTE targetStatus = 0;
        std::vector<BYTE> sense;
        std::vector<BYTE> data; // copied into the request's buffer (at most its length)
        // Leaves the request at SS_PENDING with no event set, so the caller has to give up by
        // itself.
        bool neverCompletes = false;
    };

    FakeAspi(int adapters = 1, BYTE supportStatus = SS_COMP)
        : adapters_(adapters)
        , supportStatus_(supportStatus)
    {
        // Set before registering, because resolve dereferences current() without a check. The
        // destructor goes the other way round.
        current() = this;
        platform::registerBuiltinModule(ASPI_LIBRARY_NAME, &resolve, nullptr);
    }
    ~FakeAspi()
    {
        platform::unregisterBuiltinModule(ASPI_LIBRARY_NAME);
        current() = nullptr;
    }

    // A device answering INQUIRY at (bus, target, lun) with byte 0 = `type` and the texts
    // as given (padded with blanks to their field widths).
    void addDevice(int bus, int target, int lun, BYTE type, const std::string& vendor = "VENDOR",
        const std::string& product = "PRODUCT", const std::string& revision = "1.0")
    {
        std::vector<BYTE> inquiry(36, 0);
        inquiry[0] = type;
        inquiry[4] = 31;
        // Text longer than its field is cut at the width: a revision of "1.04a" is stored as
        // "1.04".
        auto put = [&](size_t at, size_t width, const std::string& text) {
            for (size_t i = 0; i < width; ++i)
                inquiry[at + i] = i < text.size() ? BYTE(text[i]) : ' ';
        };
        put(8, 8, vendor);
        put(16, 16, product);
        put(32, 4, revision);
        // Adding a device at an occupied address replaces the earlier one.
        devices_[{ bus, target, lun }] = inquiry;
    }

    // Answers for the next commands other than INQUIRY, in order; the last one repeats.
    std::vector<Reply> replies;
    // Export names left out of the library.
    std::vector<std::string> missing;
    // Complete commands at once (SS_COMP returned) instead of through the event.
    bool completeSynchronously = false;

    int aborts = 0;
    int buffersRequested = 0;
    DWORD lastBufferLength = 0;
    // Copied on arrival, INQUIRY and commands to empty addresses included. Status and sense are
    // therefore those before execution, and the buffer pointers still refer to the caller's
    // memory.
    std::vector<SRB_ExecSCSICmd> commands; // copies of every command sent
    std::vector<SRB_GetSetTimeouts> timeoutRequests;

private:
    using Address = std::tuple<int, int, int>;

    static FakeAspi*& current()
    {
        static FakeAspi* fake = nullptr;
        return fake;
    }

    static void* resolve(void*, const char* name)
    {
        FakeAspi* f = current();
        // Checked ahead of the known names, so a listed export looks absent even though it is
        // implemented here.
        for (const std::string& m : f->missing)
            if (m == name)
                return nullptr;
        if (!std::strcmp(name, "GetASPI32SupportInfo"))
            return reinterpret_cast<void*>(&supportInfo);
        if (!std::strcmp(name, "SendASPI32Command"))
            return reinterpret_cast<void*>(&send);
        if (!std::strcmp(name, "GetASPI32Buffer"))
            return reinterpret_cast<void*>(&getBuffer);
        if (!std::strcmp(name, "FreeASPI32Buffer"))
            return reinterpret_cast<void*>(&freeBuffer);
        if (!std::strcmp(name, "TranslateASPI32Address"))
            return reinterpret_cast<void*>(&translate);
        return nullptr;
    }

    static DWORD supportInfo()
    {
        FakeAspi* f = current();
        // The status goes into bits 8 to 15 and the adapter count into the low byte: two adapters
        // with SS_COMP (1) give 0x0102.
        return DWORD(f->supportStatus_) << 8 | DWORD(f->adapters_ & 0xFF);
    }

    static BOOL getBuffer(PASPI32BUFF b)
    {
        FakeAspi* f = current();
        ++f->buffersRequested;
        f->lastBufferLength = b->AB_BufLen;
        // Comes from new[] and must go back through freeBuffer, which uses delete[]. The contents
        // are not initialised.
        b->AB_BufPointer = new BYTE[b->AB_BufLen];
        return TRUE;
    }
    static BOOL freeBuffer(PASPI32BUFF b)
    {
        delete[] b->AB_BufPointer;
        b->AB_BufPointer = nullptr;
        return TRUE;
    }
    static BOOL translate(DWORD*, DWORD*) { return FALSE; }

    static DWORD send(LPSRB srb)
    {
        FakeAspi* f = current();
        switch (srb->SRB_Cmd) {
        case SC_HA_INQUIRY: {
            auto* s = reinterpret_cast<SRB_HAInquiry*>(srb);
            s->HA_Count = BYTE(f->adapters_);
            // Adapter numbers start at 0: with two adapters, 0 and 1 succeed and 2 gives
            // SS_INVALID_HA. The count is filled in either way.
            s->SRB_Status = s->SRB_HaId < f->adapters_ ? SS_COMP : SS_INVALID_HA;
            return s->SRB_Status;
        }
        case SC_ABORT_SRB: {
            auto* s = reinterpret_cast<SRB_Abort*>(srb);
            ++f->aborts;
            // The aborted request itself is finished here by its status; its event is not
            // signalled.
            static_cast<SRB_ExecSCSICmd*>(s->SRB_ToAbort)->SRB_Status = SS_ABORTED;
            s->SRB_Status = SS_COMP;
            return SS_COMP;
        }
        case SC_GETSET_TIMEOUTS:
            f->timeoutRequests.push_back(*reinterpret_cast<SRB_GetSetTimeouts*>(srb));
            srb->SRB_Status = SS_COMP;
            return SS_COMP;
        case SC_EXEC_SCSI_CMD:
            return f->execute(*reinterpret_cast<SRB_ExecSCSICmd*>(srb));
        default:
            srb->SRB_Status = SS_INVALID_CMD;
            return SS_INVALID_CMD;
        }
    }

    DWORD execute(SRB_ExecSCSICmd& s)
    {
        commands.push_back(s);
        Reply reply;
        auto device = devices_.find({ s.SRB_HaId, s.SRB_Target, s.SRB_Lun });
        // INQUIRY is answered from the device map and uses up no scripted reply. Other commands do
        // not look at the address, so one sent to an empty address gets a scripted reply too.
        if (s.CDBByte[0] == 0x12) {
            if (device == devices_.end())
                reply.srbStatus = SS_NO_DEVICE;
            else
                reply.data = device->second;
        } else if (!replies.empty()) {
            reply = replies.front();
            // The last reply stays in place: with A and B scripted, three commands get A, B, B.
            if (replies.size() > 1)
                replies.erase(replies.begin());
        }
        if (reply.neverCompletes) {
            s.SRB_Status = SS_PENDING;
            return SS_PENDING;
        }
        if (!reply.data.empty() && s.SRB_BufPointer)
            std::memcpy(
                s.SRB_BufPointer, reply.data.data(), std::min<size_t>(reply.data.size(), s.SRB_BufLen));
        s.SRB_TargStat = reply.targetStatus;
        if (!reply.sense.empty())
            std::memcpy(
                s.SenseArea, reply.sense.data(), std::min<size_t>(reply.sense.size(), sizeof s.SenseArea));
        // Written after data and sense and before the event, so that a waiter woken by it finds
        // the request complete.
        s.SRB_Status = reply.srbStatus;
        if (completeSynchronously)
            return s.SRB_Status;
        // On this path SS_PENDING is returned although the status is already final. With
        // SRB_EVENT_NOTIFY, SRB_PostProc holds the event handle.
        if (s.SRB_Flags & SRB_EVENT_NOTIFY)
            SetEvent(s.SRB_PostProc);
        return SS_PENDING;
    }

    int adapters_;
    BYTE supportStatus_;
    std::map<Address, std::vector<BYTE>> devices_;
};
