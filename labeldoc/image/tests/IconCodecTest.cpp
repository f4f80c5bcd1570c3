// Icon decoding against icotool's extracted frames and ImageMagick (alpha from the AND
// mask, 32-bit alpha, PNG entries), frame selection, and our icons read by icotool.
#include "labeldoc/image/tests/ImageTestSupport.h"

#include <gtest/gtest.h>

using namespace image_test;

namespace
{

// The frame index goes in before decoding because the decoder reads it from the picture's own
// info. A failed decode is reported without ending the test, so the caller still gets a picture
// and runs its checks on it.
CRasterImage decodeIcon(const std::string& bytes, int frame = 0)
{
    CRasterImage image;
    image.Info().frameIndex = frame;
    EXPECT_TRUE(decodeBytes(image, bytes, IMAGE_FORMAT_ICO)) << image.GetLastError();
    return image;
}

// Top-down RGBA; colours of fully transparent pixels are left out (0) since the peers and
// the files disagree on what lies under the mask.
std::string visibleRgba(const std::string& rgba)
{
    std::string out = rgba;
    // The bound is written as i + 3 < size so that an empty string does not underflow. A pixel 10,
    // 20, 30 with alpha 0 becomes four zeros; with alpha 1 it stays as it is.
    for (size_t i = 0; i + 3 < out.size(); i += 4)
        if (out[i + 3] == 0)
            out[i] = out[i + 1] = out[i + 2] = 0;
    return out;
}

// A picture without an alpha plane gets alpha 255 from rgbaOf, so none of its colours are blanked.
std::string visibleRgbaOf(const CRasterImage& image)
{
    return visibleRgba(rgbaOf(image));
}

} // namespace

TEST(IconCodec, FrameZeroEqualsIcotoolAndImageMagick)
{
    // The expected values are those of frame 0. The depth counts colour bits only: single32 is
    // listed with 24 because its alpha is held in a separate plane.
    struct Case {
        const char* name;
        int frames;
        int bitCount;
        int width;
        bool alpha;
    } cases[] = { { "multi1", 4, 1, 16, false }, { "multi4", 2, 4, 32, true }, { "multi8", 2, 8, 48, true },
        { "single32", 1, 24, 16, true }, { "png-entry", 2, 24, 16, true } };
    for (const Case& c : cases) {
        CRasterImage image = decodeIcon(readFile(made("bmp", std::string(c.name) + ".ico")));
        EXPECT_EQ(image.Info().frameCount, c.frames) << c.name;
        EXPECT_EQ(image.GetBpp(), c.bitCount) << c.name;
        EXPECT_EQ(image.GetWidth(), c.width) << c.name;
        EXPECT_EQ(image.GetFormatId(), IMAGE_FORMAT_ICO) << c.name;
        EXPECT_EQ(image.GetAlpha() != nullptr, c.alpha) << c.name;
        EXPECT_EQ(
            visibleRgbaOf(image), visibleRgba(readFile(made("bmp", std::string(c.name) + ".icotool.rgba"))))
            << c.name;
        // A dump that does not exist reads as an empty string, which skips this comparison. The
        // icotool dump above has no such exception, and without it the test fails.
        std::string magick = readFile(made("bmp", std::string(c.name) + ".magick.rgba"));
        if (!magick.empty()) {
            EXPECT_EQ(visibleRgbaOf(image), visibleRgba(magick)) << c.name;
        }
    }
}

TEST(IconCodec, FramesBeyondTheDirectoryFailAndReportTheCount)
{
    const std::string file = readFile(made("bmp", "multi1.ico"));
    // Index 3 is the last of the four frames. Its depth of 24, against 1 for frame 0, shows that
    // the index really selects another entry.
    CRasterImage last = decodeIcon(file, 3);
    EXPECT_EQ(last.GetBpp(), 24);
    // The picture starts with a size of its own, so that the width check after the failed decode
    // can tell whether it was replaced.
    CRasterImage image(3, 3, 8, IMAGE_FORMAT_BMP);
    image.Info().frameIndex = 4;
    EXPECT_FALSE(decodeBytes(image, file, IMAGE_FORMAT_ICO));
    // The count is filled in although the decode failed, so a caller can learn the valid range
    // from a bad index.
    EXPECT_EQ(image.Info().frameCount, 4);
    EXPECT_EQ(image.GetWidth(), 3);
    image.Info().frameIndex = -1;
    EXPECT_FALSE(decodeBytes(image, file, IMAGE_FORMAT_ICO));
}

TEST(IconCodec, MaskWithoutSetBitsGivesNoAlphaPlane)
{
    CRasterImage source(8, 4, 4, IMAGE_FORMAT_BMP);
    for (int i = 0; i < 16; ++i)
        source.SetPaletteColor(i, BYTE(16 * i), BYTE(i), BYTE(255 - i));
    // Indexes 3 to 10 run along a wrapped diagonal: x = 5 lands in row 1 with index 8. Of the
    // pixels written here only (0, 0) gets index 3, the one made transparent further down.
    for (int x = 0; x < 8; ++x)
        source.SetPixelIndex(x, x % 4, BYTE(x + 3));
    CRasterImage back = decodeIcon(encodeBytes(source, IMAGE_FORMAT_ICO));
    EXPECT_EQ(back.GetAlpha(), nullptr);
    EXPECT_EQ(back.GetBpp(), 4);
    EXPECT_EQ(topDownRgb(back), topDownRgb(source));
    // With a transparent index the mask marks those pixels: alpha 0 there, 255 elsewhere.
    source.SetTransparentIndex(3);
    CRasterImage keyed = decodeIcon(encodeBytes(source, IMAGE_FORMAT_ICO));
    ASSERT_NE(keyed.GetAlpha(), nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(keyed.AlphaGetAt(x, y), source.GetPixelIndex(x, y) == 3 ? 0 : 255) << x << "," << y;
}

TEST(IconCodec, OurIconsReadInIcotool)
{
    // A 24-bit picture with an alpha plane becomes a 32-bit icon whose mask is set exactly
    // where alpha is 0; width 5 checks the rows of the unpadded 32-bit pixels.
    CRasterImage source(5, 3, 24, IMAGE_FORMAT_BMP);
    ASSERT_TRUE(source.AlphaCreate());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            // RGBQUAD starts with blue, so red is the constant 200 while blue and green vary with
            // x and y.
            source.SetPixelColor(x, y, RGBQUAD { BYTE(40 * x), BYTE(80 * y), 200, 0 });
            // Alpha is 0 where x + y is a multiple of 3. Elsewhere it runs from 10 to 250, which
            // fits a byte and never adds a zero by accident.
            source.AlphaSetAt(x, y, BYTE((x + y) % 3 == 0 ? 0 : 60 * x + 10));
        }
    const std::string bytes = encodeBytes(source, IMAGE_FORMAT_ICO);
    const std::string path = made("bmp", "ours32.ico");
    writeFile(path, bytes);
    EXPECT_EQ(
        run("icotool -l " + path), "--icon --index=1 --width=5 --height=3 --bit-depth=32 --palette-size=0\n");
    run("icotool -x -i 1 -o " + made("bmp", "ours32.png") + " " + path);
    // The extracted PNG is turned into raw RGBA on standard output. The run helper appends by
    // length, so zero bytes in the pixels survive.
    std::string extracted = run("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                                "sys.stdout.buffer.write(Image.open('"
        + made("bmp", "ours32.png") + "').convert('RGBA').tobytes())\"");
    EXPECT_EQ(visibleRgba(extracted), visibleRgbaOf(source));
    CRasterImage back = decodeIcon(bytes);
    EXPECT_EQ(topDownAlpha(back), topDownAlpha(source));
    EXPECT_EQ(visibleRgbaOf(back), visibleRgbaOf(source));
    // One directory header, one entry, the bitmap header and 60 bytes of pixels put the mask at
    // offset 122.
    const size_t maskAt = 6 + 16 + 40 + 5 * 3 * 4;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(
                (BYTE(bytes[maskAt + 4 * size_t(y)]) >> (7 - x)) & 1, source.AlphaGetAt(x, y) == 0 ? 1 : 0);

    // A palette icon with a transparent index: icotool reads the mask as alpha.
    CRasterImage palette(9, 7, 8, IMAGE_FORMAT_BMP);
    // The last component wraps modulo 256, so entry 40 holds 280 - 256 = 24 there.
    for (int i = 0; i < 256; ++i)
        palette.SetPaletteColor(i, BYTE(i), BYTE(255 - i), BYTE(i * 7));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            palette.SetPixelIndex(x, y, BYTE((x * y) % 5));
    palette.SetTransparentIndex(2);
    writeFile(path, encodeBytes(palette, IMAGE_FORMAT_ICO));
    EXPECT_EQ(run("icotool -l " + path),
        "--icon --index=1 --width=9 --height=7 --bit-depth=8 --palette-size=256\n");
    run("icotool -x -i 1 -o " + made("bmp", "ours8.png") + " " + path);
    extracted = run("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                    "sys.stdout.buffer.write(Image.open('"
        + made("bmp", "ours8.png") + "').convert('RGBA').tobytes())\"");
    // The palette source has no alpha plane to compare with, so icotool is held against our own
    // decode, and the colours of that decode against the source.
    CRasterImage expected = decodeIcon(readFile(path));
    EXPECT_EQ(visibleRgba(extracted), visibleRgbaOf(expected));
    EXPECT_EQ(topDownRgb(expected), topDownRgb(palette));

    // A side of 256 is refused by the encoder, and encodeBytes turns that failure into an empty
    // string.
    CRasterImage big(256, 256, 24, IMAGE_FORMAT_BMP);
    EXPECT_TRUE(encodeBytes(big, IMAGE_FORMAT_ICO).empty());
    EXPECT_STREQ(big.GetLastError(), "Can't save this image as icon");
}
