// Decoding on two threads at once, as the thumbnail loaders do beside the UI thread: each
// call keeps its state to itself, and a failing decode on one thread (a library error that
// jumps back) does not disturb the other.
#include "labeldoc/image/ImageMemStream.h"
#include "labeldoc/image/RasterImage.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{

std::string encoded(int format, int seed)
{
    CRasterImage image(97, 61, 24, IMAGE_FORMAT_BMP);
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 97; ++x)
            image.SetPixelColor(x, y, RGBQUAD { BYTE(x * seed), BYTE(y + seed), BYTE(x ^ y), 0 });
    if (format == IMAGE_FORMAT_PNG) {
        image.AlphaCreate();
        image.AlphaSet(BYTE(seed));
    }
    BYTE* bytes = nullptr;
    long size = 0;
    EXPECT_TRUE(image.Encode(&bytes, &size, format));
    std::string out(reinterpret_cast<char*>(bytes), size_t(size));
    free(bytes);
    return out;
}

// A 53 x 29 picture at the bit count, in the format.
std::string encodedAt(int format, int bitCount)
{
    CRasterImage image(53, 29, bitCount, IMAGE_FORMAT_BMP);
    for (int i = 0; i < image.GetNumColors(); ++i)
        image.SetPaletteColor(i, BYTE(i * 3), BYTE(255 - i), BYTE(i * 7));
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 53; ++x)
            image.SetPixelColor(x, y, RGBQUAD { BYTE(x * 5), BYTE(y * 9), BYTE(x ^ y), 0 });
    BYTE* bytes = nullptr;
    long size = 0;
    EXPECT_TRUE(image.Encode(&bytes, &size, format)) << format;
    std::string out(reinterpret_cast<char*>(bytes), size_t(size));
    free(bytes);
    return out;
}

std::string decodedPixels(const std::string& bytes, int format)
{
    CRasterImage image;
    CImageMemStream stream(
        reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data())), int32_t(bytes.size()));
    if (!image.Decode(&stream, format))
        return std::string("failed: ") + image.GetLastError();
    return std::string(reinterpret_cast<char*>(image.GetBits()), image.Header().biSizeImage);
}

} // namespace

TEST(DecodeThreads, TwoThreadsDecodeAtOnce)
{
    const std::string jpeg = encoded(IMAGE_FORMAT_JPG, 3);
    const std::string png = encoded(IMAGE_FORMAT_PNG, 5);
    const std::string broken = jpeg.substr(0, 2) + std::string(200, '\x7F');
    const std::string expectedJpeg = decodedPixels(jpeg, IMAGE_FORMAT_JPG);
    const std::string expectedPng = decodedPixels(png, IMAGE_FORMAT_PNG);
    std::atomic<int> mismatches { 0 };
    auto loader = [&](bool first) {
        for (int i = 0; i < 40; ++i) {
            if (decodedPixels(jpeg, IMAGE_FORMAT_JPG) != expectedJpeg)
                ++mismatches;
            if (decodedPixels(png, IMAGE_FORMAT_PNG) != expectedPng)
                ++mismatches;
            std::string failure = decodedPixels(
                first ? broken : png.substr(0, 100), first ? IMAGE_FORMAT_JPG : IMAGE_FORMAT_PNG);
            if (failure.rfind("failed: ", 0) != 0)
                ++mismatches;
        }
    };
    std::thread a(loader, true);
    std::thread b(loader, false);
    a.join();
    b.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// The hand-written codecs and the TIFF codec: each call keeps its read-ahead, LZW tables and
// libtiff handle with its messages to itself, and a broken file on one thread does not
// disturb the other.
TEST(CodecThreads, TwoThreadsDecodeEveryFormatAtOnce)
{
    struct File {
        int format;
        std::string bytes, expected;
    };
    std::vector<File> files;
    for (auto [format, bits] : { std::pair { IMAGE_FORMAT_BMP, 24 }, { IMAGE_FORMAT_GIF, 8 },
             { IMAGE_FORMAT_GIF, 24 }, { IMAGE_FORMAT_ICO, 8 }, { IMAGE_FORMAT_PCX, 24 },
             { IMAGE_FORMAT_TGA, 8 }, { IMAGE_FORMAT_TIF, 8 }, { IMAGE_FORMAT_TIF, 24 } }) {
        File f { format, encodedAt(format, bits), {} };
        f.expected = decodedPixels(f.bytes, format);
        files.push_back(f);
    }
    const std::string brokenTiff = files.back().bytes.substr(0, 60);
    const std::string brokenGif = files[1].bytes.substr(0, files[1].bytes.size() / 2);
    std::atomic<int> mismatches { 0 };
    auto loader = [&] {
        for (int i = 0; i < 8; ++i) {
            for (const File& f : files)
                if (decodedPixels(f.bytes, f.format) != f.expected)
                    ++mismatches;
            decodedPixels(brokenTiff, IMAGE_FORMAT_TIF);
            decodedPixels(brokenGif, IMAGE_FORMAT_GIF);
        }
    };
    std::thread other(loader);
    loader();
    other.join();
    EXPECT_EQ(mismatches.load(), 0);
}
