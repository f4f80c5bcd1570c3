#include "engine/disc/CueFileParser.h"

#include "engine/core/Log.h"
#include "engine/disc/Toc.h"

Toc* readCueFile(std::FILE*, const char*)
{
    return nullptr;
}
