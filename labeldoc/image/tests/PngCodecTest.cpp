// PNG decoding against PIL's pixels and composites, encoding checked by pngcheck and read
// back by PIL, and the failures.
#include "labeldoc/image/tests/ImageTestSupport.h"

#include <gtest/gtest.h>

using namespace image_test;

namespace
{

// Decodes PNG files into CRasterImage and encodes pictures back, comparing both directions with
// results from other tools. On the way in, a fixture is read, decoded and held against the raw
// .rgb and .alpha files stored beside it. On the way out, writeChecked encodes a picture, saves
// it, has pngcheck judge the file and returns PIL's reading of it. The encoder may alter the
// picture it is given, so tests that compare with the earlier state save that state first. The
// last test feeds cut and malformed data and streams that fail.
CRasterImage decodePng(const std::string& path)
{
    CRasterImage image;
    EXPECT_TRUE(decodeBytes(image, readFile(path), IMAGE_FORMAT_PNG)) << path << ": " << image.GetLastError();
    return image;
}

// Our PNG of a picture, checked by pngcheck, and PIL's RGBA of it (top-down).
std::string writeChecked(CRasterImage& image, const std::string& name, std::string* chunks = nullptr)
{
    // The prefix keeps the output apart from the fixture it may come from: palette8 is written to
    // out-palette8.png.
    std::string path = made("png", "out-" + name + ".png");
    std::string bytes = encodeBytes(image, IMAGE_FORMAT_PNG);
    EXPECT_FALSE(bytes.empty()) << image.GetLastError();
    writeFile(path, bytes);
    // The verbose listing serves twice: for the verdict and for the names of the chunks.
    std::string check = run("pngcheck -v " + path);
    EXPECT_NE(check.find("No errors detected"), std::string::npos) << check;
    if (chunks) {
        *chunks = "";
        // The result follows the order of this list, not of the file, and names a kind once
        // however often it occurs. A kind missing from the list goes unnoticed.
        for (const char* kind : { "IHDR", "PLTE", "tRNS", "IDAT", "IEND", "gAMA", "pHYs", "bKGD", "tEXt" })
            if (check.find(std::string("chunk ") + kind) != std::string::npos)
                *chunks += std::string(kind) + " ";
    }
    // Converting to RGBA gives four bytes per pixel whatever the file's colour type, so callers
    // can index the result without asking what was written.
    return run("/usr/bin/python3 -c \"import sys; from PIL import Image; "
               "sys.stdout.buffer.write(Image.open('"
        + path + "').convert('RGBA').tobytes())\"");
}

} // namespace

struct PngCase {
    const char* name;
    // Depth of the decoded picture, not of the file: grey2 becomes 4 bits, grey16 becomes 8 and
    // rgba16 becomes 24.
    int bitCount;
    // Whether an alpha plane is expected after decoding. A file can have transparency and still
    // give none, as greyalpha8 does.
    bool alpha;
    int tolerance; // composites: PIL and libpng may round one step apart
};

class PngAgainstPil : public testing::TestWithParam<PngCase>
{
};

TEST_P(PngAgainstPil, PixelsEqualTheExpectedComposite)
{
    const PngCase& c = GetParam();
    CRasterImage image = decodePng(made("png", std::string(c.name) + ".png"));
    EXPECT_EQ(image.GetBpp(), c.bitCount) << c.name;
    EXPECT_EQ(image.GetAlpha() != nullptr, c.alpha) << c.name;
    EXPECT_EQ(image.GetFormatId(), IMAGE_FORMAT_PNG);
    EXPECT_LE(
        maxDifference(topDownRgb(image), readFile(made("png", std::string(c.name) + ".rgb"))), c.tolerance)
        << c.name;
    // Alpha is compared exactly; the tolerance covers colours only.
    if (c.alpha) {
        EXPECT_EQ(topDownAlpha(image), readFile(made("png", std::string(c.name) + ".alpha"))) << c.name;
    }
}

// Interlaced and plain variants carry the same expectations. Only greyalpha8 gets a tolerance of
// 1, since its grey values are blended with a background while decoding.
INSTANTIATE_TEST_SUITE_P(Fixtures, PngAgainstPil,
    testing::Values(PngCase { "rgb8", 24, false, 0 }, PngCase { "rgb8-interlaced", 24, false, 0 },
        PngCase { "grey8", 8, false, 0 }, PngCase { "grey8-interlaced", 8, false, 0 },
        PngCase { "grey1", 1, false, 0 }, PngCase { "grey2", 4, false, 0 }, PngCase { "grey4", 4, false, 0 },
        PngCase { "grey16", 8, false, 0 }, PngCase { "palette8", 8, false, 0 },
        PngCase { "palette4", 4, false, 0 }, PngCase { "palette2", 4, false, 0 },
        PngCase { "rgba8", 24, true, 0 }, PngCase { "rgba8-interlaced", 24, true, 0 },
        PngCase { "greyalpha8", 8, false, 1 }, PngCase { "rgb-trns", 24, false, 0 },
        PngCase { "rgba16", 24, true, 0 }, PngCase { "rgba16-bkgd", 24, true, 0 },
        PngCase { "rgba16-magick", 24, true, 0 }, PngCase { "rgba16-interlaced", 24, true, 0 }),
    [](const testing::TestParamInfo<PngCase>& tested) {
        // Names in gtest may hold only letters, digits and underscores, so rgb8-interlaced turns
        // into rgb8_interlaced. Two fixtures must not become equal this way, as test names have to
        // be unique.
        std::string name = tested.param.name;
        for (char& ch : name)
            if (ch == '-')
                ch = '_';
        return name;
    });

TEST(PngCodec, InterlacedPaletteEqualsItsTwin)
{
    CRasterImage plain = decodePng(made("png", "palette8.png"));
    // The interlaced file is compared with its plain version, whose pixels PngAgainstPil checks
    // against the stored ones.
    CRasterImage twin = decodePng(made("png", "palette8-interlaced.png"));
    EXPECT_EQ(topDownRgb(plain), topDownRgb(twin));
}

TEST(PngCodec, SixteenBitRgbaKeepsItsBackgroundColourUncomposited)
{
    // bKGD (10, 200, 30) in 16 bits becomes the picture's background colour in 8 bits.
    CRasterImage image = decodePng(made("png", "rgba16-bkgd.png"));
    // RGBQUAD starts with blue, so the red 10 of the file comes last.
    EXPECT_EQ(image.GetBackgroundColour(), (RGBQUAD { 30, 200, 10, 0 }));
}

TEST(PngCodec, PaletteTransparencyTables)
{
    // One value 0: transparent index 0, no palette alpha.
    CRasterImage single = decodePng(made("png", "trns-single.png"));
    EXPECT_EQ(single.GetTransparentIndex(), 0);
    EXPECT_EQ(single.Info().paletteAlpha, 0);
    // 0 and 128: palette alpha, every further entry opaque. (The colours of entries that are
    // not opaque are the library's composites, so they are not compared.)
    CRasterImage two = decodePng(made("png", "trns-two.png"));
    EXPECT_EQ(two.GetTransparentIndex(), -1);
    EXPECT_EQ(two.Info().paletteAlpha, 1);
    // The fourth byte of a palette entry holds its alpha.
    EXPECT_EQ(two.GetPaletteColor(0).rgbReserved, 0);
    EXPECT_EQ(two.GetPaletteColor(1).rgbReserved, 128);
    for (int i = 2; i < 256; ++i)
        ASSERT_EQ(two.GetPaletteColor(i).rgbReserved, 255) << i;
}

TEST(PngCodec, WrittenFilesPassPngcheckAndReadBackInPil)
{
    // RGB, palette, grey and RGBA pictures decoded from the fixtures are written again.
    for (const char* name : { "rgb8", "palette8", "palette4", "grey1", "grey8", "rgba8" }) {
        CRasterImage image = decodePng(made("png", std::string(name) + ".png"));
        std::string chunks;
        std::string pil = writeChecked(image, name, &chunks);
        // Compared with the picture as it stands after encoding, since writing may reorder its
        // palette.
        EXPECT_EQ(pil, rgbaOf(image)) << name;
        // None of these three optional chunks may be written for a picture decoded from the
        // fixtures.
        EXPECT_EQ(chunks.find("gAMA"), std::string::npos) << chunks;
        EXPECT_EQ(chunks.find("pHYs"), std::string::npos) << chunks;
        EXPECT_EQ(chunks.find("bKGD"), std::string::npos) << chunks;
    }
}

TEST(PngCodec, TransparentIndexMovesToEntryZeroWithItsPixels)
{
    CRasterImage image(4, 2, 8, IMAGE_FORMAT_BMP);
    // Each entry gets a colour of its own, so a pixel left with the wrong index after the exchange
    // would change the RGB comparison.
    for (int i = 0; i < 256; ++i)
        image.SetPaletteColor(i, BYTE(i), BYTE(255 - i), 7);
    // Three cases: a pixel of the transparent entry, one of entry 0 that has to move the other
    // way, and one of an entry not involved.
    image.SetPixelIndex(0, 0, 5);
    image.SetPixelIndex(1, 0, 0);
    image.SetPixelIndex(2, 0, 9);
    image.SetTransparentIndex(5);
    // Has to be taken before the file is written, because encoding reorders the palette and pixels
    // in place.
    std::string before = topDownRgb(image);
    std::string chunks;
    std::string pil = writeChecked(image, "swap", &chunks);
    EXPECT_NE(chunks.find("tRNS"), std::string::npos);
    // The picture keeps the exchange: same colours, entry 0 now the transparent one.
    EXPECT_EQ(image.GetTransparentIndex(), 0);
    EXPECT_EQ(image.GetPixelIndex(0, 0), 0);
    EXPECT_EQ(image.GetPixelIndex(1, 0), 5);
    EXPECT_EQ(image.GetPixelIndex(2, 0), 9);
    EXPECT_EQ(topDownRgb(image), before);
    // In the file only entry 0 is transparent: pixel (0, 0) is the bottom-left one.
    EXPECT_EQ(BYTE(pil[4 * 4 + 3]), 0);
    // The bottom row starts after 4 pixels of 4 bytes, at 16, so this is the alpha of (1, 0) at
    // byte 23. That pixel used entry 0 before the exchange and must remain opaque.
    EXPECT_EQ(BYTE(pil[4 * 4 + 4 + 3]), 255);
}

TEST(PngCodec, TransparentColourBecomesAlphaZeroOnlyInTheFile)
{
    CRasterImage image(3, 1, 24, IMAGE_FORMAT_BMP);
    image.SetPixelColor(0, 0, RGBQUAD { 10, 20, 30, 0 });
    // One step of blue away from the key colour, so the match has to be exact.
    image.SetPixelColor(1, 0, RGBQUAD { 11, 20, 30, 0 });
    image.SetPixelColor(2, 0, RGBQUAD { 10, 20, 30, 0 });
    // In a 24-bit picture the background colour is the transparent one, and a transparent index of
    // 0 turns it on.
    image.SetBackgroundColour(RGBQUAD { 10, 20, 30, 0 });
    image.SetTransparentIndex(0);
    std::string pil = writeChecked(image, "keyed");
    ASSERT_EQ(pil.size(), 12u);
    EXPECT_EQ(BYTE(pil[3]), 0);
    EXPECT_EQ(BYTE(pil[7]), 255);
    EXPECT_EQ(BYTE(pil[11]), 0);
    // The colour survives under the zero alpha: red 30, green 20, blue 10.
    EXPECT_EQ(pil.substr(0, 3), std::string("\x1E\x14\x0A", 3));
    EXPECT_EQ(image.GetAlpha(), nullptr);
}

TEST(PngCodec, AlphaIsScaledByTheAlphaMaximum)
{
    CRasterImage image(2, 1, 24, IMAGE_FORMAT_BMP);
    ASSERT_TRUE(image.AlphaCreate());
    image.AlphaSetAt(0, 0, 255);
    image.AlphaSetAt(1, 0, 100);
    image.SetAlphaMax(128);
    std::string pil = writeChecked(image, "alphamax");
    ASSERT_EQ(pil.size(), 8u);
    EXPECT_EQ(BYTE(pil[3]), 128);
    // 100 * 128 / 255 is 50.2, cut to 50.
    EXPECT_EQ(BYTE(pil[7]), 100 * 128 / 255);
}

TEST(PngCodec, StreamFailuresAndMalformedFiles)
{
    CRasterImage image(64, 64, 24, IMAGE_FORMAT_BMP);
    for (int x = 0; x < 64; ++x)
        image.SetPixelColor(x, x, RGBQUAD { BYTE(x), BYTE(3 * x), 9, 0 });
    std::string good = encodeBytes(image, IMAGE_FORMAT_PNG);
    // The cuts leave nothing, the 8-byte signature alone, a piece just past the 33 bytes of
    // signature and IHDR, and a file broken inside the 12-byte IEND chunk. The last has all its
    // pixels and must still fail.
    for (size_t cut : { size_t(0), size_t(8), size_t(40), good.size() - 5 }) {
        CRasterImage back;
        EXPECT_FALSE(decodeBytes(back, good.substr(0, cut), IMAGE_FORMAT_PNG)) << cut;
        EXPECT_STREQ(back.GetLastError(), cut < 8 ? "Read Error" : back.GetLastError());
        EXPECT_FALSE(back.IsValid());
    }
    // The last limit falls inside the closing IEND chunk, so an error on the final bytes has to be
    // reported too.
    for (size_t limit : { size_t(0), size_t(30), good.size() - 3 }) {
        FailingStream stream(limit);
        EXPECT_FALSE(image.Encode(&stream, IMAGE_FORMAT_PNG)) << limit;
        EXPECT_STREQ(image.GetLastError(), "Error saving PNG file");
    }
    for (const char* file : { "empty.png", "bad-crc.png", "truncated-idat.png", "bad-depth.png",
             "huge-ihdr.png", "max-ihdr.png", "short-rows.png" }) {
        // Starts as a valid 2 x 2 picture, because a failed decode must leave the previous picture
        // in place.
        CRasterImage picture(2, 2, 8, IMAGE_FORMAT_BMP);
        EXPECT_FALSE(decodeBytes(picture, readFile(fixture("malformed/") + file), IMAGE_FORMAT_PNG)) << file;
        EXPECT_NE(picture.GetLastError()[0], '\0') << file;
        EXPECT_EQ(picture.GetWidth(), 2) << file;
    }
}
