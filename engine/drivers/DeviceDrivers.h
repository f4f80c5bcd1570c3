#pragma once
// The CD drives of the device scan, each paired with a read and a write driver from the
// driver tables. The tables are reached through DriverTableOps (see setDriverTableOps): by
// default the drive tables of DriverTable.h (built-in rows and the drivers file).
#include "engine/scsi/DeviceScan.h"

struct CdrDeviceInfo {
    int address; // packed ScsiAddress
    int deviceType; // 4 write-once device, 5 CD-ROM device
    char vendor[9];
    char product[17];
    char revision[5];
    int matchQuality; // of the last table lookup (the write table): 3 vendor and model, 2 vendor, 1 none
    char* readDriver; // own heap copy (free with freeDeviceList)
    int readOptions;
    char* writeDriver;
    int writeOptions;
    CdrDeviceInfo* next;
};

// The CD drives with their drivers, or null (then no drivers file is read).
CdrDeviceInfo* scanDevices(const char* driversFile);
// Frees a list of scanDevices with its name copies.
void freeDeviceList(CdrDeviceInfo* list);

// The seam to the drive tables (read table and write table built from the built-in rows
// and the drivers file).
struct DriverTableOps {
    // Builds the read (write = 0) or write (write = 1) table; null when it cannot be built.
    void* (*build)(int write, const char* driversFile);
    // Looks (vendor, product) up: 1 found, with the row's driver name and options; 0 not
    // found. `quality` gets the match quality (3 vendor and model, 2 vendor only, 1 none)
    // either way.
    int (*lookup)(void* table, const char* vendor, const char* product, const char** driver, int* options,
        int* quality);
    void (*destroy)(void* table);
};

// Installs the table operations (null: the drive tables, see DriverTable.h); returns the
// previous ones (null for those).
const DriverTableOps* setDriverTableOps(const DriverTableOps* ops);
