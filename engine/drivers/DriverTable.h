#pragma once
// The drive tables: which driver talks to a drive, by vendor and a pattern of its product
// name. A read table and a write table are each built from the rows compiled into the
// program and then from the user's drivers file ("Morvell.drivers" beside the program).
//
// Drivers-file lines: R or W, "|", vendor, "|", model pattern, "|", driver name, then any
// number of "|" option name. "#" starts a comment; runs of "|" count as one separator.
#include <string>
#include <vector>

struct DriverTableOps;

// One row: vendor and model pattern (never empty), option bits.
struct DriverModel {
    std::string vendor;
    std::string model;
    int options = 0;
};

// One driver with its rows in lookup order.
struct DriverEntry {
    std::string driver;
    std::vector<DriverModel> models;

    // Adds the row unless one with the same vendor and model is there (the first one added
    // wins). Keeps the first row first; a later row goes before the first following row
    // whose vendor and model are both greater (byte-wise), else at the end.
    void addModel(const std::string& vendor, const std::string& model, int options);
    const DriverModel* findModel(const std::string& vendor, const std::string& model) const;
};

class DriverTable
{
public:
    enum Kind { READ_TABLE = 0, WRITE_TABLE = 1 };

    explicit DriverTable(Kind kind)
        : kind_(kind)
    {
    }

    Kind kind() const { return kind_; }
    const std::vector<DriverEntry>& entries() const { return entries_; }

    // The entry named `driver` (exact comparison), created when missing. The first entry
    // stays first; a later one goes before the first following entry whose name is greater
    // (byte-wise), else at the end.
    DriverEntry& entry(const std::string& driver);
    const DriverEntry* findEntry(const std::string& driver) const;

    // The driver for a drive, or null. Entries are asked in order; the first that knows the
    // vendor decides: its longest model pattern found in `product` (quality 3), else its
    // first row of that vendor (quality 2). `options` (may be null) gets the row's bits.
    // No row: null, quality 1; an empty table leaves `quality` alone.
    const char* lookup(const char* vendor, const char* product, int* options, int* quality) const;

    // Adds the rows of drivers-file text of the table's kind; malformed lines, unknown
    // drivers and unknown options are dropped without a message.
    void addFileLines(const char* text, size_t length);

private:
    Kind kind_;
    std::vector<DriverEntry> entries_;
};

// Builds the read (readTable true) or write table from the built-in rows and the drivers
// file at `path` (null, missing, empty or unreadable: built-in rows only). Owned by the caller.
DriverTable* readDriverTable(bool readTable, const char* path);

// The driver list's own spelling of `name` when it matches without regard to case, else null.
const char* isDriverName(const char* name);
// The twelve driver names, in the list's order, ending with null.
const char* const* driverNames();

// The tables as the device scan uses them (see setDriverTableOps in DeviceDrivers.h).
const DriverTableOps* driverTableOps();

// Test support: the built-in rows of a table as (driver, vendor, model, options), in listed order.
struct BuiltinDriverRow {
    const char* driver;
    const char* vendor;
    const char* model;
    int options;
};
const BuiltinDriverRow* builtinDriverRows(bool readTable, int* count);
