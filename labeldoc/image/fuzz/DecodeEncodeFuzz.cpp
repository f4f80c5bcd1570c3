// Fuzz target: a picture decoded from JPEG or PNG (the first byte chooses) is encoded as
// PNG and as JPEG, and both decode again to the same size.
#include "labeldoc/image/ImageMemStream.h"
#include "labeldoc/image/RasterImage.h"
#include "labeldoc/image/fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdlib>

namespace
{

void roundTrip(CRasterImage& image, int format)
{
    BYTE* bytes = nullptr;
    long size = 0;
    if (!image.Encode(&bytes, &size, format))
        return;
    CRasterImage again;
    CImageMemStream stream(bytes, int32_t(size));
    if (!again.Decode(&stream, format) || again.GetWidth() != image.GetWidth()
        || again.GetHeight() != image.GetHeight())
        __builtin_trap();
    free(bytes);
}

} // namespace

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
    roundTrip(image, IMAGE_FORMAT_PNG);
    roundTrip(image, IMAGE_FORMAT_JPG);
    return 0;
}
