#pragma once
// Wireless bitmaps, type 0 (format id 9), with one-byte width and height fields: pictures
// of up to 255 x 255 pixels.
#include "labeldoc/image/RasterImage.h"

class CWbmpCodec : public CRasterImage
{
public:
    explicit CWbmpCodec(int formatId = IMAGE_FORMAT_WBMP)
        : CRasterImage(formatId)
    {
    }
    bool Decode(CImageStream* stream);
    bool Encode(CImageStream* stream);
};
