// Item identifier lists: byte-count items over paths, the shell's allocator, and the path of
// a list. An item is [count:2][kind:1][payload]: kind 'L' a desktop location (name, path and
// icon separated by NUL bytes), kind 'N' a name inside the folder before it.
#include "platform/mfc/internal/ShellNamespace_p.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <sys/stat.h>

namespace mfc_internal
{

namespace
{

// Builds, walks, joins and resolves item identifier lists held as packed bytes. A list is a run of
// items ended by a zero count, and each count covers its own header, so adding it to the item's
// address gives the next one. ILCreateFromPath turns a path into one location item followed by
// name items, and resolveIdList replays them into a path. Lists come from the malloc family and
// belong to the caller, who releases them with ILFree.
constexpr char kLocation = 'L';
constexpr char kName = 'N';
constexpr size_t kHeader = 3;

// Copied out with memcpy because items have odd lengths, so a count may sit at an unaligned
// address.
USHORT countOf(const BYTE* p)
{
    USHORT cb;
    memcpy(&cb, p, sizeof cb);
    return cb;
}

// Returns a complete one-item list: payload "ab" gives count 5 in a 7-byte block, whose last two
// zero bytes from calloc are the terminator. A payload over 65532 bytes would overflow the 16-bit
// count and gives null.
LPITEMIDLIST makeItem(char kind, const std::string& payload)
{
    size_t bytes = kHeader + payload.size();
    if (bytes > std::numeric_limits<USHORT>::max())
        return nullptr;
    auto* p = static_cast<BYTE*>(calloc(1, bytes + 2));
    if (!p)
        return nullptr;
    USHORT cb = (USHORT)bytes;
    memcpy(p, &cb, sizeof cb);
    p[2] = (BYTE)kind;
    memcpy(p + kHeader, payload.data(), payload.size());
    return reinterpret_cast<LPITEMIDLIST>(p);
}

// The count must be at least kHeader, or the subtraction wraps round; resolveIdList checks this
// before calling.
std::string payloadOf(const BYTE* item)
{
    USHORT cb = countOf(item);
    return std::string(reinterpret_cast<const char*>(item) + kHeader, cb - kHeader);
}

} // namespace

LPITEMIDLIST makeLocationItem(const DesktopLocation& l)
{
    std::string payload = l.name;
    payload += '\0';
    payload += l.path;
    payload += '\0';
    payload += l.icon;
    return makeItem(kLocation, payload);
}

LPITEMIDLIST makeNameItem(const std::string& name)
{
    // A slash or NUL would make one item stand for several path parts, and resolveIdList would
    // reject it.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return nullptr;
    return makeItem(kName, name);
}

// Rebuilds the path from left to right: location "/home/u" and then name "docs" give
// "/home/u/docs". A list with no items succeeds with an empty path. After a failure the target may
// be partly filled, so callers must test the result first.
bool resolveIdList(LPCITEMIDLIST idList, IdListTarget& target)
{
    target = IdListTarget();
    if (!idList)
        return false;
    const BYTE* p = reinterpret_cast<const BYTE*>(idList);
    bool first = true;
    for (USHORT cb; (cb = countOf(p)) != 0; p += cb, first = false) {
        if (cb <= kHeader)
            return false;
        char kind = (char)p[2];
        std::string payload = payloadOf(p);
        if (kind == kLocation && first) {
            size_t a = payload.find('\0');
            // Two NULs are required; whatever follows the second is the icon.
            size_t b = a == std::string::npos ? a : payload.find('\0', a + 1);
            if (b == std::string::npos)
                return false;
            target.location
                = { payload.substr(0, a), payload.substr(a + 1, b - a - 1), payload.substr(b + 1) };
            target.path = target.location.path;
            target.isLocation = true;
            // An absolute, non-empty path is enforced here, which is what lets the name branch
            // call back() on it.
            if (target.path.empty() || target.path[0] != '/')
                return false;
        } else if (kind == kName && !first && payload.find('/') == std::string::npos
            && payload.find('\0') == std::string::npos && payload != "." && payload != "..") {
            // A location at "/" already ends in a slash, so "etc" gives "/etc" and not "//etc".
            if (target.path.back() != '/')
                target.path += '/';
            target.path += payload;
            target.isLocation = false;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace mfc_internal

using namespace mfc_internal;

LPITEMIDLIST ILGetNext(LPCITEMIDLIST idList)
{
    if (!idList)
        return nullptr;
    const BYTE* p = reinterpret_cast<const BYTE*>(idList);
    USHORT cb = countOf(p);
    if (cb == 0)
        return nullptr;
    p += cb;
    // The terminator is not an item, so the last item's successor is null.
    return countOf(p) ? reinterpret_cast<LPITEMIDLIST>(const_cast<BYTE*>(p)) : nullptr;
}

UINT ILGetSize(LPCITEMIDLIST idList)
{
    if (!idList)
        return 0;
    const BYTE* p = reinterpret_cast<const BYTE*>(idList);
    // Starts at 2 for the terminator: items of 7 and 9 bytes give 18.
    UINT size = 2;
    for (USHORT cb; (cb = countOf(p)) != 0; p += cb)
        size += cb;
    return size;
}

LPITEMIDLIST ILClone(LPCITEMIDLIST idList)
{
    if (!idList)
        return nullptr;
    UINT size = ILGetSize(idList);
    void* p = malloc(size);
    if (p)
        memcpy(p, idList, size);
    return static_cast<LPITEMIDLIST>(p);
}

// Drops the parent's terminator and keeps the child's: sizes 18 and 9 give 16 + 9 = 25 bytes.
// Without a child, the two zeroed bytes end the list. Both inputs stay with the caller.
LPITEMIDLIST ILCombine(LPCITEMIDLIST parent, LPCITEMIDLIST child)
{
    UINT a = parent ? ILGetSize(parent) - 2 : 0;
    UINT b = child ? ILGetSize(child) : 2;
    auto* p = static_cast<BYTE*>(calloc(1, a + b));
    if (!p)
        return nullptr;
    if (a)
        memcpy(p, parent, a);
    if (child)
        memcpy(p + a, child, b);
    return reinterpret_cast<LPITEMIDLIST>(p);
}

void ILFree(LPITEMIDLIST idList)
{
    free(idList);
}

void* CoTaskMemAlloc(size_t bytes)
{
    return malloc(bytes);
}

void CoTaskMemFree(void* p)
{
    free(p);
}

LPITEMIDLIST ILCreateFromPath(LPCSTR path)
{
    if (!path || path[0] != '/')
        return nullptr;
    struct stat st;
    if (stat(path, &st) != 0)
        return nullptr;
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    // Under the desktop location whose path is the longest prefix.
    std::vector<DesktopLocation> locations = desktopLocations();
    // The result points into locations, so that vector must outlive it.
    const DesktopLocation* location = locationOf(locations, p);
    if (!location)
        return nullptr;
    LPITEMIDLIST list = makeLocationItem(*location);
    for (const std::string& name : namesBelow(*location, p)) {
        if (!list)
            break;
        LPITEMIDLIST item = makeNameItem(name);
        // Each pass replaces the list with a longer copy and frees both inputs. A failed item or
        // join leaves null, which ends the loop and becomes the result.
        LPITEMIDLIST joined = item ? ILCombine(list, item) : nullptr;
        ILFree(item);
        ILFree(list);
        list = joined;
    }
    return list;
}

BOOL SHGetPathFromIDList(LPCITEMIDLIST idList, LPSTR path)
{
    if (!path)
        return FALSE;
    // Cleared first, so every later failure leaves an empty string.
    path[0] = '\0';
    IdListTarget t;
    if (!resolveIdList(idList, t) || t.path.empty())
        return FALSE;
    // A path that does not fit is a failure, never a shorter (different) folder.
    if (t.path.size() >= MAX_PATH)
        return FALSE;
    memcpy(path, t.path.c_str(), t.path.size() + 1);
    return TRUE;
}

HRESULT StrRetToBuf(STRRET* name, LPCITEMIDLIST, LPSTR buffer, UINT size)
{
    if (!name || !buffer || size == 0)
        return E_INVALIDARG;
    const char* text = name->uType == STRRET_CSTR ? name->cStr
        : name->uType == STRRET_WSTR              ? name->pOleStr
                                                  : nullptr;
    if (!text) {
        buffer[0] = '\0';
        return E_FAIL;
    }
    // Text too long for the buffer is cut to size - 1 bytes and still returns S_OK.
    size_t n = std::min(strlen(text), (size_t)size - 1);
    memmove(buffer, text, n);
    buffer[n] = '\0';
    // This kind owns its string, which is freed once copied; the null pointer makes a second call
    // fail instead of reading freed memory.
    if (name->uType == STRRET_WSTR) {
        free(name->pOleStr);
        name->pOleStr = nullptr;
    }
    return S_OK;
}
