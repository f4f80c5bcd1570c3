// The engine's SCSI device object and its device queries, on the SCSI layer and the drive
// tables.
#include "engine/jobs/EngineDevices.h"
#include "engine/drivers/DeviceDrivers.h"
#include "engine/drivers/DriverTable.h"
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

LPARAM engineDriverTable(int kind)
{
    if (kind != 1 && kind != 2)
        return 0;
    return reinterpret_cast<LPARAM>(readDriverTable(kind == 1, nullptr));
}

LPARAM engineScanDevices(const char* driversFile)
{
    return reinterpret_cast<LPARAM>(scanDevices(driversFile));
}
