// The codecs' speed, each figure a ratio against a reference measured in the same run (the
// two run alternately, BenchSupport.h): GIF decoding against giflib's DGifSlurp (B4), TIFF LZW decoding
// against a bare TIFFReadRGBAImage (B5), BMP decoding against a memcpy of its pixels (B6).
#include "labeldoc/image/ImageMemStream.h"
#include "labeldoc/image/RasterImage.h"
#include "labeldoc/image/bench/BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gif_lib.h>
#include <string>
#include <tiffio.h>
#include <vector>

namespace
{

using namespace image_bench;

// ---- GIF through giflib
struct Memory {
    // Reading uses bytes and at, writing only out; the unused pointer is null.
    const std::vector<BYTE>* bytes;
    size_t at;
    std::vector<BYTE>* out;
};

int gifRead(GifFileType* gif, GifByteType* buffer, int n)
{
    auto* m = static_cast<Memory*>(gif->UserData);
    // Never passes the end, so at stays within size and the subtraction cannot wrap. At the end it
    // yields 0, a short count that giflib takes as a failed read.
    const size_t take = std::min(size_t(n), m->bytes->size() - m->at);
    memcpy(buffer, m->bytes->data() + m->at, take);
    m->at += take;
    return int(take);
}

int gifWrite(GifFileType* gif, const GifByteType* buffer, int n)
{
    auto* m = static_cast<Memory*>(gif->UserData);
    m->out->insert(m->out->end(), buffer, buffer + n);
    return n;
}

// An 8-bit GIF of the picture (colours quantised to a 6-7-6 cube) with giflib's own LZW.
std::vector<BYTE> giflibEncode(const CRasterImage& image)
{
    std::vector<BYTE> out;
    Memory m { nullptr, 0, &out };
    int error = 0;
    GifFileType* gif = EGifOpen(&m, gifWrite, &error);
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    // Entry i stands for red i % 6, green i / 6 % 7 and blue i / 42. The encoder uses 6 * 7 * 6 =
    // 252 entries, 0 to 251.
    for (int i = 0; i < 256; ++i)
        map->Colors[i] = GifColorType { GifByteType((i % 6) * 51), GifByteType((i / 6 % 7) * 42),
            GifByteType((i / 42) * 51) };
    EGifPutScreenDesc(gif, image.GetWidth(), image.GetHeight(), 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, image.GetWidth(), image.GetHeight(), false, nullptr);
    std::vector<GifPixelType> line(size_t(image.GetWidth()));
    // GIF lines go from the top, and the picture's top row is its last.
    for (int y = image.GetHeight() - 1; y >= 0; --y) {
        const BYTE* row = image.RowAt(y);
        // Pixels lie in memory as blue, green, red. Red 200, green 100, blue 50 give 4 + 6 * 2 +
        // 42 * 1 = 58, whose map entry is 204, 84, 51.
        for (int x = 0; x < image.GetWidth(); ++x)
            line[size_t(x)] = GifPixelType(std::min(5, row[3 * x + 2] / 43)
                + 6 * std::min(6, row[3 * x + 1] / 37) + 42 * std::min(5, row[3 * x] / 43));
        EGifPutLine(gif, line.data(), image.GetWidth());
    }
    // Closing writes the trailer through gifWrite, so out is complete only after it. The map is
    // freed separately, since giflib keeps its own copy.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

void giflibDecode(const std::vector<BYTE>& bytes)
{
    Memory m { &bytes, 0, nullptr };
    int error = 0;
    GifFileType* gif = DGifOpen(&m, gifRead, &error);
    // Decodes every image of the file into memory held by gif, which DGifCloseFile frees.
    DGifSlurp(gif);
    DGifCloseFile(gif, &error);
}

// ---- TIFF through libtiff
struct TiffMemory {
    // Owned here, unlike in Memory, because writing grows it.
    std::vector<BYTE> bytes;
    toff_t at = 0;
};

tmsize_t tiffRead(thandle_t h, void* buffer, tmsize_t n)
{
    auto* m = static_cast<TiffMemory*>(h);
    // A seek may have gone past the end, so the position is clamped first: of 100 bytes, position
    // 90 leaves 10 and position 120 leaves 0.
    const tmsize_t take
        = std::min<tmsize_t>(n, tmsize_t(m->bytes.size() - std::min<size_t>(m->at, m->bytes.size())));
    memcpy(buffer, m->bytes.data() + m->at, size_t(take));
    m->at += toff_t(take);
    return take;
}

tmsize_t tiffWrite(thandle_t h, void* buffer, tmsize_t n)
{
    auto* m = static_cast<TiffMemory*>(h);
    // Grows only when the write reaches past the end; libtiff also seeks back to patch offsets
    // already written, and those bytes are overwritten in place.
    if (m->bytes.size() < m->at + toff_t(n))
        m->bytes.resize(m->at + toff_t(n));
    memcpy(m->bytes.data() + m->at, buffer, size_t(n));
    m->at += toff_t(n);
    return n;
}

toff_t tiffSeek(thandle_t h, toff_t offset, int whence)
{
    auto* m = static_cast<TiffMemory*>(h);
    // The position is not limited to the size; tiffRead and tiffWrite cope with one past the end.
    m->at = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m->at + offset : m->bytes.size() + offset;
    return m->at;
}

int tiffClose(thandle_t)
{
    // Nothing to release: the TiffMemory belongs to whoever opened the file.
    return 0;
}

toff_t tiffSize(thandle_t h)
{
    return static_cast<TiffMemory*>(h)->bytes.size();
}

TIFF* tiffOpen(TiffMemory* m, const char* mode)
{
    // No mapping callbacks are given, so file data passes through tiffRead and tiffWrite.
    return TIFFClientOpen(
        "bench", mode, m, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, nullptr, nullptr);
}

std::vector<BYTE> lzwTiff(const CRasterImage& image)
{
    TiffMemory m;
    TIFF* tif = tiffOpen(&m, "w");
    const int w = image.GetWidth(), h = image.GetHeight();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
    // Predictor 2 stores each sample as its difference from the pixel to the left.
    TIFFSetField(tif, TIFFTAG_PREDICTOR, uint16_t(2));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
    std::vector<BYTE> line(size_t(w) * 3);
    for (int j = 0; j < h; ++j) {
        // Turns the rows top first and the pixels from blue, green, red into the red, green, blue
        // order of the TIFF.
        const BYTE* row = image.RowAt(h - 1 - j);
        for (int x = 0; x < w; ++x) {
            line[3 * size_t(x)] = row[3 * x + 2];
            line[3 * size_t(x) + 1] = row[3 * x + 1];
            line[3 * size_t(x) + 2] = row[3 * x];
        }
        TIFFWriteScanline(tif, line.data(), uint32_t(j), 0);
    }
    // Writes out what is pending, including the directory, so the bytes are taken only afterwards.
    TIFFClose(tif);
    return m.bytes;
}

void bareTiffDecode(const std::vector<BYTE>& bytes)
{
    // The file is copied into m on each call, and that copy is part of the time measured.
    TiffMemory m { bytes, 0 };
    // The m in the mode turns off memory mapping.
    TIFF* tif = tiffOpen(&m, "rm");
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    // One 32-bit value a pixel, allocated and freed on each call, as the other side makes a new
    // picture for each decode.
    uint32_t* raster = static_cast<uint32_t*>(malloc(size_t(w) * h * 4));
    TIFFReadRGBAImage(tif, w, h, raster, 1);
    TIFFClose(tif);
    free(raster);
}

} // namespace

int main()
{
    CRasterImage source = photo(2000, 1500);
    // B4: 8-bit GIF of 3 MP written by giflib.
    {
        const std::vector<BYTE> gif = giflibEncode(source);
        compare(
            "B4", "GIF decode 3 MP 8-bit / giflib DGifSlurp",
            [&] {
                CRasterImage image;
                ourDecode(gif, IMAGE_FORMAT_GIF, image);
            },
            [&] { giflibDecode(gif); }, 1.5);
    }
    // B5: LZW RGB TIFF of 3 MP with horizontal prediction.
    {
        const std::vector<BYTE> tiff = lzwTiff(source);
        compare(
            "B5", "TIFF LZW RGB decode 3 MP / bare TIFFReadRGBAImage",
            [&] {
                CRasterImage image;
                ourDecode(tiff, IMAGE_FORMAT_TIF, image);
            },
            [&] { bareTiffDecode(tiff); }, 1.2);
    }
    // B6: 24-bit BMP of 3 MP from memory / a memcpy of its pixel bytes into a new buffer.
    {
        const std::vector<BYTE> bmp = ourEncode(source, IMAGE_FORMAT_BMP);
        // A 24-bit BMP has no palette, so its pixels follow the 14-byte file header and the
        // 40-byte info header.
        const size_t pixels = bmp.size() - 54;
        compare(
            "B6", "BMP 24-bit decode 3 MP from memory / memcpy",
            [&] {
                CRasterImage image;
                ourDecode(bmp, IMAGE_FORMAT_BMP, image);
            },
            [&] {
                BYTE* copy = static_cast<BYTE*>(malloc(pixels));
                memcpy(copy, bmp.data() + 54, pixels);
                // The copy must be made, not left out as unused.
                asm volatile("" : : "r"(copy) : "memory");
                free(copy);
            },
            2.0);
    }
    // Missed goals add up in failures, so one is enough for status 1, and the later figures still
    // run.
    return failures ? 1 : 0;
}
