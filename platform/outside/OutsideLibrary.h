#pragma once
// The outside libraries of the programs (the VideoCD imager, mjpgTools, the still maker)
// are shared objects beside the program, loaded by full path, never through a search.
#include "platform/win/wintypes.h"

#include <string>

// Folder of the running program, with a trailing '/'.
std::string OutsideProgramFolder();

// Full path of the outside library `name` ("KavoraVcdImager") in the program folder:
// "<folder>/lib<name>.so".
std::string OutsideLibraryPath(const char* name);

// Loads `name` from the program folder (OutsideLibraryPath); NULL when it is missing or
// cannot be loaded (unresolved symbols included).
HMODULE LoadOutsideLibrary(const char* name);
// An export of a loaded outside library, NULL when it has none of that name.
FARPROC GetOutsideProcAddress(HMODULE module, const char* exportName);
BOOL FreeOutsideLibrary(HMODULE module);
