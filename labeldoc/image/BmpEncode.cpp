// BMP encoding: file header, then the packed DIB as it stands (header, palette, rows).
#include "labeldoc/image/BmpCodec.h"
#include "labeldoc/image/ByteOrder.h"
#include "labeldoc/image/ImageStream.h"

#include <cstring>

// Copies the current header over the front of the DIB block, so header, palette and rows leave in
// one write behind the 14-byte file header. Returns false without a stream or picture.
bool CBmpCodec::Encode(CImageStream* stream)
{
    if (!stream || !m_pDib)
        return false;
    memcpy(m_pDib, &m_header, sizeof m_header);
    const DWORD palette = m_header.biClrUsed * sizeof(RGBQUAD);
    // With 256 palette entries the rows start at 14 + 40 + 1024 = 1078.
    const DWORD offset = 14 + sizeof(BITMAPINFOHEADER) + palette;
    BYTE file[14] = { 'B', 'M' };
    image_bytes::putLe32(file + 2, offset + m_header.biSizeImage);
    image_bytes::putLe32(file + 10, offset);
    if (stream->Write(file, 1, sizeof file) != sizeof file
        || stream->Write(m_pDib, 1, GetSize()) != GetSize()) {
        SetLastError("Error saving BMP file");
        return false;
    }
    return true;
}
