// Targa decoding, row by row from the bottom (or the top with descriptor bit 5); packets
// are clipped to the row, the rest of a packet that crosses the row's end is dropped.
#include "labeldoc/image/ByteOrder.h"
#include "labeldoc/image/ImageStream.h"
#include "labeldoc/image/TgaCodec.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

using image_bytes::le16;

// One pixel of the file as blue, green, red, alpha.
RGBQUAD pixelOf(const BYTE* p, int depth, bool attributeAlpha)
{
    // The depth alone picks the layout. Case 8 puts the palette index in the blue slot, where put
    // looks for it. The default case reads four bytes and is reached only for depth 32, since
    // callers turn away depths whose m_bytes is 0.
    switch (depth) {
    case 8:
        return RGBQUAD { p[0], 0, 0, 255 };
    case 15:
    case 16: {
        // Five bits a channel are moved to the top of each byte, so full white 0x7FFF becomes 248,
        // 248, 248 and not 255. The top bit is alpha only when the caller says so; otherwise the
        // pixel is opaque.
        const unsigned v = image_bytes::le16(p);
        const BYTE alpha = attributeAlpha ? ((v & 0x8000) ? 255 : 0) : 255;
        return RGBQUAD { BYTE((v & 0x1F) * 8), BYTE((v >> 2) & 0xF8), BYTE((v >> 7) & 0xF8), alpha };
    }
    case 24:
        return RGBQUAD { p[0], p[1], p[2], 255 };
    default:
        return RGBQUAD { p[0], p[1], p[2], p[3] };
    }
}

class TgaLine
{
public:
    TgaLine(CImageStream* stream, CTgaCodec& image, int depth, bool attributeAlpha)
        : m_stream(stream)
        , m_image(image)
        , m_depth(depth)
        , m_bytes(
              depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32 ? (depth + 7) / 8 : 0)
        , m_attributeAlpha(attributeAlpha)
        , m_buffer(size_t(image.GetWidth()) * 4)
    {
    }

    void raw(int y)
    {
        m_y = y;
        rawPixels(0, m_image.GetWidth());
    }

    // A stream that ends inside a packet leaves the rest of the row as it was.
    void runLength(int y)
    {
        m_y = y;
        const int w = m_image.GetWidth();
        for (int x = 0; x < w;) {
            const int b = m_stream->GetC();
            if (b < 0)
                return;
            // The top bit tells the packet kinds apart: 127 means 128 literal pixels follow, 128
            // means one pixel repeated once, and 255 one pixel repeated 128 times.
            const int n = b < 128 ? b + 1 : b - 127;
            if (b < 128) {
                rawPixels(x, n);
            } else {
                // Depths without a pixel form read nothing and write nothing.
                BYTE p[4] = {};
                if (m_bytes == 0 || m_stream->Read(p, 1, size_t(m_bytes)) != size_t(m_bytes))
                    return;
                const RGBQUAD c = pixelOf(p, m_depth, m_attributeAlpha);
                for (int i = x; i < std::min(x + n, w); ++i)
                    put(i, c);
            }
            // The count is added unclipped, so x may pass the width and end the loop. The packet's
            // bytes are all consumed by then, and the next row starts on a packet header.
            x += n;
        }
    }

private:
    // n pixels at column x; all n are read, those past the row's end are not written.
    void rawPixels(int x, int n)
    {
        if (m_bytes == 0)
            return;
        const size_t bytes = size_t(n) * size_t(m_bytes);
        // The buffer starts at one row of four bytes a pixel, but a packet may hold 128 pixels and
        // so outgrow it in a narrow picture.
        if (m_buffer.size() < bytes)
            m_buffer.resize(bytes);
        // The division keeps whole pixels only: 10 bytes read at depth 24 give 3 pixels, and the
        // odd byte is not shown.
        const size_t got = m_stream->Read(m_buffer.data(), 1, bytes) / size_t(m_bytes);
        const int shown = std::min<int>(int(got), m_image.GetWidth() - x);
        if (m_depth == 8) {
            if (shown > 0)
                memcpy(m_image.RowAt(m_y) + x, m_buffer.data(), size_t(shown));
        } else if (m_depth == 24 && !m_image.GetAlpha()) {
            // File and picture both hold blue, green, red here, so the bytes can be copied as they
            // are. With an alpha plane the slower branch is needed, because put also fills that
            // plane.
            if (shown > 0)
                memcpy(m_image.RowAt(m_y) + 3 * size_t(x), m_buffer.data(), 3 * size_t(shown));
        } else {
            for (int i = 0; i < shown; ++i)
                put(x + i, pixelOf(m_buffer.data() + size_t(i) * size_t(m_bytes), m_depth, m_attributeAlpha));
        }
    }

    void put(int x, RGBQUAD c)
    {
        if (m_depth == 8) {
            m_image.RowAt(m_y)[x] = c.rgbBlue;
            return;
        }
        BYTE* out = m_image.RowAt(m_y) + 3 * size_t(x);
        out[0] = c.rgbBlue;
        out[1] = c.rgbGreen;
        out[2] = c.rgbRed;
        // The alpha plane has one byte a pixel and no row padding, so its index is y * width + x.
        if (BYTE* alpha = m_image.GetAlpha())
            alpha[size_t(m_y) * size_t(m_image.GetWidth()) + size_t(x)] = c.rgbReserved;
    }

    CImageStream* m_stream;
    CTgaCodec& m_image;
    int m_depth;
    // Bytes per pixel in the file, 2 for depth 15 as for 16; 0 marks a depth that is neither read
    // nor written.
    int m_bytes;
    bool m_attributeAlpha;
    std::vector<BYTE> m_buffer;
    int m_y = 0;
};

// A colour-map entry as blue, green, red: two bytes hold 5 bits a channel, three or more
// bytes a byte a channel.
RGBQUAD mapEntryOf(const BYTE* p, int bytes)
{
    RGBQUAD c = bytes == 2 ? pixelOf(p, 16, false) : RGBQUAD { p[0], p[1], p[2], 0 };
    c.rgbReserved = 0;
    return c;
}

} // namespace

// The stream is read strictly forwards: header, id field, colour map, rows. The picture and its
// alpha plane must exist before the palette is set or a row is written, so a later failure leaves
// a partly filled picture behind.
bool CTgaCodec::Decode(CImageStream* stream)
{
    if (!stream)
        return false;
    BYTE h[18];
    if (stream->Read(h, 1, sizeof h) != sizeof h) {
        SetLastError("Not a TGA");
        return false;
    }
    stream->Seek(h[0], SEEK_CUR);
    const int mapType = h[1];
    const int type = h[2];
    const int mapLength = le16(h + 5);
    const int mapBits = h[7];
    const int width = le16(h + 12);
    const int height = le16(h + 14);
    const int depth = h[16];
    const int descriptor = h[17];
    if (!Create(width, height, depth, IMAGE_FORMAT_TGA)) {
        SetLastError("TGA Create failed");
        return false;
    }
    if ((depth == 16 || depth == 32) && !AlphaCreate()) {
        SetLastError("TGA Create failed");
        return false;
    }
    if (m_info.cancel) {
        SetLastError("Cancelled");
        return false;
    }
    if (mapType != 0) {
        // Entries are read at their own size; the picture keeps the first 256.
        const int entryBytes = mapBits == 15 ? 2 : (mapBits + 7) / 8;
        // The whole map is read even when it has more than 256 entries, so that the stream stands
        // at the first pixel afterwards. 300 entries of 3 bytes take 900 bytes, of which 768 are
        // used.
        std::vector<BYTE> map(size_t(mapLength) * size_t(entryBytes));
        stream->Read(map.data(), 1, map.size());
        if (entryBytes >= 2)
            for (int i = 0; i < std::min(mapLength, 256); ++i)
                SetPaletteColor(i, mapEntryOf(map.data() + size_t(i) * size_t(entryBytes), entryBytes));
    }
    if (type == 3 || type == 11)
        SetGrayPalette();
    const bool runLength = type >= 9 && type <= 11;
    if (!runLength && !(type >= 1 && type <= 3)) {
        SetLastError("Unknown TGA image type");
        return false;
    }
    // The low four descriptor bits count the attribute bits of a pixel; only a count of 1 makes
    // the top bit of a 16-bit pixel count as alpha.
    TgaLine line(stream, *this, depth, (descriptor & 0x0F) == 1);
    for (int i = 0; i < height; ++i) {
        if (m_info.cancel) {
            SetLastError("Cancelled");
            return false;
        }
        if (stream->Eof()) {
            SetLastError("corrupted TGA");
            return false;
        }
        // Row 0 of the picture is the bottom one. In a picture 100 rows high, the first row of the
        // file goes to y 99 when bit 5 is set, else to y 0.
        const int y = (descriptor & 0x20) ? height - 1 - i : i;
        if (runLength)
            line.runLength(y);
        else
            line.raw(y);
    }
    // Bit 4 means that columns run from right to left; the finished picture is mirrored once, so
    // the row code need not know.
    if ((descriptor & 0x10) && !Mirror()) {
        SetLastError("TGA Create failed");
        return false;
    }
    return true;
}
