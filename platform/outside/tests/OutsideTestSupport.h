#pragma once
// Helpers of the outside-component tests: fixtures and the independent Debian tools.
#include "platform/outside/ChildProcess.h"
#include "testing/FullDisk.h"
#include "testing/TempDir.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace outside_test
{

inline std::string fixture(const std::string& name)
{
    return testing_support::sourcePath("platform/outside/tests/fixtures/" + name);
}

// Standard output of a program run to its end; `ok` tells whether it exited with 0.
inline std::string capture(const std::vector<std::string>& argv, bool* ok = nullptr)
{
    std::string out;
    outside::ChildOptions options;
    options.onLine = [&](outside::ChildStream s, std::string_view line) {
        if (s == outside::ChildStream::Output)
            out.append(line).append("\n");
    };
    bool succeeded = outside::RunChild(argv, options).succeeded();
    if (ok)
        *ok = succeeded;
    return out;
}

// Whether process `pid` ends (gone, or a zombie waiting for init) within `ms`: a signal may
// be delivered a moment after the call that caused it returned.
inline bool endsSoon(pid_t pid, std::string* state, int ms = 10000)
{
    for (int i = 0; i < ms; ++i) {
        *state = testing_support::TempDir::read("/proc/" + std::to_string(pid) + "/stat");
        if (state->empty() || state->find(") Z") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The pid a child wrote into `file`, once it is there.
inline pid_t pidIn(const std::string& file)
{
    for (int i = 0; i < 10000; ++i) {
        const std::string text = testing_support::TempDir::read(file);
        if (!text.empty() && text.back() == '\n')
            return std::stoi(text);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

// A file size limit while the object lives (writes past it fail as on a full disc).
using FileSizeLimit = testing_support::FileSizeLimit;

} // namespace outside_test
