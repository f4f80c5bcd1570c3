// Until the SCSI layer and the drive tables are linked into the engine, the engine has no
// SCSI device object and its device queries answer 0.
#include "engine/core/EngineDevices.h"

ScsiDevice* createEngineScsiDevice()
{
    return nullptr;
}

void destroyEngineScsiDevice(ScsiDevice*)
{
}

LPARAM engineListDevices(ScsiDevice*)
{
    return 0;
}

LPARAM engineDriverTable(int)
{
    return 0;
}

LPARAM engineScanDevices(const char*)
{
    return 0;
}
