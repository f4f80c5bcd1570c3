// Fuzz target: a packed DIB pasted from the clipboard. The input is the clipboard block; it
// becomes a picture through a global memory handle, as a paste makes one, and the picture is
// written as BMP and read back, which must give the same size.
#include "labeldoc/image/fuzz/CodecFuzz.h"
#include "labeldoc/objects/Image.h"
#include "platform/win/GlobalMemory.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    imageFuzzSetUp();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return 0;
    if (void* bytes = GlobalLock(block)) {
        if (size)
            std::memcpy(bytes, data, size);
        GlobalUnlock(block);
    }
    CImage image(POINT { 0, 0 });
    const bool made = image.CreateFromDIBHandle(block);
    GlobalFree(block);
    if (made && uint64_t(image.GetWidth()) * uint64_t(image.GetHeight()) <= (1u << 16))
        fuzzRoundTrip(image, IMAGE_FORMAT_BMP);
    return 0;
}
