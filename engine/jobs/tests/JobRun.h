#pragma once
// One job run through cdrEngine::Main on the test's thread, on a scripted recorder at 0:0:0.
#include "FakeRecorder.h"
#include "JobsTestSupport.h"

#include <string>
#include <vector>

namespace jobs_test
{

// One job of `operation` on the scripted recorder at 0:0:0.
struct JobRun {
    platform::FakeClock clock; // the drive waits and pauses pass at once
    TestEngine t;
    DriveScript script;
    FakeRecorderFactory factory { script };
    CdrDeviceSpec recorder;
    CdrJobDevices devices;
    CdrJob job;
    std::string tocFile;

    explicit JobRun(int operation, const std::string& toc = "")
        : tocFile(toc)
    {
        recorder.driverName = "generic-mmc";
        devices.recorder = &recorder;
        devices.source = &recorder;
        job.operation = operation;
        job.devices = &devices;
        job.verbosity = 2;
        job.speed = -1;
        job.tocFile = tocFile.empty() ? nullptr : tocFile.data();
        script.disc = blankCdr();
    }
    int run() { return t.engine->Main(&job); }

    std::vector<std::string> texts(int level) const
    {
        std::vector<std::string> out;
        for (const testing_support::LogLine& l : t.log.lines)
            if (l.level == level)
                out.push_back(l.text);
        return out;
    }
    bool has(const std::string& text, int level = 0) const { return t.log.contains(text, level); }
    size_t countOf(const std::string& text) const { return linesWith(t.log, text).size(); }
};

} // namespace jobs_test
