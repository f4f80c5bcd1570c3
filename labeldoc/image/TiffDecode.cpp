// TIFF decoding. Frames are counted once by reading the directories in turn. True-colour
// pages (and RGB below 8 bits and CIE L*a*b*) go through libtiff's RGBA reader; grey and
// palette pages are read strip by strip and every sample is brought to 8 bits (the top
// bits of wider samples), one index per pixel, with the second sample as alpha.
#include "labeldoc/image/ImageLimits.h"
#include "labeldoc/image/ImageStream.h"
#include "labeldoc/image/TiffCodec.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Decode opens the stream, counts the pages, selects the wanted one and passes it to decodePage.
// That reads the tags, creates the picture and its alpha plane, and then takes one of two ways.
// Colour pages are converted from libtiff's raster and return at once. The others get a palette
// first, then their strips are unpacked through SampleReader, and last the picture is turned as
// the orientation tag asks.
const char kCorrupted[] = "Corrupted TIFF file!";

// Lets a unique_ptr close the handle on each way out of Decode.
struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};

// The photometric value alone decides. Grey, palette and unlisted kinds give false and are read
// sample by sample.
bool trueColour(int bitsPerSample, int photometric)
{
    switch (photometric) {
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_SEPARATED:
    case PHOTOMETRIC_YCBCR:
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
    case PHOTOMETRIC_ITULAB:
    case PHOTOMETRIC_LOGL:
    case PHOTOMETRIC_LOGLUV:
        return true;
    default:
        (void)bitsPerSample;
        return false;
    }
}

// Sample i of a line of samples of the given width, as 8 bits.
class SampleReader
{
public:
    SampleReader(const BYTE* line, int bits)
        : m_line(line)
        , m_bits(bits)
    {
    }
    // Samples of 16 and 32 bits are read in the machine's own byte order, into which libtiff has
    // already brought them. Samples up to 8 bits keep their value, as they serve as palette
    // indexes, while wider ones lose their low bits: the 12-bit value 0xABC gives 0xAB.
    BYTE at(size_t i) const
    {
        switch (m_bits) {
        case 8:
            return m_line[i];
        case 16:
            return BYTE(reinterpret_cast<const uint16_t*>(m_line)[i] >> 8);
        case 32:
            return BYTE(reinterpret_cast<const uint32_t*>(m_line)[i] >> 24);
        default: {
            // Bit-packed samples, most significant first.
            const uint64_t bit = uint64_t(i) * uint64_t(m_bits);
            uint32_t v = 0;
            for (int b = 0; b < m_bits; ++b) {
                const uint64_t at = bit + uint64_t(b);
                v = v << 1 | ((m_line[at / 8] >> (7 - at % 8)) & 1);
            }
            return BYTE(m_bits > 8 ? v >> (m_bits - 8) : v);
        }
        }
    }

private:
    // Borrowed from the strip buffer, which must stay in place while the reader is used.
    const BYTE* m_line;
    int m_bits;
};

void buildPalette(TIFF* tif, CRasterImage& image, int bitsPerSample, int photometric)
{
    RGBQUAD palette[256] = {};
    const int count = image.GetNumColors();
    if ((photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK)
        && bitsPerSample == 1) {
        // The other entry stays black from the initialisation above.
        palette[photometric == PHOTOMETRIC_MINISWHITE ? 0 : 1] = RGBQUAD { 255, 255, 255, 0 };
    } else if (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) {
        for (int i = 0; i < count; ++i) {
            // The levels are spread evenly over the palette: 16 colours give steps of 17, so entry
            // 15 is 255; 256 colours give steps of 1.
            BYTE level = BYTE(i * (255 / (count - 1)));
            if (photometric == PHOTOMETRIC_MINISWHITE)
                level = BYTE(255 - level);
            palette[i] = RGBQUAD { level, level, level, 0 };
        }
    } else if (photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) && red && green && blue) {
            const int entries = bitsPerSample >= 8 ? 256 : 1 << bitsPerSample;
            // One value above 255 in any channel marks the whole map as 16-bit. Without this test,
            // a map that stores plain 8-bit values would turn black when shifted.
            bool wide = false;
            for (int i = 0; i < entries; ++i)
                wide = wide || red[i] > 255 || green[i] > 255 || blue[i] > 255;
            for (int i = 0; i < entries; ++i) {
                // A 16-bit map gives its high bytes, as libtiff's RGBA reader does: right
                // for maps of colours times 257 and times 256 alike.
                auto level = [wide](uint16_t v) { return BYTE(wide ? v >> 8 : v & 0xFF); };
                palette[i] = RGBQUAD { level(blue[i]), level(green[i]), level(red[i]), 0 };
            }
        }
    }
    image.SetPaletteRaw(palette, 256);
}

} // namespace

bool CTiffCodec::decodePage(TIFF* tif)
{
    // TIFFGetField leaves a variable alone when the tag is absent, so these initial values act as
    // the defaults.
    uint32_t width = 0, height = 0, rowsPerStrip = 0;
    uint16_t samples = 1, bits = 1, photometric = 0, orientation = 1;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation);
    // A missing, zero or oversized value means one strip for the whole page. This also bounds the
    // strip buffer by the page height and keeps the strip loop below moving forward.
    if (!TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip) || rowsPerStrip == 0
        || rowsPerStrip > height) {
        rowsPerStrip = height;
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    }
    float xResolution = 0, yResolution = 0, xPosition = 0, yPosition = 0;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xResolution))
        m_info.xDpi = image_limits::clampToInt(xResolution);
    if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yResolution))
        m_info.yDpi = image_limits::clampToInt(yResolution);
    if (TIFFGetField(tif, TIFFTAG_XPOSITION, &xPosition))
        m_info.xOffset = image_limits::clampToInt(xPosition);
    if (TIFFGetField(tif, TIFFTAG_YPOSITION, &yPosition))
        m_info.yOffset = image_limits::clampToInt(yPosition);

    const bool rgb = trueColour(bits, photometric);
    // Only 1-bit grey and 4-bit pages keep their packed depth. Other index pages, for example
    // 2-bit or 16-bit grey, become one byte a pixel.
    int bitCount = 8;
    if (rgb)
        bitCount = 24;
    else if ((photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK) && bits == 1)
        bitCount = 1;
    else if (bits == 4)
        bitCount = 4;
    if (m_info.cancel) {
        SetLastError("Cancelled");
        return false;
    }
    // The sizes are checked before the casts, which would otherwise turn large values negative.
    if (width > INT32_MAX || height > INT32_MAX
        || !Create(int(width), int(height), bitCount, IMAGE_FORMAT_TIF)) {
        SetLastError("Can't allocate memory");
        return false;
    }
    const bool alpha = samples == 4 || (samples == 2 && (bits == 8 || bits == 16));
    if (alpha && !AlphaCreate()) {
        SetLastError("Can't allocate memory");
        return false;
    }
    const size_t w = width;
    const size_t h = height;

    if (rgb) {
        size_t bytes = 0;
        // The byte count is checked for overflow before the allocation, and a failed check ends
        // like a failed malloc.
        uint32_t* raster
            = image_limits::multiply(w, h, 4, &bytes) ? static_cast<uint32_t*>(malloc(bytes)) : nullptr;
        if (!raster) {
            SetLastError("No space for raster buffer");
            return false;
        }
        std::unique_ptr<uint32_t, decltype(&free)> owner(raster, free);
        // The last argument makes libtiff stop at the first error. The raster's first row is the
        // bottom one, like the picture's, so rows are copied below without reversing them.
        if (!TIFFReadRGBAImage(tif, width, height, raster, 1)) {
            SetLastError(kCorrupted);
            return false;
        }
        for (size_t y = 0; y < h; ++y) {
            if (m_info.cancel) {
                SetLastError("Cancelled");
                return false;
            }
            const uint32_t* __restrict in = raster + y * w;
            BYTE* __restrict out = RowAt(int(y));
            if (!m_pAlpha) {
                for (size_t x = 0; x < w; ++x, out += 3) {
                    const uint32_t p = in[x];
                    out[0] = BYTE(TIFFGetB(p));
                    out[1] = BYTE(TIFFGetG(p));
                    out[2] = BYTE(TIFFGetR(p));
                }
                continue;
            }
            // libtiff hands colours multiplied by alpha; the picture keeps them whole, as its
            // drawing multiplies by the alpha plane.
            BYTE* a = m_pAlpha + y * w;
            for (size_t x = 0; x < w; ++x, out += 3) {
                const uint32_t p = in[x];
                const unsigned level = TIFFGetA(p);
                const unsigned channels[3] = { TIFFGetB(p), TIFFGetG(p), TIFFGetR(p) };
                a[x] = BYTE(level);
                // Dividing by alpha restores the colour: level 128 and channel 64 give (16320 +
                // 64) / 128 = 128. Level 0 cannot be divided by and 255 needs no change, so both
                // pass through. The cap holds channels larger than their alpha at 255.
                for (int i = 0; i < 3; ++i)
                    out[i] = BYTE(level > 0 && level < 255
                            ? std::min(255u, (channels[i] * 255u + level / 2) / level)
                            : channels[i]);
            }
        }
        return true;
    }

    buildPalette(tif, *this, bits, photometric);
    // Lines are padded to whole bytes: 9 pixels of one bit take 2 bytes. The product is formed in
    // 64 bits, where two 16-bit factors and a width that fits an int cannot overflow.
    const uint64_t lineBits = uint64_t(samples) * uint64_t(bits) * uint64_t(width);
    const size_t lineSize = size_t((lineBits + 7) / 8);
    size_t stripBytes = 0;
    // A strip may not be much larger than the picture it fills.
    if (samples == 0 || bits == 0 || bits > 32 || !image_limits::multiply(lineSize, rowsPerStrip, &stripBytes)
        || stripBytes > image_limits::maxPixels() * 8) {
        SetLastError(kCorrupted);
        return false;
    }
    std::vector<BYTE> strip(stripBytes + 8);
    const int stride = GetRowStride();
    for (uint32_t row = 0; row < height; row += rowsPerStrip) {
        if (m_info.cancel) {
            SetLastError("Cancelled");
            return false;
        }
        // The last strip may be shorter: 100 rows in strips of 32 leave 4 rows for it.
        const uint32_t rows = std::min(rowsPerStrip, height - row);
        // A strip that gives fewer bytes than its rows hold is as broken as one that fails.
        const tmsize_t wanted = tmsize_t(lineSize * rows);
        // A failed read returns -1, so this one comparison catches both failure and shortage.
        if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, row, 0), strip.data(), wanted) < wanted) {
            SetLastError(kCorrupted);
            return false;
        }
        for (uint32_t r = 0; r < rows; ++r) {
            const BYTE* line = strip.data() + size_t(r) * lineSize;
            // The file runs from the top and the picture from the bottom: in 100 rows, file row 0
            // goes to y 99.
            const int y = int(height - 1 - (row + r));
            // With one sample of the picture's own depth the packed line fits as it is. The
            // smaller of the two lengths keeps the copy inside the picture's row.
            if (samples == 1 && bits == bitCount) {
                memcpy(RowAt(y), line, std::min(lineSize, size_t(stride)));
                continue;
            }
            const SampleReader sample(line, bits);
            BYTE* a = m_pAlpha ? m_pAlpha + size_t(y) * w : nullptr;
            for (size_t x = 0; x < w; ++x) {
                // Samples of a pixel lie side by side: the first is the index, the second alpha,
                // and further ones are skipped.
                SetPixelIndex(int(x), y, sample.at(x * samples));
                if (a)
                    a[x] = sample.at(x * samples + 1);
            }
        }
    }

    // The rows were stored as if the first were the top and the first column the left. For LEFTTOP
    // the first row belongs on the left: a right turn takes it to the right side and the mirror
    // then to the left. The order of the two steps therefore matters.
    bool turned = true;
    switch (orientation) {
    case ORIENTATION_TOPRIGHT:
        turned = Mirror();
        break;
    case ORIENTATION_BOTRIGHT:
        turned = Flip() && Mirror();
        break;
    case ORIENTATION_BOTLEFT:
        turned = Flip();
        break;
    case ORIENTATION_LEFTTOP:
        turned = RotateRight() && Mirror();
        break;
    case ORIENTATION_RIGHTTOP:
        turned = RotateRight();
        break;
    case ORIENTATION_RIGHTBOT:
        turned = RotateLeft() && Mirror();
        break;
    case ORIENTATION_LEFTBOT:
        turned = RotateLeft();
        break;
    default:
        break;
    }
    if (!turned) {
        SetLastError("Can't allocate memory");
        return false;
    }
    return true;
}

bool CTiffCodec::Decode(CImageStream* stream)
{
    std::unique_ptr<TIFF, TiffCloser> tif(OpenTiffOnStream(stream, "r", &m_messages));
    if (!tif) {
        SetLastError("Error encountered while opening TIFF file");
        return false;
    }
    // Opening has already read the first directory, so the count starts at 1. Counting leaves the
    // handle on the last page, hence the TIFFSetDirectory below. The count is stored before the
    // index is checked, so it is known even when the page is not present.
    int frames = 1;
    while (TIFFReadDirectory(tif.get()))
        ++frames;
    m_info.frameCount = frames;
    if (m_info.frameIndex < 0 || m_info.frameIndex >= frames
        || !TIFFSetDirectory(tif.get(), tdir_t(m_info.frameIndex))) {
        SetLastError("Error: page not present in TIFF file");
        return false;
    }
    return decodePage(tif.get());
}
