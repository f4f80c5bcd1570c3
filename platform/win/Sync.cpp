/*
 * Implements Windows-style events, semaphores and mutexes and the waits on them. Each object says
 * whether a thread may pass (signalled) and what passing changes (acquire), and waitForObjects
 * does both under the single kernelMutex, so no other thread gets in between. A call that frees an
 * object changes its state and then wakes the waiters, which test again for themselves. Names map
 * to objects through weak pointers, and a lock file shows a named mutex to other processes.
 */
#include "platform/win/Sync.h"

#include "platform/win/Error.h"
#include "platform/win/internal/Kernel.h"
#include "platform/win/internal/Wait.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

using namespace winkernel;

namespace
{

struct EventObject : KernelObject {
    bool manualReset = false;
    bool state = false;
    bool signalled(DWORD) const override { return state; }
    // Passing an auto-reset event clears it, so one SetEvent lets a single waiter through. A
    // manual-reset event stays set for everyone until ResetEvent. The result tells whether the
    // object was abandoned, which an event cannot be.
    bool acquire(ThreadState&) override
    {
        if (!manualReset)
            state = false;
        return false;
    }
};

struct SemaphoreObject : KernelObject {
    LONG count = 0;
    LONG maximum = 1;
    bool signalled(DWORD) const override { return count > 0; }
    bool acquire(ThreadState&) override
    {
        --count;
        return false;
    }
};

// The owner may take the mutex again: recursion counts the takes that ReleaseMutex has still to
// undo. Taken twice, it stands at 2 and becomes free at the second release.
struct MutexObject : KernelObject {
    ~MutexObject() override
    {
        if (presenceFd >= 0)
            close(presenceFd);
    }
    int presenceFd = -1; // a named mutex's lock file, held while the mutex exists here
    DWORD owner = 0;
    DWORD recursion = 0;
    bool abandoned = false;
    bool signalled(DWORD tid) const override { return owner == 0 || owner == tid; }
    bool acquire(ThreadState& self) override
    {
        if (owner != self.id) {
            owner = self.id;
            self.ownedMutexes.push_back(weak_from_this());
        }
        ++recursion;
        // The first thread to take the mutex after abandon gets the flag and clears it, so later
        // waits no longer report WAIT_ABANDONED.
        bool was = abandoned;
        abandoned = false;
        return was;
    }
    void abandon() override
    {
        owner = 0;
        recursion = 0;
        abandoned = true;
        wakeWaiters();
    }
};

// Named objects of the process.
std::unordered_map<std::string, std::weak_ptr<KernelObject>>& names()
{
    static auto* table = new std::unordered_map<std::string, std::weak_ptr<KernelObject>>;
    return *table;
}

template <class T> std::shared_ptr<T> objectOf(HANDLE handle)
{
    auto object = std::dynamic_pointer_cast<T>(lookupHandleLocked(handle));
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

// Creates an object or, for a name already in use, opens the existing one.
template <class T, class Init> HANDLE createNamed(LPCSTR name, Init init)
{
    ObjectPtr object;
    bool existed = false;
    {
        // Lookup, creation and entry in the table share one lock, so two threads creating the same
        // name get one object. init runs just for a fresh object; an existing one keeps its own
        // settings. A null or empty name is not entered.
        std::lock_guard<std::mutex> lk(kernelMutex());
        if (name && *name) {
            auto it = names().find(name);
            if (it != names().end())
                object = it->second.lock();
            if (object) {
                if (!std::dynamic_pointer_cast<T>(object)) {
                    SetLastError(ERROR_INVALID_HANDLE); // the name belongs to another kind
                    return nullptr;
                }
                existed = true;
            }
        }
        // Also reached when the name is in the table but its object is gone; the dead entry is
        // then overwritten.
        if (!object) {
            auto fresh = std::make_shared<T>();
            init(*fresh);
            fresh->name = name ? name : "";
            if (name && *name)
                names()[name] = fresh;
            object = fresh;
        }
    }
    HANDLE handle = insertHandle(object);
    // Set on success too: this clears an older ERROR_ALREADY_EXISTS, which CreateMutex reads right
    // afterwards to decide on initial ownership.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

} // namespace

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    return createNamed<EventObject>(name, [&](EventObject& e) {
        e.manualReset = manualReset != 0;
        e.state = initialState != 0;
    });
}

HANDLE OpenEvent(DWORD, BOOL, LPCSTR name)
{
    ObjectPtr object;
    {
        std::lock_guard<std::mutex> lk(kernelMutex());
        if (name) {
            auto it = names().find(name);
            if (it != names().end())
                object = it->second.lock();
        }
    }
    if (!std::dynamic_pointer_cast<EventObject>(object)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return insertHandle(object);
}

BOOL SetEvent(HANDLE event)
{
    std::lock_guard<std::mutex> lk(kernelMutex());
    auto e = objectOf<EventObject>(event);
    if (!e)
        return FALSE;
    e->state = true;
    e->wakeWaiters();
    return TRUE;
}

BOOL ResetEvent(HANDLE event)
{
    std::lock_guard<std::mutex> lk(kernelMutex());
    auto e = objectOf<EventObject>(event);
    if (!e)
        return FALSE;
    e->state = false;
    return TRUE;
}

HANDLE CreateSemaphore(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCSTR name)
{
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return createNamed<SemaphoreObject>(name, [&](SemaphoreObject& s) {
        s.count = initialCount;
        s.maximum = maximumCount;
    });
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount)
{
    std::lock_guard<std::mutex> lk(kernelMutex());
    auto s = objectOf<SemaphoreObject>(semaphore);
    if (!s)
        return FALSE;
    // With count 3 and maximum 5, releasing 3 exceeds the 2 that fit, so nothing is released.
    // Subtracting keeps the test free of overflow, as count lies between 0 and maximum.
    if (releaseCount <= 0 || releaseCount > s->maximum - s->count) {
        SetLastError(ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    if (previousCount)
        *previousCount = s->count;
    s->count += releaseCount;
    s->wakeWaiters();
    return TRUE;
}

namespace
{

// Named mutexes are seen by the user's other processes through a lock file named after the
// mutex in a folder only the user may enter: the first process holds the lock for as long
// as its mutex exists, and a later one finds it taken.
int holdPresence(const std::string& name, bool& heldElsewhere)
{
    heldElsewhere = false;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    std::string dir = std::string(runtime && *runtime == '/' ? runtime : "/tmp") + "/cdsuite-mutexes-"
        + std::to_string(getuid());
    struct stat st {
    };
    // An existing folder is accepted if it is a real directory (lstat does not follow a link),
    // belongs to this user and is closed to others: mode 0755 leaves 055 and is refused. On
    // failure heldElsewhere stays false, so CreateMutex goes on with a mutex known to this process
    // alone.
    if ((mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) || lstat(dir.c_str(), &st) != 0
        || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077))
        return -1;
    // The name in hexadecimal: any bytes make a safe file name.
    static const char digits[] = "0123456789abcdef";
    std::string file = dir + "/";
    // The name "Ab" becomes 4162.lock. At most 100 bytes give 205 characters, below the usual
    // limit of 255.
    for (unsigned char c : name.substr(0, 100)) {
        file += digits[c >> 4];
        file += digits[c & 15];
    }
    // O_CLOEXEC keeps a program started from this process from inheriting the descriptor and
    // holding the lock after the mutex is gone.
    int fd = open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    // The system drops the lock when the descriptor closes, even after a crash, so a file left
    // behind does not count as held.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        heldElsewhere = errno == EWOULDBLOCK;
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name)
{
    ThreadState& self = current();
    bool elsewhere = false;
    // The callback runs just for a new mutex. If another process holds the lock, a local mutex is
    // still made and its handle returned, with presenceFd at -1.
    HANDLE handle = createNamed<MutexObject>(name, [&](MutexObject& m) {
        if (name && *name)
            m.presenceFd = holdPresence(name, elsewhere);
    });
    if (handle && elsewhere)
        SetLastError(ERROR_ALREADY_EXISTS); // another process of the user has it
    // Just the creator becomes the owner; if the mutex existed here or elsewhere, the caller gets
    // a handle without ownership.
    if (handle && initialOwner && GetLastError() != ERROR_ALREADY_EXISTS) {
        std::lock_guard<std::mutex> lk(kernelMutex());
        if (auto m = std::dynamic_pointer_cast<MutexObject>(lookupHandleLocked(handle)))
            m->acquire(self);
    }
    return handle;
}

BOOL ReleaseMutex(HANDLE mutex)
{
    ThreadState& self = current();
    std::lock_guard<std::mutex> lk(kernelMutex());
    auto m = objectOf<MutexObject>(mutex);
    if (!m)
        return FALSE;
    if (m->owner != self.id) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--m->recursion == 0) {
        m->owner = 0;
        auto& owned = self.ownedMutexes;
        owned.erase(std::remove_if(owned.begin(), owned.end(),
                        [&](const std::weak_ptr<KernelObject>& w) { return w.lock() == m; }),
            owned.end());
        m->wakeWaiters();
    }
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return waitForObjects(1, &handle, false, milliseconds, nullptr);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    return waitForObjects(count, handles, waitAll != 0, milliseconds, nullptr);
}

BOOL CloseHandle(HANDLE handle)
{
    intptr_t value = reinterpret_cast<intptr_t>(handle);
    if (value == -1 || value == -2) // the pseudo handles of the process and the thread
        return TRUE;
    if (!eraseHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL DuplicateHandle(HANDLE, HANDLE source, HANDLE, HANDLE* target, DWORD, BOOL, DWORD options)
{
    ObjectPtr object = lookupHandle(source);
    if (!object || !target) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *target = insertHandle(object);
    if (options & DUPLICATE_CLOSE_SOURCE)
        eraseHandle(source);
    return TRUE;
}

namespace winkernel
{

// Registers the thread with each object, then tests and sleeps in turn until something passes.
// extra is a further condition tested after the objects; wakeAt can end a sleep before the
// deadline so that everything is tested again.
DWORD waitForObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds,
    const std::function<bool(ThreadState&)>& extra, const std::function<uint64_t(ThreadState&)>& wakeAt)
{
    ThreadState& self = current();
    Lock lk(kernelMutex());
    // These pointers keep the objects alive through the wait even if their handles are closed. A
    // bad handle returns before any registration, so there is nothing to undo.
    std::vector<ObjectPtr> objects(count);
    for (DWORD i = 0; i < count; ++i) {
        objects[i] = lookupHandleLocked(handles[i]);
        if (!objects[i]) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    }
    uint64_t deadline = deadlineAfter(milliseconds);
    for (auto& o : objects)
        o->waiters.push_back(&self);
    DWORD result = WAIT_TIMEOUT;
    for (;;) {
        // Without the count test an empty list would satisfy all_of and end the wait at once.
        // Nothing is acquired until all objects are signalled, so a wait that times out has taken
        // none.
        if (waitAll && count > 0) {
            bool all = std::all_of(
                objects.begin(), objects.end(), [&](const ObjectPtr& o) { return o->signalled(self.id); });
            if (all) {
                bool abandoned = false;
                for (auto& o : objects)
                    abandoned |= o->acquire(self);
                result = abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
                break;
            }
        } else {
            bool got = false;
            for (DWORD i = 0; i < count; ++i) {
                if (objects[i]->signalled(self.id)) {
                    // The lowest signalled index wins and just that object is acquired. Index 2
                    // gives 2, or 0x82 for an abandoned mutex.
                    result = (objects[i]->acquire(self) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
                    got = true;
                    break;
                }
            }
            if (got)
                break;
        }
        if (extra && extra(self)) {
            result = WAIT_OBJECT_0 + count;
            break;
        }
        // Tested after the objects, so a wait whose time is already up still takes one that is
        // ready.
        if (nowMs() >= deadline) {
            result = WAIT_TIMEOUT;
            break;
        }
        waitLocked(lk, self, wakeAt ? std::min(deadline, wakeAt(self)) : deadline);
    }
    for (auto& o : objects) {
        auto& w = o->waiters;
        w.erase(std::find(w.begin(), w.end(), &self));
    }
    return result;
}

} // namespace winkernel
