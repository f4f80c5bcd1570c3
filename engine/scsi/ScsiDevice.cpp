#include "engine/scsi/ScsiDevice.h"

#include "engine/scsi/DeviceScan.h"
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
    std::memset(vendor, 0, sizeof vendor);
    std::memset(product, 0, sizeof product);
    std::memset(revision, 0, sizeof revision);
    deviceType = 31;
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
    return transport_->sendCmd(cdb, cdbLength, dataOut, dataOutLength, dataIn, dataInLength, reportErrors);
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
    int previous = transport_->defaultTimeout();
    if (seconds > 0)
        transport_->setTimeout(seconds);
    return previous;
}

void ScsiDevice::printCapacity()
{
    transport_->scg_print_capacity();
}
