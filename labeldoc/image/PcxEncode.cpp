// PCX encoding: version 5, run-length data built in a memory stream and written in one
// piece after the header; 8-bit pictures end with the 256-colour table.
#include "labeldoc/image/ByteOrder.h"
#include "labeldoc/image/ImageMemStream.h"
#include "labeldoc/image/PcxCodec.h"

#include <vector>

namespace
{

// Runs of one value across a row or plane line; an end-of-line code (-1, or -2 with the
// pad byte 0) flushes the pending run.
class ValuePacker
{
public:
    explicit ValuePacker(CImageStream& out)
        : m_out(out)
    {
    }
    // Must be called before each line. The end-of-line code stays behind as a pending value, and
    // without the reset the next put would write it out as a data byte.
    void reset()
    {
        m_value = 0;
        m_count = 0;
    }
    void put(int p)
    {
        if (p != m_value && m_count > 0) {
            flush();
        }
        // 63 is the largest count six bits can hold, and 0xFF is 0xC0 + 63. The 64th equal value
        // writes that pair and starts a new run of one.
        if (m_count == 63) {
            m_out.PutC(0xFF);
            m_out.PutC(BYTE(m_value));
            m_count = 0;
        }
        // The run before it is already flushed, so the pad byte goes out directly; zero needs no
        // count byte.
        if (p == -2)
            m_out.PutC(0);
        m_value = p;
        ++m_count;
    }

private:
    void flush()
    {
        // A lone value of 0xC0 or more would read back as a count, so it is written as a run of
        // one: 0xD0 becomes 0xC1 0xD0.
        if (m_count == 1 && m_value < 0xC0) {
            m_out.PutC(BYTE(m_value));
        } else {
            m_out.PutC(BYTE(0xC0 + m_count));
            m_out.PutC(BYTE(m_value));
        }
        m_count = 0;
    }

    CImageStream& m_out;
    int m_value = 0;
    int m_count = 0;
};

// Packs one finished plane line, pad bytes included, by the same run rules as ValuePacker. Runs
// stop at the end of the line.
void packLine(CImageStream& out, const BYTE* line, size_t size)
{
    for (size_t i = 0; i < size;) {
        size_t n = 1;
        while (i + n < size && n < 63 && line[i + n] == line[i])
            ++n;
        if (n > 1 || line[i] >= 0xC0)
            out.PutC(BYTE(0xC0 + n));
        out.PutC(line[i]);
        i += n;
    }
}

} // namespace

// Chooses the plane layout, writes the header, then packs the rows from the top down. Needs a
// picture and a stream. The header goes out before the data is built, so a later failure leaves a
// partial file in the stream.
bool CPcxCodec::Encode(CImageStream* stream)
{
    if (!stream || !m_pDib)
        return false;
    const int w = GetWidth();
    const int h = GetHeight();
    const int bits = GetBpp();
    const bool palette = GetNumColors() > 0;
    // Palette pictures of 8 bits use one plane and true colour three, or four with alpha. Below 8
    // bits, 16 colours are split into four planes of single bits, and fewer use one plane.
    const int planes = bits >= 8 ? (palette ? 1 : (m_pAlpha ? 4 : 3)) : (GetNumColors() == 16 ? 4 : 1);
    size_t bytesPerLine = bits >= 8 ? size_t(w) : size_t(w + 7) / 8;
    // Plane lines have an even length: 17 pixels of 1 bit need 3 bytes and get 4.
    bytesPerLine += bytesPerLine & 1;

    BYTE header[128] = { 10, 5, 1, BYTE(bits >= 8 ? 8 : 1) };
    // These fields are 16 bits wide. An 8-bit picture 65536 pixels wide passes the first test, as
    // 65535 fits, but its line length of 65536 does not.
    if (w - 1 > 0xFFFF || h - 1 > 0xFFFF || bytesPerLine > 0xFFFF) {
        SetLastError("cannot write PCX header");
        return false;
    }
    image_bytes::putLe16(header + 8, DWORD(w - 1));
    image_bytes::putLe16(header + 10, DWORD(h - 1));
    image_bytes::putLe16(header + 12, DWORD(m_info.xDpi));
    image_bytes::putLe16(header + 14, DWORD(m_info.yDpi));
    if (bits < 8) {
        BYTE* map = header + 16;
        if (planes == 1) {
            // Entry 0 stays black from the zeroed header and entry 1 becomes white; the rows are
            // adjusted to this fixed map below.
            map[3] = map[4] = map[5] = 255;
        } else {
            for (int i = 0; i < 16; ++i)
                GetPaletteRGB(i, map + 3 * i, map + 3 * i + 1, map + 3 * i + 2);
        }
    }
    header[65] = BYTE(planes);
    image_bytes::putLe16(header + 66, DWORD(bytesPerLine));
    image_bytes::putLe16(header + 68, palette ? 0 : 1);
    if (stream->Write(header, 1, sizeof header) != sizeof header) {
        SetLastError("cannot write PCX header");
        return false;
    }

    CImageMemStream data;
    ValuePacker packer(data);
    // ValuePacker receives w values for a line, so an odd width needs one pad byte to reach the
    // even length in the header. Five pixels give five values and a zero.
    const int endOfLine = (w & 1) ? -2 : -1;
    for (int y = h - 1; y >= 0; --y) {
        const BYTE* row = RowAt(y);
        if (bits == 24) {
            // Each row is written plane by plane: red, green, blue, then alpha when there is one.
            // Plane 0 takes byte 2 of each pixel, as the picture stores blue first.
            for (int p = 0; p < planes; ++p) {
                packer.reset();
                for (int x = 0; x < w; ++x)
                    packer.put(p < 3 ? row[3 * x + 2 - p] : m_pAlpha[size_t(y) * size_t(w) + size_t(x)]);
                packer.put(endOfLine);
            }
        } else if (bits == 8) {
            packer.reset();
            for (int x = 0; x < w; ++x)
                packer.put(row[x]);
            packer.put(endOfLine);
        } else {
            // The two-colour map in the header is fixed as black then white, so the indexes are
            // swapped when the comparison reports 1 for the picture's own two colours.
            const bool invert = bits == 1 && CompareLuminance(GetPaletteColor(0), GetPaletteColor(1)) == 1;
            std::vector<BYTE> line(bytesPerLine);
            for (int p = 0; p < planes; ++p) {
                // The line is reused for each plane and only set bits are written below, so bits
                // of the previous plane must be cleared first.
                std::fill(line.begin(), line.end(), 0);
                for (int x = 0; x < w; ++x) {
                    int index = GetPixelIndex(x, y);
                    if (invert)
                        index = 1 - index;
                    // Plane p takes bit p of the index: index 5 sets the pixel in planes 0 and 2.
                    // Pixel 10 goes to byte 1 under mask 0x20.
                    if ((index >> p) & 1)
                        line[size_t(x) / 8] |= BYTE(0x80 >> (x & 7));
                }
                packLine(data, line.data(), bytesPerLine);
            }
        }
    }
    if (bits == 8) {
        // The decoder looks for this marker right after the last row, so nothing may be written
        // between the two.
        data.PutC(12);
        BYTE table[3 * 256] = {};
        for (int i = 0; i < 256; ++i)
            GetPaletteRGB(i, table + 3 * i, table + 3 * i + 1, table + 3 * i + 2);
        data.Write(table, 1, sizeof table);
    }
    const size_t size = size_t(data.Size());
    // The packers do not test their single writes; a failure in the memory stream is noticed here,
    // before anything is copied out.
    if (data.Error() || stream->Write(data.GetBuffer(), 1, size) != size) {
        SetLastError("Error saving PCX file");
        return false;
    }
    return true;
}
