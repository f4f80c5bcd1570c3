#pragma once
// The device scan: every host adapter, target and LUN asked with INQUIRY through a
// transport of its own; the CD devices kept. engine/drivers/DeviceDrivers.h pairs them with
// their drivers.

struct ScannedDevice {
    int bus;
    int target;
    int lun;
    int type; // peripheral device type; 31 no device or a type not told apart
    char vendor[9];
    char product[17];
    char revision[5];
};

// Null-terminated array of records (each freed by the consumer with delete, the array
// with freeScannedDevices or std::free), or null.
ScannedDevice** scanScsiBus();
// The records of types 4 and 5, in scan order, or null when there is none.
ScannedDevice** scanCdDevices();

// Frees an array of scanCdDevices/scanScsiBus and its records.
void freeScannedDevices(ScannedDevice** devices);
