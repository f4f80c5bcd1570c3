#pragma once
// Truevision Targa (format id 6): colour-mapped, true-colour and grey pictures, raw or
// run-length. Written uncompressed: 8 bits with a 256-entry map, 24 bits, or 32 bits with
// the alpha plane.
#include "labeldoc/image/RasterImage.h"

class CTgaCodec : public CRasterImage
{
public:
    explicit CTgaCodec(int formatId = IMAGE_FORMAT_TGA)
        : CRasterImage(formatId)
    {
    }
    bool Decode(CImageStream* stream);
    bool Encode(CImageStream* stream);
};
