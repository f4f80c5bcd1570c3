// TIFF encoding: one page per call, Group 4 for 1 bit, none for 4 bits, PackBits for 8 bits
// and JPEG for colour; with append the handle stays open and pages form a multi-page file.
#include "labeldoc/image/ImageStream.h"
#include "labeldoc/image/TiffCodec.h"

#include <cstdio>
#include <vector>

// Writes the picture as one TIFF page per Encode call, through a handle that can outlive the call.
// Encode opens the handle on first use, and writePage sets the tags and then sends the rows from
// the top down. With append the directory is written and the handle kept; otherwise it is flushed
// and closed. The destructor closes a handle still open after an append, so the stream must live
// until then.
CTiffCodec::~CTiffCodec()
{
    closeWriter();
}

// May be called with no handle open. Resetting the page count and flag lets the next Encode start
// a new file.
void CTiffCodec::closeWriter()
{
    if (m_tif)
        TIFFClose(m_tif);
    m_tif = nullptr;
    m_multiPage = false;
    m_pages = 0;
}

bool CTiffCodec::writePage(bool multiPage)
{
    TIFF* tif = m_tif;
    const int w = GetWidth();
    const int h = GetHeight();
    const int bitCount = GetBpp();
    const bool rgba = bitCount == 24 && m_pAlpha;
    const bool indexAlpha = bitCount == 8 && m_pAlpha;
    const int samples = bitCount == 24 ? (rgba ? 4 : 3) : (indexAlpha ? 2 : 1);
    const int bits = bitCount == 24 ? 8 : bitCount;

    int photometric = PHOTOMETRIC_RGB;
    if (bitCount == 1) {
        // Swapping the palette entries and inverting the bits together leaves the look unchanged.
        // It is done on the picture itself, which stays that way after saving.
        photometric = PHOTOMETRIC_MINISWHITE;
        // White is zero: a palette with the darker entry first is turned round, pixels too.
        if (CompareLuminance(GetPaletteColor(0), GetPaletteColor(1)) == -1) {
            const RGBQUAD first = GetPaletteColor(0);
            SetPaletteColor(0, GetPaletteColor(1));
            SetPaletteColor(1, first);
            for (int y = 0; y < h; ++y) {
                BYTE* row = RowAt(y);
                for (int i = 0; i < GetRowStride(); ++i)
                    row[i] = BYTE(~row[i]);
            }
        }
    } else if (bitCount <= 8) {
        photometric = IsGrayScale() ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE;
    }

    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(photometric));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(m_info.xDpi));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(m_info.yDpi));
    // The extra sample is declared as alpha that has not been multiplied into the colours,
    // matching how the picture holds them.
    if (samples == 4 || samples == 2) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    if (multiPage) {
        char name[32];
        snprintf(name, sizeof name, "Page %d", m_pages);
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_PAGE));
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(m_pages), uint16_t(m_pages));
        TIFFSetField(tif, TIFFTAG_PAGENAME, name);
    } else {
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(0));
    }
    if (photometric == PHOTOMETRIC_PALETTE) {
        std::vector<uint16_t> map(3 * 256, 0);
        for (int i = 0; i < GetNumColors(); ++i) {
            const RGBQUAD c = GetPaletteColor(i);
            // Colour maps are 16-bit, and 257 stretches the range exactly: 255 * 257 = 65535.
            // Reds, greens and blues each take a block of 256.
            map[size_t(i)] = uint16_t(c.rgbRed * 257);
            map[256 + size_t(i)] = uint16_t(c.rgbGreen * 257);
            map[512 + size_t(i)] = uint16_t(c.rgbBlue * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }
    const uint16_t compression = bitCount == 1 ? COMPRESSION_CCITTFAX4
        : bitCount == 8                        ? COMPRESSION_PACKBITS
        : bitCount == 24                       ? COMPRESSION_JPEG
                                               : COMPRESSION_NONE;
    // Must come before the quality tag, which libtiff knows only once the JPEG codec is selected.
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    if (bitCount == 24) {
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, int(m_info.jpegQuality));
        // JPEG works in blocks 8 rows high, so a strip's row count has to be a multiple of 8.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(8));
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    }

    std::vector<BYTE> line(size_t(w) * size_t(samples) + 4);
    for (int j = 0; j < h; ++j) {
        const int y = h - 1 - j;
        const BYTE* row = RowAt(y);
        const BYTE* alpha = m_pAlpha ? m_pAlpha + size_t(y) * size_t(w) : nullptr;
        BYTE* out = line.data();
        if (bitCount == 24) {
            for (int x = 0; x < w; ++x, out += samples) {
                // The picture stores blue first, TIFF red first.
                out[0] = row[3 * x + 2];
                out[1] = row[3 * x + 1];
                out[2] = row[3 * x];
                if (rgba)
                    out[3] = alpha[x];
            }
        } else if (indexAlpha) {
            for (int x = 0; x < w; ++x, out += 2) {
                out[0] = row[x];
                out[1] = alpha[x];
            }
        } else {
            // These rows already have the file's layout and go out directly, without the line
            // buffer.
            out = const_cast<BYTE*>(row);
        }
        if (TIFFWriteScanline(tif, bitCount == 24 || indexAlpha ? line.data() : out, uint32_t(j), 0) < 0)
            return false;
    }
    return true;
}

bool CTiffCodec::Encode(CImageStream* stream, bool append)
{
    if (!stream) {
        SetLastError("invalid file pointer");
        return false;
    }
    if (!m_pDib)
        return false;
    // The stream is used only to open the handle; later pages go to the stream given with the
    // first.
    if (!m_tif) {
        m_tif = OpenTiffOnStream(stream, "w", &m_messages);
        if (!m_tif) {
            SetLastError("initialization fail");
            return false;
        }
    }
    // The closing call of a series comes without append but still belongs to it: two calls with
    // append and one without give three pages, all tagged as such. The count is raised before
    // writing, so the first page is named Page 1.
    if (append || m_pages > 0)
        m_multiPage = true;
    ++m_pages;
    if (!writePage(m_multiPage)) {
        closeWriter();
        SetLastError("Error saving TIFF file");
        return false;
    }
    if (append) {
        // Finishes this page's directory, so that the tags of the next call start a new page.
        if (!TIFFWriteDirectory(m_tif)) {
            closeWriter();
            SetLastError("Error saving TIFF directory");
            return false;
        }
        return true;
    }
    // TIFFClose reports no result, so the flush before it is what reveals a failed write.
    const bool flushed = TIFFFlush(m_tif) != 0;
    closeWriter();
    if (!flushed) {
        SetLastError("Error saving TIFF file");
        return false;
    }
    return true;
}
