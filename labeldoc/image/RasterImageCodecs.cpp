// Loading, saving, decoding and encoding by format id: the dispatcher picks the codec.
#include "labeldoc/image/ImageCodec.h"
#include "labeldoc/image/ImageFileStream.h"
#include "labeldoc/image/ImageMemStream.h"
#include "platform/win/AtomicFile.h"

#include <cstdint>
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
    decoder->m_decodeWidth = m_decodeWidth;
    decoder->m_decodeHeight = m_decodeHeight;
    m_loadNotice.clear();
    if (codec->decode(*decoder, stream)) {
        Transfer(*decoder);
        m_loadNotice = std::move(decoder->m_loadNotice);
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
    // Encoders that may change the picture (a PNG with a transparent colour, the others'
    // headers) never write shared buffers.
    if (formatId != IMAGE_FORMAT_JPG && (formatId != IMAGE_FORMAT_PNG || m_info.transparentIndex != -1))
        willWrite(false);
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

bool CRasterImage::DecodeBytes(std::shared_ptr<const std::vector<BYTE>> bytes, int formatId)
{
    if (!bytes || bytes->size() > size_t(INT32_MAX))
        return false;
    CImageMemStream stream(const_cast<BYTE*>(bytes->data()), int32_t(bytes->size()));
    if (!Decode(&stream, formatId))
        return false;
    if (formatId == IMAGE_FORMAT_JPG && !m_decodeWidth && !m_decodeHeight) {
        m_source = std::move(bytes);
        m_sourceFormat = formatId;
    }
    return true;
}

namespace
{
// The whole file, or null when it cannot be read.
std::shared_ptr<std::vector<BYTE>> readWholeFile(FILE* file)
{
    if (fseek(file, 0, SEEK_END) != 0)
        return nullptr;
    const long size = ftell(file);
    if (size < 0 || size > INT32_MAX || fseek(file, 0, SEEK_SET) != 0)
        return nullptr;
    auto bytes = std::make_shared<std::vector<BYTE>>(size_t(size));
    if (size > 0 && fread(bytes->data(), 1, size_t(size), file) != size_t(size))
        return nullptr;
    return bytes;
}
} // namespace

bool CRasterImage::Load(const char* path, int formatId)
{
    FILE* file = path ? fopen(path, "rb") : nullptr;
    if (!file)
        return false;
    bool decoded;
    // A JPEG file is kept with its pixels: a document stores it again as it came.
    std::shared_ptr<std::vector<BYTE>> whole = formatId == IMAGE_FORMAT_JPG ? readWholeFile(file) : nullptr;
    if (whole)
        decoded = DecodeBytes(std::move(whole), formatId);
    else
        decoded = fseek(file, 0, SEEK_SET) == 0 && Decode(file, formatId);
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
