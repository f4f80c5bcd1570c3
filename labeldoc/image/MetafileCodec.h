#pragma once
// Windows metafiles (format id 8): a placeable Windows metafile or an enhanced metafile
// played onto a white 24-bit bitmap. Decoding only.
#include "labeldoc/image/RasterImage.h"

class CMetafileCodec : public CRasterImage
{
public:
    explicit CMetafileCodec(int formatId = IMAGE_FORMAT_WMF)
        : CRasterImage(formatId)
    {
    }
    bool Decode(CImageStream* stream);
    bool Encode(CImageStream* stream)
    {
        if (stream)
            SetLastError("Save WMF not supported");
        return false;
    }
};
