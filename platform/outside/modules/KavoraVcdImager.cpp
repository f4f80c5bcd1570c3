// The outside library KavoraVcdImager: its one export, which turns the build's reports
// into the caller's registered message, sent on the calling thread.
#include "platform/outside/VcdImager.h"
#include "platform/win/windows.h"

extern "C" __attribute__((visibility("default"))) int vqVCDxBuild(
    HWND notifyWindow, const char* messageName, VcdImagerArgs* args, int* cancel)
{
    if (!notifyWindow || !messageName || !*messageName || !args)
        return VCDIMAGER_BAD_PARAMETERS;
    UINT message = RegisterWindowMessage(messageName);
    if (message == 0)
        return VCDIMAGER_BAD_PARAMETERS;
    return outside::BuildVcdImage(*args, cancel, [&](int kind, const void* data) {
        SendMessage(notifyWindow, message, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(data));
    });
}
