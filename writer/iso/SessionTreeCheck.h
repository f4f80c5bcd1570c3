#pragma once
// A session's directory trees walked from their records before libisofs imports them, read as
// libisofs reads them: the ISO 9660 tree (with Rock Ridge's relocated folders where they are
// linked), the Joliet and the ISO 9660:1999 trees. A folder reached twice (a loop, or one
// folder linked from two places), folders nested deeper than the limits, more entries than
// they allow, or records libisofs would read past their block refuse the session; libisofs,
// which follows folders by recursion, never sees such a tree.
#include "writer/iso/SessionImport.h"

#include <string>

namespace writer
{

// True when every tree of the session at `start` is within `limits`; otherwise false with the
// reason in `error`. The volume descriptors are read from start + 16 on.
bool checkSessionTrees(
    const BlockReader& reader, uint32_t start, const ImportLimits& limits, std::string* error);

} // namespace writer
