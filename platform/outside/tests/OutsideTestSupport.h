#pragma once
// Helpers of the outside-component tests: fixtures and the independent Debian tools.
#include "platform/outside/ChildProcess.h"
#include "testing/FullDisk.h"
#include "testing/TempDir.h"

#include <string>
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

// A file size limit while the object lives (writes past it fail as on a full disc).
using FileSizeLimit = testing_support::FileSizeLimit;

} // namespace outside_test
