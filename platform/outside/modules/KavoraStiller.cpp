// The outside library KavoraStiller: its one export.
#include "platform/outside/Stiller.h"

#include <cstring>

extern "C" __attribute__((visibility("default"))) BYTE create_still(
    const char* bmpPath, char* stillName, BOOL vcd, BOOL pal, WORD)
{
    if (!bmpPath || !stillName)
        return 0;
    std::string still, error;
    // A result of 1024 characters or more is refused, so the copy with its terminator writes at
    // most 1024 bytes to the caller's buffer.
    if (!outside::MakeMenuStill(bmpPath, vcd != 0, pal != 0, &still, &error) || still.size() >= 1024)
        return 0;
    std::memcpy(stillName, still.c_str(), still.size() + 1);
    return 1;
}
