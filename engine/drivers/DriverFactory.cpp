/*
 * Turns a driver name into a new driver object. A static table pairs each name with a function
 * that constructs one class and with a slot that can override that function at run time. Both
 * public functions find their row through the same lookup, so they accept the same names. An
 * override set by setDriverConstructor holds for later createDriver calls until null is stored in
 * its place.
 */
#include "engine/drivers/DriverFactory.h"

#include "engine/core/Log.h"
#include "engine/drivers/CDD2600.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/drivers/DriverTable.h"
#include "engine/drivers/GenericMMC.h"
#include "engine/drivers/GenericMMCraw.h"
#include "engine/drivers/PlextorReader.h"
#include "engine/drivers/PlextorReaderScan.h"
#include "engine/drivers/RicohMP6200.h"
#include "engine/drivers/TaiyoYuden.h"
#include "engine/drivers/ToshibaReader.h"
#include "engine/drivers/vendor/SonyCDU920.h"
#include "engine/drivers/vendor/TeacCdr55.h"
#include "engine/drivers/vendor/YamahaCDR10x.h"

#include <cstring>

// A driver class joins the factory by including its header here and naming its
// constructor in its row below.

namespace
{

// Gives each class a plain function of one common signature, so that its address fits a
// DriverConstructor slot; the class must take (device, options) and convert to CdrDriverCommon.
template <class Driver> CdrDriverCommon* construct(ScsiDevice* device, int options)
{
    return new Driver(device, options);
}

struct DriverClass {
    const char* name;
    DriverConstructor builtin;
    DriverConstructor current;
};

// One row per name of driverNames(), in that order.
DriverClass g_classes[] = {
    { "cdd2600", construct<CDD2600>, nullptr },
    { "generic-mmc", construct<GenericMMC>, nullptr },
    { "generic-mmc-raw", construct<GenericMMCraw>, nullptr },
    { "plextor", construct<PlextorReader>, nullptr },
    { "plextor-scan", construct<PlextorReaderScan>, nullptr },
    { "ricoh-mp6200", construct<RicohMP6200>, nullptr },
    { "sony-cdu920", construct<SonyCDU920>, nullptr },
    { "sony-cdu948", construct<SonyCDU948>, nullptr },
    { "taiyo-yuden", construct<TaiyoYuden>, nullptr },
    { "teac-cdr55", construct<TeacCdr55>, nullptr },
    { "toshiba", construct<ToshibaReader>, nullptr },
    { "yamaha-cdr10x", construct<YamahaCDR10x>, nullptr },
};

DriverClass* findClass(const char* name)
{
    // isDriverName ignores case and returns the list's own spelling, so "PLEXTOR" becomes
    // "plextor" and the exact strcmp below finds the row.
    const char* listed = isDriverName(name);
    if (!listed)
        return nullptr;
    for (DriverClass& c : g_classes)
        if (!std::strcmp(c.name, listed))
            return &c;
    return nullptr;
}

} // namespace

CdrDriverCommon* createDriver(const char* name, int options, ScsiDevice* device)
{
    // A null or empty name returns quietly; an unknown one is logged below.
    if (!name || !*name)
        return nullptr;
    DriverClass* c = findClass(name);
    if (!c) {
        logMessage(logERR, "createDriver", "Unknown driver \"%s\".", name);
        return nullptr;
    }
    DriverConstructor make = c->current ? c->current : c->builtin;
    if (!make) {
        logMessage(logERR, "createDriver", "Driver \"%s\" is not available in this build.", c->name);
        return nullptr;
    }
    return make(device, options);
}

bool setDriverConstructor(const char* name, DriverConstructor constructor)
{
    DriverClass* c = findClass(name);
    if (!c)
        return false;
    c->current = constructor;
    return true;
}
