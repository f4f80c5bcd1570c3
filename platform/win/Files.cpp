#include "platform/win/Files.h"

#include "platform/win/AtomicFile.h"
#include "platform/win/Error.h"
#include "platform/win/SmallFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <limits.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace
{

DWORD errorFromErrno(int e)
{
    switch (e) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_INVALID_NAME;
    default:
        return ERROR_INVALID_FUNCTION;
    }
}

// The Windows error for the caller, and errno for code that reads it (messages built from it).
bool fail(int e)
{
    SetLastError(errorFromErrno(e));
    errno = e;
    return false;
}

// Copies `text` into a Windows-style buffer: the length without the terminator, or the size
// needed (terminator included) when it does not fit.
DWORD copyOut(const std::string& text, LPSTR buffer, DWORD size)
{
    if (!buffer || size <= text.size())
        return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

// By the effective user and capabilities, as the writes will be made (access() asks with the
// real ones).
bool folderWritable(const std::string& folder)
{
    return faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::mutex& programPathMutex()
{
    static std::mutex m;
    return m;
}

std::string& programPathOverride()
{
    static std::string path;
    return path;
}

// The first copy of a settings file in the configuration folder: the user's own file from
// then on, so it takes the mode a file the user makes gets (0666 less the umask), whatever
// the original's mode; complete or not there at all, and never over a copy another instance
// made meanwhile.
void copySettingsFile(const std::string& from, const std::string& to)
{
    std::string bytes;
    // As large as the INI functions read (a FIFO or device beside the program is never read).
    if (platform::ReadSmallRegularFile(from, 4u << 20, bytes) != 0)
        return;
    platform::StagedFile out(to, 0666);
    if (out.open() && out.write(bytes.data(), bytes.size()))
        out.commit(platform::StagedFile::KeepExisting);
}

} // namespace

DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size)
{
    if (module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    std::string path = platform::ProgramPath();
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() >= size) {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

DWORD GetTempPath(DWORD size, LPSTR buffer)
{
    const char* env = std::getenv("TMPDIR");
    std::string dir = (env && *env) ? env : "/tmp";
    if (dir.back() != '/')
        dir += '/';
    return copyOut(dir, buffer, size);
}

UINT GetTempFileName(LPCSTR pathName, LPCSTR prefix, UINT unique, LPSTR out)
{
    if (!pathName || !out) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string dir = platform::LocalPath(pathName);
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    std::string pre = prefix ? std::string(prefix).substr(0, 3) : std::string();
    std::string name;
    UINT result = unique;
    if (unique != 0) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", unique & 0xFFFF);
        name = dir + pre + hex + ".tmp";
    } else {
        std::string pattern = dir + pre + "XXXXXX.tmp";
        int fd = mkstemps(pattern.data(), 4);
        if (fd < 0) {
            fail(errno);
            return 0;
        }
        close(fd);
        name = pattern;
        result = 1;
        for (char c : name)
            result = result * 31 + static_cast<unsigned char>(c);
        if (result == 0)
            result = 1;
    }
    if (name.size() >= MAX_PATH) {
        if (unique == 0)
            unlink(name.c_str());
        SetLastError(ERROR_BUFFER_OVERFLOW);
        errno = ENAMETOOLONG;
        return 0;
    }
    std::memcpy(out, name.c_str(), name.size() + 1);
    return result;
}

BOOL DeleteFile(LPCSTR fileName)
{
    struct stat st;
    if (!fileName || lstat(fileName, &st) != 0)
        return fail(fileName ? errno : ENOENT);
    if (S_ISDIR(st.st_mode))
        return fail(EACCES);
    return unlink(fileName) == 0 ? TRUE : fail(errno);
}

DWORD GetFileAttributes(LPCSTR fileName)
{
    struct stat st;
    if (!fileName || stat(fileName, &st) != 0) {
        fail(fileName ? errno : ENOENT);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (S_ISDIR(st.st_mode) ? access(fileName, W_OK) != 0 : platform::WriteRefusal(fileName) != 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    const char* base = std::strrchr(fileName, '/');
    if ((base ? base[1] : fileName[0]) == '.')
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

BOOL CreateDirectory(LPCSTR pathName, void*)
{
    if (!pathName)
        return fail(ENOENT);
    return mkdir(pathName, 0777) == 0 ? TRUE : fail(errno);
}

BOOL RemoveDirectory(LPCSTR pathName)
{
    if (!pathName)
        return fail(ENOENT);
    return rmdir(pathName) == 0 ? TRUE : fail(errno);
}

BOOL MoveFile(LPCSTR existing, LPCSTR target)
{
    if (!existing || !target)
        return fail(ENOENT);
    struct stat st;
    if (lstat(target, &st) == 0)
        return fail(EEXIST);
    // Never replaces: a link fails if the target appeared meanwhile; folders are renamed.
    if (link(existing, target) == 0) {
        unlink(existing);
        return TRUE;
    }
    if (errno == EEXIST)
        return fail(EEXIST);
    return rename(existing, target) == 0 ? TRUE : fail(errno);
}

BOOL CopyFile(LPCSTR existing, LPCSTR target, BOOL failIfExists)
{
    if (!existing || !target)
        return fail(ENOENT);
    // The copy is made beside the target and takes its place only when complete.
    const int in = open(existing, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail(errno);
    struct stat st;
    errno = 0;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        close(in);
        return fail(err ? err : EACCES);
    }
    platform::StagedFile out(target, st.st_mode & 0777);
    bool ok = out.open();
    char chunk[65536];
    while (ok) {
        const ssize_t n = read(in, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = out.write(chunk, size_t(n));
    }
    const int readError = ok ? 0 : errno;
    close(in);
    if (!ok)
        return fail(out.error() ? out.error() : readError);
    if (!out.commit(failIfExists ? platform::StagedFile::KeepExisting : platform::StagedFile::Replace))
        return fail(out.error());
    return TRUE;
}

DWORD GetCurrentDirectory(DWORD size, LPSTR buffer)
{
    std::error_code ec;
    std::string dir = fs::current_path(ec).string();
    if (ec) {
        fail(ec.value());
        return 0;
    }
    return copyOut(dir, buffer, size);
}

namespace platform
{

std::string ProgramPath()
{
    {
        std::lock_guard<std::mutex> lock(programPathMutex());
        if (!programPathOverride().empty())
            return programPathOverride();
    }
    // readlink cuts a longer path without saying so: a buffer it fills completely may be cut.
    for (size_t size = PATH_MAX;; size *= 2) {
        std::string path(size, '\0');
        ssize_t n = readlink("/proc/self/exe", path.data(), size);
        if (n <= 0)
            return std::string();
        if (static_cast<size_t>(n) < size) {
            path.resize(static_cast<size_t>(n));
            return path;
        }
    }
}

std::string SetProgramPathForTests(const std::string& path)
{
    std::lock_guard<std::mutex> lock(programPathMutex());
    return std::exchange(programPathOverride(), path);
}

std::string ProgramFolder()
{
    std::string path = ProgramPath();
    return path.substr(0, path.rfind('/') + 1);
}

std::string ConfigFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/.config";
    }
    std::string folder = base + "/compact-disc-suite/";
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder;
}

namespace
{

// The same name in the program's part of the configuration folder, for a file beside the
// program; empty for any other file.
std::string movedPathOf(const std::string& local)
{
    size_t slash = local.rfind('/');
    std::string folder = slash == std::string::npos ? std::string("./") : local.substr(0, slash + 1);
    std::string programFolder = ProgramFolder();
    std::error_code ec;
    if (programFolder.empty() || !fs::equivalent(folder, programFolder, ec))
        return {};
    std::string programPath = ProgramPath();
    std::string program = programPath.substr(programPath.rfind('/') + 1);
    return ConfigFolder() + program + "/" + local.substr(slash + 1);
}

} // namespace

std::string SettingsFileToRead(const std::string& path)
{
    std::string local = LocalPath(path);
    std::string moved = movedPathOf(local);
    struct stat st;
    return !moved.empty() && stat(moved.c_str(), &st) == 0 ? moved : local;
}

std::string SettingsFilePath(const std::string& path)
{
    std::string local = LocalPath(path);
    std::string moved = movedPathOf(local);
    if (moved.empty())
        return local;
    size_t slash = local.rfind('/');
    std::string folder = slash == std::string::npos ? std::string("./") : local.substr(0, slash + 1);
    std::string movedFolder = moved.substr(0, moved.rfind('/'));
    std::error_code ec;
    struct stat st;
    if (stat(moved.c_str(), &st) == 0)
        return moved;
    // Files are replaced through a temporary file beside them: the folder must be writable.
    bool writable = folderWritable(folder) && WriteRefusal(local) == 0;
    if (writable)
        return local;
    fs::create_directories(movedFolder, ec);
    // The first move keeps what the program folder held.
    copySettingsFile(local, moved);
    return moved;
}

std::string LocalPath(std::string_view path)
{
    std::string out(path);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

} // namespace platform
