// The program's compiled resource tables: registered modules and the searches over them.
#include "platform/mfc/ResourceTables.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

namespace mfc_res
{
namespace
{

// Modules in order of registration, which is also search order: the first match wins. The pointers
// are not owned, so a module's tables must stay alive while it is registered.
struct Registry {
    std::mutex lock;
    std::vector<const Module*> modules;
};

// Built on first use, so modules can register during static initialization whatever the order of
// the source files.
Registry& registry()
{
    static Registry r;
    return r;
}

// Compares without regard to case. Strings of different length fail the first test when one ends,
// so checking a alone for the terminator is enough. The casts matter because tolower is undefined
// for negative char values.
bool sameText(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        if (tolower((unsigned char)*a) != tolower((unsigned char)*b))
            return false;
        if (!*a)
            return true;
    }
}

// Names match names and ids match ids; an entry with a name never answers a request by id.
bool matches(const ResName& have, const ResName& want)
{
    if (want.name)
        return have.name && sameText(have.name, want.name);
    return !have.name && have.id == want.id;
}

// Runs each on the modules until one returns a result. The lock is held meanwhile and std::mutex
// is not recursive, so each must not call back into the registry. The result points into the
// module's own table and outlives the lock, not the module.
template <typename T, typename F> const T* search(F each)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    for (const Module* m : r.modules) {
        if (const T* found = each(m))
            return found;
    }
    return nullptr;
}

} // namespace

void registerModule(const Module* module)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    r.modules.push_back(module);
}

void unregisterModule(const Module* module)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    // Removes repeated registrations of the module too; an unknown module changes nothing.
    r.modules.erase(std::remove(r.modules.begin(), r.modules.end(), module), r.modules.end());
}

const Dialog* findDialog(ResName name)
{
    return search<Dialog>([&](const Module* m) -> const Dialog* {
        for (int i = 0; i < m->dialogCount; ++i)
            if (matches(m->dialogs[i].name, name))
                return &m->dialogs[i];
        return nullptr;
    });
}

const Menu* findMenu(ResName name)
{
    return search<Menu>([&](const Module* m) -> const Menu* {
        for (int i = 0; i < m->menuCount; ++i)
            if (matches(m->menus[i].name, name))
                return &m->menus[i];
        return nullptr;
    });
}

const char* findString(uint32_t id)
{
    const StringEntry* e = search<StringEntry>([&](const Module* m) -> const StringEntry* {
        // Entries are sorted by id.
        const StringEntry* b = m->strings;
        const StringEntry* end = m->strings + m->stringCount;
        // lower_bound finds the first id not below the wanted one, so the id is compared again:
        // with ids 5 and 9, asking for 7 lands on 9 and is rejected, and the search moves to the
        // next module.
        const StringEntry* it
            = std::lower_bound(b, end, id, [](const StringEntry& s, uint32_t v) { return s.id < v; });
        return it != end && it->id == id ? it : nullptr;
    });
    return e ? e->text : nullptr;
}

const AccelTable* findAccelerators(ResName name)
{
    return search<AccelTable>([&](const Module* m) -> const AccelTable* {
        for (int i = 0; i < m->acceleratorCount; ++i)
            if (matches(m->accelerators[i].name, name))
                return &m->accelerators[i];
        return nullptr;
    });
}

const Blob* findBlob(ResName type, ResName name)
{
    return search<Blob>([&](const Module* m) -> const Blob* {
        for (int i = 0; i < m->blobCount; ++i)
            if (matches(m->blobs[i].type, type) && matches(m->blobs[i].name, name))
                return &m->blobs[i];
        return nullptr;
    });
}

const VersionInfo* findVersion(ResName name)
{
    return search<VersionInfo>([&](const Module* m) -> const VersionInfo* {
        // An empty request, id 0 with no name, accepts the first version entry found.
        for (int i = 0; i < m->versionCount; ++i)
            if (name.id == 0 && !name.name ? true : matches(m->versions[i].name, name))
                return &m->versions[i];
        return nullptr;
    });
}

// Writes up to max pointers to out and returns how many. Entries without text are skipped. The
// first module with a match ends the search, so entries from two modules are never mixed.
int findDlgInit(uint32_t dialogId, const DlgInitEntry** out, int max)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    int n = 0;
    for (const Module* m : r.modules) {
        for (int i = 0; i < m->dlgInitCount && n < max; ++i)
            if (m->dlgInit[i].dialogId == dialogId && m->dlgInit[i].text)
                out[n++] = &m->dlgInit[i];
        if (n)
            break;
    }
    return n;
}

} // namespace mfc_res
