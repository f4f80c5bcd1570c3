#pragma once
// Fuzz support (header only): a check that stops the fuzzer, and for code that reads files by
// name the input written to a file of this process (in a private folder of the temporary
// folder, with the extension asked for, removed at exit).
#include "platform/win/windows.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

// A property every input must keep: the fuzzer stops with the input when it does not hold.
inline void fuzzCheck(bool condition)
{
    if (!condition)
        std::abort();
}

class InputFile
{
public:
    // The file with `data` in it, or null when it cannot be written: "input" and the extension
    // asked for in a private folder of this process (made by the first call, removed at exit,
    // with every name written in it).
    static const char* write(const uint8_t* data, size_t size, const char* extension = "")
    {
        State& s = state();
        if (s.folder.empty())
            return nullptr;
        s.current = s.folder + "/input" + extension;
        if (std::find(s.written.begin(), s.written.end(), s.current) == s.written.end())
            s.written.push_back(s.current);
        std::FILE* f = std::fopen(s.current.c_str(), "wb");
        if (!f)
            return nullptr;
        const bool done = size == 0 || std::fwrite(data, 1, size, f) == size;
        return std::fclose(f) == 0 && done ? s.current.c_str() : nullptr;
    }

private:
    struct State {
        std::string folder; // empty when it could not be made
        std::string current;
        std::vector<std::string> written;
    };

    // Never destroyed: the clean-up at exit still needs it.
    static State& state()
    {
        static State* s = [] {
            auto* made = new State;
            char base[MAX_PATH] = {};
            if (!GetTempPath(sizeof base, base))
                return made;
            std::string pattern = std::string(base) + "fuzXXXXXX";
            if (!mkdtemp(pattern.data()))
                return made;
            made->folder = pattern;
            std::atexit([] {
                for (const std::string& name : state().written)
                    std::remove(name.c_str());
                rmdir(state().folder.c_str());
            });
            return made;
        }();
        return *s;
    }
};
