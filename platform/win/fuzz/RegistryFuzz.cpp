// Fuzz target: the registry stand-in over a store file of outside bytes (in a private
// configuration folder): keys are opened, values read, and a value set reads back.
#include "platform/win/windows.h"
#include "testing/FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

// A private configuration folder for this process, named in XDG_CONFIG_HOME.
const std::string& storeFile()
{
    static const std::string file = [] {
        char folder[MAX_PATH] = {};
        char reserved[MAX_PATH] = {};
        if (!GetTempPath(sizeof folder, folder) || !GetTempFileName(folder, "reg", 0, reserved))
            return std::string();
        const std::string config = std::string(reserved) + ".d";
        if (!CreateDirectory(config.c_str(), nullptr))
            return std::string();
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        return platform::ConfigFolder() + "registry";
    }();
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& file = storeFile();
    if (file.empty())
        return 0;
    // Without a store first, so the next look reads the new one whatever its time stamp.
    DeleteFile(file.c_str());
    HKEY none = nullptr;
    RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &none);
    if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    // The first line names a key when it is a section.
    std::string first(reinterpret_cast<const char*>(data), size);
    first = first.substr(0, first.find('\n'));
    std::string path = first.size() > 2 && first.front() == '[' ? first.substr(1, first.size() - 2)
                                                                : "HKEY_CURRENT_USER\\A";
    const size_t cut = path.find('\\');
    const std::string sub = cut == std::string::npos ? "" : path.substr(cut + 1);
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, sub.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        char value[256];
        DWORD type = 0, length = sizeof value;
        RegQueryValueEx(key, "", nullptr, &type, reinterpret_cast<BYTE*>(value), &length);
        RegCloseKey(key);
    }
    if (RegCreateKeyEx(
            HKEY_CURRENT_USER, "Software\\Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
        == ERROR_SUCCESS) {
        const char text[] = "a \"quoted\" \\ value\nwith a line";
        fuzzCheck(RegSetValueEx(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text)
            == ERROR_SUCCESS);
        char back[64] = {};
        DWORD type = 0, length = sizeof back;
        fuzzCheck(RegQueryValueEx(key, "name", nullptr, &type, reinterpret_cast<BYTE*>(back), &length)
            == ERROR_SUCCESS);
        fuzzCheck(type == REG_SZ && length == sizeof text && std::string(back) == text);
        RegCloseKey(key);
    }
    return 0;
}
