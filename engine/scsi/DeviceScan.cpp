/*
 * Probes targets 0 to 15 and LUNs 0 to 7 of each host adapter through one temporary transport and
 * gathers the inquiry records in a growing array. scanCdDevices then filters that array: kept
 * records move by pointer into a second one, the rest are deleted, and the first array's storage
 * alone is freed.
 */
#include "engine/scsi/DeviceScan.h"

#include "engine/scsi/scsiTransp.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace
{

// Appends to a null-terminated array; false when it cannot grow.
bool append(ScannedDevice**& array, int& count, ScannedDevice* record)
{
    // Room for the new record and the closing null. On failure realloc leaves the old array
    // intact, still terminated, and the record stays with the caller.
    auto grown = static_cast<ScannedDevice**>(std::realloc(array, sizeof(ScannedDevice*) * (count + 2)));
    if (!grown)
        return false;
    array = grown;
    array[count++] = record;
    array[count] = nullptr;
    return true;
}

} // namespace

ScannedDevice** scanScsiBus()
{
    auto transport = std::make_unique<scsiAspiTransp>();
    if (!transport->isLoaded())
        return nullptr;
    ScannedDevice** array = nullptr;
    int count = 0;
    for (int bus = 0; bus < transport->hostAdapterCount(); ++bus) {
        for (int target = 0; target <= 15; ++target) {
            for (int lun = 0; lun <= 7; ++lun) {
                if (transport->setAddress(bus, target, lun) != 1)
                    continue;
                ScannedDevice* record = transport->inquiryRecord();
                if (!record)
                    continue;
                if (!append(array, count, record)) {
                    delete record;
                    return array;
                }
            }
        }
    }
    return array;
}

ScannedDevice** scanCdDevices()
{
    ScannedDevice** all = scanScsiBus();
    if (!all)
        return nullptr;
    ScannedDevice** kept = nullptr;
    int count = 0;
    for (ScannedDevice** d = all; *d; ++d) {
        // A CD record that cannot be appended falls through to the delete, so it is not leaked.
        if (((*d)->type == 4 || (*d)->type == 5) && append(kept, count, *d))
            continue;
        delete *d;
    }
    std::free(all);
    return kept;
}

void freeScannedDevices(ScannedDevice** devices)
{
    if (!devices)
        return;
    for (ScannedDevice** d = devices; *d; ++d)
        delete *d;
    std::free(devices);
}
