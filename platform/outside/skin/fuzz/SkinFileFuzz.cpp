// Fuzz target: skin files. A file that is read has a skin section, and its style sheets have
// every colour name replaced.
#include "platform/outside/skin/SkinFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    skin::SkinFile f;
    std::string error;
    if (!skin::parseSkinFile(std::string_view(reinterpret_cast<const char*>(data), size), &f, &error)) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (f.sections.empty())
        std::abort();
    for (const skin::SkinSection& s : f.sections)
        if (s.styleSheet.find('@') != std::string::npos || f.section(s.name) == nullptr)
            std::abort();
    return 0;
}
