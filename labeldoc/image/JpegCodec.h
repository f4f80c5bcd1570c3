/*
 * Declares the codec that moves a JPEG between a stream and the picture it derives from.
 */
#pragma once
// JPEG (format id 2) through libjpeg-turbo.
#include "labeldoc/image/RasterImage.h"

class CJpegCodec : public CRasterImage
{
public:
    explicit CJpegCodec(int formatId = IMAGE_FORMAT_JPG)
        : CRasterImage(formatId)
    {
    }
    bool Decode(CImageStream* stream);
    bool Encode(CImageStream* stream);
};
