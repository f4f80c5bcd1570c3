/*
 * Turns Windows module names into Linux paths and hands out handles whose entry points come either
 * from a shared object or from a registered resolver. Loading first resolves the name, then looks
 * for a resolver under that path, and only then opens the file. The handle remembers which source
 * was used, so symbol lookup and freeing need no second search. The resolver table and the folder
 * override share one mutex, which is released before module code or a resolver runs.
 */
#include "platform/win/Module.h"

#include "platform/win/Messages.h"
#include "platform/win/Sync.h"

#include <algorithm>
#include <cctype>
#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

struct Builtin {
    platform::ModuleResolver resolve;
    void* context;
};

// A loaded module: either a dlopen handle or a built-in resolver. Handles given out are
// pointers to these records; each LoadLibrary makes a new one.
struct Module {
    // Null marks a built-in module; GetProcAddress and FreeLibrary choose their branch by this
    // field alone.
    void* dl = nullptr;
    Builtin builtin {};
};

struct State {
    std::mutex mutex;
    // Keyed by the output of resolveModulePath, so differently spelled names of one module meet in
    // one entry.
    std::map<std::string, Builtin> builtins;
    std::string folder; // test override of the module folder
};

State& state()
{
    // Allocated once and never destroyed, so module calls made during static destruction still
    // find a live mutex and map.
    static State* s = new State;
    return *s;
}

// Static storage keeps the record valid after attach returns, should a module keep the pointer.
const SuiteModuleImports kImports
    = { sizeof(SuiteModuleImports), &SetEvent, &RegisterWindowMessage, &SendMessage };

std::string programFolder()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return ".";
    return exe.parent_path().string();
}

bool hasFolder(const std::string& name)
{
    return name.find('/') != std::string::npos || name.find('\\') != std::string::npos;
}

} // namespace

namespace platform
{

std::string resolveModulePath(const std::string& nameOrPath)
{
    if (nameOrPath.empty())
        return {};
    std::string path = nameOrPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    fs::path p(path);
    // moduleFolder() takes the state mutex, which is not recursive, so callers must not hold it
    // here.
    fs::path folder = hasFolder(path) ? p.parent_path() : fs::path(moduleFolder());
    std::string file = p.filename().string();

    // Windows form: no extension or ".dll" (any case) becomes lib<name>.so in lower case.
    std::string lower = file;
    std::transform(
        lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string ext = fs::path(lower).extension().string();
    // Any other extension leaves the file name and its case alone: "C:\x\WNASPI32.DLL" gives
    // "C:/x/libwnaspi32.so", while "Foo.so" stays "Foo.so". Only the file name is lowered, never
    // the folder.
    if (ext.empty() || ext == ".dll") {
        std::string stem = ext.empty() ? lower : lower.substr(0, lower.size() - 4);
        if (stem.rfind("lib", 0) != 0)
            stem = "lib" + stem;
        file = stem + ".so";
    }
    return (folder / file).lexically_normal().string();
}

std::string moduleFolder()
{
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        if (!state().folder.empty())
            return state().folder;
    }
    return programFolder();
}

void registerBuiltinModule(const std::string& path, ModuleResolver resolve, void* context)
{
    // Resolved before locking, since resolving may lock the same mutex. A bare name is bound to
    // the module folder of this moment, so a later setModuleDirectory makes the same bare name
    // miss this entry.
    std::string key = resolveModulePath(path);
    std::lock_guard<std::mutex> lock(state().mutex);
    state().builtins[key] = Builtin { resolve, context };
}

void unregisterBuiltinModule(const std::string& path)
{
    std::string key = resolveModulePath(path);
    std::lock_guard<std::mutex> lock(state().mutex);
    state().builtins.erase(key);
}

void setModuleDirectory(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().folder = folder;
}

} // namespace platform

HMODULE LoadLibrary(LPCSTR fileName)
{
    std::string path = platform::resolveModulePath(fileName ? fileName : "");
    if (path.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto it = state().builtins.find(path);
        if (it != state().builtins.end()) {
            Module* m = new Module;
            // The resolver and context are copied, but what the context points to must outlive the
            // handle's use.
            m->builtin = it->second;
            return reinterpret_cast<HMODULE>(m);
        }
    }
    std::error_code ec;
    // The error_code overload reports failure by returning false instead of throwing through this
    // C-style call.
    if (!fs::is_regular_file(path, ec)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // A path with a slash is opened as it is; the loader's search never runs.
    void* dl = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    // Attach runs before the caller gets the handle, so the imports are in place before any entry
    // point can be looked up through it.
    if (auto attach = reinterpret_cast<SuiteModuleAttachFn>(dlsym(dl, "SuiteModuleAttach")))
        attach(&kImports);
    Module* m = new Module;
    m->dl = dl;
    return reinterpret_cast<HMODULE>(m);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
    Module* m = reinterpret_cast<Module*>(module);
    if (!m || !procName) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* proc = m->dl ? dlsym(m->dl, procName) : m->builtin.resolve(m->builtin.context, procName);
    if (!proc)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return proc;
}

BOOL FreeLibrary(HMODULE module)
{
    Module* m = reinterpret_cast<Module*>(module);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (m->dl) {
        // Detach must come before dlclose, which may unmap the module's code.
        if (auto detach = reinterpret_cast<SuiteModuleDetachFn>(dlsym(m->dl, "SuiteModuleDetach")))
            detach();
        dlclose(m->dl);
    }
    // The handle is dead from here on; other handles to the same module have their own records and
    // stay usable.
    delete m;
    return TRUE;
}

UINT GetSystemDirectory(LPSTR buffer, UINT size)
{
    std::string folder = platform::moduleFolder();
    // The terminating zero needs a byte too: for an 8-character folder, size 8 returns 9 and
    // copies nothing, while size 9 copies and returns 8.
    if (!buffer || size <= folder.size())
        return static_cast<UINT>(folder.size() + 1);
    std::copy(folder.begin(), folder.end(), buffer);
    buffer[folder.size()] = '\0';
    return static_cast<UINT>(folder.size());
}
