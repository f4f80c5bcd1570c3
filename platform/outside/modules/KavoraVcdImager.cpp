// The outside library KavoraVcdImager: its export, which turns the build's reports into
// the caller's registered message, sent on the calling thread through the window calls
// that the loading program hands over when it opens the library.
#include "platform/outside/VcdImager.h"
#include "platform/win/Module.h"

#include <cstddef>

namespace
{

UINT (*registerWindowMessage)(LPCSTR) = nullptr;
LRESULT (*sendMessage)(HWND, UINT, WPARAM, LPARAM) = nullptr;

} // namespace

extern "C" __attribute__((visibility("default"))) void SuiteModuleAttach(const SuiteModuleImports* imports)
{
    if (imports && imports->size >= offsetof(SuiteModuleImports, sendMessage) + sizeof imports->sendMessage) {
        registerWindowMessage = imports->registerWindowMessage;
        sendMessage = imports->sendMessage;
    }
}

extern "C" __attribute__((visibility("default"))) int vqVCDxBuild(
    HWND notifyWindow, const char* messageName, VcdImagerArgs* args, int* cancel)
{
    if (!notifyWindow || !messageName || !*messageName || !args)
        return VCDIMAGER_BAD_PARAMETERS;
    if (!registerWindowMessage || !sendMessage)
        return VCDIMAGER_CANNOT_RUN; // not opened through LoadLibrary: nowhere to report
    UINT message = registerWindowMessage(messageName);
    if (message == 0)
        return VCDIMAGER_BAD_PARAMETERS;
    return outside::BuildVcdImage(*args, cancel, [&](int kind, const void* data) {
        sendMessage(notifyWindow, message, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(data));
    });
}
