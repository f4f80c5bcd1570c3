/*
 * Sends SCSI commands through the ASPI manager library, which is loaded at run time and called
 * through function pointers. open_driver comes first, because the adapter count it stores decides
 * which addresses setAddress accepts, and scgo_send refuses to run without a valid selection. A
 * command record is copied into an ASPI request block and comes back with an error class and,
 * after a failure the layer reported, the target status and sense bytes. Data travels through one
 * transfer buffer that is kept between commands and grows on demand; closeDriver gives it back
 * before it unloads the library.
 */
#include "engine/scsi/scsiAspi.h"

#include "engine/core/Log.h"
#include "platform/win/Module.h"
#include "platform/win/Sync.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace
{

// Bad requests, missing adapters and a broken installation become fatal errors; a busy layer,
// short resources and every status not listed count as retryable.
int mapStatus(int status, int& systemError)
{
    switch (status) {
    case SS_COMP:
        systemError = 0;
        return SCG_NO_ERROR;
    case SS_INVALID_CMD:
    case SS_INVALID_HA:
    case SS_NO_DEVICE:
    case SS_INVALID_SRB:
    case SS_ILLEGAL_MODE:
    case SS_NO_ASPI:
    case SS_FAILED_INIT:
    case SS_MISMATCHED_COMPONENTS:
    case SS_NO_ADAPTERS:
    case SS_ASPI_IS_SHUTDOWN:
    case SS_BAD_INSTALL:
        systemError = 22;
        return SCG_FATAL;
    case SS_BUFFER_ALIGN:
        systemError = 14;
        return SCG_FATAL;
    case SS_ASPI_IS_BUSY:
        systemError = 16;
        return SCG_RETRYABLE;
    case SS_BUFFER_TO_BIG:
    case SS_INSUFFICIENT_RESOURCES:
        systemError = 12;
        return SCG_RETRYABLE;
    default:
        systemError = 5;
        return SCG_RETRYABLE;
    }
}

BYTE loadStatus(const BYTE* field)
{
    // The ASPI layer may complete the block on another thread.
    return __atomic_load_n(field, __ATOMIC_ACQUIRE);
}

} // namespace

// Once an adapter was found, a further call returns at once. If the library loaded but reported no
// adapters, the result is still 1 while isLoaded() stays false, and a later call keeps the library
// handle and repeats the lookup and the count.
int scsiAspi::open_driver()
{
    if (isLoaded())
        return 1;
    if (!library_) {
        library_ = LoadLibrary(ASPI_LIBRARY_NAME);
        if (!library_) {
            logMessage(logERR, "scsiAspi::open_driver", "Can not load ASPI driver!");
            return 0;
        }
    }
    getSupportInfo_
        = reinterpret_cast<GetASPI32SupportInfoFn>(GetProcAddress(library_, "GetASPI32SupportInfo"));
    sendCommand_ = reinterpret_cast<SendASPI32CommandFn>(GetProcAddress(library_, "SendASPI32Command"));
    if (!getSupportInfo_ || !sendCommand_) {
        logMessage(logERR, "scsiAspi::open_driver", "ASPI functions not found in library!");
        getSupportInfo_ = nullptr;
        sendCommand_ = nullptr;
        FreeLibrary(library_);
        library_ = nullptr;
        return 0;
    }
    getBuffer_ = reinterpret_cast<GetASPI32BufferFn>(GetProcAddress(library_, "GetASPI32Buffer"));
    freeBuffer_ = reinterpret_cast<FreeASPI32BufferFn>(GetProcAddress(library_, "FreeASPI32Buffer"));
    // The two buffer functions are optional but usable only as a pair, since memory taken from one
    // goes back through the other. If either is missing, both are dropped and getTransferBuffer
    // allocates with new.
    if (!getBuffer_ || !freeBuffer_) {
        getBuffer_ = nullptr;
        freeBuffer_ = nullptr;
    }
    translateAddress_
        = reinterpret_cast<TranslateASPI32AddressFn>(GetProcAddress(library_, "TranslateASPI32Address"));

    DWORD info = getSupportInfo_();
    // The low word holds the status in its high byte and the adapter count in its low byte: 0x0102
    // means status 1 and two adapters.
    int status = HIBYTE(LOWORD(info));
    int count = LOBYTE(LOWORD(info));
    logMessage(logDEBUG, "scsiAspi::open_driver", "open_driver %lX HostASPIStatus=0x%x HACount=0x%x",
        (unsigned long)info, status, count);
    if (status != SS_COMP && status != SS_NO_ADAPTERS) {
        logMessage(logERR, "scsiAspi::open_driver", "Could not find any host adapters, ASPIStatus == 0x%02X",
            status);
        getSupportInfo_ = nullptr;
        sendCommand_ = nullptr;
        getBuffer_ = nullptr;
        freeBuffer_ = nullptr;
        translateAddress_ = nullptr;
        FreeLibrary(library_);
        library_ = nullptr;
        return 0;
    }
    haCount_ = count;
    // These inquiries only feed the log; an adapter whose inquiry fails stays counted.
    for (int i = 0; i < haCount_; ++i)
        haInquiry(i);
    return 1;
}

int scsiAspi::closeDriver()
{
    // Must run before the pointers are cleared, because a buffer that came from the ASPI layer is
    // returned through freeBuffer_.
    releaseTransferBuffer();
    getSupportInfo_ = nullptr;
    sendCommand_ = nullptr;
    getBuffer_ = nullptr;
    freeBuffer_ = nullptr;
    translateAddress_ = nullptr;
    if (library_)
        FreeLibrary(library_);
    library_ = nullptr;
    haCount_ = 0;
    return 1;
}

int scsiAspi::setAddress(int bus, int target, int lun)
{
    // The address is stored even when it is out of range; it is selectionResult_ that keeps
    // scgo_send from using it. With two adapters bus 1 passes and bus 2 gives -1, and before a
    // driver is open every bus fails.
    address_ = ScsiAddress(bus, target, lun);
    bool valid = bus >= 0 && bus < haCount_ && target >= 0 && target <= 15 && lun >= 0 && lun <= 7;
    selectionResult_ = valid ? 1 : -1;
    return selectionResult_;
}

int scsiAspi::setAddress(int packed)
{
    ScsiAddress a(packed);
    return setAddress(a.bus, a.target, a.lun);
}

// The buffer stays owned by this object. A request that needs a larger one frees the old block, so
// pointers from earlier calls must not be kept; a reused block still holds the bytes of the
// previous command.
unsigned char* scsiAspi::getTransferBuffer(int size)
{
    if (size <= 0)
        return nullptr;
    // Rounds up to whole 64 KB blocks: 1 and 65536 both give 65536, 65537 gives 131072.
    long rounded = ((long)size + 65535) / 65536 * 65536;
    if (buffer_.AB_BufPointer && bufferSize_ >= rounded)
        return buffer_.AB_BufPointer;
    releaseTransferBuffer();
    buffer_.AB_BufLen = static_cast<DWORD>(rounded);
    buffer_.AB_ZeroFill = 0;
    buffer_.AB_Reserved = 0;
    if (getBuffer_ && freeBuffer_) {
        // Records where the memory comes from, so that releaseTransferBuffer returns it the same
        // way.
        bufferFromAspi_ = true;
        if (!getBuffer_(&buffer_))
            buffer_.AB_BufPointer = nullptr;
    } else {
        bufferFromAspi_ = false;
        buffer_.AB_BufPointer = new (std::nothrow) BYTE[rounded];
    }
    if (!buffer_.AB_BufPointer) {
        buffer_ = ASPI32BUFF {};
        return nullptr;
    }
    bufferSize_ = static_cast<int>(rounded);
    return buffer_.AB_BufPointer;
}

void scsiAspi::releaseTransferBuffer()
{
    if (buffer_.AB_BufPointer) {
        if (bufferFromAspi_ && freeBuffer_)
            freeBuffer_(&buffer_);
        else if (!bufferFromAspi_)
            delete[] buffer_.AB_BufPointer;
    }
    buffer_ = ASPI32BUFF {};
    bufferSize_ = 0;
}

// Runs one command to its end, waiting at most r->timeout seconds before trying to abort it.
// Returns 1 only for SS_COMP; otherwise the record's errorClass says what kind of failure it was.
int scsiAspi::scgo_send(ScgCmdRecord* r)
{
    if (!isLoaded()) {
        logMessage(logERR, "scsiAspi::scgo_send", "ASPI driver not loaded.");
        r->errorClass = SCG_FATAL;
        return 0;
    }
    if (selectionResult_ != 1) {
        r->errorClass = SCG_FATAL;
        return 0;
    }
    r->errorClass = SCG_NO_ERROR;
    r->senseCount = 0;
    r->status[0] = 0;
    r->residual = 0;
    // The request block has room for 16 command bytes, so a longer CDB must be turned away before
    // the memcpy below.
    if (r->cdbLength > 16) {
        r->errorClass = SCG_FATAL;
        r->systemError = 22;
        logMessage(logERR, "scsiAspi::scgo_send", "cdb_len > sizeof(SRB_ExecSCSICmd.CDBByte), exiting...");
        return 0;
    }
    if (r->cdbLength <= 0) {
        r->errorClass = SCG_FATAL;
        r->systemError = 22;
        logMessage(logERR, "scsiAspi::scgo_send", "Invalid cdb length %d.", r->cdbLength);
        return 0;
    }

    // On the heap: a block that the layer refuses to give back must outlive this call.
    SRB_ExecSCSICmd* s = new SRB_ExecSCSICmd();
    s->SRB_Cmd = SC_EXEC_SCSI_CMD;
    s->SRB_HaId = static_cast<BYTE>(address_.bus);
    s->SRB_Target = static_cast<BYTE>(address_.target);
    s->SRB_Lun = static_cast<BYTE>(address_.lun);
    s->SRB_BufLen = static_cast<DWORD>(r->dataLength);
    s->SRB_BufPointer = r->dataBuffer;
    s->SRB_SenseLen = SENSE_LEN;
    s->SRB_CDBLen = static_cast<BYTE>(r->cdbLength);
    std::memcpy(s->CDBByte, r->cdb, r->cdbLength);
    if (r->flags & SCG_RECV_DATA)
        s->SRB_Flags = SRB_EVENT_NOTIFY | SRB_DIR_IN;
    else if (r->dataLength > 0)
        s->SRB_Flags = SRB_EVENT_NOTIFY | SRB_DIR_OUT;
    else
        s->SRB_Flags = SRB_EVENT_NOTIFY;
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // With SRB_EVENT_NOTIFY set, the layer takes this field as an event handle and signals it on
    // completion.
    s->SRB_PostProc = event;

    ResetEvent(event);
    if (sendCommand_(reinterpret_cast<LPSRB>(s)) == SS_PENDING) {
        if (WaitForSingleObject(event, static_cast<DWORD>(r->timeout) * 1000) == WAIT_OBJECT_0)
            ResetEvent(event);
    }

    // The block's status decides, not the result of the wait: a command that finishes just as the
    // wait expires is still handled as completed.
    if (loadStatus(&s->SRB_Status) == SS_PENDING) {
        logMessage(logDEBUG, "scsiAspi::scgo_send", "Timeout....");
        // The abort's own result is ignored. Reading the status again shows whether the layer has
        // let go of the block, and only then may it be deleted. Both outcomes are reported as a
        // time-out.
        scsiabort(s);
        if (loadStatus(&s->SRB_Status) == SS_PENDING) {
            // The layer still holds the block: leave it, its event and the transfer buffer
            // to the layer rather than let a late completion write into freed memory.
            logMessage(
                logERR, "scsiAspi::scgo_send", "Command could not be aborted; its buffers are abandoned.");
            // Forgets the buffer without freeing it, so the next getTransferBuffer call allocates
            // a fresh one.
            buffer_ = ASPI32BUFF {};
            bufferSize_ = 0;
        } else {
            ResetEvent(event);
            CloseHandle(event);
            delete s;
        }
        r->errorClass = SCG_TIMEOUT;
        return 0;
    }
    CloseHandle(event);

    int status = s->SRB_Status;
    if (status == SS_COMP) {
        delete s;
        return 1;
    }
    logMessage(logDEBUG, "scsiAspi::scgo_send", "ERROR : s.SRB_Status is 0x%x", status);
    r->errorClass = mapStatus(status, r->systemError);
    int wanted = r->senseLength < SENSE_LEN ? r->senseLength : SENSE_LEN;
    r->senseCount = wanted;
    // Clears the start of the sense area first, so that a record asking for no sense bytes does
    // not show old ones.
    std::memset(r->sense, 0, 4);
    if (wanted > 0)
        std::memcpy(r->sense, s->SenseArea, wanted < (int)sizeof s->SenseArea ? wanted : sizeof s->SenseArea);
    r->status[0] = s->SRB_TargStat;
    logMessage(
        logDEBUG, "scsiAspi::scgo_send", "Mapped to: error %d errno: %d", r->errorClass, r->systemError);
    delete s;
    return 0;
}

// Needs only sendCommand_, not isLoaded(). The request block lives on the stack and its status is
// read straight after the call.
int scsiAspi::haInquiry(int adapter)
{
    SRB_HAInquiry s;
    std::memset(&s, 0, sizeof s);
    s.SRB_Cmd = SC_HA_INQUIRY;
    s.SRB_HaId = static_cast<BYTE>(adapter);
    DWORD result = sendCommand_(reinterpret_cast<LPSRB>(&s));
    const char* where = "scsiAspi::haInquiry";
    logMessage(logDEBUG, where, "Status : %ld", (long)result);
    logMessage(logDEBUG, where, "hacount: %d", s.HA_Count);
    logMessage(logDEBUG, where, "SCSI id: %d", s.HA_SCSI_ID);
    // The precision limits the output to the 16-byte fields, which need not end in a null.
    logMessage(logDEBUG, where, "Manager: '%.16s'", reinterpret_cast<const char*>(s.HA_ManagerId));
    logMessage(logDEBUG, where, "Identif: '%.16s'", reinterpret_cast<const char*>(s.HA_Identifier));
    std::string unique;
    char hex[8];
    for (BYTE b : s.HA_Unique) {
        std::snprintf(hex, sizeof hex, " %02X", b);
        unique += hex;
    }
    logMessage(logDEBUG, where, "Unique:%s", unique.c_str());
    return s.SRB_Status == SS_COMP;
}

// Takes the adapter from address_, so the selection must still be the one the pending command was
// sent with. It asks for the abort but never frees the pending block; that stays with scgo_send.
int scsiAspi::scsiabort(SRB_ExecSCSICmd* pending)
{
    logMessage(logDEBUG, "scsiAspi::scsiabort", "Attempting to abort SCSI command");
    if (!isLoaded()) {
        logMessage(logERR, "scsiAspi::scsiabort", "ASPI driver not loaded !");
        return 0;
    }
    SRB_Abort s;
    std::memset(&s, 0, sizeof s);
    s.SRB_Cmd = SC_ABORT_SRB;
    s.SRB_HaId = static_cast<BYTE>(address_.bus);
    s.SRB_ToAbort = pending;
    sendCommand_(reinterpret_cast<LPSRB>(&s));
    if (s.SRB_Status == SS_COMP) {
        logMessage(logDEBUG, "scsiAspi::scsiabort", "Abort SCSI command completed");
        return 1;
    }
    logMessage(logERR, "scsiAspi::scsiabort", "Abort ERROR! 0x%08X", s.SRB_Status);
    return 0;
}

// Does nothing without a loaded driver, so it has to follow open_driver.
void scsiAspi::setDefaultTimeout(int seconds)
{
    if (seconds <= 0 || !isLoaded())
        return;
    SRB_GetSetTimeouts s;
    std::memset(&s, 0, sizeof s);
    s.SRB_Cmd = SC_GETSET_TIMEOUTS;
    s.SRB_HaId = 0xFF;
    s.SRB_Target = 0xFF;
    s.SRB_Lun = 0xFF;
    s.SRB_Flags = SRB_DIR_OUT;
    // ASPI counts time-outs in half seconds: 20 seconds are sent as 40.
    s.SRB_Timeout = static_cast<DWORD>(seconds) * 2;
    sendCommand_(reinterpret_cast<LPSRB>(&s));
}
