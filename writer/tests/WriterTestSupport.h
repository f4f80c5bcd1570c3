#pragma once
// Helpers of the writer tests: the independent tools' output (the outside components' helpers),
// file contents, and a layout of local files.
#include "platform/outside/tests/OutsideTestSupport.h"
#include "testing/TempDir.h"
#include "writer/layout/LayoutModel.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace writer_test
{

using outside_test::capture;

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

// A 16-bit stereo 44.1 kHz WAVE file holding `samples` (little-endian frame bytes).
inline std::string writeWaveSamples(
    const testing_support::TempDir& dir, const std::string& name, const std::string& samples)
{
    auto le = [](std::string& s, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            s += char((v >> (8 * i)) & 0xFF);
    };
    std::string s = "RIFF";
    le(s, uint32_t(36 + samples.size()), 4);
    s += "WAVEfmt ";
    le(s, 16, 4);
    le(s, 1, 2);
    le(s, 2, 2);
    le(s, 44100, 4);
    le(s, 44100 * 4, 4);
    le(s, 4, 2);
    le(s, 16, 2);
    s += "data";
    le(s, uint32_t(samples.size()), 4);
    return dir.write(name, s + samples);
}

// Local files made in a folder and added to a layout, with what each disc path holds.
struct LayoutFixture {
    std::map<std::string, std::string> files; // disc path -> contents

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
