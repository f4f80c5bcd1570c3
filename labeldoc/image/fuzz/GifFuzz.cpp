// Fuzz target: GIF decoding of the frame the first byte names, the picture written as GIF
// again and decoded by our own LZW decoder.
#include "labeldoc/image/fuzz/CodecFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    fuzzCodec(data + 1, size - 1, IMAGE_FORMAT_GIF, data[0] & 7, IMAGE_FORMAT_GIF);
    return 0;
}
