// The entry points of libwnaspi32.so, its version resource and its attachment to the
// host program's platform calls.
#include "platform/aspi/Config.h"
#include "platform/win/Module.h"
#include "platform/win/Version.h"

#include <memory>
#include <mutex>

SUITE_VERSION_RESOURCE("\\VarFileInfo\\Translation\0"
                       "040904B0\0"
                       "\\StringFileInfo\\040904B0\\CompanyName\0"
                       "Compact disc suite\0"
                       "\\StringFileInfo\\040904B0\\FileDescription\0"
                       "ASPI for Win32 interface on Linux SG_IO and simulated drives\0"
                       "\\StringFileInfo\\040904B0\\FileVersion\0"
                       "4.60\0"
                       "\\StringFileInfo\\040904B0\\ProductVersion\0"
                       "4.60\0");

namespace
{

// The manager lives from the first call after the library is loaded until the last
// FreeLibrary of it; the drives (and their image files) are released then.
std::mutex g_mutex;
std::unique_ptr<aspi::Manager> g_manager;
aspi::Manager::Notifier g_notifier = nullptr;
int g_attached = 0;

aspi::Manager& manager()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_manager) {
        g_manager = aspi::createManagerFromEnvironment();
        g_manager->setNotifier(g_notifier);
    }
    return *g_manager;
}

} // namespace

#define ASPI_EXPORT extern "C" __attribute__((visibility("default")))

ASPI_EXPORT void SuiteModuleAttach(const SuiteModuleImports* imports)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_attached;
    if (imports && imports->size >= sizeof(SuiteModuleImports)) {
        g_notifier = imports->setEvent;
        if (g_manager)
            g_manager->setNotifier(g_notifier);
    }
}

ASPI_EXPORT void SuiteModuleDetach()
{
    std::unique_ptr<aspi::Manager> last;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_attached > 0 && --g_attached == 0)
            last = std::move(g_manager);
    }
}

ASPI_EXPORT DWORD GetASPI32SupportInfo()
{
    return manager().supportInfo();
}

ASPI_EXPORT DWORD SendASPI32Command(LPSRB srb)
{
    return manager().send(srb);
}

ASPI_EXPORT BOOL GetASPI32Buffer(PASPI32BUFF buffer)
{
    return manager().getBuffer(buffer);
}

ASPI_EXPORT BOOL FreeASPI32Buffer(PASPI32BUFF buffer)
{
    return manager().freeBuffer(buffer);
}

ASPI_EXPORT BOOL TranslateASPI32Address(DWORD* path, DWORD* devNode)
{
    return manager().translateAddress(path, devNode);
}
