#pragma once
// Run-time modules: LoadLibrary, GetProcAddress and FreeLibrary over dlopen.
//
// A module is always opened by its full path, never through the dynamic loader's search.
// A name without a folder ("WNASPI32", "wnaspi32.dll") is looked for in the folder of the
// suite's run-time modules (GetSystemDirectory, the program's own folder); a name in
// Windows form is mapped to the Linux file name first: lower case, ".dll" dropped, "lib"
// in front and ".so" behind, so "WNASPI32" and "C:/x/wnaspi32.dll" name libwnaspi32.so.
//
// When a module is opened, the loader hands it the host's platform calls it may need (the
// module's counterpart of resolving its imports): a module that exports
// `SuiteModuleAttach` receives a SuiteModuleImports record on every LoadLibrary, and its
// `SuiteModuleDetach`, if any, is called on every FreeLibrary before the module is closed
// (the dynamic loader may keep a module in memory, so this is where it lets go of what it
// holds). Kernel objects live in the host's handle table, so a module must signal the
// host's events through these calls.
#include "platform/win/Error.h"
#include "platform/win/wintypes.h"

#include <string>

extern "C" {
struct SuiteModuleImports {
    DWORD size; // sizeof(SuiteModuleImports)
    BOOL (*setEvent)(HANDLE event);
    // Window messages of the host, for modules that report to a caller's window.
    UINT (*registerWindowMessage)(LPCSTR name);
    LRESULT (*sendMessage)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
};
typedef void (*SuiteModuleAttachFn)(const SuiteModuleImports* imports);
typedef void (*SuiteModuleDetachFn)();
}

// Null on failure (GetLastError: ERROR_MOD_NOT_FOUND, or ERROR_BAD_EXE_FORMAT when the
// file exists but cannot be loaded).
HMODULE LoadLibrary(LPCSTR fileName);
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
BOOL FreeLibrary(HMODULE module);

// The folder of the suite's run-time modules, without a trailing separator; the length
// copied, or the size needed (with the terminating zero) when the buffer is too small.
UINT GetSystemDirectory(LPSTR buffer, UINT size);

#ifndef ERROR_BAD_EXE_FORMAT
#define ERROR_BAD_EXE_FORMAT 193L
#endif

namespace platform
{

// The file a module name or path refers to, as LoadLibrary and GetFileVersionInfo open it
// (see above); empty for an empty name.
std::string resolveModulePath(const std::string& nameOrPath);

// Test support and built-in modules: LoadLibrary of `path` (after resolving) returns a
// module whose entry points come from `resolve` instead of opening the file. Register
// before loading; unregistering does not affect modules already loaded.
typedef void* (*ModuleResolver)(void* context, const char* procName);
void registerBuiltinModule(const std::string& path, ModuleResolver resolve, void* context);
void unregisterBuiltinModule(const std::string& path);

// The folder of the run-time modules: the program's folder unless a test set another.
std::string moduleFolder();
// Test support: the folder GetSystemDirectory reports (empty: the program's folder again).
void setModuleDirectory(const std::string& folder);

} // namespace platform
