// Fuzz target: the version resource of a module file of outside bytes (the S/VCD burner reads
// the ASPI library's at start-up). The size asked for fits the block read, and every value
// found lies inside the block.
#include "platform/win/Version.h"
#include "testing/FuzzSupport.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = InputFile::write(data, size, ".so");
    if (!path)
        return 0;
    DWORD handle = 1;
    const DWORD length = GetFileVersionInfoSize(path, &handle);
    fuzzCheck(handle == 0);
    if (length == 0) {
        fuzzCheck(!GetFileVersionInfo(path, 0, 4096, std::vector<char>(4096).data()));
        return 0;
    }
    std::vector<char> block(length);
    fuzzCheck(!GetFileVersionInfo(path, 0, length - 1, block.data()));
    fuzzCheck(GetFileVersionInfo(path, 0, length, block.data()));
    for (const char* query : { "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904B0\\FileVersion",
             "\\StringFileInfo\\040904b0\\ProductName", "\\Missing" }) {
        void* value = nullptr;
        UINT bytes = 0;
        if (!VerQueryValue(block.data(), query, &value, &bytes))
            continue;
        const char* at = static_cast<const char*>(value);
        fuzzCheck(at >= block.data() && at <= block.data() + block.size());
        fuzzCheck(bytes <= size_t(block.data() + block.size() - at));
    }
    return 0;
}
