// The job's failure record: which drive command ended the step that failed.
#include "engine/drivers/CdrDriver.h"
#include "engine/jobs/CdrEngine.h"
#include "engine/scsi/ScsiDevice.h"

// Copies the device's last failed command into the job's failure record, where the first one noted
// stays; a mark taken with commandMark beforehand keeps older failures out.
void cdrEngine::noteCommandFailure(const ScsiDevice* device, unsigned long long since)
{
    if (!failure || failure->command || !device)
        return;
    const ScsiCommandFailure& f = device->lastFailure();
    // With a mark of 40, a failure with serial 38 is skipped and 41 is recorded.
    if (f.serial == 0 || f.serial <= since)
        return;
    failure->command = true;
    failure->opcode = f.opcode;
    failure->sense = f.sense;
    failure->senseKey = f.senseKey;
    failure->asc = f.asc;
    failure->ascq = f.ascq;
    failure->noStatus = f.status == 0;
    failure->timedOut = f.timedOut;
}

void cdrEngine::noteCommandFailure(const CdrDriverCommon* driver, unsigned long long since)
{
    noteCommandFailure(driver ? driver->scsiDevice() : nullptr, since);
}

// Without a device the mark is 0, which excludes no recorded failure.
unsigned long long cdrEngine::commandMark(const CdrDriverCommon* driver)
{
    const ScsiDevice* device = driver ? driver->scsiDevice() : nullptr;
    return device ? device->commandCount() : 0;
}
