#pragma once
// Fuzz support (header only): a check that stops the fuzzer, and for code that reads files by
// name the input written to a file of this process (a new private name in the temporary
// folder, with the extension asked for, removed at exit).
#include "platform/win/windows.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// A property every input must keep: the fuzzer stops with the input when it does not hold.
inline void fuzzCheck(bool condition)
{
    if (!condition)
        std::abort();
}

class InputFile
{
public:
    // The file with `data` in it, or null when it cannot be written. One extension per process.
    static const char* write(const uint8_t* data, size_t size, const char* extension = "")
    {
        static const bool made = [extension] {
            char folder[MAX_PATH] = {};
            char reserved[MAX_PATH] = {};
            if (!GetTempPath(sizeof folder, folder) || !GetTempFileName(folder, "fuz", 0, reserved))
                return false;
            reservedName() = reserved;
            path() = std::string(reserved) + extension;
            std::atexit([] {
                DeleteFile(path().c_str());
                DeleteFile(reservedName().c_str());
            });
            // Beside the reserved name, so nobody else can have made it; never an existing file.
            std::FILE* f = *extension ? std::fopen(path().c_str(), "wbx") : nullptr;
            return !*extension || (f && std::fclose(f) == 0);
        }();
        if (!made)
            return nullptr;
        std::FILE* f = std::fopen(path().c_str(), "wb");
        if (!f)
            return nullptr;
        const bool written = std::fwrite(data, 1, size, f) == size;
        return std::fclose(f) == 0 && written ? path().c_str() : nullptr;
    }

private:
    static std::string& path()
    {
        static std::string name;
        return name;
    }
    static std::string& reservedName()
    {
        static std::string name;
        return name;
    }
};
