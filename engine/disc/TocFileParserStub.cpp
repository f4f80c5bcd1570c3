// Placeholder until the toc-file reader lands; replaced by TocFileParser.cpp.
#include "engine/disc/TocFileParser.h"

#include "engine/core/Log.h"

Toc* readTocFile(std::FILE*, const char* path)
{
    logMessage(logERR, "Toc::read", "Toc files are not supported yet: '%s'.", path ? path : "");
    return nullptr;
}
