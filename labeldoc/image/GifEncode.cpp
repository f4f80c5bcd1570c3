// GIF encoding: GIF89a with a graphic control block per image. Palette pictures are one
// image with the palette as the global table; true-colour pictures are tiles of 17 x 15
// pixels, each with a local table of its 255 colours (entry 0 kept for the transparent one).
#include "labeldoc/image/ByteOrder.h"
#include "labeldoc/image/GifCodeWriter.h"
#include "labeldoc/image/GifCodec.h"
#include "labeldoc/image/ImageBufferStream.h"

#include <algorithm>
#include <cstring>

namespace
{

// Builds the whole GIF in memory and hands it to the stream in one write. A picture of up to 8
// bits goes out as a header, a global table and one writeImage call; a deeper one is cut into
// tiles, each copied into an 8-bit picture with its own palette before writeImage. A tile's
// palette must be filled before FirstEntries is built from it, and its pixels are set last. The
// comment and the trailer follow the final image.
constexpr int kTileWidth = 17;
constexpr int kTileHeight = 15;

// The first palette entry of each colour, found in one pass over the palette: every pixel
// of a tile has an entry of its own colour, so its nearest index is the first exact match.
class FirstEntries
{
public:
    explicit FirstEntries(const CRasterImage& tile)
    {
        // The lowest index wins: with transparency set, a pixel of the transparent colour gets
        // entry 0, although its colour also stands at 1 or above.
        for (int i = 0; i < tile.GetNumColors(); ++i) {
            const RGBQUAD c = tile.GetPaletteColor(i);
            Slot& slot = find(keyOf(c));
            if (!slot.used)
                slot = Slot { keyOf(c), BYTE(i), true };
        }
    }
    BYTE of(RGBQUAD colour)
    {
        const Slot& slot = find(keyOf(colour));
        return slot.used ? slot.index : 0;
    }

private:
    struct Slot {
        uint32_t key = 0;
        BYTE index = 0;
        bool used = false;
    };
    static uint32_t keyOf(RGBQUAD c)
    {
        // rgbReserved is left out, so colours that differ only there share an entry.
        return uint32_t(c.rgbBlue) | uint32_t(c.rgbGreen) << 8 | uint32_t(c.rgbRed) << 16;
    }
    Slot& find(uint32_t key)
    {
        // The product wraps at 32 bits and its top 9 bits give a start from 0 to 511. Taken slots
        // are stepped over, with 511 going on to 0; the search ends because an 8-bit tile fills at
        // most 256 of the 512 slots.
        size_t at = (key * 2654435761u) >> 23;
        while (m_slots[at].used && m_slots[at].key != key)
            at = (at + 1) & 511;
        return m_slots[at];
    }

    Slot m_slots[512];
};

void putLe16(CImageStream& out, int v)
{
    BYTE b[2];
    image_bytes::putLe16(b, DWORD(v));
    out.Write(b, 1, 2);
}

void writeTable(CImageStream& out, const CRasterImage& image, int entries)
{
    for (int i = 0; i < entries; ++i) {
        const RGBQUAD c = image.GetPaletteColor(i);
        const BYTE rgb[3] = { c.rgbRed, c.rgbGreen, c.rgbBlue };
        out.Write(rgb, 1, 3);
    }
}

void writeHeader(CImageStream& out, const CRasterImage& image, BYTE packed)
{
    out.Write("GIF89a", 1, 6);
    putLe16(out, image.GetWidth());
    putLe16(out, image.GetHeight());
    const BYTE rest[3] = { packed, 0, 0 };
    out.Write(rest, 1, 3);
}

void writeComment(CImageStream& out, const char* comment)
{
    const size_t length = strlen(comment);
    if (length == 0)
        return;
    // A sub-block holds at most 255 bytes, so a longer comment is cut there.
    const BYTE head[3] = { 0x21, 0xFE, BYTE(std::min<size_t>(length, 255)) };
    out.Write(head, 1, 3);
    out.Write(comment, 1, head[2]);
    out.PutC(0);
}

} // namespace

// Graphic control block, image descriptor, optional local table and the code stream.
void CGifCodec::writeImage(CImageStream& out, const CRasterImage& image, int left, int top, bool localTable)
{
    const int transparent = image.GetTransparentIndex();
    // Without transparency the flag bit is 0 and the index byte 255 means nothing. The delay goes
    // low byte first: 300 becomes 44, 1.
    const BYTE control[8]
        = { 0x21, 0xF9, 4, BYTE(((m_control.disposal << 2) & 0x1C) | (transparent != -1 ? 1 : 0)),
              BYTE(image.Info().frameDelay), BYTE(image.Info().frameDelay >> 8), BYTE(transparent), 0 };
    out.Write(control, 1, sizeof control);
    out.PutC(0x2C);
    putLe16(out, left);
    putLe16(out, top);
    putLe16(out, image.GetWidth());
    putLe16(out, image.GetHeight());
    // 0x87 announces a local table of 2 << 7 = 256 entries, the count written next.
    out.PutC(localTable ? 0x87 : 0);
    if (localTable)
        writeTable(out, image, 256);
    // GIF has no code size below 2, so 1-bit pictures use 2. Codes start one bit wider to make
    // room for the clear and end codes.
    const int codeSize = std::max(image.GetBpp(), 2);
    out.PutC(BYTE(codeSize));
    GifCodeWriter codes(out, codeSize + 1);
    // Row 0 is the bottom row, while GIF stores the top line first.
    for (int y = image.GetHeight() - 1; y >= 0; --y) {
        const BYTE* row = image.RowAt(y);
        for (int x = 0; x < image.GetWidth(); ++x)
            codes.pixel(image.GetBpp() == 8 ? row[x] : image.GetPixelIndex(x, y));
    }
    codes.finish();
    out.PutC(0);
}

bool CGifCodec::Encode(CImageStream* stream)
{
    if (!stream) {
        SetLastError("Can't open GIF for writing");
        return false;
    }
    if (!m_pDib)
        return false;
    const int w = GetWidth();
    const int h = GetHeight();
    // These values go into 16-bit fields, where larger ones would lose their upper bits.
    if (w > 0xFFFF || h > 0xFFFF || m_info.xOffset < 0 || m_info.xOffset > 0xFFFF || m_info.yOffset < 0
        || m_info.yOffset > 0xFFFF) {
        SetLastError("Can't save this image as GIF");
        return false;
    }
    CImageBufferStream out; // the whole file, handed on at the end
    const int bits = GetBpp();
    if (bits <= 8) {
        // For 4 bits this is 0x80 | 0x60 | 3 = 0xE3; the low 3 promises a table of 2 << 3 = 16
        // entries.
        writeHeader(out, *this, BYTE(0x80 | ((bits - 1) << 5) | (bits - 1)));
        writeTable(out, *this, GetNumColors());
        writeImage(out, *this, m_info.xOffset, m_info.yOffset, false);
    } else {
        // The global table flag stays clear, which Decode needs before it will join tiles into a
        // mosaic.
        writeHeader(out, *this, 0x11);
        const Control control = m_control;
        // writeImage takes the disposal from m_control, so tiles get the default one instead of
        // the picture's.
        m_control = Control {};
        CRasterImage tile(IMAGE_FORMAT_GIF);
        for (int y0 = 0; y0 < h; y0 += kTileHeight)
            for (int x0 = 0; x0 < w; x0 += kTileWidth) {
                const int tw = std::min(kTileWidth, w - x0);
                const int th = std::min(kTileHeight, h - y0);
                // The tile is made anew only when its size changes: a width of 40 gives tiles 17,
                // 17 and 6 wide.
                if ((tile.GetWidth() != tw || tile.GetHeight() != th)
                    && !tile.Create(tw, th, 8, IMAGE_FORMAT_GIF)) {
                    SetLastError("Can't allocate memory");
                    return false;
                }
                if (m_info.transparentIndex >= 0) {
                    tile.SetTransparentIndex(0);
                    tile.SetPaletteColor(0, GetTransparentColour());
                }
                // Entries run up to 1 + 16 + 17 * 14 = 255. The row step stays 17, so narrow tiles
                // leave gaps in the table.
                for (int j = 0; j < th; ++j)
                    for (int k = 0; k < tw; ++k)
                        tile.SetPaletteColor(1 + k + kTileWidth * j, GetPixelColor(x0 + k, h - 1 - (y0 + j)));
                FirstEntries first(tile);
                for (int j = 0; j < th; ++j)
                    for (int k = 0; k < tw; ++k)
                        tile.SetPixelIndex(k, th - 1 - j, first.of(GetPixelColor(x0 + k, h - 1 - (y0 + j))));
                writeImage(out, tile, x0, y0, true);
            }
        m_control = control;
    }
    writeComment(out, m_comment);
    out.PutC(0x3B);
    const size_t size = size_t(out.Size());
    if (stream->Write(out.data(), 1, size) != size) {
        SetLastError("Error saving GIF file");
        return false;
    }
    return true;
}
