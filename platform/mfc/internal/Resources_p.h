#pragma once
// Inside the class library: the program's compiled resources (ResourceTables.h) as the Win32
// resource functions and the drawing side's loaders see them.
#include "platform/mfc/ResourceTables.h"
#include "platform/win/wintypes.h"

#include <cstddef>

namespace mfc_internal
{

// A resource name of the Win32 functions (a string, or an integer id in the low word).
mfc_res::ResName resName(LPCSTR name);
// The bytes of a bitmap (2), icon group (14, the .ico file) or cursor group (12, the .cur
// file) resource (core/Resources.cpp).
bool findResourceBytes(int type, LPCSTR name, const void** data, size_t* size);
// An icon or bitmap of the program's own resources (resources/Resources.cpp).
HICON loadIcon(LPCSTR name);
HBITMAP loadBitmap(LPCSTR name);

} // namespace mfc_internal
