// PCX decoding. The run-length data is expanded one file row (planes x bytes-per-line
// bytes) at a time, runs carrying over from row to row, and each row is unpacked into the
// picture at once: no buffer of the whole image is needed.
#include "labeldoc/image/ByteOrder.h"
#include "labeldoc/image/ImageLimits.h"
#include "labeldoc/image/ImageStream.h"
#include "labeldoc/image/PcxCodec.h"

#include <cstring>
#include <vector>

namespace
{

using image_bytes::le16;

// Run-length expansion of the whole data, row by row.
class PcxExpander
{
public:
    // total is the expanded size of the whole picture, rows times row bytes, and the calls to row
    // must together ask for no more than that.
    PcxExpander(CImageStream* stream, uint64_t total)
        : m_stream(stream)
        , m_left(total)
    {
    }

    // Fills the row; the text of a failure, or null.
    const char* row(BYTE* out, size_t size)
    {
        // At each turn of the loop, the bytes delivered, m_pending and m_left add up to the total.
        // So a literal byte never takes m_left below zero, and no run is left over after the last
        // row.
        size_t at = 0;
        while (at < size) {
            if (m_pending > 0) {
                // A run longer than the rest of the row is split: with 10 pending and 4 bytes to
                // fill, 4 go out now and 6 start the next row.
                size_t n = std::min<size_t>(m_pending, size - at);
                memset(out + at, m_value, n);
                at += n;
                m_pending -= n;
                continue;
            }
            int c = m_stream->GetC();
            if (c < 0)
                return "corrupted PCX";
            // Bytes below 0xC0 stand for themselves. Others carry a count in their low six bits
            // and the value in the next byte: 0xC5 0x07 is five sevens.
            if (c < 0xC0) {
                out[at++] = BYTE(c);
                --m_left;
                continue;
            }
            int value = m_stream->GetC();
            if (value < 0)
                return "corrupted PCX";
            size_t count = size_t(c & 0x3F);
            // Checked when the run is read, so a count reaching past the picture fails even if the
            // current row could still be filled.
            if (count > m_left)
                return "repeat count spans end of image";
            m_value = BYTE(value);
            m_pending = count;
            m_left -= count;
        }
        return nullptr;
    }

private:
    CImageStream* m_stream;
    uint64_t m_left; // bytes of the data not yet claimed by a byte or a run
    size_t m_pending = 0;
    BYTE m_value = 0;
};

} // namespace

// Checks the 128-byte header, creates the picture, expands and unpacks the rows, then sets the
// palette. The palette comes last because the 256-colour table follows the row data in the stream.
// A failure part way returns false with the error text set, and leaves the picture created but
// incomplete.
bool CPcxCodec::Decode(CImageStream* stream)
{
    if (!stream)
        return false;
    BYTE h[128];
    if (stream->Read(h, 1, sizeof h) != sizeof h) {
        SetLastError("Can't read PCX image");
        return false;
    }
    if (h[0] != 10) {
        SetLastError("Error: Not a PCX file");
        return false;
    }
    if (h[2] != 1) {
        SetLastError("PCX file has unknown encoding scheme");
        return false;
    }
    const int bpp = h[3];
    // The header gives inclusive corners, so edges 0 and 639 make a width of 640. Corners the
    // wrong way round give zero or less.
    const int width = int(le16(h + 8)) - int(le16(h + 4)) + 1;
    const int height = int(le16(h + 10)) - int(le16(h + 6)) + 1;
    const int planes = h[65];
    const size_t bytesPerLine = le16(h + 66);
    if (planes > 4) {
        SetLastError("Can't handle image with more than 4 planes");
        return false;
    }
    // Only 1, 2, 4 and 8 bits per pixel unpack, and a plane line must hold a row's pixels.
    if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8) {
        SetLastError("Can't handle this number of bits per pixel");
        return false;
    }
    // The unpacking below indexes each plane line by pixel without further checks, so this test
    // keeps it inside the row. Ten pixels of 4 bits need 40 bits, hence at least 5 bytes.
    if (width > 0 && bytesPerLine * 8 < size_t(width) * size_t(bpp)) {
        SetLastError("corrupted PCX");
        return false;
    }
    // Three or four planes of 8 bits become a 24-bit picture, the fourth going to the alpha
    // channel; four planes of 1 bit become 4-bit indexes.
    int bitCount = bpp;
    if (bpp == 8 && planes >= 3)
        bitCount = 24;
    else if (bpp == 1 && planes == 4)
        bitCount = 4;
    if (!Create(width, height, bitCount, IMAGE_FORMAT_PCX)) {
        SetLastError("Can't allocate memory");
        return false;
    }
    m_info.xDpi = le16(h + 12);
    m_info.yDpi = le16(h + 14);
    if (bpp == 8 && planes == 4 && !AlphaCreate()) {
        SetLastError("Can't allocate memory");
        return false;
    }
    if (m_info.cancel) {
        SetLastError("Cancelled");
        return false;
    }
    // Several planes are unpacked only as 8-bit colour or as single index bits, so 2 or 4 bits
    // with more planes, and two planes of 8 bits, stop here.
    if (planes > 1 && !(bpp == 8 && planes >= 3) && bpp != 1) {
        SetLastError("Can't handle more than 1 bit per pixel");
        return false;
    }

    const size_t rowBytes = size_t(planes) * bytesPerLine;
    std::vector<BYTE> row(rowBytes);
    // The product is formed in 64 bits, so a large height cannot overflow it.
    PcxExpander expander(stream, uint64_t(rowBytes) * uint64_t(height));
    const int w = width;
    for (int t = 0; t < height; ++t) {
        if (m_info.cancel) {
            SetLastError("Cancelled");
            return false;
        }
        if (const char* failure = expander.row(row.data(), rowBytes)) {
            SetLastError(failure);
            return false;
        }
        // The file stores the top row first, while row 0 of the picture is the bottom one.
        const int y = height - 1 - t;
        const BYTE* plane = row.data();
        if (bpp == 8 && planes >= 3) {
            BYTE* out = RowAt(y);
            for (int x = 0; x < w; ++x, out += 3) {
                // The planes come as red, green, blue and the picture stores blue first, so plane
                // 0 goes to byte 2 of the pixel.
                out[2] = plane[x];
                out[1] = plane[bytesPerLine + size_t(x)];
                out[0] = plane[2 * bytesPerLine + size_t(x)];
            }
            if (planes == 4)
                memcpy(m_pAlpha + size_t(y) * size_t(w), plane + 3 * bytesPerLine, size_t(w));
        } else if (planes == 1 && bpp == 8) {
            memcpy(RowAt(y), plane, size_t(w));
        } else if (planes == 1) {
            const int mask = (1 << bpp) - 1;
            for (int x = 0; x < w; ++x) {
                // Pixels are packed from the high bits down. With 2 bits, pixel 5 starts at bit
                // 10: byte 1, shifted right by 8 - 2 - 2 = 4.
                const size_t bit = size_t(x) * size_t(bpp);
                SetPixelIndex(x, y, BYTE((plane[bit / 8] >> (8 - bpp - int(bit % 8))) & mask));
            }
        } else {
            for (int x = 0; x < w; ++x) {
                // Plane i supplies bit i of the index, so a pixel set in planes 0 and 2 alone gets
                // index 5. Pixel 10 sits in byte 1 of each plane line, at bit 5.
                int index = 0;
                for (int i = 0; i < planes; ++i)
                    index |= ((plane[size_t(i) * bytesPerLine + size_t(x / 8)] >> (7 - (x & 7))) & 1) << i;
                SetPixelIndex(x, y, BYTE(index));
            }
        }
    }

    // A picture without a palette is complete here, and nothing more is read from the stream.
    RGBQUAD* palette = GetPalette();
    if (!palette)
        return true;
    BYTE table[3 * 256] = {};
    // The header's 16 colours fill the first 48 bytes and the remaining entries stay black.
    memcpy(table, h + 16, 48);
    if (bpp == 8 && planes == 1) {
        // The expander takes no byte beyond the last run, so the stream now stands just after the
        // row data, where the table's marker byte 12 must follow.
        if (stream->GetC() != 12) {
            SetLastError("bad color map signature");
            return false;
        }
        stream->Read(table, 1, sizeof table);
    } else if (bpp == 1 && planes == 1) {
        // Two-colour pictures ignore the header's map: index 0 is black and index 1 is white.
        memset(table, 0, 3);
        memset(table + 3, 255, 3);
    }
    SetPaletteTriples(table, GetNumColors());
    return true;
}
