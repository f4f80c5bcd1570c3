#pragma once
// Files and paths: the program's own path and folder, where settings live, temporary files,
// and the separator rule for paths read from files written on Windows.
#include "platform/win/wintypes.h"

#include <string>
#include <string_view>

#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080

// Module null: the path of the running program. Too small a buffer gets the path cut to fit
// (terminated), the return value `size` and ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);
// The temporary folder ($TMPDIR or /tmp) with a trailing '/'; the length, or the size needed.
DWORD GetTempPath(DWORD size, LPSTR buffer);
// `unique` 0: creates a new empty file (mode 0600, never an existing one) with an
// unpredictable name "<dir>/<up to 3 chars of prefix>XXXXXX.tmp" and returns a non-zero
// number. Otherwise only forms the name "<prefix><unique as hex>.tmp". `out` holds MAX_PATH.
UINT GetTempFileName(LPCSTR pathName, LPCSTR prefix, UINT unique, LPSTR out);
BOOL DeleteFile(LPCSTR fileName);
DWORD GetFileAttributes(LPCSTR fileName);
BOOL CreateDirectory(LPCSTR pathName, void* securityAttributes);
BOOL RemoveDirectory(LPCSTR pathName);
// Fails when the target exists.
BOOL MoveFile(LPCSTR existing, LPCSTR target);
BOOL CopyFile(LPCSTR existing, LPCSTR target, BOOL failIfExists);
DWORD GetCurrentDirectory(DWORD size, LPSTR buffer);

namespace platform
{

constexpr char kPathSeparator = '/';

// The running program's path, and its folder with a trailing '/'.
std::string ProgramPath();
std::string ProgramFolder();
// Tests: the program is taken to be `path` (a file in a folder of the test's own) until it is
// set back to "" (the real one again); returns the path set before.
std::string SetProgramPathForTests(const std::string& path);
// The suite's folder in the user's configuration folder ($XDG_CONFIG_HOME or ~/.config,
// then "compact-disc-suite"), created on first use, with a trailing '/'.
std::string ConfigFolder();
// Where a settings file kept beside the program really lives: the path itself while the
// program folder and the file are writable and no moved copy exists; otherwise the same name
// in ConfigFolder()/<program name>/, where the file beside the program is copied first. The
// copy is the user's own: it takes a new file's mode (0666 less the umask), not the
// original's, so a read-only file beside the program leaves a copy the user can save to.
// Paths outside the program folder are returned as they are.
std::string SettingsFilePath(const std::string& path);
// Where a settings file beside the program is read from: its moved copy when there is one,
// else the file itself. Reading copies nothing: a file that is only read (a links file) stays
// beside the program, so a newer one shipped there is the one read.
std::string SettingsFileToRead(const std::string& path);
// A local path from a path read from a file that may come from Windows: '\' becomes '/'.
std::string LocalPath(std::string_view path);

} // namespace platform
