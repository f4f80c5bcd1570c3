// QUERY_DRIVE and RUN_CALLBACK: the recorder set up with a single TEST UNIT READY, so that an
// empty tray or a busy drive is reported at once instead of after the set-up's waiting.
#include "engine/core/Log.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/drivers/GenericMMC.h"
#include "engine/jobs/CdrEngine.h"
#include "engine/jobs/DriveQuery.h"
#include "engine/jobs/Operations.h"
#include "engine/scsi/ScsiDevice.h"

#include <memory>

namespace
{

constexpr const char* kQueryWhere = "cdrEngine::queryDevice";

// Fills in the capabilities only when the driver is a GenericMMC that has drive information.
// Otherwise the fields keep their reset values, so check capabilitiesKnown before using a speed or
// a flag.
void readCapabilities(CdrDriverCommon* driver, CdrDriveQuery& query)
{
    auto* mmc = dynamic_cast<GenericMMC*>(driver);
    const DriveCapabilities* caps = mmc ? mmc->driveInfo(0) : nullptr;
    if (!caps)
        return;
    query.capabilitiesKnown = true;
    query.maxWriteSpeed = caps->maxWriteSpeed;
    query.currentWriteSpeed = caps->currentWriteSpeed;
    query.writesCdR = caps->writesCdR;
    query.writesCdRw = caps->writesCdRw;
    query.burnProof = caps->burnProof;
}

} // namespace

// Returns null only when no driver could be created. A drive that is not ready still yields a
// driver, with its state in the query. The caller owns the returned driver.
CdrDriverCommon* cdrEngine::queryDevice(CdrDeviceSpec* spec, CdrDriveQuery& query)
{
    query = CdrDriveQuery();
    CdrDriverCommon* driver = createDeviceDriver(spec);
    if (!driver)
        return nullptr;

    query.unitReady = driver->testUnitReady();
    if (query.unitReady != 0) {
        const ScsiCommandFailure& f = scsiDevice->lastFailure();
        // The failure must belong to the command just sent, which the matching serial shows; an
        // older one would say nothing about the tray now. Only sense key 2 with code 0x3A then
        // counts as no disc.
        query.noDisc = f.serial == scsiDevice->commandCount() && f.sense && f.senseKey == 2 && f.asc == 0x3A;
        logMessage(logDEBUG, kQueryWhere, "%s", query.noDisc ? "No disc." : "The unit is not ready.");
    }
    readCapabilities(driver, query);
    // The disc is asked about only when the unit is ready.
    if (query.unitReady == 0) {
        if (const DiskInfo* info = driver->diskInfo()) {
            query.disc = *info;
            query.discKnown = true;
        }
    }
    return driver;
}

int runQuickOperation(CdrJobRun& run)
{
    cdrEngine* engine = run.engine;
    CdrJob* job = run.job;
    const char* name = cdrOperationName(job->operation);
    CdrDeviceSpec* spec = job->devices ? job->devices->recorder : nullptr;
    logMessage(logDEBUG, run.where, "Start of %s", name);

    CdrDriveQuery local;
    // The answers reach the job only for QUERY_DRIVE with a query supplied. Otherwise they go into
    // the local one, which a callback can still read.
    CdrDriveQuery& query = job->operation == QUERY_DRIVE && job->query ? *job->query : local;
    // There is no driver yet to take a mark from, so the device's command count serves, or 0
    // without a device.
    const unsigned long long mark = engine->scsiDevice ? engine->scsiDevice->commandCount() : 0;
    std::unique_ptr<CdrDriverCommon> driver(engine->queryDevice(spec, query));
    int result = 0;
    if (!driver) {
        engine->noteCommandFailure(engine->scsiDevice, mark);
        logMessage(logERR, run.where, "Cannot setup device.");
        result = 1;
    } else if (job->operation == RUN_CALLBACK) {
        if (!job->callback) {
            logMessage(logERR, run.where, "The job has no function to run.");
            result = 1;
        } else {
            engine->enterAbortable(job, run.where);
            const unsigned long long before = cdrEngine::commandMark(driver.get());
            // The callback's return value becomes the job result unchanged, and the driver is
            // destroyed when this function returns, so the callback must not keep the pointer.
            result = job->callback(driver.get(), query);
            if (result != 0)
                engine->noteCommandFailure(driver.get(), before);
        }
    }
    logMessage(logDEBUG, run.where, "End of %s", name);
    return result;
}
