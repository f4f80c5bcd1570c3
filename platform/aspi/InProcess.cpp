/*
 * Puts a set of std::function entry points behind plain C function addresses, which is what a
 * module lookup has to return. The constructors fill entries_, either with lambdas over a manager
 * or with the caller's own functions, and serve publishes them through g_current and registers
 * resolve under the library's name. A looked-up address is one of the forwarders here, which reads
 * g_current again at each call, so the object must outlive the use of its module.
 */
#include "platform/aspi/InProcess.h"

#include "platform/win/Module.h"
#include "platform/win/Sync.h"

#include <cstring>

namespace aspi
{

namespace
{

// Points into the living InProcessLibrary and owns nothing; null means that no library is being
// served.
const EntryPoints* g_current = nullptr;

DWORD supportInfo()
{
    // The status goes in the second byte and the adapter count in the lowest, so this answer reads
    // as no adapters with a count of 0.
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

// Tests the function object but returns the forwarder's address; null makes the name look absent
// from the module.
template <class F> void* entry(const F& f, void* address)
{
    return f ? address : nullptr;
}

void* resolve(void*, const char* name)
{
    const EntryPoints* e = g_current;
    // An empty exported predicate refuses nothing; a set one can hide a name even though its
    // function exists.
    if (!e || (e->exported && !e->exported(name)))
        return nullptr;
    if (!std::strcmp(name, "GetASPI32SupportInfo"))
        return entry(e->supportInfo, reinterpret_cast<void*>(&supportInfo));
    if (!std::strcmp(name, "SendASPI32Command"))
        return entry(e->send, reinterpret_cast<void*>(&send));
    if (!std::strcmp(name, "GetASPI32Buffer"))
        return entry(e->getBuffer, reinterpret_cast<void*>(&getBuffer));
    if (!std::strcmp(name, "FreeASPI32Buffer"))
        return entry(e->freeBuffer, reinterpret_cast<void*>(&freeBuffer));
    if (!std::strcmp(name, "TranslateASPI32Address"))
        return entry(e->translateAddress, reinterpret_cast<void*>(&translate));
    return nullptr;
}

} // namespace

InProcessLibrary::InProcessLibrary(std::shared_ptr<Manager> manager, std::string name)
    : manager_(std::move(manager))
    , name_(std::move(name))
{
    manager_->setNotifier(&SetEvent);
    // The lambdas hold a raw pointer, kept valid by manager_, which is declared before entries_
    // and so destroyed after it.
    Manager* m = manager_.get();
    entries_.supportInfo = [m] { return m->supportInfo(); };
    entries_.send = [m](LPSRB srb) { return m->send(srb); };
    entries_.getBuffer = [m](PASPI32BUFF buffer) { return m->getBuffer(buffer); };
    entries_.freeBuffer = [m](PASPI32BUFF buffer) { return m->freeBuffer(buffer); };
    entries_.translateAddress
        = [m](DWORD* path, DWORD* devNode) { return m->translateAddress(path, devNode); };
    serve();
}

InProcessLibrary::InProcessLibrary(EntryPoints entries, std::string name)
    : entries_(std::move(entries))
    , name_(std::move(name))
{
    serve();
}

void InProcessLibrary::serve()
{
    // Set before the registration, because resolve finds no names while g_current is null.
    g_current = &entries_;
    platform::registerBuiltinModule(name_, &resolve, nullptr);
}

InProcessLibrary::~InProcessLibrary()
{
    // The name goes first, then the pointer; a forwarder address still held by a caller afterwards
    // gives the answers for no library.
    platform::unregisterBuiltinModule(name_);
    g_current = nullptr;
}

} // namespace aspi
