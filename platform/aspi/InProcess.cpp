#include "platform/aspi/InProcess.h"

#include "platform/win/Module.h"
#include "platform/win/Sync.h"

#include <cstring>

namespace aspi
{

namespace
{

Manager* g_current = nullptr;

DWORD supportInfo()
{
    return g_current ? g_current->supportInfo() : SS_NO_ADAPTERS << 8;
}
DWORD send(LPSRB srb)
{
    return g_current ? g_current->send(srb) : SS_NO_ASPI;
}
BOOL getBuffer(PASPI32BUFF buffer)
{
    return g_current && g_current->getBuffer(buffer);
}
BOOL freeBuffer(PASPI32BUFF buffer)
{
    return g_current && g_current->freeBuffer(buffer);
}
BOOL translate(DWORD* path, DWORD* devNode)
{
    return g_current && g_current->translateAddress(path, devNode);
}

void* resolve(void*, const char* name)
{
    if (!std::strcmp(name, "GetASPI32SupportInfo"))
        return reinterpret_cast<void*>(&supportInfo);
    if (!std::strcmp(name, "SendASPI32Command"))
        return reinterpret_cast<void*>(&send);
    if (!std::strcmp(name, "GetASPI32Buffer"))
        return reinterpret_cast<void*>(&getBuffer);
    if (!std::strcmp(name, "FreeASPI32Buffer"))
        return reinterpret_cast<void*>(&freeBuffer);
    if (!std::strcmp(name, "TranslateASPI32Address"))
        return reinterpret_cast<void*>(&translate);
    return nullptr;
}

} // namespace

InProcessLibrary::InProcessLibrary(std::shared_ptr<Manager> manager, std::string name)
    : manager_(std::move(manager))
    , name_(std::move(name))
{
    manager_->setNotifier(&SetEvent);
    g_current = manager_.get();
    platform::registerBuiltinModule(name_, &resolve, nullptr);
}

InProcessLibrary::~InProcessLibrary()
{
    platform::unregisterBuiltinModule(name_);
    g_current = nullptr;
}

} // namespace aspi
