// The engine's SCSI device object and its device queries, on the SCSI layer. The driver
// tables are not reachable from here yet, so the driver-table query answers 0.
#include "engine/core/EngineDevices.h"
#include "engine/scsi/DeviceScan.h"
#include "engine/scsi/ScsiDevice.h"

ScsiDevice* createEngineScsiDevice()
{
    return new ScsiDevice();
}

void destroyEngineScsiDevice(ScsiDevice* device)
{
    delete device;
}

LPARAM engineListDevices(ScsiDevice*)
{
    return reinterpret_cast<LPARAM>(scanCdDevices());
}

LPARAM engineDriverTable(int)
{
    return 0;
}

LPARAM engineScanDevices(const char* driversFile)
{
    return reinterpret_cast<LPARAM>(scanDevices(driversFile));
}
