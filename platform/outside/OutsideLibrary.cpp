#include "platform/outside/OutsideLibrary.h"

#include "platform/win/Messages.h"

#include <dlfcn.h>
#include <filesystem>
#include <string_view>
#include <system_error>

// The imager library reports through these functions of the program that loads it: keep
// them linked into every program that can load outside libraries.
[[gnu::used]] static void* const functionsForOutsideLibraries[] = {
    reinterpret_cast<void*>(&RegisterWindowMessage),
    reinterpret_cast<void*>(&SendMessage),
};

std::string OutsideProgramFolder()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "./";
    std::string folder = exe.parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string OutsideLibraryPath(const char* name)
{
    return OutsideProgramFolder() + "lib" + (name ? name : "") + ".so";
}

HMODULE LoadOutsideLibrary(const char* name)
{
    if (!name || !*name || std::string_view(name).find('/') != std::string_view::npos)
        return nullptr;
    // RTLD_NOW: a library whose symbols do not resolve counts as missing at once.
    return static_cast<HMODULE>(dlopen(OutsideLibraryPath(name).c_str(), RTLD_NOW | RTLD_LOCAL));
}

FARPROC GetOutsideProcAddress(HMODULE module, const char* exportName)
{
    if (!module || !exportName)
        return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(module, exportName));
}

BOOL FreeOutsideLibrary(HMODULE module)
{
    return module && dlclose(module) == 0 ? TRUE : FALSE;
}
