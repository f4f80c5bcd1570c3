// The picture's archive form inside documents, layouts and the object clipboard: a raw DIB
// for colour palettes, else a complete PNG (alpha or transparent colour) or JPEG file. A
// picture still as it was decoded from a JPEG file is written with that file's bytes;
// others are encoded at quality 100 (without chroma subsampling).
#include "labeldoc/image/ImageMemStream.h"
#include "labeldoc/image/RasterImage.h"
#include "platform/mfc/afxarch.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

// Bytes left in a loading archive.
ULONGLONG remainingBytes(CArchive& ar)
{
    CFile* file = ar.GetFile();
    ULONGLONG length = file->GetLength();
    ULONGLONG position = file->GetPosition();
    return position < length ? length - position : 0;
}

// Reads count bytes into a new buffer, after checking that the archive holds them.
std::unique_ptr<BYTE[]> readBlock(CArchive& ar, LONG count)
{
    if (ULONGLONG(count) > remainingBytes(ar))
        AfxThrowArchiveException(CArchiveException::endOfFile);
    std::unique_ptr<BYTE[]> block(new BYTE[size_t(count)]);
    if (ar.Read(block.get(), UINT(count)) != UINT(count))
        AfxThrowArchiveException(CArchiveException::endOfFile);
    return block;
}

} // namespace

void CRasterImage::Serialize(CArchive& ar, BOOL alpha)
{
    if (ar.IsStoring()) {
        if (GetNumColors() > 0 && !IsGrayScale()) {
            ar << LONG(GetSize());
            ar.Write(&m_header, sizeof m_header);
            ar.Write(m_pDib + sizeof m_header, GetSize() - UINT(sizeof m_header));
            return;
        }
        ar << LONG(0);
        m_info.jpegQuality = 100;
        BYTE* encoded = nullptr;
        long size = 0;
        int format = m_info.useTransparentColour || alpha ? IMAGE_FORMAT_PNG : IMAGE_FORMAT_JPG;
        if (const std::vector<BYTE>* source = GetSourceBytes(format); source && source->size() <= INT32_MAX) {
            ar << LONG(source->size());
            ar.Write(source->data(), UINT(source->size()));
            return;
        }
        if (!m_pDib || !Encode(&encoded, &size, format) || size > INT32_MAX) {
            ar << LONG(0);
        } else {
            ar << LONG(size);
            ar.Write(encoded, UINT(size));
        }
        free(encoded);
        return;
    }

    LONG n = 0;
    ar >> n;
    if (n > 0) {
        std::unique_ptr<BYTE[]> dib = readBlock(ar, n);
        // Fewer bytes than a header: the form is dropped; the archive stands after it.
        if (n < LONG(sizeof(BITMAPINFOHEADER)) || !CreateFromPackedDib(dib.get(), size_t(n)))
            Destroy();
        return;
    }
    LONG m = 0;
    ar >> m;
    if (m <= 0) {
        Destroy();
        return;
    }
    if (ULONGLONG(m) > remainingBytes(ar))
        AfxThrowArchiveException(CArchiveException::endOfFile);
    auto bytes = std::make_shared<std::vector<BYTE>>(size_t(m));
    if (ar.Read(bytes->data(), UINT(m)) != UINT(m))
        AfxThrowArchiveException(CArchiveException::endOfFile);
    int format = m_info.useTransparentColour || alpha ? IMAGE_FORMAT_PNG : IMAGE_FORMAT_JPG;
    if (!DecodeBytes(std::move(bytes), format))
        Destroy();
}
