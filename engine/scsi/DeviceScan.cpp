#include "engine/scsi/DeviceScan.h"

#include "engine/drivers/DriverTable.h"
#include "engine/scsi/scsiTransp.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace
{

// The drive tables of engine/drivers unless a test installed others.
const DriverTableOps* g_tables = driverTableOps();

// Appends to a null-terminated array; false when it cannot grow.
bool append(ScannedDevice**& array, int& count, ScannedDevice* record)
{
    auto grown = static_cast<ScannedDevice**>(std::realloc(array, sizeof(ScannedDevice*) * (count + 2)));
    if (!grown)
        return false;
    array = grown;
    array[count++] = record;
    array[count] = nullptr;
    return true;
}

char* copyText(const char* text)
{
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

} // namespace

const DriverTableOps* setDriverTableOps(const DriverTableOps* ops)
{
    const DriverTableOps* previous = g_tables == driverTableOps() ? nullptr : g_tables;
    g_tables = ops ? ops : driverTableOps();
    return previous;
}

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
        if (((*d)->type == 4 || (*d)->type == 5) && append(kept, count, *d))
            continue;
        delete *d;
    }
    std::free(all);
    return kept;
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
    CdrDeviceInfo** tail = &first;
    for (ScannedDevice** d = devices; *d; ++d) {
        ScannedDevice* s = *d;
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

void freeScannedDevices(ScannedDevice** devices)
{
    if (!devices)
        return;
    for (ScannedDevice** d = devices; *d; ++d)
        delete *d;
    std::free(devices);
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
