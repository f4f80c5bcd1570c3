// GIF decoding: the frame at the frame index (frames before it are decoded too, for the
// "do not dispose" backdrop), or every frame into a 24-bit mosaic of the logical screen
// when the file is a tiled true-colour picture.
#include "labeldoc/image/ByteOrder.h"
#include "labeldoc/image/GifCodec.h"
#include "labeldoc/image/GifLzw.h"
#include "labeldoc/image/ImageStream.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{

using image_bytes::le16;

const char kNoMemory[] = "Can't allocate memory";

// Lines into the picture's rows from the top, interlaced or not; after as many lines as
// the picture has rows every further line fails.
class GifRows : public GifLineSink
{
public:
    GifRows(CRasterImage& image, bool interlaced)
        : m_image(image)
        , m_interlaced(interlaced)
        , m_height(image.GetHeight())
    {
    }

    bool line(const BYTE* pixels, int length) override
    {
        if (m_written == m_height)
            return false;
        put(m_height - 1 - m_row, pixels, std::min(length, m_image.GetWidth()));
        ++m_written;
        if (!m_interlaced) {
            ++m_row;
            return true;
        }
        m_row += kPasses[m_pass].step;
        while (m_row >= m_height && m_pass < 3)
            m_row = kPasses[++m_pass].start;
        return true;
    }

private:
    struct Pass {
        int start, step;
    };
    static constexpr Pass kPasses[4] = { { 0, 8 }, { 4, 8 }, { 2, 4 }, { 1, 2 } };

    void put(int y, const BYTE* pixels, int n)
    {
        BYTE* row = m_image.RowAt(y);
        switch (m_image.GetBpp()) {
        case 8:
            memcpy(row, pixels, size_t(n));
            break;
        case 4:
            for (int x = 0; x < n; ++x)
                row[x >> 1]
                    = (x & 1) ? BYTE((row[x >> 1] & 0xF0) | (pixels[x] & 0x0F)) : BYTE(pixels[x] << 4);
            break;
        default:
            for (int x = 0; x < n; ++x) {
                BYTE bit = BYTE(0x80 >> (x & 7));
                row[x >> 3] = (pixels[x] & 1) ? BYTE(row[x >> 3] | bit) : BYTE(row[x >> 3] & ~bit);
            }
        }
    }

    CRasterImage& m_image;
    bool m_interlaced;
    int m_height;
    int m_row = 0;
    int m_pass = 0;
    int m_written = 0;
};

// Pixels of source as colours into target with its top-left corner at (left, top) of the
// target, both counted from the top; pixels outside the target are dropped. With skip set,
// pixels of that index are left out.
void paste(const CRasterImage& source, CRasterImage& target, int left, int top, int skip)
{
    const int w = source.GetWidth();
    const int h = source.GetHeight();
    const bool palette = source.GetNumColors() > 0;
    // Between two palette pictures each index is looked up once.
    const bool indexed = palette && target.GetNumColors() > 0;
    BYTE nearest[256] = {};
    if (indexed)
        for (int i = 0; i < source.GetNumColors(); ++i)
            nearest[i] = target.GetNearestIndex(source.GetPaletteColor(i));
    for (int j = 0; j < h; ++j) {
        const int ty = target.GetHeight() - 1 - (top + j);
        if (ty < 0)
            break;
        if (ty >= target.GetHeight())
            continue;
        const int sy = h - 1 - j;
        for (int i = 0; i < w && left + i < target.GetWidth(); ++i) {
            if (left + i < 0 || (palette && skip >= 0 && source.GetPixelIndex(i, sy) == skip))
                continue;
            if (indexed)
                target.SetPixelIndex(left + i, ty, nearest[source.GetPixelIndex(i, sy)]);
            else
                target.SetPixelColor(left + i, ty, source.GetPixelColor(i, sy));
        }
    }
}

enum class Walk { Go, Stop, Fail };

// Reads blocks until the trailer, the end of the stream, a broken extension or an image
// handler that says Stop; false when the handler says Fail or the cancel flag is set.
// Bytes that begin no block are passed over.
template <class Extension, class Image>
bool walkBlocks(GifReader& in, const int32_t* cancel, Extension extension, Image image)
{
    for (;;) {
        if (cancel && *cancel)
            return false;
        const int block = in.byte();
        if (block < 0 || block == ';')
            return true;
        if (block == '!' && !extension())
            return true;
        if (block == ',') {
            const Walk next = image();
            if (next != Walk::Go)
                return next == Walk::Stop;
        }
    }
}

int bitCountOf(int entries)
{
    return entries <= 2 ? 1 : entries <= 16 ? 4 : 8;
}

} // namespace

void CGifCodec::SetComment(const char* text)
{
    strncpy(m_comment, text ? text : "", sizeof m_comment - 1);
    m_comment[sizeof m_comment - 1] = '\0';
}

bool CGifCodec::readExtension(GifReader& in)
{
    const int label = in.byte();
    if (label < 0)
        return false;
    bool good = true;
    if (label == 0xF9) {
        const int size = in.byte();
        BYTE block[4] = {};
        const size_t got = size < 0 ? 0 : in.read(block, size_t(std::min(size, 4)));
        good = size >= 0 && got == size_t(size);
        if (good) {
            m_control.packed = block[0];
            m_control.delay = le16(block + 1);
            m_control.transparent = block[3];
            m_control.disposal = (block[0] >> 2) & 7;
        }
    } else if (label == 0xFE) {
        const int size = in.byte();
        good = size >= 0;
        if (good) {
            const size_t got = in.read(reinterpret_cast<BYTE*>(m_comment), size_t(size));
            m_comment[got] = '\0';
            good = got == size_t(size);
        }
    } else if (label == 0xFF) {
        good = in.byte() == 11;
        BYTE identifier[11];
        good = good && in.read(identifier, sizeof identifier) == sizeof identifier;
        if (good) {
            // A loop block has a 3-byte sub-block; other applications' data is skipped.
            const int size = in.byte();
            if (size == 3) {
                BYTE loop[3];
                good = in.read(loop, 3) == 3;
                m_loopCount = le16(loop + 1);
            } else if (size > 0) {
                BYTE skipped[255];
                good = in.read(skipped, size_t(size)) == size_t(size);
            } else {
                return size == 0;
            }
        }
    }
    return good && in.skipSubBlocks();
}

// Images in the file from the reader's position on, which it returns to.
int CGifCodec::countFrames(GifReader& in)
{
    const long start = in.tell();
    const Control control = m_control;
    char comment[sizeof m_comment];
    memcpy(comment, m_comment, sizeof comment);
    const WORD loops = m_loopCount;
    int frames = 0;
    walkBlocks(
        in, nullptr, [&] { return readExtension(in); },
        [&] {
            BYTE d[9];
            if (in.read(d, sizeof d) != sizeof d)
                return Walk::Stop;
            ++frames;
            if (d[8] & 0x80) {
                BYTE table[3 * 256];
                const size_t bytes = size_t(3) << ((d[8] & 7) + 1);
                if (in.read(table, bytes) != bytes)
                    return Walk::Stop;
            }
            return in.byte() >= 0 && in.skipSubBlocks() ? Walk::Go : Walk::Stop;
        });
    m_control = control;
    memcpy(m_comment, comment, sizeof comment);
    m_loopCount = loops;
    in.seek(start);
    return frames;
}

bool CGifCodec::decodeImage(GifReader& in, int screenWidth, int screenHeight, const BYTE* globalTable,
    int globalEntries, bool first, int* trueColour, CRasterImage& mosaic)
{
    BYTE d[9];
    if (in.read(d, sizeof d) != sizeof d)
        return false;
    const int left = le16(d);
    const int top = le16(d + 2);
    const int width = le16(d + 4);
    const int height = le16(d + 6);
    // A first image smaller than the screen in both directions marks a tiled screen when
    // there is no global table; one that spans the screen in either direction is a frame.
    if (first && width != screenWidth && height != screenHeight)
        ++*trueColour;
    BYTE local[3 * 256];
    const BYTE* table = globalTable;
    int entries = globalEntries;
    if (d[8] & 0x80) {
        entries = 2 << (d[8] & 7);
        if (in.read(local, size_t(3 * entries)) != size_t(3 * entries))
            return false;
        table = local;
    }
    const bool keyed = m_control.packed & 1;
    const int transparent = keyed ? m_control.transparent : -1;

    std::unique_ptr<CRasterImage> backdrop;
    if (!first && m_control.disposal == 1 && m_pDib)
        backdrop = std::make_unique<CRasterImage>(*this, true, false, true);
    if (width == 0 || height == 0) {
        // Nothing to show: the data is passed over.
        in.byte();
        in.skipSubBlocks();
        return true;
    }
    if (!Create(width, height, bitCountOf(table ? entries : 0), IMAGE_FORMAT_GIF)) {
        SetLastError(kNoMemory);
        return false;
    }
    m_info.transparentIndex = transparent;
    m_info.frameDelay = m_control.delay;
    m_info.xOffset = left;
    m_info.yOffset = top;
    if (table) {
        if (transparent >= 0) {
            BYTE full[3 * 256];
            memcpy(full, table, size_t(3 * entries));
            memset(full + 3 * entries, 255, size_t(3 * (256 - entries)));
            bool white = false;
            for (int i = 0; i < entries; ++i)
                white = white || (full[3 * i] == 255 && full[3 * i + 1] == 255 && full[3 * i + 2] == 255);
            if (entries == 256 && !white)
                memset(full + 3 * 255, 255, 3);
            SetPaletteTriples(full, 256);
        } else {
            SetPaletteTriples(table, entries);
        }
    }

    GifRows rows(*this, d[8] & 0x40);
    GifLzwDecoder lzw;
    lzw.decode(in, width, rows);
    in.skipSubBlocks();
    if (m_info.cancel)
        return false;

    if (backdrop && *trueColour < 2) {
        const int kept = backdrop->GetTransparentIndex();
        paste(*this, *backdrop, left - backdrop->Info().xOffset, top - backdrop->Info().yOffset, transparent);
        backdrop->SetTransparentIndex(kept);
        Transfer(*backdrop);
    }
    if (*trueColour >= 2) {
        if (!mosaic.IsValid() && !mosaic.Create(screenWidth, screenHeight, 24, IMAGE_FORMAT_GIF)) {
            SetLastError(kNoMemory);
            return false;
        }
        paste(*this, mosaic, left, top, -1);
    }
    return true;
}

bool CGifCodec::Decode(CImageStream* stream)
{
    if (!stream)
        return false;
    auto reader = std::make_unique<GifReader>(stream);
    GifReader& in = *reader;
    BYTE header[13];
    if (in.read(header, sizeof header) != sizeof header || memcmp(header, "GIF8", 4) != 0)
        return false;
    const int screenWidth = le16(header + 6);
    const int screenHeight = le16(header + 8);
    BYTE global[3 * 256];
    int globalEntries = 0;
    if (header[10] & 0x80) {
        globalEntries = 2 << (header[10] & 7);
        if (in.read(global, size_t(3 * globalEntries)) != size_t(3 * globalEntries))
            return false;
    }
    int trueColour = globalEntries ? 0 : 1;
    m_info.frameCount = countFrames(in);
    if (m_info.frameCount == 0)
        SetLastError("No image in GIF file");
    if (m_info.frameIndex < 0 || m_info.frameIndex >= m_info.frameCount)
        return false;

    CRasterImage mosaic(IMAGE_FORMAT_GIF);
    int image = 0;
    const bool walked = walkBlocks(
        in, &m_info.cancel, [&] { return readExtension(in); },
        [&] {
            if (!decodeImage(in, screenWidth, screenHeight, globalEntries ? global : nullptr, globalEntries,
                    image == 0, &trueColour, mosaic))
                return Walk::Fail;
            if (trueColour >= 2)
                m_info.frameIndex = m_info.frameCount - 1;
            m_control = Control {};
            if (m_info.frameIndex == image)
                return Walk::Stop;
            ++image;
            return Walk::Go;
        });
    if (!walked)
        return false;
    if (trueColour >= 2 && mosaic.IsValid()) {
        const int lastTransparent = m_info.transparentIndex;
        if (lastTransparent >= 0) {
            mosaic.SetTransparentIndex(0);
            mosaic.SetBackgroundColour(GetPaletteColor(lastTransparent));
        }
        mosaic.Info().frameCount = m_info.frameCount;
        mosaic.Info().frameIndex = m_info.frameIndex;
        Transfer(mosaic);
    }
    // A file whose blocks break off before any image has nothing to give.
    if (!m_pDib) {
        SetLastError("No image in GIF file");
        return false;
    }
    return true;
}
