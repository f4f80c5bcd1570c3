// Targa encoding, uncompressed, rows from the bottom.
#include "labeldoc/image/ByteOrder.h"
#include "labeldoc/image/ImageStream.h"
#include "labeldoc/image/TgaCodec.h"

#include <string>

// Builds the complete file in memory, header, then map, then rows, and hands it to the stream in a
// single write, so one length check covers the lot. The order of the appends is the file layout,
// and none may be moved.
bool CTgaCodec::Encode(CImageStream* stream)
{
    if (!stream || !m_pDib)
        return false;
    const int bits = GetBpp();
    if (bits < 8) {
        SetLastError("Bit depth must be 8 or 24");
        return false;
    }
    const int w = GetWidth();
    const int h = GetHeight();
    // The header holds width and height in 16 bits each.
    if (w > 0xFFFF || h > 0xFFFF) {
        SetLastError("Can't save this image as TGA");
        return false;
    }
    const bool palette = GetNumColors() > 0;
    const bool alpha = bits == 24 && m_pAlpha;
    std::string out;
    out += char(0);
    out += char(palette ? 1 : 0);
    out += char(bits == 8 ? 1 : 2);
    image_bytes::appendLe16(out, 0);
    image_bytes::appendLe16(out, bits == 8 ? 256 : 0);
    out += char(bits == 8 ? 24 : 0);
    image_bytes::appendLe32(out, 0);
    image_bytes::appendLe16(out, DWORD(w));
    image_bytes::appendLe16(out, DWORD(h));
    out += char(alpha ? 32 : bits);
    out += char(0);
    if (bits == 8)
        for (int i = 0; i < 256; ++i) {
            RGBQUAD c = GetPaletteColor(i);
            out += char(c.rgbBlue);
            out += char(c.rgbGreen);
            out += char(c.rgbRed);
        }
    // Only the pixel bytes of a row are written, without padding: 5 pixels at 24 bits take 15
    // bytes.
    const size_t rowBytes = size_t(w) * size_t(bits / 8);
    out.reserve(out.size() + size_t(h) * (alpha ? size_t(w) * 4 : rowBytes));
    for (int y = 0; y < h; ++y) {
        const BYTE* row = RowAt(y);
        if (!alpha) {
            out.append(reinterpret_cast<const char*>(row), rowBytes);
            continue;
        }
        const BYTE* a = m_pAlpha + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            out.append(reinterpret_cast<const char*>(row + 3 * x), 3);
            // The picture's overall alpha scales each pixel's own: with alphaMax 128, a stored 255
            // is written as 128 and 100 as 50.
            out += char(a[x] * m_info.alphaMax / 255);
        }
    }
    if (stream->Write(out.data(), 1, out.size()) != out.size()) {
        SetLastError("Error saving TGA file");
        return false;
    }
    return true;
}
