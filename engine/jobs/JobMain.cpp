// The job dispatcher: the common path of every job (toc, device set-up, disc information,
// speed), the device set-up itself and the toc consistency gate.
#include "engine/cddb/Cddb.h"
#include "engine/core/Log.h"
#include "engine/dialogs/EngineDialogs.h"
#include "engine/disc/Toc.h"
#include "engine/drivers/CdrDriver.h"
#include "engine/drivers/DriverFactory.h"
#include "engine/jobs/CdrEngine.h"
#include "engine/jobs/EngineDevices.h"
#include "engine/jobs/JobOperations.h"
#include "engine/jobs/Operations.h"
#include "engine/scsi/ScsiDevice.h"

#include <cstdio>
#include <memory>
#include <string>

namespace
{

// Runs one job from start to finish: Main checks the operation, gets the toc, sets up the drive or
// drives, and hands a CdrJobRun with borrowed pointers to runOperation. Each of these stages is
// skipped once result is no longer 0, but the cleanup after them still happens. SetupDevice builds
// on createDeviceDriver, and both work through the scsiDevice member, which Main swaps out for a
// while when a copy reads from another drive. Once beginJob has run, every return from Main goes
// through endJob.
constexpr const char* kMainWhere = "cdrEngine::Main";
constexpr const char* kSetupWhere = "cdrEngine::SetupDevice";
constexpr const char* kCheckWhere = "cdrEngine::checkToc";

// Lists the operations that work without a toc. An operation missing from the list falls to the
// default and fails when no toc can be had.
bool readsToc(int operation)
{
    switch (operation) {
    case READ_TOC:
    case DISK_INFO:
    case MSINFO:
    case READ_CD:
    case UNLOCK:
    case BLANK:
    case COPY_CD:
        return false;
    default:
        return true;
    }
}

enum class DeviceRole { None, Source, Recorder };

// Gives the one device that the common path sets up. COPY_CD counts as a recorder job here; Main
// adds its source in a separate step.
DeviceRole deviceFor(int operation)
{
    switch (operation) {
    case READ_TOC:
    case READ_CD:
        return DeviceRole::Source;
    case DISK_INFO:
    case MSINFO:
    case UNLOCK:
    case BLANK:
    case COPY_CD:
    case SIMULATE:
    case WRITE:
        return DeviceRole::Recorder;
    default:
        return DeviceRole::None;
    }
}

// "Cannot setup device "vendor, product" at [bb,tt,ll]."
void logSetupFailure(const char* prefix, const ScsiDevice* device)
{
    std::string text = prefix;
    // Vendor and address are left out separately when empty or 0, so with neither the message is
    // just the prefix and a full stop.
    if (device && device->vendor[0]) {
        text += " \"";
        text += device->vendor;
        text += ", ";
        text += device->product;
        text += "\"";
    }
    const int address = device ? device->address() : 0;
    if (address != 0) {
        // The address packs three numbers into one byte each: 0x010203 prints as [01,02,03].
        char at[32];
        std::snprintf(at, sizeof at, " at [%02d,%02d,%02d]", (address >> 16) & 0xFF, (address >> 8) & 0xFF,
            address & 0xFF);
        text += at;
    }
    text += ".";
    logMessage(logERR, kMainWhere, "%s", text.c_str());
}

struct DriverDeleter {
    void operator()(CdrDriverCommon* driver) const { delete driver; }
};
using DriverPtr = std::unique_ptr<CdrDriverCommon, DriverDeleter>;

} // namespace

// An unknown empty state counts as recordable, but a written disc needs a known and set appendable
// state. This is the exact opposite of writtenAndClosed in SetupDevice, so the two must change
// together.
bool discIsRecordable(const DiskInfo& info)
{
    return !info.valid.empty || info.state.empty || (info.valid.appendable && info.state.appendable);
}

int cdrEngine::Main(CdrJob* job)
{
    if (!job)
        return 1;
    beginJob(job);

    const int operation = job->operation;
    const char* name = cdrOperationName(operation);
    if (!name) {
        logMessage(logERR, kMainWhere, "Unknown operation %d.", operation);
        return endJob(job, 1);
    }
    // Only the name in the log changes; operation stays WRITE for all the decisions below.
    if (operation == WRITE && job->simulate)
        name = cdrOperationName(SIMULATE);
    const std::string where = std::string(kMainWhere) + "::" + name;

    CdrJobRun run;
    run.engine = this;
    run.job = job;
    run.speed = job->speed;
    // Borrows the string's buffer, so where must outlive run and stay unmodified.
    run.where = where.c_str();

    std::unique_ptr<Toc> toc;
    DriverPtr recorder;
    DriverPtr source;
    ScsiDevice* parked = nullptr;
    bool parkedSet = false;
    int result = 0;

    // The quick operations set the recorder up their own way.
    if (operation == QUERY_DRIVE || operation == RUN_CALLBACK)
        return endJob(job, runQuickOperation(run));

    // Toc: the job's own, or read from its file.
    if (readsToc(operation)) {
        // Only a toc read from the file is owned here. One supplied by the job is used as it is
        // and left alone by the cleanup.
        if (!job->toc)
            toc.reset(Toc::read(job->tocFile));
        run.toc = job->toc ? job->toc : toc.get();
        if (!run.toc) {
            job->failure.tocRefused = true;
            result = 1;
        } else if (operation != SHOW_TOC && operation != READ_CDDB && checkToc(run.toc, job) != 0) {
            logMessage(
                logERR, kMainWhere, "Toc file \"%s\" is inconsistent.", job->tocFile ? job->tocFile : "");
            job->failure.tocRefused = true;
            result = 1;
        }
    }

    // Device and disc information.
    const DeviceRole role = deviceFor(operation);
    if (result == 0 && role != DeviceRole::None) {
        CdrDeviceSpec* spec = nullptr;
        if (job->devices)
            spec = role == DeviceRole::Source ? job->devices->source : job->devices->recorder;
        // Marks the command count before the set-up, so that only a command that failed during it
        // is noted below. Without a device yet, 0 lets any failure of the new one count.
        const unsigned long long mark = scsiDevice ? scsiDevice->commandCount() : 0;
        // UNLOCK gets its driver without any initialisation, and BLANK skips the wait for a ready
        // disc. Only SIMULATE and WRITE may reload a disc that is written and closed.
        DriverPtr driver(SetupDevice(spec, operation != UNLOCK, operation != BLANK,
            operation == SIMULATE || operation == WRITE, job->reload != 0));
        if (!driver) {
            noteCommandFailure(scsiDevice, mark);
            logSetupFailure("Cannot setup device", scsiDevice);
            result = 1;
        } else {
            const DiskInfo* info = driver->diskInfo();
            if (!info) {
                logMessage(logERR, kMainWhere, "Cannot get disc information.");
                result = 1;
            } else {
                DiskInfo& kept = role == DeviceRole::Source ? run.sourceInfo : run.recorderInfo;
                kept = *info;
                // Bounds of 0 are unknown and clamp nothing.
                if (kept.valid.speeds && job->speed > 0) {
                    if (kept.recSpeedLow > 0 && run.speed < kept.recSpeedLow)
                        run.speed = kept.recSpeedLow;
                    if (kept.recSpeedHigh > 0 && run.speed > kept.recSpeedHigh)
                        run.speed = kept.recSpeedHigh;
                }
            }
            (role == DeviceRole::Source ? source : recorder) = std::move(driver);
        }
    }

    // COPY_CD also needs the source, which may be another device.
    if (result == 0 && operation == COPY_CD) {
        CdrDeviceSpec* spec = job->devices ? job->devices->source : nullptr;
        // The recorder's driver keeps using the current device object, which is selected to its
        // address. For a source at another address that object is set aside, and the null member
        // makes createDeviceDriver build a second one. At the same address both drivers share one
        // object.
        if (spec && scsiDevice && scsiDevice->address() != spec->address) {
            parked = scsiDevice;
            parkedSet = true;
            scsiDevice = nullptr;
        }
        const unsigned long long mark = scsiDevice ? scsiDevice->commandCount() : 0;
        source.reset(SetupDevice(spec, true, true, false, false));
        if (!source) {
            noteCommandFailure(scsiDevice, mark);
            logSetupFailure("Cannot setup source device", scsiDevice);
            result = 1;
        } else if (const DiskInfo* info = source->diskInfo()) {
            run.sourceInfo = *info;
        } else {
            logMessage(logERR, kMainWhere, "Cannot get disk information from source device.");
            result = 1;
        }
    }

    // The run only borrows the drivers; they are gone once the cleanup below starts.
    run.recorder = recorder.get();
    run.source = source.get();
    if (result == 0)
        result = runOperation(run);

    // The drivers hold pointers to the device objects, so they go first. Only then may the
    // source's device be destroyed and the recorder's put back for the next job.
    recorder.reset();
    source.reset();
    if (parkedSet) {
        destroyEngineScsiDevice(scsiDevice);
        scsiDevice = parked;
    }
    toc.reset();
    return endJob(job, result);
}

// Closes the failure record and clears the caller's abort slot. An abort is entered in the record
// only; the result passes through unchanged.
int cdrEngine::endJob(CdrJob* job, int result)
{
    if (abortRequested())
        job->failure.aborted = true;
    failure = nullptr;
    if (job->abortFlagSlot)
        job->abortFlagSlot->store(nullptr);
    return result;
}

// Returns a new driver that the caller owns, or null. The SCSI device is made on first need and
// stays in the member, even if a later step here fails.
CdrDriverCommon* cdrEngine::createDeviceDriver(CdrDeviceSpec* spec)
{
    if (!spec)
        return nullptr;
    if (!scsiDevice)
        scsiDevice = createEngineScsiDevice();
    if (!scsiDevice || !scsiDevice->isReady())
        return nullptr;
    // Selecting the address comes first, so the vendor and product are there for the messages that
    // follow.
    if (scsiDevice->selectDevice(spec->address) != 1 || !spec->driverName) {
        logMessage(logERR, kSetupWhere, "Inquiry failed or no driver specified.");
        return nullptr;
    }
    logMessage(logDEBUG, kSetupWhere, "using device: %s %s\tRev: %s", scsiDevice->vendor, scsiDevice->product,
        scsiDevice->revision);

    DriverPtr driver(createDriver(spec->driverName, spec->driverOptions, scsiDevice));
    if (!driver)
        return nullptr;
    const char* driverName = driver->driverName();
    logMessage(logDEBUG, kSetupWhere, "Using driver: %s (options 0x%04lx)", driverName ? driverName : "",
        static_cast<unsigned long>(driver->options()));
    return driver.release();
}

// Returns a driver owned by the caller, or null after a failure, in which case DriverPtr has
// already deleted it. Without initDevice the driver comes back untouched; without checkReady it
// comes back after one rezeroUnit, with no look at the disc.
CdrDriverCommon* cdrEngine::SetupDevice(
    CdrDeviceSpec* spec, bool initDevice, bool checkReady, bool reloadWritten, bool quietReload)
{
    DriverPtr driver(createDeviceDriver(spec));
    if (!driver || !initDevice)
        return driver.release();

    // The second pass repeats the whole check after a reload. It accepts whatever disc it finds,
    // so a disc that really is closed is reloaded once and not forever.
    for (int pass = 0; pass < 2; ++pass) {
        driver->rezeroUnit(0);
        if (!checkReady)
            return driver.release();

        int ready = 2;
        // Three tries with a pause before the second and third, so a drive that is still loading
        // gets six seconds plus the time of the commands.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0)
                Sleep(3000);
            ready = driver->testUnitReady();
            if (ready == 0)
                break;
            // A failed command ends the set-up at once; only "not ready" is worth another try.
            if (ready == 1)
                return nullptr;
            logMessage(logWARN, kSetupWhere, "Unit not ready, still trying...");
        }
        if (ready != 0) {
            logMessage(logERR, kSetupWhere, "Unit not ready, giving up.");
            return nullptr;
        }

        driver->rezeroUnit(0);
        const DiskInfo* info = driver->diskInfo();
        if (!info) {
            logMessage(logERR, kSetupWhere, "Cannot get disc information.");
            return nullptr;
        }
        const bool writtenAndClosed
            = info->valid.empty && !info->state.empty && !(info->valid.appendable && info->state.appendable);
        if (!reloadWritten || pass > 0 || !writtenAndClosed)
            return driver.release();

        // A written, closed disc may be one the drive has not noticed a change of: load it again.
        if (!quietReload)
            logMessage(logDEBUG, kSetupWhere, "Disc seems to be written...");
        logMessage(logINFO, kSetupWhere, "Reloading disc...");
        // 1 unloads and 0 loads. The pause between them and the rezeroUnit come before the load,
        // and a failure of either move gives up.
        if (driver->loadUnload(1) != 0)
            return nullptr;
        Sleep(1000);
        driver->rezeroUnit(0);
        if (driver->loadUnload(0) != 0) {
            logMessage(logERR, kSetupWhere, "Cannot load tray.");
            return nullptr;
        }
    }
    return driver.release();
}

// Returns 0 when the toc may be used. The force option turns only result 1, the warnings, into 0;
// other results of checkTracks are returned as they are, forced or not.
int cdrEngine::checkToc(Toc* toc, CdrJob* job)
{
    if (!toc)
        return 2;
    const int result = toc->checkTracks();
    if (result != 1)
        return result;
    if (job && job->force)
        return 0;
    logMessage(logERR, kCheckWhere, "The toc check function detected at least one warning.");
    logMessage(logWARN, kCheckWhere,
        "If you record this toc the resulting CD might be unusable or the recording process might abort "
        "with error.");
    logMessage(logINFO, kCheckWhere, "Use option 'force' to ignore the warnings.");
    return 1;
}

// Needs both a toc and a server list and returns 1 without them; otherwise the result is that of
// the lookup.
int cdrEngine::readCddb(Toc* toc, CdrJob* job)
{
    if (!toc || !job || !job->cddbServers)
        return 1;
    // Inexact matches are chosen in the engine's number input, owned by the window.
    CddbPrompter prompter
        = [this](const char* message, const char* prompt, int minimum, int maximum, int* value) {
              const int r = engine_dialogs::inputDialog(
                  value, instance, window, message, minimum, maximum, true, prompt);
              // Only a dialog result of 1 counts as a choice; everything else reaches the lookup
              // as 2.
              return r == 1 ? 1 : 2;
          };
    // The leading :: picks the free function; without it the name would find this method.
    return ::readCddb(toc, job->cddbServers, job->cddbLocalDir, job->cddbTimeout, prompter);
}
