#pragma once
// Windows icons (format id 4): the icon at the frame index of the directory, its AND mask
// turned into the alpha plane; entries that hold PNG data decode through the PNG codec.
// Written as a one-icon file.
#include "labeldoc/image/RasterImage.h"

class CIconCodec : public CRasterImage
{
public:
    explicit CIconCodec(int formatId = IMAGE_FORMAT_ICO)
        : CRasterImage(formatId)
    {
    }
    bool Decode(CImageStream* stream);
    bool Encode(CImageStream* stream);

private:
    bool decodePng(CImageStream* stream);
};
