#pragma once
// The engine object's SCSI device and the answers to the engine thread's device queries.
// Nothing in the S/VCD burner sends those queries: it calls scanDevices directly.
#include "engine/jobs/CdrEngine.h"

// A new SCSI device object for the engine.
ScsiDevice* createEngineScsiDevice();
void destroyEngineScsiDevice(ScsiDevice* device);

// Answers of WM_CDR_LIST_DEVICES (null-terminated ScannedDevice* array), WM_CDR_GET_DRIVER_TABLE
// (a DriverTable of the built-in rows: read (1) or write (2)) and WM_CDR_SCAN_DEVICES (the
// CdrDeviceInfo list); each becomes the receiver's. 0 when there is nothing to answer with.
LPARAM engineListDevices(ScsiDevice* device);
LPARAM engineDriverTable(int kind);
LPARAM engineScanDevices(const char* driversFile);
