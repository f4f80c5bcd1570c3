// Fuzz target: the imager's restamping of the ISO 9660 dates of a BIN image of outside bytes
// (the walk reads the volume descriptor and every directory, and rewrites the sectors it
// changed). The image keeps its size, and a second run with the same time changes nothing
// more.
#include "platform/outside/IsoDates.h"
#include "testing/FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace
{

std::string contents(const char* path)
{
    std::string bytes;
    if (std::FILE* f = std::fopen(path, "rb")) {
        char chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.append(chunk, n);
        std::fclose(f);
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = InputFile::write(data, size, ".bin");
    if (!path)
        return 0;
    const std::time_t when = 1700000000;
    std::string error;
    const bool restamped = outside::RestampIsoDates(path, when, &error);
    fuzzCheck(restamped || !error.empty());
    const std::string once = contents(path);
    fuzzCheck(once.size() == size);
    if (restamped) {
        fuzzCheck(outside::RestampIsoDates(path, when, &error));
        fuzzCheck(contents(path) == once);
    }
    return 0;
}
