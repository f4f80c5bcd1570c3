// Fuzz target: the cue-sheet parser and the Toc built from what it accepts.
#include "engine/core/Log.h"
#include "engine/disc/CueFileParser.h"
#include "engine/disc/Toc.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace
{

// A small BIN file shared by all runs.
const std::string& binFile()
{
    // Runs on the first call only, so later inputs reuse the same file of 40 * 2352 = 94080 zero
    // bytes.
    static const std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "cue-fuzz.bin").string();
        if (std::FILE* f = std::fopen(p.c_str(), "wb")) {
            static const char zeros[2352] = {};
            for (int i = 0; i < 40; ++i)
                std::fwrite(zeros, 1, sizeof zeros, f);
            std::fclose(f);
        }
        return p;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The parser's output is held back until the matching call after parsing, which stands before
    // any return so that the capture always ends.
    captureOutput(1, nullptr);
    std::vector<CueTrackRecord> records;
    bool ok = parseCueSheet(reinterpret_cast<const char*>(data), size, "fuzz.cue", &records);
    captureOutput(0, "cueParser");
    if (ok) {
        std::unique_ptr<Toc> toc(buildTocFromCue("fuzz.cue", binFile().c_str(), records));
        // A sheet that parses may still not fit the small BIN; then there is no Toc to print or
        // check.
        if (toc) {
            std::ostringstream out;
            toc->print(out);
            toc->checkTracks();
        }
    }
    return 0;
}
