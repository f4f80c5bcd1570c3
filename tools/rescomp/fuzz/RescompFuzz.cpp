// Fuzz target: the resource compiler on a script of outside bytes (written to a private file,
// since the compiler reads scripts by name).
#include "platform/win/windows.h"
#include "tools/rescomp/Rescomp.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace
{

char g_script[MAX_PATH];

void removeScript()
{
    DeleteFile(g_script);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool made = [] {
        char folder[MAX_PATH] = {};
        if (!GetTempPath(sizeof folder, folder) || !GetTempFileName(folder, "rc", 0, g_script))
            return false;
        std::atexit(removeScript);
        return true;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Resource files are read whole: devices and the system's files are no scripts' business.
    if (!made || text.find("/dev") != std::string::npos || text.find("/proc") != std::string::npos
        || text.find("/sys") != std::string::npos)
        return 0;
    std::FILE* f = std::fopen(g_script, "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    try {
        rescomp::compile(g_script, {});
    } catch (const std::runtime_error&) {
    }
    return 0;
}
