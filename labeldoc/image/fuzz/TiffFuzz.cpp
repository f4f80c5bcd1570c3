// Fuzz target: TIFF decoding of the page the first byte names, the picture written as TIFF
// again and decoded.
#include "labeldoc/image/fuzz/CodecFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    fuzzCodec(data + 1, size - 1, IMAGE_FORMAT_TIF, data[0] & 3, IMAGE_FORMAT_TIF);
    return 0;
}
