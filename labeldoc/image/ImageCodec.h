#pragma once
// The codecs of the dispatcher, by format id. A codec is a class derived from CRasterImage
// with Decode(stream) and Encode(stream); the table (ImageCodecTable.cpp) has one row per
// format id that has a codec.
#include "labeldoc/image/RasterImage.h"

#include <memory>

class CImageStream;

struct ImageCodecEntry {
    std::unique_ptr<CRasterImage> (*make)(int formatId) = nullptr;
    bool (*decode)(CRasterImage& codec, CImageStream* stream) = nullptr;
    bool (*encode)(CRasterImage& ghost, CImageStream* stream) = nullptr;
    // Multi-frame formats (GIF, icon, TIFF): the frame index goes in, the frame count comes back.
    bool framed = false;
};

// Null for an id without a codec.
const ImageCodecEntry* FindImageCodec(int formatId);

template <class Codec> ImageCodecEntry MakeImageCodecEntry(bool framed = false)
{
    ImageCodecEntry e;
    e.make = [](int formatId) -> std::unique_ptr<CRasterImage> { return std::make_unique<Codec>(formatId); };
    e.decode
        = [](CRasterImage& codec, CImageStream* stream) { return static_cast<Codec&>(codec).Decode(stream); };
    e.encode
        = [](CRasterImage& ghost, CImageStream* stream) { return static_cast<Codec&>(ghost).Encode(stream); };
    e.framed = framed;
    return e;
}
