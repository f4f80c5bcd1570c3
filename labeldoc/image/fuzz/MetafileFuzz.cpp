// Fuzz target: metafile decoding (placeable Windows metafiles and enhanced metafiles) played
// onto the picture.
#include "labeldoc/image/fuzz/CodecFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzCodec(data, size, IMAGE_FORMAT_WMF, 0, IMAGE_FORMAT_BMP);
    return 0;
}
