#pragma once
// The NT-family test of the S/VCD burner: asked of the outside library mjpgTools when it
// is beside the program, else answered by the program's own test.
#include "platform/win/wintypes.h"

// TRUE on the NT family. Loads mjpgTools (libmjpgtools.so beside the program) and calls
// its export "IsWindowsNT"; without the library or the export, IsPlatformNT.
BOOL IsWindowsNT();
// The program's own test: the platform reports the NT family (always so here).
BOOL IsPlatformNT();
