// Fuzz target: PNG decoding from a memory stream.
#include "labeldoc/image/ImageMemStream.h"
#include "labeldoc/image/RasterImage.h"
#include "labeldoc/image/fuzz/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    imageFuzzSetUp();
    CRasterImage image;
    CImageMemStream stream(const_cast<uint8_t*>(data), int32_t(size));
    image.Decode(&stream, IMAGE_FORMAT_PNG);
    return 0;
}
