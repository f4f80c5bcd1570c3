/*
 * Loads the library afresh on each call and unloads it once the answer is taken, so no handle
 * outlives the call.
 */
#include "platform/outside/MjpgTools.h"

#include "platform/win/Module.h"

BOOL IsPlatformNT()
{
    return TRUE;
}

BOOL IsWindowsNT()
{
    HMODULE library = LoadLibrary("mjpgTools");
    if (!library)
        return IsPlatformNT();
    auto test = reinterpret_cast<BOOL (*)()>(GetProcAddress(library, "IsWindowsNT"));
    BOOL result = test ? test() : IsPlatformNT();
    FreeLibrary(library);
    return result;
}
