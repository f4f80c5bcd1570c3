// The registry of the objects behind GDI handles and their lifetimes: in use by device
// contexts, deleted when the last use ends.
#include "platform/mfc/gdi/internal/Objects.h"

#include <cstdlib>
#include <mutex>
#include <unordered_set>

namespace gdi
{

namespace
{
// Keeps the addresses of live objects in one set under one mutex, so a handle can be checked
// before it is followed. addUse and dropUse count the uses of an object; destroyObject deletes an
// unused one at once and only marks one in use, which the last dropUse then deletes. Stock objects
// are never deleted here. lookup takes no use, so its result holds only while nobody destroys the
// object.
std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}
std::unordered_set<const void*>& registry()
{
    static auto* r = new std::unordered_set<const void*>; // lives to the end of the process
    return *r;
}
} // namespace

Object* registerObject(Object* obj)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().insert(obj);
    return obj;
}

void unregisterObject(Object* obj)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    registry().erase(obj);
}

Object* lookup(const void* handle)
{
    if (!handle)
        return nullptr;
    std::lock_guard<std::mutex> lock(registryMutex());
    // Compares the address without following it, so the handle of a deleted object may be passed.
    return registry().count(handle) ? static_cast<Object*>(const_cast<void*>(handle)) : nullptr;
}

bool destroyObject(Object* obj)
{
    if (!obj || obj->stock)
        return obj != nullptr;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        if (obj->uses > 0) {
            obj->deletePending = true;
            return true;
        }
        registry().erase(obj);
    }
    // Deleted outside the lock: a destructor calling dropUse would otherwise lock the
    // non-recursive mutex a second time.
    delete obj;
    return true;
}

void addUse(Object* obj)
{
    if (!obj)
        return;
    std::lock_guard<std::mutex> lock(registryMutex());
    ++obj->uses;
}

void dropUse(Object* obj)
{
    if (!obj)
        return;
    bool free = false;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        if (obj->uses > 0)
            --obj->uses;
        if (obj->uses == 0 && obj->deletePending && !obj->stock) {
            registry().erase(obj);
            free = true;
        }
    }
    if (free)
        delete obj;
}

Bitmap::~Bitmap()
{
    // dibBits is released with free, so it has to come from malloc or its kin.
    if (dib)
        std::free(dibBits);
}

Dc::~Dc() = default;

} // namespace gdi
