// Fuzz target: PCX, Targa and WBMP decoding (the first byte picks the codec), the picture
// written again in the same format (WBMP and Targa refuse some depths) or as PCX.
#include "labeldoc/image/fuzz/CodecFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const int formats[3] = { IMAGE_FORMAT_PCX, IMAGE_FORMAT_TGA, IMAGE_FORMAT_WBMP };
    const int format = formats[data[0] % 3];
    fuzzCodec(data + 1, size - 1, format, 0, (data[0] & 0x80) ? format : IMAGE_FORMAT_PCX);
    return 0;
}
