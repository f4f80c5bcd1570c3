// Fuzz target: BMP and icon decoding (the first byte picks the codec and the icon), each
// picture written again as BMP, or as an icon when it is small enough.
#include "labeldoc/image/fuzz/CodecFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool icon = data[0] & 1;
    fuzzCodec(data + 1, size - 1, icon ? IMAGE_FORMAT_ICO : IMAGE_FORMAT_BMP, (data[0] >> 1) & 3,
        (data[0] & 0x80) && icon ? IMAGE_FORMAT_ICO : IMAGE_FORMAT_BMP);
    return 0;
}
