#include "platform/outside/MjpgTools.h"

#include "platform/outside/OutsideLibrary.h"

BOOL IsPlatformNT()
{
    return TRUE;
}

BOOL IsWindowsNT()
{
    HMODULE library = LoadOutsideLibrary("mjpgTools");
    if (!library)
        return IsPlatformNT();
    auto test = reinterpret_cast<BOOL (*)()>(GetOutsideProcAddress(library, "IsWindowsNT"));
    BOOL result = test ? test() : IsPlatformNT();
    FreeOutsideLibrary(library);
    return result;
}
