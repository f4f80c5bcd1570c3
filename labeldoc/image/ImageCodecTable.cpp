// One row per format id that has a codec.
#include "labeldoc/image/ImageCodec.h"
#include "labeldoc/image/JpegCodec.h"
#include "labeldoc/image/PngCodec.h"

const ImageCodecEntry* FindImageCodec(int formatId)
{
    static const ImageCodecEntry table[IMAGE_FORMAT_COUNT] = {
        {}, // IMAGE_FORMAT_BMP
        {}, // IMAGE_FORMAT_GIF
        MakeImageCodecEntry<CJpegCodec>(), MakeImageCodecEntry<CPngCodec>(), {}, // IMAGE_FORMAT_ICO
        {}, // IMAGE_FORMAT_TIF
        {}, // IMAGE_FORMAT_TGA
        {}, // IMAGE_FORMAT_PCX
        {}, // IMAGE_FORMAT_WMF
        {}, // IMAGE_FORMAT_WBMP
    };
    if (formatId < 0 || formatId >= IMAGE_FORMAT_COUNT || !table[formatId].make)
        return nullptr;
    return &table[formatId];
}
