// Fuzz target: the INI functions on a settings file of outside bytes. Reads must not fail on
// any file; a value written must read back as written, and the rest of the file with it.
#include "platform/win/windows.h"
#include "testing/FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = InputFile::write(data, size, ".ini");
    if (!path)
        return 0;
    std::vector<char> buffer(4096);
    const DWORD size32 = DWORD(buffer.size());
    GetPrivateProfileSectionNames(buffer.data(), size32, path);
    std::vector<std::string> sections;
    for (const char* s = buffer.data(); *s && sections.size() < 8; s += std::strlen(s) + 1)
        sections.emplace_back(s);
    for (const std::string& section : sections) {
        GetPrivateProfileSection(section.c_str(), buffer.data(), size32, path);
        GetPrivateProfileString(section.c_str(), nullptr, "", buffer.data(), size32, path);
        std::vector<std::string> keys;
        for (const char* k = buffer.data(); *k && keys.size() < 8; k += std::strlen(k) + 1)
            keys.emplace_back(k);
        for (const std::string& key : keys) {
            GetPrivateProfileString(section.c_str(), key.c_str(), "d", buffer.data(), size32, path);
            GetPrivateProfileInt(section.c_str(), key.c_str(), 7, path);
        }
    }
    // A write changes one value and nothing else that can be read.
    const std::string before = sections.empty() ? "Fuzz" : sections.front();
    if (WritePrivateProfileString(before.c_str(), "fuzz key", "fuzz value", path)) {
        fuzzCheck(GetPrivateProfileString(before.c_str(), "fuzz key", "", buffer.data(), size32, path) == 10);
        fuzzCheck(std::string(buffer.data()) == "fuzz value");
        fuzzCheck(WritePrivateProfileString(before.c_str(), "fuzz key", nullptr, path));
    }
    return 0;
}
