#pragma once
// Windows bitmaps (format id 0): 1, 4, 8, 16, 24 and 32 bits, RLE8 and RLE4, OS/2 core
// headers and bare bitmaps without file header. Written uncompressed at the picture's depth.
#include "labeldoc/image/RasterImage.h"

class CBmpCodec : public CRasterImage
{
public:
    explicit CBmpCodec(int formatId = IMAGE_FORMAT_BMP)
        : CRasterImage(formatId)
    {
    }
    bool Decode(CImageStream* stream);
    bool Encode(CImageStream* stream);
};

// The run-length forms of 8- and 4-bit bitmaps, decoded into a palette picture from the
// stream's current position (BmpRle.cpp).
void DecodeBmpRle8(CImageStream* stream, CRasterImage& image);
void DecodeBmpRle4(CImageStream* stream, CRasterImage& image);
