// The shell folders: the desktop with its locations and the file-system folders below them,
// their item enumerators, and the shell's allocator.
#include "platform/mfc/internal/ShellNamespace_p.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/vfs.h>

// A Folder holds nothing but an absolute path, empty for the desktop, and its methods that work on
// item lists resolve them to paths through pathOf() before asking the file system. Callers start
// at SHGetDesktopFolder(), list items with EnumObjects() and go down with BindToObject(), which
// makes a new, independent Folder. Reference-counted objects start with one reference that belongs
// to the caller, and item lists handed out are copies for the caller to free. The free functions
// that read folders also serve the folder tree.
const IID IID_IUnknown = { 0x00000000, 0x0000, 0x0000, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };
const IID IID_IMalloc = { 0x00000002, 0x0000, 0x0000, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };
const IID IID_IEnumIDList = { 0x000214F2, 0x0000, 0x0000, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };
const IID IID_IShellFolder = { 0x000214E6, 0x0000, 0x0000, { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 } };

namespace mfc_internal
{

namespace
{

// Reference counting for the objects below.
template <class Interface> class Counted : public Interface
{
public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        // The result of the decrement is tested, not refs_ read a second time, so that with
        // several threads just one of them sees zero and deletes.
        ULONG n = --refs_;
        if (n == 0)
            delete this;
        return n;
    }
    HRESULT QueryInterface(REFIID riid, void** out) override
    {
        if (!out)
            return E_INVALIDARG;
        if (riid == IID_IUnknown || riid == ownId()) {
            AddRef();
            *out = static_cast<Interface*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

private:
    // Any interface other than IShellFolder is taken for IEnumIDList, so a third kind of object
    // needs its own branch here.
    static const IID& ownId()
    {
        if constexpr (std::is_same_v<Interface, IShellFolder>)
            return IID_IShellFolder;
        else
            return IID_IEnumIDList;
    }
    std::atomic<ULONG> refs_ { 1 };
};

class Allocator : public IMalloc
{
public:
    HRESULT QueryInterface(REFIID riid, void** out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = riid == IID_IUnknown || riid == IID_IMalloc ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    // SHGetMalloc() hands out one static object, so the count is constant and Release() must not
    // delete.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // Plain malloc, so that text allocated by textResult() can be released through Free().
    void* Alloc(size_t bytes) override { return malloc(bytes); }
    void* Realloc(void* p, size_t bytes) override { return realloc(p, bytes); }
    void Free(void* p) override { free(p); }
    size_t GetSize(void*) override { return (size_t)-1; }
    // For IMalloc, -1 means that the allocator cannot tell.
    int DidAlloc(void*) override { return -1; }
    void HeapMinimize() override { }
};

bool isFolderPath(const std::string& path)
{
    struct stat st;
    // stat() follows links: a link to a directory counts as a folder, a dangling link does not.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFolderEntry(const std::string& folder, const dirent* e)
{
    if (e->d_type == DT_DIR)
        return true;
    // The type from readdir() saves a stat() per entry. Only links, and entries whose file system
    // reports no type, need the slower look.
    if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN)
        return false;
    return isFolderPath(folder + "/" + e->d_name);
}

// A list of items handed out one by one.
class ItemList : public Counted<IEnumIDList>
{
public:
    // Takes ownership of the lists; the destructor frees them.
    explicit ItemList(std::vector<LPITEMIDLIST> items)
        : items_(std::move(items))
    {
    }
    ~ItemList() override
    {
        for (LPITEMIDLIST i : items_)
            ILFree(i);
    }
    HRESULT Next(ULONG count, LPITEMIDLIST* out, ULONG* fetched) override
    {
        if (!out || (count > 1 && !fetched))
            return E_INVALIDARG;
        ULONG n = 0;
        // With 5 items and a count of 3, successive calls give 3 items with S_OK, 2 with S_FALSE,
        // then 0 with S_FALSE. Clones go out because items_ must stay whole for Reset() and
        // Clone().
        while (n < count && next_ < items_.size())
            out[n++] = ILClone(items_[next_++]);
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        next_ = std::min(items_.size(), next_ + count);
        return next_ < items_.size() ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        next_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumIDList** out) override
    {
        if (!out)
            return E_INVALIDARG;
        std::vector<LPITEMIDLIST> copy;
        for (LPITEMIDLIST i : items_)
            copy.push_back(ILClone(i));
        auto* c = new ItemList(std::move(copy));
        // The copy goes on from the same position, and from then on the two move independently.
        c->next_ = next_;
        *out = c;
        return S_OK;
    }

private:
    std::vector<LPITEMIDLIST> items_;
    size_t next_ = 0;
};

HRESULT textResult(const std::string& text, STRRET* name)
{
    // Strictly smaller, so that the terminating zero fits: a buffer of n bytes takes at most n - 1
    // characters.
    if (text.size() < sizeof name->cStr) {
        name->uType = STRRET_CSTR;
        memcpy(name->cStr, text.c_str(), text.size() + 1);
        return S_OK;
    }
    // Despite the name of the type, the text is a char string, not a wide one. The block passes to
    // the caller, who has to free it.
    name->uType = STRRET_WSTR;
    name->pOleStr = static_cast<char*>(malloc(text.size() + 1));
    if (!name->pOleStr)
        return E_OUTOFMEMORY;
    memcpy(name->pOleStr, text.c_str(), text.size() + 1);
    return S_OK;
}

// A folder of the namespace: the desktop (an empty path) or a file-system folder.
class Folder : public Counted<IShellFolder>
{
public:
    explicit Folder(std::string path)
        : path_(std::move(path))
    {
    }

    HRESULT ParseDisplayName(
        HWND, void*, LPSTR name, ULONG* eaten, LPITEMIDLIST* out, ULONG* attributes) override
    {
        if (!name || !out)
            return E_INVALIDARG;
        *out = nullptr;
        std::string full = name;
        // The desktop has no path to put in front of a relative name, so it takes absolute ones
        // only.
        if (full.empty() || (full[0] != '/' && path_.empty()))
            return E_INVALIDARG;
        if (full[0] != '/')
            full = joinPath(path_, full);
        LPITEMIDLIST absolute = ILCreateFromPath(full.c_str());
        if (!absolute)
            return E_FAIL;
        // Relative to this folder: the desktop takes the whole list, a folder the items after
        // its own path's.
        LPITEMIDLIST relative = absolute;
        if (!path_.empty()) {
            LPITEMIDLIST mine = ILCreateFromPath(path_.c_str());
            // ILGetSize() includes the 2-byte terminator, and skip covers just the items. If this
            // folder's list has 40 bytes, skip is 38: the absolute list needs at least 40 bytes,
            // must match in the first 38, and the relative part starts at byte 38.
            UINT skip = mine ? ILGetSize(mine) - 2 : 0;
            bool prefix = mine && ILGetSize(absolute) >= skip + 2 && memcmp(mine, absolute, skip) == 0;
            ILFree(mine);
            if (!prefix) {
                ILFree(absolute);
                return E_INVALIDARG;
            }
            // Each item begins with its own size, so a list can be read from any item boundary. It
            // is cloned because a pointer into the middle of a block cannot be freed.
            relative = ILClone(reinterpret_cast<LPCITEMIDLIST>(reinterpret_cast<BYTE*>(absolute) + skip));
            ILFree(absolute);
        }
        if (eaten)
            *eaten = (ULONG)strlen(name);
        // The attributes are in and out: the bits set on entry are those asked for, and zero skips
        // the work.
        if (attributes && *attributes)
            GetAttributesOf(
                1, const_cast<LPCITEMIDLIST*>(reinterpret_cast<LPITEMIDLIST*>(&relative)), attributes);
        *out = relative;
        return relative ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT EnumObjects(HWND, DWORD flags, IEnumIDList** out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        std::vector<LPITEMIDLIST> items;
        if (path_.empty()) {
            // The locations count as folders, so a request for files alone gets an empty
            // enumerator here.
            if (flags & SHCONTF_FOLDERS)
                for (const DesktopLocation& l : desktopLocations())
                    items.push_back(makeLocationItem(l));
        } else {
            std::vector<FolderEntry> entries;
            if (!listFolder(path_, flags, entries))
                return E_FAIL;
            for (const FolderEntry& e : entries)
                items.push_back(makeNameItem(e.name));
        }
        // An item that could not be made is left out rather than passed on as a null.
        items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
        *out = new ItemList(std::move(items));
        return S_OK;
    }

    HRESULT BindToObject(LPCITEMIDLIST idList, void*, REFIID riid, void** out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        if (!(riid == IID_IShellFolder))
            return E_NOINTERFACE;
        std::string path;
        // An empty path, meaning the desktop itself, is refused, and so are files and folders that
        // no longer exist.
        if (!pathOf(idList, path) || path.empty() || !isFolderPath(path))
            return E_FAIL;
        *out = static_cast<IShellFolder*>(new Folder(path));
        return S_OK;
    }

    HRESULT BindToStorage(LPCITEMIDLIST, void*, REFIID, void** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }

    // Folders come before files, and locations on the desktop keep the order of
    // desktopLocations(). The rest is compared without regard to case, then by bytes, so that
    // "Docs" and "docs" do not count as equal. listFolder() sorts names by the same two steps.
    HRESULT CompareIDs(LPARAM, LPCITEMIDLIST a, LPCITEMIDLIST b) override
    {
        IdListTarget ta, tb;
        std::string pa, pb;
        if (!pathOf(a, pa, &ta) || !pathOf(b, pb, &tb))
            return E_INVALIDARG;
        int r = 0;
        bool fa = isFolderPath(pa), fb = isFolderPath(pb);
        if (fa != fb)
            r = fa ? -1 : 1;
        else if (path_.empty() && ta.isLocation && tb.isLocation && pa != pb)
            r = locationRank(pa) < locationRank(pb) ? -1 : 1;
        else if ((r = strcasecmp(pa.c_str(), pb.c_str())) == 0)
            r = strcmp(pa.c_str(), pb.c_str());
        // The sign travels in the low 16 bits: -1 becomes 0xFFFF and the result 0x0000FFFF, which
        // is still a success code. The caller has to read the low word as a signed short.
        return MAKE_HRESULT(0, 0, (USHORT)(short)(r < 0 ? -1 : r > 0 ? 1 : 0));
    }

    HRESULT CreateViewObject(HWND, REFIID, void** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }

    HRESULT GetAttributesOf(UINT count, LPCITEMIDLIST* idLists, ULONG* attributes) override
    {
        if (!attributes || (count && !idLists))
            return E_INVALIDARG;
        // Only attributes shared by all the items survive: a folder and a plain file together keep
        // SFGAO_FILESYSTEM but lose SFGAO_FOLDER. With a count of 0 the caller's mask comes back
        // unchanged.
        ULONG all = 0xFFFFFFFF;
        for (UINT i = 0; i < count; ++i) {
            std::string path;
            IdListTarget t;
            if (!pathOf(idLists[i], path, &t))
                return E_INVALIDARG;
            struct stat st, lst;
            ULONG a = SFGAO_FILESYSTEM;
            if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                a |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR;
                // Costly: only when asked.
                if ((*attributes & SFGAO_HASSUBFOLDER) && folderHasSubFolders(path))
                    a |= SFGAO_HASSUBFOLDER;
            }
            // lstat() looks at the link itself, so a link to a folder carries both SFGAO_FOLDER
            // and SFGAO_LINK.
            if (lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode))
                a |= SFGAO_LINK;
            std::string name = path.substr(path.find_last_of('/') + 1);
            // The path "/" leaves an empty name, hence the test. A location is not marked hidden,
            // even if its folder's name begins with a dot.
            if (!t.isLocation && !name.empty() && name[0] == '.')
                a |= SFGAO_HIDDEN;
            all &= a;
        }
        *attributes &= all;
        return S_OK;
    }

    HRESULT GetUIObjectOf(HWND, UINT, LPCITEMIDLIST*, REFIID, UINT*, void** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }

    HRESULT GetDisplayNameOf(LPCITEMIDLIST idList, DWORD flags, STRRET* name) override
    {
        if (!name)
            return E_INVALIDARG;
        std::string path;
        IdListTarget t;
        if (!pathOf(idList, path, &t))
            return E_INVALIDARG;
        if (path.empty()) // the desktop itself
            return textResult((flags & SHGDN_FORPARSING) ? "" : "Desktop", name);
        // For /srv/a.txt this gives the whole path, or a.txt with SHGDN_INFOLDER. A location gives
        // its whole path either way, because ParseDisplayName() on the desktop accepts only
        // absolute names.
        if (flags & SHGDN_FORPARSING) {
            // In-folder parsing names are the file names; otherwise the whole path.
            if ((flags & SHGDN_INFOLDER) && !t.isLocation)
                return textResult(path.substr(path.find_last_of('/') + 1), name);
            return textResult(path, name);
        }
        if (t.isLocation)
            return textResult(t.location.name, name);
        // Cutting "/" after its last slash would leave nothing to show.
        return textResult(path == "/" ? "/" : path.substr(path.find_last_of('/') + 1), name);
    }

    HRESULT SetNameOf(HWND, LPCITEMIDLIST, LPCSTR, DWORD, LPITEMIDLIST* out) override
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }

private:
    // The path of a list relative to this folder.
    bool pathOf(LPCITEMIDLIST idList, std::string& path, IdListTarget* target = nullptr)
    {
        IdListTarget t;
        bool ok;
        if (path_.empty()) {
            ok = resolveIdList(idList, t);
        } else {
            // Resolve below a stand-in location for this folder.
            LPITEMIDLIST base = makeLocationItem({ "", path_, "" });
            LPITEMIDLIST full = base ? ILCombine(base, idList) : nullptr;
            ok = full && resolveIdList(full, t);
            ILFree(base);
            ILFree(full);
            // The base item is a location only to anchor the path. Left set, the flag could make
            // an item of an ordinary folder be named and ranked like a desktop location.
            t.isLocation = false;
        }
        // Filled in on failure too, so callers must check the result before they use the path.
        path = t.path;
        if (target)
            *target = t;
        return ok;
    }

    static size_t locationRank(const std::string& path)
    {
        std::vector<DesktopLocation> l = desktopLocations();
        for (size_t i = 0; i < l.size(); ++i)
            if (l[i].path == path)
                return i;
        // A path that is not a location ranks after all that are.
        return l.size();
    }

    std::string path_;
};

// File systems on which folderHasSubFolders() answers true without reading the folder. The casts
// make the two large values explicit, since they do not fit a 32-bit long.
constexpr long kSlowFileSystems[] = {
    0x9fa0, // proc
    0x62656572, // sysfs
    0x6969, // NFS
    0x517B, // SMB
    (long)0xFF534D42, // CIFS
    (long)0xFE534D42, // SMB2
    0x65735546, // FUSE
    0x0187, // autofs
    0x564c, // NCP
    0x73757245, // Coda
};

} // namespace

std::string joinPath(const std::string& folder, const std::string& name)
{
    // "/" and "usr" give "/usr", not "//usr", which would fail the plain string comparisons made
    // on paths.
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool listFolder(const std::string& path, DWORD flags, std::vector<FolderEntry>& entries)
{
    // Emptied first, so a folder that cannot be opened leaves no old entries behind.
    entries.clear();
    DIR* d = opendir(path.c_str());
    if (!d)
        return false;
    while (dirent* e = readdir(d)) {
        // Copied, because the next readdir() may overwrite the entry.
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        if (name[0] == '.' && !(flags & SHCONTF_INCLUDEHIDDEN))
            continue;
        bool folder = isFolderEntry(path, e);
        // An entry is kept only if the flag for its kind is set; with neither flag the list is
        // empty and the call still succeeds.
        if (folder ? (flags & SHCONTF_FOLDERS) : (flags & SHCONTF_NONFOLDERS))
            entries.push_back({ name, folder });
    }
    closedir(d);
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        if (a.folder != b.folder)
            return a.folder;
        int r = strcasecmp(a.name.c_str(), b.name.c_str());
        return r ? r < 0 : a.name < b.name;
    });
    return true;
}

// Compares the device and inode of the path with those of each folder above it. If /a/b/up links
// to /a, the walk goes over /a/b to /a, finds the same inode and returns true. The path must be
// absolute and without a trailing slash: each step cuts at the last slash, and "/a/" would meet
// itself as its own parent.
bool isLinkLoop(const std::string& path)
{
    struct stat self;
    if (stat(path.c_str(), &self) != 0)
        return false;
    std::string p = path;
    while (p.size() > 1) {
        size_t slash = p.find_last_of('/');
        p = slash == 0 ? "/" : p.substr(0, slash);
        struct stat up;
        if (stat(p.c_str(), &up) == 0 && up.st_dev == self.st_dev && up.st_ino == self.st_ino)
            return true;
    }
    return false;
}

bool folderHasSubFolders(const std::string& path)
{
    struct statfs fs;
    // Asked before anything else, since reading a folder on these file systems can take long. True
    // here means only that there may be sub-folders.
    if (statfs(path.c_str(), &fs) == 0)
        for (long slow : kSlowFileSystems)
            if ((long)fs.f_type == slow)
                return true;
    // A folder that links back to one above it counts as childless, or the tree could be expanded
    // without end.
    if (isLinkLoop(path))
        return false;
    DIR* d = opendir(path.c_str());
    if (!d)
        return false;
    bool found = false;
    while (dirent* e = readdir(d)) {
        // Skips just "." and ".."; a name such as ".x" passes, so hidden folders count too.
        if (e->d_name[0] == '.' && (!e->d_name[1] || (e->d_name[1] == '.' && !e->d_name[2])))
            continue;
        if (isFolderEntry(path, e)) {
            found = true;
            break;
        }
    }
    closedir(d);
    return found;
}

} // namespace mfc_internal

using namespace mfc_internal;

HRESULT SHGetDesktopFolder(IShellFolder** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = new Folder(std::string());
    return S_OK;
}

HRESULT SHGetMalloc(IMalloc** out)
{
    // Every caller shares this one object, which lives until the program ends.
    static Allocator allocator;
    if (!out)
        return E_INVALIDARG;
    *out = &allocator;
    return S_OK;
}
