// Fuzz target: the cue-sheet parser and the Toc built from what it accepts.
#include "engine/core/fuzz/QuietLog.h"
#include "engine/disc/CueFileParser.h"
#include "engine/disc/Toc.h"
#include "platform/win/windows.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

namespace
{

char g_bin[MAX_PATH];

void removeBin()
{
    DeleteFile(g_bin);
}

// A small BIN file of this process, made once in a new private file; empty when it cannot be.
const char* binFile()
{
    static const bool made = [] {
        char folder[MAX_PATH] = {};
        if (!GetTempPath(sizeof folder, folder) || !GetTempFileName(folder, "cue", 0, g_bin))
            return false;
        std::atexit(removeBin);
        std::FILE* f = std::fopen(g_bin, "wb");
        if (!f)
            return false;
        static const char zeros[2352] = {};
        for (int i = 0; i < 40; ++i)
            std::fwrite(zeros, 1, sizeof zeros, f);
        return std::fclose(f) == 0;
    }();
    return made ? g_bin : "";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietLog quiet;
    captureOutput(1, nullptr);
    std::vector<CueTrackRecord> records;
    CueSheetHead head;
    bool ok = parseCueSheet(reinterpret_cast<const char*>(data), size, "fuzz.cue", &records, &head);
    captureOutput(0, "cueParser");
    findCueBinFile("/fuzz/fuzz.cue", head.dataFile);
    if (ok && *binFile()) {
        std::unique_ptr<Toc> toc(buildTocFromCue("fuzz.cue", binFile(), records, &head));
        if (toc) {
            std::ostringstream out;
            toc->print(out);
            toc->checkTracks();
        }
    }
    return 0;
}
