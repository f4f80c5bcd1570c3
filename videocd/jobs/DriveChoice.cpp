/*
 * Builds a table of drive pairs, one read entry and one write entry for each drive, and copies the
 * chosen pair into pair 0, where the job's device pointers lead. A scan calls startScan, then
 * addDrive for each drive, then finishScan, which settles the choice; choose moves it later.
 * Drives count from 1, so a selected number of 0 means no drive.
 */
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

// Each entry's driver name points into this object's own buffers, so an entry copied as a whole
// still points at the buffer of the pair it came from.
DriveChoice::DriveChoice()
{
    for (int i = 0; i <= kMaxDrives; ++i) {
        deviceTable_[i][0].driverName = driverNames_[i][0];
        deviceTable_[i][1].driverName = driverNames_[i][1];
    }
}

void DriveChoice::startScan()
{
    // The selected number is left alone here, so an earlier choice survives a scan in which no
    // drive has a match quality above 0.
    deviceCount_ = 0;
    maxQuality_ = 0;
}

bool DriveChoice::addDrive(const CdrDeviceInfo& d)
{
    if (deviceCount_ >= kMaxDrives)
        return false;
    // Counting up first gives the first drive number 1 and leaves pair 0 to the job.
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
    // Only a strictly better match takes the choice, so the first of equals keeps it: qualities 1,
    // 3, 3 select drive 2.
    if (d.matchQuality > maxQuality_) {
        maxQuality_ = d.matchQuality;
        selectedDevice_ = n;
    }
    return true;
}

void DriveChoice::finishScan(int chosen)
{
    // A choice outside the list is ignored: with two drives, 4 changes nothing here, and an older
    // selection of 3 falls back to 1 below.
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
    // The box counts from 0 and the drives from 1, so item 2 is drive 3.
    if (index + 1 == selectedDevice_)
        return false;
    selectedDevice_ = index < 0 ? 1 : index + 1;
    if (selectedDevice_ <= deviceCount_)
        selectPair(selectedDevice_);
    return true;
}

int DriveChoice::findDrive(const DriveIdentity& identity) const
{
    if (identity.empty())
        return 0;
    int found = 0, sameModel = 0;
    for (int n = 1; n <= deviceCount_; ++n) {
        const CdrDeviceSpec& e = deviceTable_[n][1];
        if (identity.vendor != e.vendor || identity.product != e.product)
            continue;
        if (e.address == identity.address)
            return n;
        found = n;
        ++sameModel;
    }
    // Two drives of the wanted model, neither at the wanted address, cannot be told apart, so the
    // answer is 0 and not a guess.
    return sameModel == 1 ? found : 0;
}

DriveIdentity DriveChoice::identity(int device) const
{
    DriveIdentity id;
    if (device < 1 || device > deviceCount_)
        return id;
    const CdrDeviceSpec& e = deviceTable_[device][1];
    id.vendor = e.vendor;
    id.product = e.product;
    id.address = e.address;
    return id;
}

std::string DriveChoice::label(int device, const char* separator) const
{
    if (device < 1 || device > deviceCount_)
        return {};
    auto name = [&](int n) {
        const CdrDeviceSpec& e = deviceTable_[n][1];
        return e.vendor[0] ? std::string(e.vendor) + separator + e.product : std::string(e.product);
    };
    std::string text = name(device);
    for (int n = 1; n <= deviceCount_; ++n) {
        if (n != device && name(n) == text) {
            // Two drives of one model: where each answers tells them apart.
            const int a = deviceTable_[device][1].address;
            char at[32];
            // The address is unpacked byte by byte: 0x010200 reads [1:2:0].
            std::snprintf(at, sizeof at, " [%d:%d:%d]", (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
            return text + at;
        }
    }
    return text;
}

void DriveChoice::selectPair(int device)
{
    for (int side = 0; side < 2; ++side) {
        CdrDeviceSpec& to = deviceTable_[0][side];
        const CdrDeviceSpec& from = deviceTable_[device][side];
        // The copy brings along the pointer to the drive's own name buffer, which a later scan
        // rewrites. The name is therefore copied too and the pointer turned to pair 0's buffer.
        to = from;
        copyField(driverNames_[0][side], sizeof driverNames_[0][side], from.driverName);
        to.driverName = driverNames_[0][side];
    }
    jobDevices_.source = &deviceTable_[0][0];
    jobDevices_.recorder = &deviceTable_[0][1];
}
