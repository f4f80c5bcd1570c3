// Loading, saving, decoding and encoding by format id: the dispatcher picks the codec.
#include "labeldoc/image/ImageCodec.h"
#include "labeldoc/image/ImageFileStream.h"
#include "labeldoc/image/ImageMemStream.h"
#include "platform/win/AtomicFile.h"

#include <cstdio>

namespace
{
const char kUnsupported[] = "Unsupported operation for this format";
}

bool CRasterImage::Decode(CImageStream* stream, int formatId)
{
    const ImageCodecEntry* codec = FindImageCodec(formatId);
    if (!codec) {
        SetLastError(kUnsupported);
        return false;
    }
    std::unique_ptr<CRasterImage> decoder = codec->make(formatId);
    if (codec->framed)
        decoder->m_info.frameIndex = m_info.frameIndex;
    if (codec->decode(*decoder, stream)) {
        Transfer(*decoder);
        return true;
    }
    if (codec->framed)
        m_info.frameCount = decoder->m_info.frameCount;
    SetLastError(decoder->GetLastError());
    return false;
}

bool CRasterImage::Encode(CImageStream* stream, int formatId)
{
    const ImageCodecEntry* codec = FindImageCodec(formatId);
    if (!codec) {
        SetLastError(kUnsupported);
        return false;
    }
    std::unique_ptr<CRasterImage> ghost = codec->make(formatId);
    ghost->MakeGhostOf(*this);
    if (codec->encode(*ghost, stream))
        return true;
    SetLastError(ghost->GetLastError());
    return false;
}

bool CRasterImage::Encode(BYTE** buffer, long* size, int formatId)
{
    if (!buffer || *buffer || !size)
        return false;
    CImageMemStream stream;
    if (!Encode(&stream, formatId))
        return false;
    *size = stream.Size();
    *buffer = stream.Detach();
    return true;
}

bool CRasterImage::Decode(FILE* file, int formatId)
{
    CImageFileStream stream(file);
    return Decode(&stream, formatId);
}

bool CRasterImage::Encode(FILE* file, int formatId)
{
    CImageFileStream stream(file);
    return Encode(&stream, formatId);
}

bool CRasterImage::Load(const char* path, int formatId)
{
    FILE* file = path ? fopen(path, "rb") : nullptr;
    if (!file)
        return false;
    bool decoded = Decode(file, formatId);
    fclose(file);
    return decoded;
}

// The picture is written beside the target and put in its place only when complete, so a
// failed save never leaves a partial file where a good one was.
bool CRasterImage::Save(const char* path, int formatId)
{
    if (!path)
        return false;
    CImageMemStream encoded;
    if (!Encode(&encoded, formatId))
        return false;
    platform::StagedFile file(path);
    return file.open() && file.write(encoded.GetBuffer(), size_t(encoded.Size())) && file.commit();
}
