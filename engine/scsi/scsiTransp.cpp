/*
 * Builds SCSI commands in one reusable record, sends them and reports failures to the log.
 * sendCmd, scg_inquiry and scg_read_capacity each clear the record, fill it and pass it to
 * scg_cmd, which applies the limits, times the call to scgo_send and prints errors. Data goes
 * through the shared transfer buffer, so a pointer into it, like the sense data in the record,
 * holds only until the next command.
 */
#include "engine/scsi/scsiTransp.h"

#include "engine/core/Log.h"
#include "engine/scsi/DeviceScan.h"
#include "platform/win/Clock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{

// The byte-dump text of the error report, shared by all transports.
char s_dump[4096];

const char* dumpBytes(const unsigned char* bytes, int count)
{
    std::memset(s_dump, 0, sizeof s_dump);
    size_t n = 0;
    // Each byte takes three characters, and the test keeps room for them and the terminator; a
    // dump stops after 1364 bytes.
    for (int i = 0; i < count && n + 4 < sizeof s_dump; ++i)
        n += std::snprintf(s_dump + n, sizeof s_dump - n, " %02X", bytes[i]);
    return s_dump;
}

void setName(char* field, size_t size, const char* name)
{
    std::snprintf(field, size, "%s", name);
}

} // namespace

scsiTransp::scsiTransp()
{
    record_ = new ScgCmdRecord();
    std::memset(record_, 0, sizeof *record_);
    // The driver is opened before the time-out is set, because the ASPI back end ignores a
    // time-out while nothing is loaded. A failed open is not reported here; later commands fail
    // instead.
    open_driver();
    setTimeout(20);
}

scsiTransp::~scsiTransp()
{
    delete record_;
    if (!closeDriver())
        logMessage(logERR, "scsiTransp::~scsiTransp", "Cannot close Win32-ASPI-Driver.");
}

// Expects a filled record and returns what scgo_send returned. Whether a failure is logged depends
// on reportErrors_, which sendCmd sets and the other commands leave as it was.
int scsiTransp::scg_cmd()
{
    ScgCmdRecord* r = record_;
    // The default acts as a lower bound: with a default of 20, a request for 5 seconds becomes 20
    // and one for 60 stays.
    if (r->timeout <= 0 || r->timeout < defaultTimeout_)
        r->timeout = defaultTimeout_;
    // An old first sense byte would otherwise trigger the error report below.
    r->sense[0] = 0;
    if (r->senseLength < 0)
        r->senseLength = 0;
    if (r->senseLength > 32)
        r->senseLength = 32;

    setName(commandInFlight_, sizeof commandInFlight_, commandName_);
    startTicks_ = GetTickCount();
    int result = scgo_send(r);
    endTicks_ = GetTickCount();
    // The unsigned 32-bit difference stays right when the tick counter wraps: from 0xFFFFFF00 to
    // 0x00000100 is 512 ms, or 0.512 s.
    duration_ = (double)(DWORD)(endTicks_ - startTicks_) * 0.001;

    if (!result && reportErrors_) {
        if (r->systemError == 0)
            r->systemError = errno;
        if (r->errorClass == 0)
            r->errorClass = SCG_FATAL;
        logMessage(logDEBUG, "scsiTransp::scg_cmd", "(ret < 0), errno: %d, ux_errno: %d, error: %d", errno,
            r->systemError, r->errorClass);
    }
    if ((r->errorClass || r->systemError || r->status[0] || r->sense[0]) && reportErrors_)
        scg_printerr();
    return result;
}

// Sends in one direction only: if both lengths are above 0, the output data goes out and dataIn is
// left untouched. dataIn is also left alone when the command fails.
int scsiTransp::sendCmd(const unsigned char* cdb, int cdbLength, const unsigned char* dataOut,
    int dataOutLength, unsigned char* dataIn, int dataInLength, int reportErrors)
{
    ScgCmdRecord* r = record_;
    std::memset(r, 0, sizeof *r);
    if (cdbLength > 0)
        std::memcpy(r->cdb, cdb, cdbLength < (int)sizeof r->cdb ? cdbLength : sizeof r->cdb);
    // Keeps the length the caller gave even if the copy above was cut, so that scgo_send can
    // reject a CDB that is too long.
    r->cdbLength = cdbLength;

    bool dataCameIn = false;
    if (dataOutLength > 0) {
        unsigned char* buffer = getTransferBuffer(dataOutLength);
        if (!buffer)
            return 1; // nothing was sent
        std::memcpy(buffer, dataOut, dataOutLength);
        r->dataBuffer = buffer;
        r->dataLength = dataOutLength;
    } else if (dataInLength > 0) {
        unsigned char* buffer = getTransferBuffer(dataInLength);
        if (!buffer)
            return 1;
        // What the drive does not deliver must not come from an earlier command.
        std::memset(buffer, 0, dataInLength);
        r->dataBuffer = buffer;
        r->dataLength = dataInLength;
        r->flags |= SCG_RECV_DATA;
        dataCameIn = true;
    }
    r->flags |= SCG_DISRE_ENA;
    r->timeout = defaultTimeout_;
    r->senseLength = 18;
    setName(commandName_, sizeof commandName_, "vqCDRengine");
    reportErrors_ = reportErrors != 0;

    if (!scg_cmd())
        return r->senseCount > 0 ? 2 : 1;
    // Copies the full requested length; bytes the drive did not deliver arrive as zeros.
    if (dataCameIn && dataIn)
        std::memcpy(dataIn, r->dataBuffer, dataInLength);
    return 0;
}

// Returns a pointer into the transfer buffer, or null on failure. The caller must copy what it
// needs before the next command.
unsigned char* scsiTransp::scg_inquiry()
{
    ScgCmdRecord* r = record_;
    std::memset(r, 0, sizeof *r);
    unsigned char* buffer = getTransferBuffer(36);
    if (!buffer) {
        logMessage(
            logERR, "scsiTransp::scg_inquiry", "Cannot allocate memory for inquiry command in line %d", 575);
        return nullptr;
    }
    std::memset(buffer, 0, 36);
    r->dataBuffer = buffer;
    r->dataLength = 36;
    r->flags = SCG_RECV_DATA | SCG_DISRE_ENA;
    r->cdbLength = 6;
    r->senseLength = 18;
    r->cdb[0] = 0x12;
    // The LUN sits in the top three bits of this byte: LUN 2 gives 0x40.
    r->cdb[1] = static_cast<unsigned char>(address().lun << 5);
    r->cdb[4] = 36;
    setName(commandName_, sizeof commandName_, "inquiry");
    if (!scg_cmd())
        return nullptr;
    // Replaces trailing spaces with nulls, working backwards and stopping at the first other
    // character. A name that fills its field gets no terminator.
    auto trim = [buffer](int first, int last) {
        for (int i = last; i >= first && buffer[i] == ' '; --i)
            buffer[i] = '\0';
    };
    trim(8, 15);
    trim(16, 31);
    trim(32, 35);
    return buffer;
}

// Returns two integers inside the transfer buffer: the address of the last block and the block
// length in bytes.
int* scsiTransp::scg_read_capacity()
{
    ScgCmdRecord* r = record_;
    std::memset(r, 0, sizeof *r);
    unsigned char* buffer = getTransferBuffer(8);
    if (!buffer)
        return nullptr;
    std::memset(buffer, 0, 8);
    r->dataBuffer = buffer;
    r->dataLength = 8;
    r->flags = SCG_RECV_DATA | SCG_DISRE_ENA;
    r->cdbLength = 10;
    r->senseLength = 18;
    r->cdb[0] = 0x25;
    r->cdb[1] = static_cast<unsigned char>(address().lun << 5);
    setName(commandName_, sizeof commandName_, "read capacity");
    if (!scg_cmd())
        return nullptr;
    int* values = reinterpret_cast<int*>(buffer);
    for (int i = 0; i < 2; ++i) {
        const unsigned char* b = buffer + 4 * i;
        // Converts from big-endian in place; all four bytes are read before the value overwrites
        // them. Bytes 00 05 7E 3F become 359999.
        values[i] = (int)((unsigned)b[0] << 24 | (unsigned)b[1] << 16 | (unsigned)b[2] << 8 | b[3]);
    }
    return values;
}

int scsiTransp::peripheralType(const unsigned char* inquiry)
{
    // A qualifier other than 0 means no device is connected at this LUN (a phantom LUN).
    if (inquiry[0] >> 5 != 0)
        return 31;
    // Types above 9 are reported as 31, the same value as for no device: 0x05 gives 5, while 0x25
    // has a qualifier and gives 31.
    int type = inquiry[0] & 0x1F;
    return type <= 9 ? type : 31;
}

// The caller owns the returned record. Null means that either the inquiry or the allocation
// failed. The names must be copied here, since the next command reuses the buffer they are in.
ScannedDevice* scsiTransp::inquiryRecord()
{
    unsigned char* data = scg_inquiry();
    if (!data)
        return nullptr;
    ScannedDevice* d = new (std::nothrow) ScannedDevice();
    if (!d)
        return nullptr;
    d->bus = address().bus;
    d->target = address().target;
    d->lun = address().lun;
    d->type = peripheralType(data);
    std::memcpy(d->vendor, data + 8, 8);
    std::memcpy(d->product, data + 16, 16);
    std::memcpy(d->revision, data + 32, 4);
    return d;
}

// Logs the failure from the record that scg_cmd has just completed. Each dump has to be logged
// before the next one is made, because dumpBytes has a single buffer.
void scsiTransp::scg_printerr()
{
    const char* where = "scsiTransp::scg_printerr";
    ScgCmdRecord* r = record_;
    char error[128];
    switch (r->errorClass) {
    case SCG_NO_ERROR:
        setName(error, sizeof error, "no error");
        break;
    case SCG_RETRYABLE:
        setName(error, sizeof error, "retryable error");
        break;
    case SCG_FATAL:
        setName(error, sizeof error, "fatal error");
        break;
    case SCG_TIMEOUT:
        std::snprintf(error, sizeof error, "cmd timeout after %.2f (%d) s", duration_, r->timeout);
        break;
    default:
        std::snprintf(error, sizeof error, "error: %d", r->errorClass);
        break;
    }
    logMessage(logWARN, where, "%s: scsi sendcmd: %s",
        commandInFlight_[0] ? commandInFlight_ : "SCSI command name not set by caller", error);
    int cdbLength = r->cdbLength < (int)sizeof r->cdb ? r->cdbLength : (int)sizeof r->cdb;
    logMessage(logWARN, where, "CDB:%s ", dumpBytes(r->cdb, cdbLength));
    // Relies on the numeric order of the error classes; those above SCG_RETRYABLE get no status
    // line.
    if (r->errorClass <= SCG_RETRYABLE)
        scg_printstatus();
    if (r->status[0] & 0x02) {
        int count = r->senseCount < (int)sizeof r->sense ? r->senseCount : (int)sizeof r->sense;
        logMessage(logWARN, where, "Sense Bytes:%s", dumpBytes(r->sense, count));
        postLogText(logWARN, where, printSense(r->sense, r->status, -1));
    }
    if (r->residual < 0)
        logMessage(logWARN, where, "DMA overrun, resid: %d", r->residual);
}

void scsiTransp::scg_printstatus()
{
    const unsigned char* s = record_->status;
    char text[128];
    size_t n = std::snprintf(text, sizeof text, "status: 0x%x ", s[0]);
    // The top bit of a status byte announces that another one follows, for up to three bytes.
    if (s[0] & 0x80) {
        n += std::snprintf(text + n, sizeof text - n, "0x%x ", s[1]);
        if (s[1] & 0x80)
            n += std::snprintf(text + n, sizeof text - n, "0x%x ", s[2]);
    }
    const char* meaning;
    // Only bits 1 to 4 select the meaning, so 0x42 is reported as CHECK CONDITION just like 0x02.
    switch (s[0] & 0x1E) {
    case 0x00:
        meaning = "GOOD STATUS";
        break;
    case 0x02:
        meaning = "CHECK CONDITION";
        break;
    case 0x04:
        meaning = "CONDITION MET/GOOD";
        break;
    case 0x08:
        meaning = "BUSY";
        break;
    case 0x10:
        meaning = "INTERMEDIATE GOOD STATUS";
        break;
    case 0x14:
        meaning = "INTERMEDIATE CONDITION MET/GOOD";
        break;
    case 0x18:
        meaning = "RESERVATION CONFLICT";
        break;
    default:
        meaning = "Reserved";
        break;
    }
    std::snprintf(text + n, sizeof text - n, "(%s%s)", meaning,
        ((s[0] & 0x80) && (s[1] & 0x01)) ? " host adapter detected error" : "");
    postLogText(logINFO, "scsiTransp::scg_printstatus", text);
}

void scsiTransp::scg_print_capacity()
{
    int* capacity = scg_read_capacity();
    if (!capacity)
        return;
    // The drive gives the last block's address, so the count is one more. A last address of 359999
    // with 2048-byte blocks logs 360000 blocks, 720000 kBytes, 703 MBytes and 737 prMB.
    long blocks = (long)capacity[0] + 1;
    long blockLength = capacity[1];
    long double kilobytes = (long double)blocks * blockLength / 1024.0L;
    logMessage(logINFO, "scsiTransp::scg_print_capacity",
        "%ld Blocks, %ld kBytes, %ld MBytes, %ld prMB, Sectorsize: %ld Bytes", blocks, (long)kilobytes,
        (long)(kilobytes / 1024.0L), (long)(kilobytes * 0.001024L), blockLength);
}

// The pointer leads into the record itself, and the next command overwrites it. count may be null.
const unsigned char* scsiTransp::senseData(int* count) const
{
    if (count)
        *count = record_->senseCount;
    return record_->sense;
}

// Keeps the value as the lower bound for scg_cmd and also hands it to the driver layer as its own
// default.
void scsiTransp::setTimeout(int seconds)
{
    defaultTimeout_ = seconds;
    setDefaultTimeout(seconds);
}
