#pragma once
// File lists in the shell's drop format: a DROPFILES header, then the names, each ended by a
// 0 character, and one more 0 ending the list. Dropped files and the clipboard's CF_HDROP
// carry such blocks in global memory.
#include "platform/win/GlobalMemory.h"
#include "platform/win/wintypes.h"

#include <string>
#include <vector>

struct DROPFILES {
    DWORD pFiles; // offset of the file list from the start of the block
    POINT pt; // drop point
    BOOL fNC; // the point is in the non-client area
    BOOL fWide; // names are 16-bit (UTF-16) characters
};
typedef DROPFILES* LPDROPFILES;

namespace platform
{

struct DropFileList {
    std::vector<std::string> names; // UTF-8
    POINT point {};
    bool nonClient = false;
};

// Reads the names of a block of `size` bytes, never past its end: a name the block cuts off is
// left out. Wide names are converted from UTF-16, narrow ones taken as they are. False when the
// header does not fit or the list starts outside the block.
bool ParseDropFiles(const void* data, size_t size, DropFileList& out);
// The same over a global memory block, bounded by GlobalSize.
bool ReadDropFiles(HGLOBAL block, DropFileList& out);
// A moveable, shared, zeroed block holding the names (UTF-8 in, UTF-16 in the block when
// `wide`). Null when memory runs out.
HGLOBAL MakeDropFiles(const std::vector<std::string>& names, POINT point = {}, bool wide = true);

} // namespace platform
