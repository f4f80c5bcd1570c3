#pragma once
// The engine thread as the main window starts it, over simulated drives: jobs are posted to it
// and what the window receives for each is collected.
#include "engine/jobs/DiskInfoLines.h"
#include "platform/win/Clock.h"
#include "testing/drive/SimAspi.h"
#include "testing/engine/EngineHarness.h"

#include <memory>
#include <string>
#include <vector>

namespace jobs_test
{

using engine_test::Received;
using engine_test::Receiver;

// The engine thread, reporting everything (output mode 2) to `receiver`'s window.
class SimEngine
{
public:
    explicit SimEngine(Receiver& receiver)
    {
        params_.window = receiver.window();
        params_.outputMode = 2;
        params_.finishedSerial = &receiver.finishedSerial();
        params_.readyEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        handle_ = CreateThread(nullptr, 0, cdrThread, &params_, 0, &id_);
        WaitForSingleObject(params_.readyEvent, INFINITE);
        CloseHandle(params_.readyEvent);
    }
    ~SimEngine() { stopCdrThread(handle_, id_); }

    void post(CdrJob* job) { PostThreadMessage(id_, WM_CDR_RUN_JOB, 0, reinterpret_cast<LPARAM>(job)); }

private:
    CdrThreadParams params_;
    HANDLE handle_ = nullptr;
    DWORD id_ = 0;
};

// One simulated recorder at 0:0:0 with the engine thread in front of it.
struct SimBurn {
    platform::FakeClock clock; // the engine's pauses pass at once
    testing_support::SimAspi sim;
    Receiver receiver;
    std::unique_ptr<SimEngine> engine;
    CdrDeviceSpec recorder;
    CdrJobDevices devices;
    size_t jobs = 0;

    explicit SimBurn(const std::string& media = "cdr", const aspi::sim::DriveOptions& options = {})
    {
        sim.addDrive(media, options);
        engine = std::make_unique<SimEngine>(receiver);
        recorder.address = sim.address(0);
        recorder.driverName = "generic-mmc";
        devices.recorder = &recorder;
        devices.source = &recorder;
    }

    aspi::sim::SimDevice& drive() { return sim.drive(0); }

    // A job of `operation` on the recorder, as the burners fill it.
    CdrJob job(int operation)
    {
        CdrJob job;
        job.operation = operation;
        job.devices = &devices;
        job.verbosity = 2;
        job.speed = 0;
        job.fifoBuffers = 10;
        return job;
    }

    // Runs the job and returns its result, and what the window received for it.
    int run(CdrJob& job, std::vector<Received>& seen)
    {
        const size_t before = receiver.received().size();
        engine->post(&job);
        if (!receiver.waitFinished(++jobs))
            return -1;
        const std::vector<Received> all = receiver.received();
        seen.assign(all.begin() + long(before), all.end());
        return int(seen.back().lParam);
    }

    int run(int operation, const std::string& tocFile, std::vector<Received>& seen)
    {
        std::string file = tocFile;
        CdrJob j = job(operation);
        j.tocFile = file.empty() ? nullptr : file.data();
        return run(j, seen);
    }

    static std::string value(const std::vector<Received>& seen, const char* label)
    {
        for (const Received& r : seen)
            if (const char* v = disk_info_lines::valueOf(r.text.c_str(), label))
                return v;
        return "(none)";
    }
};

// The lines of a job, one a row, for failure messages.
inline std::string describe(const std::vector<Received>& seen)
{
    std::string out;
    for (const Received& r : seen)
        if (r.level != logPROGRESS)
            out += std::to_string(r.level) + " [" + r.where + "] " + r.text + "\n";
    return out;
}

} // namespace jobs_test
