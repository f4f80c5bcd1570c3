/*
 * Decode replaces the picture this object holds with one read from a stream; Encode writes that
 * picture out.
 */
#pragma once
// PNG (format id 3) through libpng.
#include "labeldoc/image/RasterImage.h"

class CPngCodec : public CRasterImage
{
public:
    explicit CPngCodec(int formatId = IMAGE_FORMAT_PNG)
        : CRasterImage(formatId)
    {
    }
    bool Decode(CImageStream* stream);
    bool Encode(CImageStream* stream);
};
