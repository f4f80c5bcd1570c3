/*
 * Keeps registry keys in an in-memory map that mirrors one text file. Calls that read values or
 * open existing keys take the store's mutex and reload the map when the file has changed. Calls
 * that create, set or delete hold a WriteTurn, which also keeps other processes out, then alter
 * the map and have persist rewrite the whole file. Handles stand for lower-case paths rather than
 * map entries, so they survive a reload. The helpers taking a Store rely on the caller holding the
 * mutex.
 */
#include "platform/win/Registry.h"

#include "platform/win/AtomicFile.h"
#include "platform/win/Error.h"
#include "platform/win/Files.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unordered_map>

// File format, one key per section, values below it:
//   [HKEY_CURRENT_USER\Software\Kavora\Zelvane]
//   "Name"="text with \" \\ \n escapes"
//   "Count"=dword:0000000a
//   "Blob"=hex(3):01,02,ff
// Strings are stored as given (REG_SZ usually with its terminating zero, which the
// "=" form leaves out and reads back in).

namespace
{

// Folds byte by byte to build the map keys; in the C locale only A to Z change, so non-ASCII UTF-8
// letters still compare by exact bytes.
std::string lower(std::string s)
{
    // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
    // can hold.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// One value with its raw bytes. For strings `data` includes the terminating zero, so "abc" is four
// bytes; `name` keeps the spelling of the last write.
struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
};

// Keys are not nested: the hierarchy exists only in the backslashes of the paths, so a parent and
// its sub-key are separate entries of the same map.
struct Key {
    std::string path; // as first written
    std::map<std::string, Value> values; // by lower-case name
};

// Process-wide state; `mutex` guards all the other fields.
struct Store {
    std::mutex mutex;
    std::map<std::string, Key> keys; // by lower-case path
    std::unordered_map<uintptr_t, std::string> open; // handle -> lower-case path
    uintptr_t nextHandle = 0x1000;
    std::string file;
    // Modification time, size and inode of the file as last parsed or written. Together they tell
    // refresh whether the map is still current; size -1 means no file is loaded and matches no
    // real file.
    struct timespec loadedTime {
    };
    off_t loadedSize = -1;
    ino_t loadedInode = 0;
};

// The store is allocated once and not destroyed, so registry calls made from static destructors at
// exit still find it alive.
Store& store()
{
    static auto* s = new Store;
    return *s;
}

// Null means the handle is not a predefined root, and callers use it as that test too. Root
// handles need no entry in `open`.
const char* rootName(HKEY key)
{
    switch (reinterpret_cast<uintptr_t>(key)) {
    case 0x80000000u:
        return "HKEY_CLASSES_ROOT";
    case 0x80000001u:
        return "HKEY_CURRENT_USER";
    case 0x80000002u:
        return "HKEY_LOCAL_MACHINE";
    case 0x80000003u:
        return "HKEY_USERS";
    default:
        return nullptr;
    }
}

// Line breaks become \n and \r, which keeps each value on one line of the file. Backslashes are
// doubled, so C:\new is written as C:\\new and its \n is not read back as a line break.
std::string escape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '\\' || c == '"')
            out += '\\', out += c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Reads a quoted string at `pos` (just after the opening quote); returns the position after
// the closing quote, or npos.
size_t unescape(const std::string& line, size_t pos, std::string& out)
{
    for (; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"')
            return pos + 1;
        // A backslash makes the next character literal, except n and r. One at the very end of the
        // line has nothing to escape and is kept as it is.
        if (c == '\\' && pos + 1 < line.size()) {
            char n = line[++pos];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += c;
        }
    }
    return std::string::npos;
}

// Rebuilds the map from the file's text. Lines it does not understand are skipped, so they are
// gone from the file after the next persist. All Key pointers taken earlier are invalid after
// this.
void parse(Store& s, const std::string& bytes)
{
    s.keys.clear();
    Key* current = nullptr;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t nl = bytes.find('\n', pos);
        std::string line = bytes.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? bytes.size() : nl + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() >= 2 && line[0] == '[' && line.back() == ']') {
            std::string path = line.substr(1, line.size() - 2);
            // A section that appears twice is merged into one key. `current` stays valid while
            // more keys are added, because std::map does not move its entries.
            current = &s.keys[lower(path)];
            current->path = path;
            continue;
        }
        // Values ahead of the first section header belong to no key and are dropped.
        if (!current || line.empty() || line[0] != '"')
            continue;
        Value v;
        size_t after = unescape(line, 1, v.name);
        // For "Count"=dword:0000000a the closing quote is at index 6, so `after` is 7 and must
        // point at the equals sign.
        if (after == std::string::npos || after >= line.size() || line[after] != '=')
            continue;
        std::string rest = line.substr(after + 1);
        if (!rest.empty() && rest[0] == '"') {
            if (unescape(rest, 1, v.data) == std::string::npos)
                continue;
            v.type = REG_SZ;
            // Puts back the terminating zero that serialize leaves out.
            v.data += '\0';
        } else if (rest.rfind("dword:", 0) == 0) {
            // Base 16: dword:0000000a gives 10, kept as the four bytes of a DWORD in the machine's
            // own byte order, as a caller of RegSetValueEx would pass them.
            unsigned long n = std::strtoul(rest.c_str() + 6, nullptr, 16);
            DWORD d = static_cast<DWORD>(n);
            v.type = REG_DWORD;
            v.data.assign(reinterpret_cast<const char*>(&d), sizeof d);
        } else if (rest.rfind("hex(", 0) == 0) {
            size_t close = rest.find("):");
            if (close == std::string::npos)
                continue;
            // The number in the parentheses is the value type in hex, so types without a form of
            // their own survive a round trip.
            v.type = static_cast<DWORD>(std::strtoul(rest.c_str() + 4, nullptr, 16));
            // Each byte takes two digits and a comma, hence the step of three: 01,02,ff is read at
            // offsets 0, 3 and 6 after the colon. Empty data ends the loop at once.
            for (size_t i = close + 2; i + 1 < rest.size() + 1; i += 3) {
                if (i + 2 > rest.size())
                    break;
                v.data += static_cast<char>(std::strtoul(rest.substr(i, 2).c_str(), nullptr, 16));
            }
        } else {
            continue;
        }
        // When names differ only in case, the later line wins.
        current->values[lower(v.name)] = v;
    }
}

// Writes the form parse reads. The maps are sorted by lower-case name, so the same content gives
// the same text whatever the order of the writes.
std::string serialize(const Store& s)
{
    std::string out;
    for (const auto& [lowerPath, key] : s.keys) {
        out.append("[").append(key.path).append("]\n");
        for (const auto& [lowerName, v] : key.values) {
            out.append("\"").append(escape(v.name)).append("\"=");
            // The quoted form fits only a string whose first zero byte is its last byte. A REG_SZ
            // without a terminator, or with a zero inside such as a\0b\0, goes out as hex(1) so
            // that no byte is lost.
            bool plainString = v.type == REG_SZ && !v.data.empty() && v.data.find('\0') == v.data.size() - 1;
            if (plainString) {
                out.append("\"").append(escape(v.data.substr(0, v.data.size() - 1))).append("\"");
            } else if (v.type == REG_DWORD && v.data.size() == 4) {
                DWORD d;
                std::memcpy(&d, v.data.data(), 4);
                char hex[16];
                std::snprintf(hex, sizeof hex, "dword:%08x", d);
                out += hex;
            } else {
                char head[24];
                std::snprintf(head, sizeof head, "hex(%x):", v.type);
                out += head;
                for (size_t i = 0; i < v.data.size(); ++i) {
                    char b[4];
                    // The comma goes before each byte but the first, so the list has no trailing
                    // comma.
                    std::snprintf(b, sizeof b, i ? ",%02x" : "%02x", static_cast<unsigned char>(v.data[i]));
                    out += b;
                }
            }
            out += "\n";
        }
        out += "\n";
    }
    return out;
}

std::string registryFile()
{
    return platform::ConfigFolder() + "registry";
}

// Picks up what another program of the suite wrote since the last look (lock held). False
// when the file exists and cannot be read: the store keeps what it had.
bool refresh(Store& s)
{
    std::string file = registryFile();
    // Another path means another store: the old keys are dropped, and size -1 forces a load even
    // if the remaining file facts happen to match.
    if (file != s.file) { // the configuration folder moved (tests)
        s.file = file;
        s.keys.clear();
        s.loadedSize = -1;
    }
    struct stat st;
    if (stat(s.file.c_str(), &st) != 0) {
        if (s.loadedSize != -1)
            s.keys.clear();
        s.loadedSize = -1;
        // A missing file counts as success, an empty registry, so that the first write can create
        // it.
        return errno == ENOENT;
    }
    // Every replacement is a new file, so the inode tells a change apart even within one tick.
    if (st.st_ino == s.loadedInode && st.st_size == s.loadedSize && st.st_mtim.tv_sec == s.loadedTime.tv_sec
        && st.st_mtim.tv_nsec == s.loadedTime.tv_nsec)
        return true;
    std::string bytes;
    if (platform::ReadWholeFile(s.file, bytes) != 0)
        return false;
    parse(s, bytes);
    // These facts were taken before the read. If the file was replaced in between, they describe
    // the older one, and the next refresh sees a difference and reads again.
    s.loadedSize = st.st_size;
    s.loadedTime = st.st_mtim;
    s.loadedInode = st.st_ino;
    return true;
}

// Writes the whole map, so it must run inside a WriteTurn whose refresh succeeded; otherwise it
// would overwrite what another process has just stored.
LONG persist(Store& s)
{
    if (!platform::ReplaceFileContents(s.file, serialize(s)))
        return ERROR_CANTWRITE;
    // Records the facts of the file just written, so the next refresh does not parse this
    // process's own output again.
    struct stat st;
    if (stat(s.file.c_str(), &st) == 0) {
        s.loadedSize = st.st_size;
        s.loadedTime = st.st_mtim;
        s.loadedInode = st.st_ino;
    }
    return ERROR_SUCCESS;
}

// The full path of a handle plus a sub-key, as written and lower-case (lock held).
bool resolve(Store& s, HKEY key, LPCSTR subKey, std::string& path)
{
    // Fails only for a handle that is neither a root nor open. The path may name a key that does
    // not exist; callers check that themselves.
    if (const char* root = rootName(key)) {
        path = root;
    } else {
        auto it = s.open.find(reinterpret_cast<uintptr_t>(key));
        if (it == s.open.end())
            return false;
        // Prefers the key's stored spelling. If the key was deleted while the handle was open, the
        // lower-case path still serves, and a create through that handle makes the key again.
        path = s.keys.count(it->second) ? s.keys[it->second].path : it->second;
    }
    if (subKey && *subKey) {
        std::string sub = subKey;
        while (!sub.empty() && sub.front() == '\\')
            sub.erase(0, 1);
        while (!sub.empty() && sub.back() == '\\')
            sub.pop_back();
        if (!sub.empty())
            path += "\\" + sub;
    }
    return true;
}

// A change of the store is read, made and written while other processes wait for their turn.
class WriteTurn
{
public:
    // Members are initialised in the order they are declared, so the refresh runs with both locks
    // held and sees the latest file. They are released in reverse, the folder lock before the
    // mutex.
    explicit WriteTurn(Store& s)
        : lock_(s.mutex)
        , folder_(registryFile())
        , readable_(refresh(s))
    {
    }
    // When false, the caller must give up before changing anything, since persist would replace a
    // file whose content is unknown.
    bool readable() const { return readable_; }

private:
    std::lock_guard<std::mutex> lock_;
    platform::FolderLock folder_;
    bool readable_;
};

// Each call gives a new handle, even for a key already open, and numbers are not reused, so a
// closed handle stays unknown.
HKEY openHandle(Store& s, const std::string& path)
{
    uintptr_t h = s.nextHandle;
    s.nextHandle += 4;
    s.open[h] = lower(path);
    return reinterpret_cast<HKEY>(h);
}

// The pointer is good only while the mutex is held and until the next refresh or deletion of the
// key. Null covers both an unknown handle and a key that is not in the store.
Key* keyOf(Store& s, HKEY key)
{
    std::string path;
    if (!resolve(s, key, nullptr, path))
        return nullptr;
    auto it = s.keys.find(lower(path));
    return it == s.keys.end() ? nullptr : &it->second;
}

} // namespace

// Does not create anything and ignores the access mask. If the file cannot be read at this moment,
// the keys already in memory answer.
LONG RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Store& s = store();
    std::lock_guard<std::mutex> lk(s.mutex);
    refresh(s);
    std::string path;
    if (!resolve(s, key, subKey, path))
        return ERROR_INVALID_HANDLE;
    if (!s.keys.count(lower(path)))
        return ERROR_FILE_NOT_FOUND;
    *result = openHandle(s, path);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyEx(
    HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, void*, PHKEY result, LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (subKey && std::strpbrk(subKey, "\r\n"))
        return ERROR_INVALID_PARAMETER; // a key is one line of the store
    Store& s = store();
    WriteTurn turn(s);
    if (!turn.readable())
        return ERROR_CANTREAD;
    std::string path;
    if (!resolve(s, key, subKey, path))
        return ERROR_INVALID_HANDLE;
    bool existed = s.keys.count(lower(path)) != 0;
    if (!existed) {
        // Every missing key on the way is made too.
        for (size_t cut = path.find('\\');; cut = path.find('\\', cut + 1)) {
            // HKEY_CURRENT_USER\A\B is cut at index 17, then before B, then not at all, which adds
            // the root, A and B in turn. Parents that exist keep their spelling and values.
            std::string part = cut == std::string::npos ? path : path.substr(0, cut);
            Key& k = s.keys[lower(part)];
            if (k.path.empty())
                k.path = part;
            if (cut == std::string::npos)
                break;
        }
        // One write covers all the new keys; opening an existing key does not touch the file.
        if (LONG rc = persist(s); rc != ERROR_SUCCESS)
            return rc;
    }
    if (disposition)
        *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    *result = openHandle(s, path);
    return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    Store& s = store();
    std::lock_guard<std::mutex> lk(s.mutex);
    refresh(s);
    Key* k = keyOf(s, key);
    // A root handle is valid even when the store has no entry for it, so there the value is merely
    // not found.
    if (!k)
        return rootName(key) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
    // A null name means the unnamed default value, stored under the empty name.
    auto it = k->values.find(lower(valueName ? valueName : ""));
    if (it == k->values.end())
        return ERROR_FILE_NOT_FOUND;
    const Value& v = it->second;
    if (type)
        *type = v.type;
    // Without a size the call can only report the type or test that the value exists; a buffer of
    // unknown length is refused.
    if (!dataSize)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    DWORD needed = static_cast<DWORD>(v.data.size());
    if (!data) {
        *dataSize = needed;
        return ERROR_SUCCESS;
    }
    // Nothing is copied in part: the caller gets the needed size, and the type set above, and can
    // call again with a larger buffer.
    if (*dataSize < needed) {
        *dataSize = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, v.data.data(), needed);
    *dataSize = needed;
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize)
{
    if (!data && dataSize)
        return ERROR_INVALID_PARAMETER;
    if (type == REG_DWORD && dataSize != 4)
        return ERROR_INVALID_PARAMETER;
    Store& s = store();
    WriteTurn turn(s);
    if (!turn.readable())
        return ERROR_CANTREAD;
    Key* k = keyOf(s, key);
    if (!k)
        return rootName(key) ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE;
    Value v;
    v.name = valueName ? valueName : "";
    v.type = type;
    v.data.assign(reinterpret_cast<const char*>(data), dataSize);
    // Adds the terminating zero when the caller's size left it out: "abc" passed with size 3 is
    // stored as 4 bytes, and a later query reports 4.
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && (v.data.empty() || v.data.back() != '\0'))
        v.data += '\0';
    // Replaces the whole entry, so type and spelling of the name change along with the data.
    k->values[lower(v.name)] = v;
    return persist(s);
}

LONG RegDeleteValue(HKEY key, LPCSTR valueName)
{
    Store& s = store();
    WriteTurn turn(s);
    if (!turn.readable())
        return ERROR_CANTREAD;
    Key* k = keyOf(s, key);
    if (!k)
        return ERROR_INVALID_HANDLE;
    if (!k->values.erase(lower(valueName ? valueName : "")))
        return ERROR_FILE_NOT_FOUND;
    return persist(s);
}

LONG RegDeleteKey(HKEY key, LPCSTR subKey)
{
    if (!subKey || !*subKey)
        return ERROR_INVALID_PARAMETER;
    Store& s = store();
    WriteTurn turn(s);
    if (!turn.readable())
        return ERROR_CANTREAD;
    std::string path;
    if (!resolve(s, key, subKey, path))
        return ERROR_INVALID_HANDLE;
    std::string l = lower(path);
    auto it = s.keys.find(l);
    if (it == s.keys.end())
        return ERROR_FILE_NOT_FOUND;
    // The backslash added to the prefix limits this to real sub-keys: Software\AppTwo does not
    // block the deletion of Software\App.
    for (const auto& [other, k] : s.keys)
        if (other.rfind(l + "\\", 0) == 0)
            return ERROR_ACCESS_DENIED;
    // Handles to the key stay in `open`; value calls through them then find no key and fail with
    // ERROR_INVALID_HANDLE.
    s.keys.erase(it);
    return persist(s);
}

LONG RegCloseKey(HKEY key)
{
    // Roots are not in `open`, so closing one succeeds and changes nothing.
    if (rootName(key))
        return ERROR_SUCCESS;
    Store& s = store();
    std::lock_guard<std::mutex> lk(s.mutex);
    return s.open.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
