#pragma once
// Creates the driver class of a driver name (see driverNames()).
class CdrDriverCommon;
class ScsiDevice;

using DriverConstructor = CdrDriverCommon* (*)(ScsiDevice* device, int options);

// A new driver (owned by the caller) for the name, compared without regard to case; null for
// a null, empty or unknown name, or a driver this build lacks (logged).
CdrDriverCommon* createDriver(const char* name, int options, ScsiDevice* device);

// Test support: replaces the constructor of a listed name (null restores the built-in one).
// Returns false for a name that is not in the list.
bool setDriverConstructor(const char* name, DriverConstructor constructor);
