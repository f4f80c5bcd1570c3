#pragma once
// What the independent tools read of images and recorded discs: a simulated drive's disc as a
// CUE/BIN pair (simdisc export), a sheet's track starts and CD-TEXT (cd-info), and images whose
// every block differs, so that a shifted or lost block shows.
#include "testing/ShellCommands.h"

#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>

namespace morvell_test
{

// Track starts as cd-info lists them: track number (170: lead-out) -> LSN.
inline std::map<int, long> cdInfoStarts(const std::string& cue)
{
    std::map<int, long> starts;
    const std::string info
        = run("cd-info --no-header --no-device-info --no-cddb --no-analyze -c " + quote(cue));
    std::istringstream in(info);
    for (std::string line; std::getline(in, line);) {
        int number = 0, m = 0, s = 0, f = 0;
        long lsn = 0;
        if (std::sscanf(line.c_str(), " %d: %d:%d:%d %ld", &number, &m, &s, &f, &lsn) == 5)
            starts[number] = lsn;
    }
    return starts;
}

// The CD-TEXT cd-info reads from a sheet, as UTF-8: "<track> <FIELD>" (track 0: the disc) ->
// text.
inline std::map<std::string, std::string> cdInfoTexts(const std::string& cue)
{
    std::map<std::string, std::string> texts;
    const std::string info = run("cd-info --no-header --no-device-info --no-cddb -c " + quote(cue));
    std::istringstream in(info);
    int track = -1;
    for (std::string line; std::getline(in, line);) {
        int number = 0;
        if (line == "CD-TEXT for Disc:")
            track = 0;
        else if (std::sscanf(line.c_str(), "CD-TEXT for Track %d:", &number) == 1)
            track = number;
        else if (track >= 0 && line.size() > 1 && line[0] == '\t' && line.find(": ") != std::string::npos)
            texts[std::to_string(track) + " " + line.substr(1, line.find(": ") - 1)]
                = line.substr(line.find(": ") + 2);
        else if (!line.empty() && line[0] != '\t')
            track = -1;
    }
    return texts;
}

// The disc of the image file `image` (a simulated drive's) written by simdisc as `cue` and
// the BIN beside it; false with what simdisc said in the test's failure.
inline bool exportDisc(const std::string& image, const std::string& cue)
{
    int status = -1;
    const std::string said = run(quote(SIMDISC_PATH) + " export " + quote(image) + " " + quote(cue), &status);
    EXPECT_EQ(status, 0) << said;
    return status == 0;
}

// An audio image of `blocks` blocks whose every block differs.
inline std::string patternedBin(long blocks)
{
    std::string bin(size_t(blocks) * 2352, '\0');
    uint32_t x = 12345;
    for (char& c : bin) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    return bin;
}

} // namespace morvell_test
