// One row per format id that has a codec.
#include "labeldoc/image/BmpCodec.h"
#include "labeldoc/image/GifCodec.h"
#include "labeldoc/image/IconCodec.h"
#include "labeldoc/image/ImageCodec.h"
#include "labeldoc/image/JpegCodec.h"
#include "labeldoc/image/MetafileCodec.h"
#include "labeldoc/image/PcxCodec.h"
#include "labeldoc/image/PngCodec.h"
#include "labeldoc/image/TgaCodec.h"
#include "labeldoc/image/TiffCodec.h"
#include "labeldoc/image/WbmpCodec.h"

const ImageCodecEntry* FindImageCodec(int formatId)
{
    // Rows are matched to ids by position alone, so a new format must have its row at the index of
    // its id in ImageFormats.h; the names beside the rows are not checked. The table is built on
    // the first call and lives until the program ends, so callers may keep the returned pointer
    // and must not free it.
    static const ImageCodecEntry table[IMAGE_FORMAT_COUNT] = {
        MakeImageCodecEntry<CBmpCodec>(), // IMAGE_FORMAT_BMP
        MakeImageCodecEntry<CGifCodec>(true), // IMAGE_FORMAT_GIF
        MakeImageCodecEntry<CJpegCodec>(), // IMAGE_FORMAT_JPG
        MakeImageCodecEntry<CPngCodec>(), // IMAGE_FORMAT_PNG
        MakeImageCodecEntry<CIconCodec>(true), // IMAGE_FORMAT_ICO
        MakeImageCodecEntry<CTiffCodec>(true), // IMAGE_FORMAT_TIF
        MakeImageCodecEntry<CTgaCodec>(), // IMAGE_FORMAT_TGA
        MakeImageCodecEntry<CPcxCodec>(), // IMAGE_FORMAT_PCX
        MakeImageCodecEntry<CMetafileCodec>(), // IMAGE_FORMAT_WMF
        MakeImageCodecEntry<CWbmpCodec>(), // IMAGE_FORMAT_WBMP
    };
    // The range is tested first, since a negative id would index before the table. A row left out
    // at the end would have a null make and be refused here.
    if (formatId < 0 || formatId >= IMAGE_FORMAT_COUNT || !table[formatId].make)
        return nullptr;
    return &table[formatId];
}
