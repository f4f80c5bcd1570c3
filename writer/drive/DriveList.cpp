#include "writer/drive/DriveList.h"

#include <cstdio>
#include <cstring>

namespace writer
{

std::vector<WriterDrive> writerDrives(const CdrDeviceInfo* scan)
{
    std::vector<WriterDrive> drives;
    for (const CdrDeviceInfo* d = scan; d; d = d->next) {
        if (!d->writeDriver || !*d->writeDriver)
            continue;
        WriterDrive drive;
        drive.address = d->address;
        char name[48];
        std::snprintf(name, sizeof name, "[%d,%d,%d]", (d->address >> 16) & 0xFF, (d->address >> 8) & 0xFF,
            d->address & 0xFF);
        drive.name = name;
        drive.vendor = d->vendor;
        drive.product = d->product;
        drive.revision = d->revision;
        // A drive the table does not know is taken as an MMC drive writing session at once
        // (the table's own default, the raw driver, cannot leave a session open).
        const bool known = d->matchQuality > 1;
        drive.driver = known ? d->writeDriver : "generic-mmc";
        drive.driverOptions = known ? d->writeOptions : 0;
        drives.push_back(std::move(drive));
    }
    return drives;
}

CdrDeviceSpec deviceSpec(const WriterDrive& drive)
{
    CdrDeviceSpec spec;
    spec.address = drive.address;
    spec.driverName = drive.driver.c_str();
    spec.driverOptions = drive.driverOptions;
    std::snprintf(spec.vendor, sizeof spec.vendor, "%s", drive.vendor.c_str());
    std::snprintf(spec.product, sizeof spec.product, "%s", drive.product.c_str());
    std::snprintf(spec.revision, sizeof spec.revision, "%s", drive.revision.c_str());
    return spec;
}

} // namespace writer
