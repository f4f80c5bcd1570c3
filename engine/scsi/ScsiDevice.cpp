/*
 * Drives one transport that the device owns. selectDevice sets the address and copies the identity
 * out of an inquiry record; sendCmd forwards a command and, on a non-zero result, has
 * recordFailure decode the transport's command record into lastFailure_. That must happen before
 * another command goes out, because the record is cleared for each one.
 */
#include "engine/scsi/ScsiDevice.h"

#include "engine/scsi/DeviceScan.h"
#include "engine/scsi/ScgCmdRecord.h"
#include "engine/scsi/scsiTransp.h"

#include <cstring>

ScsiDevice::ScsiDevice()
    : transport_(new scsiAspiTransp())
{
    maxDataLength = transport_->maxTransferLength();
}

ScsiDevice::~ScsiDevice()
{
    delete transport_;
}

bool ScsiDevice::isReady() const
{
    return transport_->isLoaded();
}

int ScsiDevice::selectDevice(int packedAddress)
{
    // Cleared before addressing, so a failed selection leaves empty strings and type 31, not the
    // previous device's identity.
    std::memset(vendor, 0, sizeof vendor);
    std::memset(product, 0, sizeof product);
    std::memset(revision, 0, sizeof revision);
    deviceType = 31;
    // The count goes on: a job's mark taken before it selects the device stays comparable.
    lastFailure_ = ScsiCommandFailure();
    if (transport_->setAddress(packedAddress) != 1)
        return 0;
    ScannedDevice* d = transport_->inquiryRecord();
    if (!d)
        return 0;
    std::memcpy(vendor, d->vendor, sizeof vendor);
    std::memcpy(product, d->product, sizeof product);
    std::memcpy(revision, d->revision, sizeof revision);
    deviceType = d->type;
    delete d;
    return 1;
}

int ScsiDevice::address() const
{
    return transport_->address().packed;
}

int ScsiDevice::sendCmd(const unsigned char* cdb, int cdbLength, const unsigned char* dataOut,
    int dataOutLength, unsigned char* dataIn, int dataInLength, int reportErrors)
{
    // Counted before sending, so a failure's serial is the number of the command that failed. A
    // success leaves lastFailure_ as it was; the serial tells an old failure from a new one.
    ++commands_;
    const int result
        = transport_->sendCmd(cdb, cdbLength, dataOut, dataOutLength, dataIn, dataInLength, reportErrors);
    if (result != 0)
        recordFailure();
    return result;
}

void ScsiDevice::recordFailure()
{
    const ScgCmdRecord* r = transport_->record();
    ScsiCommandFailure f;
    f.serial = commands_;
    f.opcode = r->cdb[0];
    f.status = r->status[0];
    f.timedOut = r->errorClass == SCG_TIMEOUT;
    // Only a CHECK CONDITION carries sense data; fixed (0x70, 0x71) or descriptor (0x72, 0x73).
    const int response = r->sense[0] & 0x7F;
    if (f.status == 0x02 && r->senseCount > 0) {
        // Fixed format has the qualifier in byte 13, hence at least 14 bytes. With byte 2 = 0x03,
        // byte 12 = 0x0C and byte 13 = 0x00 the result is 3/0C/00.
        if ((response == 0x70 || response == 0x71) && r->senseCount >= 14) {
            f.sense = true;
            f.senseKey = r->sense[2] & 0x0F;
            f.asc = r->sense[12];
            f.ascq = r->sense[13];
        } else if ((response == 0x72 || response == 0x73) && r->senseCount >= 4) {
            // Descriptor format holds the key, asc and ascq in bytes 1 to 3, so four bytes are
            // enough.
            f.sense = true;
            f.senseKey = r->sense[1] & 0x0F;
            f.asc = r->sense[2];
            f.ascq = r->sense[3];
        }
    }
    lastFailure_ = f;
}

const unsigned char* ScsiDevice::senseData(int* count) const
{
    return transport_->senseData(count);
}

void ScsiDevice::printError()
{
    transport_->scg_printerr();
}

int ScsiDevice::setTimeout(int seconds)
{
    // Zero or a negative value changes nothing and just queries; the returned value lets a caller
    // restore the timeout later.
    int previous = transport_->defaultTimeout();
    if (seconds > 0)
        transport_->setTimeout(seconds);
    return previous;
}

void ScsiDevice::printCapacity()
{
    transport_->scg_print_capacity();
}
