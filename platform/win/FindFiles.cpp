// Folder listings by pattern over opendir/readdir.
#include "platform/win/FindFiles.h"
#include "platform/win/Error.h"

#include <cctype>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>

namespace
{

// One running listing, which is also what the find handle points to. It is allocated by
// FindFirstFile and owned by the caller until FindClose; the open directory stream holds the
// position between calls.
struct Search {
    DIR* dir = nullptr;
    std::string folder;
    std::string pattern;
};

// Walks both strings with a single point of return: the latest '*'. Pattern "*ab" on "aab" first
// takes 'a', fails on the second 'a', goes back with the star covering one character, then matches
// "ab".
bool matches(const char* p, const char* s)
{
    // "*.*" matches every name, as on Windows.
    if (std::strcmp(p, "*.*") == 0)
        return true;
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*s) {
        if (*p == '*') {
            star = p++;
            resume = s;
        } else if (*p == '?' || (*p && std::tolower((unsigned char)*p) == std::tolower((unsigned char)*s))) {
            ++p;
            ++s;
        } else if (star) {
            // Let the last star swallow one more character and try again. Earlier stars need no
            // retry, since the latest one can absorb whatever they could.
            p = star + 1;
            s = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which may stand for nothing, can be left over; a
    // leftover '?' still needs a character, so "a?" does not match "a".
    while (*p == '*')
        ++p;
    return *p == '\0';
}

FILETIME fileTime(const struct timespec& t)
{
    // Seconds between 1601-01-01 and 1970-01-01.
    unsigned long long v = ((unsigned long long)t.tv_sec + 11644473600ULL) * 10000000ULL + t.tv_nsec / 100;
    return { (DWORD)v, (DWORD)(v >> 32) };
}

// The next entry of the search that matches, into `data`.
bool nextMatch(Search* s, WIN32_FIND_DATA* data)
{
    while (dirent* e = readdir(s->dir)) {
        size_t n = std::strlen(e->d_name);
        if (n >= sizeof data->cFileName || !matches(s->pattern.c_str(), e->d_name))
            continue;
        std::string path = s->folder + e->d_name;
        struct stat st;
        // A link whose target is gone fails stat, so lstat describes the link itself and it is
        // still listed. An entry that fails both, such as one deleted meanwhile, is passed over.
        if (stat(path.c_str(), &st) != 0 && lstat(path.c_str(), &st) != 0)
            continue;
        *data = WIN32_FIND_DATA();
        DWORD a = GetFileAttributes(path.c_str());
        data->dwFileAttributes = a == INVALID_FILE_ATTRIBUTES ? FILE_ATTRIBUTE_NORMAL : a;
        data->ftCreationTime = fileTime(st.st_mtim);
        data->ftLastAccessTime = fileTime(st.st_atim);
        data->ftLastWriteTime = fileTime(st.st_mtim);
        // Folders keep the size 0 set by the reset above. A 5 GiB file gives high 1 and low
        // 0x40000000.
        if (!S_ISDIR(st.st_mode)) {
            data->nFileSizeHigh = (DWORD)((unsigned long long)st.st_size >> 32);
            data->nFileSizeLow = (DWORD)st.st_size;
        }
        std::memcpy(data->cFileName, e->d_name, n + 1);
        return true;
    }
    return false;
}

} // namespace

HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATA* data)
{
    if (!pattern || !data || !*pattern) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string p = platform::LocalPath(pattern);
    size_t slash = p.find_last_of('/');
    auto* s = new Search;
    s->folder = slash == std::string::npos ? "./" : p.substr(0, slash + 1);
    s->pattern = slash == std::string::npos ? p : p.substr(slash + 1);
    s->dir = opendir(s->folder.c_str());
    // A pattern ending in a separator, such as "music/", leaves nothing to match and fails like an
    // unreadable folder.
    if (!s->dir || s->pattern.empty()) {
        if (s->dir)
            closedir(s->dir);
        delete s;
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (!nextMatch(s, data)) {
        closedir(s->dir);
        delete s;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return reinterpret_cast<HANDLE>(s);
}

BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data)
{
    if (!find || find == INVALID_HANDLE_VALUE || !data) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (nextMatch(reinterpret_cast<Search*>(find), data))
        return TRUE;
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
}

BOOL FindClose(HANDLE find)
{
    if (!find || find == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto* s = reinterpret_cast<Search*>(find);
    closedir(s->dir);
    delete s;
    return TRUE;
}
