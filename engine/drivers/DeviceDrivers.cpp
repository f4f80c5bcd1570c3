/*
 * Pairs each scanned CD drive with a read and a write driver name and returns the result as a
 * linked list. Driver tables are reached through g_tables, which setDriverTableOps can replace;
 * scanDevices takes the pointer once, so its tables are built, searched and destroyed by the same
 * operations. The caller owns the list and gives it back through freeDeviceList.
 */
#include "engine/drivers/DeviceDrivers.h"

#include "engine/drivers/DriverTable.h"
#include "engine/scsi/ScsiAddress.h"

#include <cstdlib>
#include <cstring>

namespace
{

// The drive tables unless a test installed others.
const DriverTableOps* g_tables = driverTableOps();

// Uses malloc because freeDeviceList releases the names with free. The text must not be null; the
// result is null when memory runs out.
char* copyText(const char* text)
{
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

} // namespace

// Null stands for the default tables in both directions, so passing the returned value back
// restores the earlier state.
const DriverTableOps* setDriverTableOps(const DriverTableOps* ops)
{
    const DriverTableOps* previous = g_tables == driverTableOps() ? nullptr : g_tables;
    g_tables = ops ? ops : driverTableOps();
    return previous;
}

CdrDeviceInfo* scanDevices(const char* driversFile)
{
    ScannedDevice** devices = scanCdDevices();
    if (!devices)
        return nullptr;
    const DriverTableOps* ops = g_tables;
    void* readTable = ops->build(0, driversFile);
    void* writeTable = ops->build(1, driversFile);

    CdrDeviceInfo* first = nullptr;
    // Points at the link to fill next, which keeps scan order without a special case for the first
    // node.
    CdrDeviceInfo** tail = &first;
    for (ScannedDevice** d = devices; *d; ++d) {
        ScannedDevice* s = *d;
        // Zeroed memory ends the list and leaves driver names null until they are set.
        CdrDeviceInfo* node = static_cast<CdrDeviceInfo*>(std::calloc(1, sizeof(CdrDeviceInfo)));
        if (!node) {
            delete s;
            continue;
        }
        *tail = node;
        tail = &node->next;
        node->address = ScsiAddress(s->bus, s->target, s->lun).packed;
        node->deviceType = s->type;
        std::memcpy(node->vendor, s->vendor, sizeof node->vendor);
        std::memcpy(node->product, s->product, sizeof node->product);
        std::memcpy(node->revision, s->revision, sizeof node->revision);

        // Both lookups write this variable, so the write table's result wins; without tables it
        // stays 1.
        int quality = 1;
        const char* driver = nullptr;
        int options = 0;
        if (readTable) {
            if (ops->lookup(readTable, s->vendor, s->product, &driver, &options, &quality)) {
                node->readDriver = copyText(driver);
                node->readOptions = options;
            } else {
                node->readDriver = copyText("generic-mmc");
            }
        }
        if (writeTable) {
            driver = nullptr;
            options = 0;
            if (ops->lookup(writeTable, s->vendor, s->product, &driver, &options, &quality)) {
                node->writeDriver = copyText(driver);
                node->writeOptions = options;
            } else {
                node->writeDriver = copyText("generic-mmc-raw");
            }
        }
        // Gives the read side its own copy, since both names are freed separately.
        if (!node->readDriver && node->writeDriver) {
            node->readDriver = copyText(node->writeDriver);
            node->readOptions = node->writeOptions;
        }
        node->matchQuality = quality;
        delete s;
    }
    std::free(devices);
    if (readTable)
        ops->destroy(readTable);
    if (writeTable)
        ops->destroy(writeTable);
    return first;
}

void freeDeviceList(CdrDeviceInfo* list)
{
    while (list) {
        CdrDeviceInfo* next = list->next;
        std::free(list->readDriver);
        std::free(list->writeDriver);
        std::free(list);
        list = next;
    }
}
