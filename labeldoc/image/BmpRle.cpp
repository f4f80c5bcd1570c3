// RLE8 and RLE4 bitmaps. Positions start at the bottom-left pixel; rows count upward. Moves
// only ever go right or up, so the column is kept at most at the width and decoding stops
// once the row leaves the picture: no run or delta can push a position past the int range.
#include "labeldoc/image/BmpCodec.h"
#include "labeldoc/image/ImageStream.h"

#include <algorithm>

namespace
{

class RleCursor
{
public:
    RleCursor(CImageStream* stream, CRasterImage& image)
        : m_stream(stream)
        , m_image(image)
        , m_width(image.GetWidth())
        , m_height(image.GetHeight())
    {
    }

    // The next byte, or -1 at the end of the stream.
    int next() { return m_stream->GetC(); }
    bool inside() const { return m_y < m_height; }
    void put(int index)
    {
        if (m_x < m_width)
            m_image.SetPixelIndex(m_x, m_y, BYTE(index));
        m_x = std::min(m_x + 1, m_width);
    }
    void endLine()
    {
        m_x = 0;
        ++m_y;
    }
    void move(int dx, int dy)
    {
        m_x = std::min(m_x + dx, m_width);
        m_y = std::min(m_y + dy, m_height);
    }

private:
    CImageStream* m_stream;
    CRasterImage& m_image;
    int m_width;
    int m_height;
    int m_x = 0;
    int m_y = 0;
};

// An escape after a zero count: 0 ends the line, 1 ends the bitmap, 2 is a delta. False
// when the bitmap ends; *absolute gets the count of an absolute run (3 to 255), else 0.
bool escape(RleCursor& c, int code, int* absolute)
{
    *absolute = 0;
    switch (code) {
    case 0:
        c.endLine();
        return true;
    case 1:
        return false;
    case 2: {
        int dx = c.next();
        int dy = c.next();
        if (dx < 0 || dy < 0)
            return false;
        c.move(dx, dy);
        return true;
    }
    default:
        *absolute = code;
        return true;
    }
}

} // namespace

namespace
{

// Both forms: a count byte and a value (a run of that index, or of two nibbles taken in
// turn), or a zero count and an escape; absolute runs hold one index (or two nibbles) a byte
// and are padded to an even byte count.
void decodeRle(CImageStream* stream, CRasterImage& image, bool nibbles)
{
    RleCursor c(stream, image);
    while (c.inside()) {
        int count = c.next();
        int value = c.next();
        if (count < 0 || value < 0)
            return;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                c.put(!nibbles ? value : (i & 1) ? value & 0x0F : value >> 4);
            continue;
        }
        int absolute;
        if (!escape(c, value, &absolute))
            return;
        const int bytes = nibbles ? (absolute + 1) / 2 : absolute;
        for (int i = 0; i < bytes; ++i) {
            int b = c.next();
            if (b < 0)
                return;
            if (!nibbles) {
                c.put(b);
                continue;
            }
            c.put(b >> 4);
            if (2 * i + 1 < absolute)
                c.put(b & 0x0F);
        }
        if ((bytes & 1) && c.next() < 0)
            return;
    }
}

} // namespace

void DecodeBmpRle8(CImageStream* stream, CRasterImage& image)
{
    decodeRle(stream, image, false);
}

void DecodeBmpRle4(CImageStream* stream, CRasterImage& image)
{
    decodeRle(stream, image, true);
}
