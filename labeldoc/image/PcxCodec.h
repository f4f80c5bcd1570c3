#pragma once
// ZSoft PCX (format id 7): run-length data of 1 to 4 planes, with the header's 16-colour
// map or the 256-colour table after the data.
#include "labeldoc/image/RasterImage.h"

class CPcxCodec : public CRasterImage
{
public:
    explicit CPcxCodec(int formatId = IMAGE_FORMAT_PCX)
        : CRasterImage(formatId)
    {
    }
    bool Decode(CImageStream* stream);
    bool Encode(CImageStream* stream);
};
