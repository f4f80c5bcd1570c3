#pragma once
// Helpers of the writer tests: the independent tools' output, and a layout of local files.
#include "platform/outside/ChildProcess.h"
#include "testing/TempDir.h"
#include "writer/layout/LayoutModel.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace writer_test
{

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

// Bytes that differ from file to file.
inline std::string content(size_t size, unsigned seed)
{
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        s[i] = char(seed >> 16);
    }
    return s;
}

// A layout of local files made in `dir`: disc path -> contents ("" folders end in '\').
struct LayoutFixture {
    std::map<std::string, std::string> files; // disc path -> contents
    std::vector<std::string> folders;

    void add(writer::LayoutModel& model, const testing_support::TempDir& dir, const std::string& discPath,
        const std::string& bytes)
    {
        std::string local = dir.file("src" + std::to_string(files.size()));
        std::ofstream(local, std::ios::binary) << bytes;
        model.addFile(discPath, local);
        files[discPath] = bytes;
    }
};

} // namespace writer_test
