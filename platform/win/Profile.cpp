#include "platform/win/Profile.h"

#include "platform/win/AtomicFile.h"
#include "platform/win/Error.h"
#include "platform/win/Files.h"
#include "platform/win/SmallFile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace
{

std::mutex& profileMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

std::string trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Names in the file are read trimmed, so a name asked for is compared trimmed too.
bool sameName(const std::string& a, const char* asked)
{
    const std::string b = trim(asked);
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    std::string raw;
    std::string name;
    std::string value;
};

// A name as reads compare it: trimmed and folded to lower case.
std::string folded(const std::string& name)
{
    std::string out = trim(name);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct IniFile {
    std::vector<Line> lines;
    bool crlf = false;
    bool exists = false;
    int readError = 0; // errno of a failed read of an existing file
    // For reads of a file as loaded (writes change `lines` and search them): the first header
    // of each section name, and each key of that section by "section\0key", both folded.
    std::unordered_map<std::string, size_t> sectionIndex;
    std::unordered_map<std::string, size_t> keyIndex;

    // [first line after the header, end) of the first section of that name; npos if none.
    size_t findSection(const char* section, size_t& end) const
    {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == Line::Section && sameName(lines[i].name, section)) {
                end = i + 1;
                while (end < lines.size() && lines[end].kind != Line::Section)
                    ++end;
                return i;
            }
        }
        return std::string::npos;
    }
    const Line* findKey(const char* section, const char* key) const
    {
        size_t end;
        size_t header = findSection(section, end);
        if (header == std::string::npos)
            return nullptr;
        for (size_t i = header + 1; i < end; ++i)
            if (lines[i].kind == Line::Key && sameName(lines[i].name, key))
                return &lines[i];
        return nullptr;
    }

    // Fills the indexes: later sections of a name already seen, and later keys of a name
    // already seen in a section, are never found, as findSection and findKey find none.
    void buildIndex()
    {
        sectionIndex.clear();
        keyIndex.clear();
        std::string prefix;
        bool counted = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            if (l.kind == Line::Section) {
                prefix = folded(l.name);
                counted = sectionIndex.emplace(prefix, i).second;
                prefix += '\0';
            } else if (l.kind == Line::Key && counted) {
                keyIndex.emplace(prefix + folded(l.name), i);
            }
        }
    }
    // findSection and findKey through the indexes.
    size_t indexedSection(const char* section, size_t& end) const
    {
        const auto it = sectionIndex.find(folded(section));
        if (it == sectionIndex.end())
            return std::string::npos;
        end = it->second + 1;
        while (end < lines.size() && lines[end].kind != Line::Section)
            ++end;
        return it->second;
    }
    const Line* indexedKey(const char* section, const char* key) const
    {
        const auto it = keyIndex.find(folded(section) + '\0' + folded(key));
        return it == keyIndex.end() ? nullptr : &lines[it->second];
    }
};

Line parseLine(const std::string& raw)
{
    Line line;
    line.raw = raw;
    std::string t = trim(raw);
    if (t.empty() || t[0] == ';')
        return line;
    if (t[0] == '[') {
        size_t close = t.find(']');
        line.kind = Line::Section;
        line.name = trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        return line;
    }
    size_t eq = t.find('=');
    if (eq == std::string::npos)
        return line;
    line.kind = Line::Key;
    line.name = trim(t.substr(0, eq));
    line.value = trim(t.substr(eq + 1));
    return line;
}

// Settings files may name files from documents: only regular files are read (a device or a
// pipe could block or never end), up to this size.
const size_t kMaxSettingsFile = 4u << 20;

// What identifies one content of a file: a replaced or rewritten file differs.
struct FileIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime {
    }, ctime {};
    bool operator==(const FileIdentity& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
            && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec
            && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

FileIdentity identityOf(const struct stat& st)
{
    return FileIdentity { st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim };
}

// Reads a regular file of at most kMaxSettingsFile bytes; errno-style result.
int readSettingsFile(const std::string& path, std::string& bytes, FileIdentity& id)
{
    struct stat st;
    const int err = platform::ReadSmallRegularFile(path, kMaxSettingsFile, bytes, &st);
    if (err == 0)
        id = identityOf(st);
    return err;
}

IniFile parse(const std::string& bytes)
{
    IniFile ini;
    ini.crlf = bytes.find("\r\n") != std::string::npos;
    // Files saved by Windows editors begin with a UTF-8 byte-order mark.
    size_t pos = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (pos < bytes.size()) {
        size_t nl = bytes.find('\n', pos);
        std::string raw = bytes.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        ini.lines.push_back(parseLine(raw));
        if (nl == std::string::npos)
            break;
        pos = nl + 1;
    }
    return ini;
}

// Files read lately, so a run of calls on an unchanged file reads and parses it once; a read
// shares the parsed file, so each call costs the same however long the file is (callers hold
// profileMutex()).
using SharedIni = std::shared_ptr<const IniFile>;
struct CachedFile {
    std::string path;
    FileIdentity id;
    SharedIni ini;
};
std::deque<CachedFile>& cache()
{
    static auto* c = new std::deque<CachedFile>;
    return *c;
}

void forget(const std::string& path)
{
    std::deque<CachedFile>& c = cache();
    for (auto it = c.begin(); it != c.end(); ++it) {
        if (it->path == path) {
            c.erase(it);
            return;
        }
    }
}

SharedIni load(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        for (const CachedFile& f : cache())
            if (f.path == path && f.id == identityOf(st))
                return f.ini;
    }
    forget(path);
    std::string bytes;
    FileIdentity id;
    const int err = readSettingsFile(path, bytes, id);
    auto ini = std::make_shared<IniFile>(parse(bytes));
    ini->exists = err == 0;
    if (err != 0 && err != ENOENT)
        ini->readError = err;
    ini->buildIndex();
    if (err == 0) {
        cache().push_front({ path, id, ini });
        if (cache().size() > 8)
            cache().pop_back();
    }
    return ini;
}

bool save(const std::string& path, const IniFile& ini)
{
    forget(path);
    std::string eol = ini.crlf ? "\r\n" : "\n";
    std::string bytes;
    for (const Line& l : ini.lines)
        bytes += l.raw + eol;
    if (!platform::ReplaceFileContents(path, bytes)) {
        SetLastError(errno == ENOSPC ? ERROR_DISK_FULL
                : errno == EACCES    ? ERROR_ACCESS_DENIED
                                     : ERROR_WRITE_FAULT);
        return false;
    }
    return true;
}

// A line break would end the line early and start another key or section in the file.
bool breaksLine(LPCSTR text)
{
    return text && std::strpbrk(text, "\r\n") != nullptr;
}

std::string unquote(const std::string& v)
{
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
        return v.substr(1, v.size() - 2);
    return v;
}

DWORD copyText(const std::string& text, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

// `list` holds names each followed by '\0'; the final '\0' is added here.
DWORD copyList(const std::string& list, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return static_cast<DWORD>(list.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

// The file a write goes to (a settings file beside the program may move first), and the one
// a read takes, which moves nothing.
std::string pathOf(LPCSTR fileName)
{
    return platform::SettingsFilePath(fileName);
}

std::string readPathOf(LPCSTR fileName)
{
    return platform::SettingsFileToRead(fileName);
}

} // namespace

DWORD GetPrivateProfileString(
    LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size, LPCSTR fileName)
{
    if (!buffer || size == 0)
        return 0;
    SharedIni shared = std::make_shared<const IniFile>();
    if (fileName) {
        std::lock_guard<std::mutex> lk(profileMutex());
        shared = load(readPathOf(fileName));
    }
    const IniFile& ini = *shared;
    if (!section) {
        std::string list;
        for (const Line& l : ini.lines)
            if (l.kind == Line::Section)
                list += l.name + '\0';
        return copyList(list, buffer, size);
    }
    if (!key) {
        std::string list;
        size_t end;
        size_t header = ini.indexedSection(section, end);
        if (header != std::string::npos)
            for (size_t i = header + 1; i < end; ++i)
                if (ini.lines[i].kind == Line::Key)
                    list += ini.lines[i].name + '\0';
        return copyList(list, buffer, size);
    }
    if (const Line* l = ini.indexedKey(section, key))
        return copyText(unquote(l->value), buffer, size);
    std::string fallback = defaultValue ? defaultValue : "";
    fallback.erase(fallback.find_last_not_of(' ') + 1);
    if (!ini.exists)
        SetLastError(ERROR_FILE_NOT_FOUND);
    return copyText(fallback, buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName)
{
    if (!section || !key || !fileName)
        return static_cast<UINT>(defaultValue);
    std::string value;
    {
        std::lock_guard<std::mutex> lk(profileMutex());
        const SharedIni ini = load(readPathOf(fileName));
        const Line* l = ini->indexedKey(section, key);
        if (!l)
            return static_cast<UINT>(defaultValue);
        value = unquote(l->value);
    }
    if (value.empty())
        return static_cast<UINT>(defaultValue);
    size_t i = 0;
    bool negative = false;
    if (value[i] == '-' || value[i] == '+')
        negative = value[i++] == '-';
    uint32_t n = 0;
    if (i + 1 < value.size() && value[i] == '0' && (value[i + 1] == 'x' || value[i + 1] == 'X')) {
        // "0x10" is 16, as Windows reads it.
        for (i += 2; i < value.size() && std::isxdigit(static_cast<unsigned char>(value[i])); ++i) {
            const char c = char(std::tolower(static_cast<unsigned char>(value[i])));
            n = n * 16u + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        }
    } else {
        for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
            n = n * 10u + static_cast<uint32_t>(value[i] - '0');
    }
    return negative ? 0u - n : n;
}

DWORD GetPrivateProfileSection(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName)
{
    if (!section || !fileName)
        return copyList(std::string(), buffer, size);
    SharedIni shared;
    {
        std::lock_guard<std::mutex> lk(profileMutex());
        shared = load(readPathOf(fileName));
    }
    const IniFile& ini = *shared;
    std::string list;
    size_t end;
    size_t header = ini.indexedSection(section, end);
    if (header != std::string::npos)
        for (size_t i = header + 1; i < end; ++i)
            if (ini.lines[i].kind == Line::Key)
                list += ini.lines[i].name + "=" + ini.lines[i].value + '\0';
    return copyList(list, buffer, size);
}

DWORD GetPrivateProfileSectionNames(LPSTR buffer, DWORD size, LPCSTR fileName)
{
    return GetPrivateProfileString(nullptr, nullptr, nullptr, buffer, size, fileName);
}

namespace
{

// One change of WritePrivateProfileString's kinds (null key: the section goes; null value:
// the key goes). False when nothing changed.
bool applyWrite(IniFile& ini, LPCSTR section, LPCSTR key, LPCSTR value)
{
    // A value is stored without the blanks it starts with.
    std::string stored;
    if (value) {
        stored = value;
        stored.erase(0, stored.find_first_not_of(" \t"));
        value = stored.c_str();
    }
    size_t end = 0;
    size_t header = ini.findSection(section, end);
    if (!key) {
        if (header == std::string::npos)
            return false;
        ini.lines.erase(
            ini.lines.begin() + static_cast<long>(header), ini.lines.begin() + static_cast<long>(end));
        return true;
    }
    if (header == std::string::npos) {
        if (!value)
            return false;
        if (!ini.lines.empty() && !trim(ini.lines.back().raw).empty())
            ini.lines.push_back(parseLine(""));
        ini.lines.push_back(parseLine(std::string("[") + section + "]"));
        ini.lines.push_back(parseLine(std::string(key) + "=" + value));
        return true;
    }
    for (size_t i = header + 1; i < end; ++i) {
        Line& l = ini.lines[i];
        if (l.kind == Line::Key && sameName(l.name, key)) {
            if (!value)
                ini.lines.erase(ini.lines.begin() + static_cast<long>(i));
            else
                l = parseLine(l.name + "=" + value);
            return true;
        }
    }
    if (!value)
        return false;
    size_t at = end;
    while (at > header + 1 && trim(ini.lines[at - 1].raw).empty())
        --at;
    ini.lines.insert(ini.lines.begin() + static_cast<long>(at), parseLine(std::string(key) + "=" + value));
    return true;
}

} // namespace

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!section)
        return (!key && !value) ? TRUE : FALSE; // a flush request: nothing is cached
    if (breaksLine(section) || breaksLine(key) || breaksLine(value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lk(profileMutex());
    std::string path = pathOf(fileName);
    // Other processes change the file too: read, change and replace it under their lock.
    platform::FolderLock folderLock(path);
    IniFile ini = *load(path);
    if (ini.readError != 0) {
        SetLastError(ERROR_READ_FAULT);
        return FALSE;
    }
    if (!applyWrite(ini, section, key, value))
        return TRUE;
    return save(path, ini) ? TRUE : FALSE;
}

namespace platform
{

struct ProfileBatch::Change {
    std::string section, key, value;
    bool hasKey, hasValue;
    std::string dropPrefix; // removeOthers: keys starting with it and not written here go
};

ProfileBatch::ProfileBatch(std::string fileName)
    : fileName_(std::move(fileName))
{
}

ProfileBatch::~ProfileBatch() = default;

void ProfileBatch::write(const std::string& section, const std::string& key, const std::string& value)
{
    changes_.push_back({ section, key, value, true, true, {} });
}

void ProfileBatch::remove(const std::string& section, const std::string& key)
{
    changes_.push_back({ section, key, {}, true, false, {} });
}

void ProfileBatch::removeSection(const std::string& section)
{
    changes_.push_back({ section, {}, {}, false, false, {} });
}

void ProfileBatch::removeOthers(const std::string& section, const std::string& prefix)
{
    changes_.push_back({ section, {}, {}, false, false, prefix });
}

bool ProfileBatch::commit(bool privateFile)
{
    systemError_ = 0;
    if (fileName_.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    for (const Change& c : changes_) {
        if (breaksLine(c.section.c_str()) || breaksLine(c.key.c_str()) || breaksLine(c.value.c_str())) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
    }
    std::lock_guard<std::mutex> lk(profileMutex());
    std::string path = pathOf(fileName_.c_str());
    platform::FolderLock folderLock(path);
    IniFile ini = *load(path);
    forget(path);
    if (ini.readError != 0) {
        systemError_ = ini.readError;
        SetLastError(ERROR_READ_FAULT);
        return false;
    }
    for (size_t n = 0; n < changes_.size(); ++n) {
        const Change& c = changes_[n];
        if (!c.dropPrefix.empty()) {
            // Keys of the prefix this batch does not write (a longer old sequence) go.
            size_t end = 0;
            size_t header = ini.findSection(c.section.c_str(), end);
            if (header == std::string::npos)
                continue;
            for (size_t i = end; i-- > header + 1;) {
                const Line& l = ini.lines[i];
                if (l.kind != Line::Key || l.name.size() < c.dropPrefix.size()
                    || !sameName(l.name.substr(0, c.dropPrefix.size()), c.dropPrefix.c_str()))
                    continue;
                bool written = false;
                for (const Change& w : changes_)
                    written = written
                        || (w.hasKey && w.hasValue && sameName(w.section, c.section.c_str())
                            && sameName(l.name, w.key.c_str()));
                if (!written)
                    ini.lines.erase(ini.lines.begin() + static_cast<long>(i));
            }
            continue;
        }
        applyWrite(ini, c.section.c_str(), c.hasKey ? c.key.c_str() : nullptr,
            c.hasValue ? c.value.c_str() : nullptr);
    }
    std::string eol = ini.crlf ? "\r\n" : "\n";
    std::string bytes;
    for (const Line& l : ini.lines)
        bytes += l.raw + eol;
    StagedFile out(path, privateFile ? 0600 : 0666);
    if (!out.open() || !out.write(bytes.data(), bytes.size()) || !out.commit()) {
        systemError_ = out.error();
        SetLastError(out.error() == ENOSPC ? ERROR_DISK_FULL
                : out.error() == EACCES    ? ERROR_ACCESS_DENIED
                                           : ERROR_WRITE_FAULT);
        return false;
    }
    // A file holding a secret is readable by its owner only, also when it existed before.
    if (privateFile && chmod(path.c_str(), 0600) != 0) {
        systemError_ = errno;
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    changes_.clear();
    return true;
}

} // namespace platform
