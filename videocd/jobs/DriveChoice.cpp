#include "videocd/jobs/DriveChoice.h"

#include "engine/drivers/DeviceDrivers.h"

#include <cstdio>

namespace
{

void copyField(char* out, size_t size, const char* text)
{
    std::snprintf(out, size, "%s", text ? text : "");
}

} // namespace

DriveChoice::DriveChoice()
{
    for (int i = 0; i <= kMaxDrives; ++i) {
        deviceTable_[i][0].driverName = driverNames_[i][0];
        deviceTable_[i][1].driverName = driverNames_[i][1];
    }
}

void DriveChoice::startScan()
{
    deviceCount_ = 0;
    maxQuality_ = 0;
}

bool DriveChoice::addDrive(const CdrDeviceInfo& d)
{
    if (deviceCount_ >= kMaxDrives)
        return false;
    const int n = ++deviceCount_;
    for (int side = 0; side < 2; ++side) {
        CdrDeviceSpec& e = deviceTable_[n][side];
        e.address = d.address;
        copyField(
            driverNames_[n][side], sizeof driverNames_[n][side], side == 0 ? d.readDriver : d.writeDriver);
        e.driverName = driverNames_[n][side];
        e.driverOptions = side == 0 ? d.readOptions : d.writeOptions;
        copyField(e.vendor, sizeof e.vendor, d.vendor);
        copyField(e.product, sizeof e.product, d.product);
        copyField(e.revision, sizeof e.revision, d.revision);
    }
    matchQualities_[n] = d.matchQuality;
    if (d.matchQuality > maxQuality_) {
        maxQuality_ = d.matchQuality;
        selectedDevice_ = n;
    }
    return true;
}

void DriveChoice::finishScan(int chosen)
{
    if (chosen >= 1 && chosen <= deviceCount_)
        selectedDevice_ = chosen;
    if (selectedDevice_ > deviceCount_)
        selectedDevice_ = 1;
    if (deviceCount_ == 0)
        selectedDevice_ = 0;
    if (deviceCount_ > 0)
        selectPair(selectedDevice_);
}

bool DriveChoice::choose(int index)
{
    if (index + 1 == selectedDevice_)
        return false;
    selectedDevice_ = index < 0 ? 1 : index + 1;
    if (selectedDevice_ <= deviceCount_)
        selectPair(selectedDevice_);
    return true;
}

void DriveChoice::selectPair(int device)
{
    for (int side = 0; side < 2; ++side) {
        CdrDeviceSpec& to = deviceTable_[0][side];
        const CdrDeviceSpec& from = deviceTable_[device][side];
        to = from;
        copyField(driverNames_[0][side], sizeof driverNames_[0][side], from.driverName);
        to.driverName = driverNames_[0][side];
    }
    jobDevices_.source = &deviceTable_[0][0];
    jobDevices_.recorder = &deviceTable_[0][1];
}
