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

namespace {

std::once_flag g_once;
std::unique_ptr<aspi::Manager> g_manager; // destroyed when the library is unloaded
aspi::Manager::Notifier g_notifier = nullptr;

aspi::Manager& manager()
{
    std::call_once(g_once, [] {
        g_manager = aspi::createManagerFromEnvironment();
        g_manager->setNotifier(g_notifier);
    });
    return *g_manager;
}

} // namespace

#define ASPI_EXPORT extern "C" __attribute__((visibility("default")))

ASPI_EXPORT void SuiteModuleAttach(const SuiteModuleImports* imports)
{
    if (imports && imports->size >= sizeof(SuiteModuleImports)) {
        g_notifier = imports->setEvent;
        if (g_manager)
            g_manager->setNotifier(g_notifier);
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
