#pragma once
// Shared steps of the codec fuzz targets: a picture encoded in a format must decode again
// to a picture of the same size; and a codec's input decoded (frame index given) and, when
// that succeeds, put through that round trip. Pictures above 2^16 pixels are only decoded:
// their round trip (a true-colour GIF is thousands of tiles) would slow the search to a
// crawl.
#include "labeldoc/image/ImageBufferStream.h"
#include "labeldoc/image/ImageMemStream.h"
#include "labeldoc/image/RasterImage.h"
#include "labeldoc/image/fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstdlib>

inline void fuzzRoundTrip(CRasterImage& image, int format)
{
    // A true-colour GIF is written as 17 x 15 tiles; in a picture no wider or higher than one
    // tile they span a side of the screen, and a reader takes such frames for an animation, not
    // for tiles. The program never writes GIFs, so those pictures are only decoded.
    if (format == IMAGE_FORMAT_GIF && image.GetBpp() > 8
        && (image.GetWidth() <= 17 || image.GetHeight() <= 15))
        return;
    CImageBufferStream encoded;
    if (!image.Encode(&encoded, format))
        return;
    CRasterImage again;
    CImageMemStream back(const_cast<unsigned char*>(encoded.data()), int32_t(encoded.size()));
    const bool decoded = again.Decode(&back, format);
    if (!decoded || again.GetWidth() != image.GetWidth() || again.GetHeight() != image.GetHeight())
        __builtin_trap();
}

inline void fuzzCodec(const uint8_t* data, size_t size, int format, int frame, int encodeFormat)
{
    imageFuzzSetUp();
    CRasterImage image;
    image.Info().frameIndex = frame;
    CImageMemStream stream(const_cast<uint8_t*>(data), int32_t(size));
    if (!image.Decode(&stream, format)
        || uint64_t(image.GetWidth()) * uint64_t(image.GetHeight()) > (1u << 16))
        return;
    fuzzRoundTrip(image, encodeFormat);
}
