#pragma once
// The recorders the control offers: the scanned CD drives that have a write driver.
#include "engine/core/CdrJob.h"
#include "engine/drivers/DeviceDrivers.h"

#include <string>
#include <vector>

namespace writer
{

struct WriterDrive {
    int address = 0; // bus << 16 | target << 8 | lun
    std::string name; // "[bus,target,lun]"
    std::string vendor;
    std::string product;
    std::string revision;
    std::string driver; // the write driver's name
    int driverOptions = 0;
};

// The drives of a scan that can write, in scan order; drives without a row of their own in the
// driver table use the generic MMC driver.
std::vector<WriterDrive> writerDrives(const CdrDeviceInfo* scan);

// The device entry a job on `drive` uses; it points into `drive`, which must outlive it.
CdrDeviceSpec deviceSpec(const WriterDrive& drive);

} // namespace writer
