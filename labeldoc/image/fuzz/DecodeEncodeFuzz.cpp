// Fuzz target: a picture decoded from JPEG or PNG (the first byte chooses) is encoded as
// PNG and as JPEG, and both decode again to the same size.
#include "labeldoc/image/ImageMemStream.h"
#include "labeldoc/image/RasterImage.h"
#include "labeldoc/image/fuzz/CodecFuzz.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    imageFuzzSetUp();
    if (size < 1)
        return 0;
    CRasterImage image;
    CImageMemStream stream(const_cast<uint8_t*>(data + 1), int32_t(size - 1));
    if (!image.Decode(&stream, (data[0] & 1) ? IMAGE_FORMAT_PNG : IMAGE_FORMAT_JPG))
        return 0;
    image.SetJpegQuality(data[0] >> 1);
    fuzzRoundTrip(image, IMAGE_FORMAT_PNG);
    fuzzRoundTrip(image, IMAGE_FORMAT_JPG);
    return 0;
}
