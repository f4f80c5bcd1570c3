#pragma once
// The drives of the S/VCD burner and the one its jobs run on: one pair of device entries
// (read, write) for each drive the scan found, and pair 0, the chosen drive's copy the job
// points at.
#include "engine/core/CdrJob.h"

#include <string>

struct CdrDeviceInfo;

// Which drive a choice was: what the drive says it is and where it answers.
struct DriveIdentity {
    std::string vendor;
    std::string product;
    int address = -1; // packed bus << 16 | target << 8 | lun; -1 unknown
    bool empty() const { return vendor.empty() && product.empty(); }
};

// Room for this many drives; further drives of the scan are not listed.
constexpr int kMaxDrives = 5;

class DriveChoice
{
public:
    DriveChoice();
    DriveChoice(const DriveChoice&) = delete;
    DriveChoice& operator=(const DriveChoice&) = delete;

    // The drive chosen before the scan (1-based, 0 for none), as the settings keep it.
    void setSelectedDevice(int device) { selectedDevice_ = device; }

    // A new scan: no drive yet.
    void startScan();
    // Lists drive `deviceCount() + 1`; false when the table is full. The first drive of the
    // best match quality becomes the chosen one.
    bool addDrive(const CdrDeviceInfo& info);
    // After the scan: `chosen` (the user's own last choice, 0 for none) wins over the best
    // match while it names a listed drive; then the choice is made valid and pair 0 filled.
    void finishScan(int chosen);
    // The listed drive `identity` names (1-based), 0 when none: the drive of that vendor and
    // product at that address, else the only drive of that vendor and product.
    int findDrive(const DriveIdentity& identity) const;
    // Drive `device` (1..deviceCount), empty for another number.
    DriveIdentity identity(int device) const;
    // The drive's name for a drive box: vendor, `separator`, product (the product alone
    // without a vendor), and its address when another listed drive has the same name.
    std::string label(int device, const char* separator) const;
    // The user picked item `index` of the drive box (-1: none, which counts as the first).
    // False when that drive was chosen already, so nothing changed.
    bool choose(int index);

    int deviceCount() const { return deviceCount_; }
    int selectedDevice() const { return selectedDevice_; }
    int maxQuality() const { return maxQuality_; }
    int matchQuality(int device) const { return matchQualities_[device]; }
    // Entry `side` (0 read, 1 write) of pair `device` (0: the job's, 1..deviceCount: a drive).
    const CdrDeviceSpec& entry(int device, int side) const { return deviceTable_[device][side]; }
    // The device pair a job points at (pair 0).
    CdrJobDevices* jobDevices() { return &jobDevices_; }

private:
    void selectPair(int device);

    int deviceCount_ = 0;
    int selectedDevice_ = 0;
    int maxQuality_ = 0;
    CdrDeviceSpec deviceTable_[kMaxDrives + 1][2]; // pair 0: the job's; 1..5: one per drive
    char driverNames_[kMaxDrives + 1][2][256] = {};
    int matchQualities_[kMaxDrives + 1] = {};
    CdrJobDevices jobDevices_;
};
