// TIFF decoding against tiff2rgba and ImageMagick (compressions, planes, pages,
// orientations, depths, palettes, YCbCr, alpha), and our files checked by tiffinfo and
// read back by tiff2rgba.
#include "labeldoc/image/TiffCodec.h"
#include "labeldoc/image/tests/ImageTestSupport.h"

#include <gtest/gtest.h>

using namespace image_test;

namespace
{

// The page is picked through Info().frameIndex, counted from 0 and set before the decode. A failed
// decode fails the test with the decoder's message but still returns the image, so later checks
// run on whatever it holds.
CRasterImage decodeTiff(const std::string& bytes, int frame = 0)
{
    CRasterImage image;
    image.Info().frameIndex = frame;
    EXPECT_TRUE(decodeBytes(image, bytes, IMAGE_FORMAT_TIF)) << image.GetLastError();
    return image;
}

// tiff2rgba's RGBA as RGB and alpha apart (PIL divides colours by alpha, as our decoder
// does with libtiff's multiplied ones).
void splitRgba(const std::string& rgba, std::string* rgb, std::string* alpha)
{
    // Whole pixels only: of 10 bytes the loop takes those at 0 and 4 and leaves the last two. Both
    // strings are appended to, so a caller that reuses them clears them first.
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        rgb->append(rgba, i, 3);
        *alpha += rgba[i + 3];
    }
}

std::string tiff2rgba(const std::string& path)
{
    // The copy's name derives from the input, so a second call for the same path writes the same
    // file. Python turns it into raw RGBA without a header, as splitRgba expects.
    const std::string out = path + ".back.tif";
    run("tiff2rgba -c none " + path + " " + out + " 2>/dev/null");
    return run("/usr/bin/python3 -c \"import sys; from PIL import Image; "
               "sys.stdout.buffer.write(Image.open('"
        + out + "').convert('RGBA').tobytes())\"");
}

struct TiffCase {
    const char* file;
    // Bits per pixel of the decoded image, not of the file: grey16.tif is expected at 8.
    int bitCount;
    bool alpha;
    bool tiff2rgba; // compare with tiff2rgba (flips only) or ImageMagick (auto-oriented)
    // The largest difference allowed in a colour byte; alpha is compared exactly whatever this
    // says.
    int tolerance;
};

} // namespace

class TiffAgainstPeers : public testing::TestWithParam<TiffCase>
{
};

// Decodes one fixture, checks its properties, then compares its top-down pixels with a reference
// named after it: rgb.tif goes with rgb.tif.tiff2rgba.rgba at four bytes a pixel, or with a
// .magick.rgb file at three.
TEST_P(TiffAgainstPeers, PixelsEqualTheirPeer)
{
    const TiffCase& c = GetParam();
    CRasterImage image = decodeTiff(readFile(made("tiff", c.file)));
    EXPECT_EQ(image.GetBpp(), c.bitCount);
    EXPECT_EQ(image.GetAlpha() != nullptr, c.alpha);
    EXPECT_EQ(image.GetFormatId(), IMAGE_FORMAT_TIF);
    if (c.tiff2rgba) {
        std::string rgb, alpha;
        splitRgba(readFile(made("tiff", std::string(c.file) + ".tiff2rgba.rgba")), &rgb, &alpha);
        ASSERT_FALSE(rgb.empty());
        EXPECT_LE(maxDifference(topDownRgb(image), rgb), c.tolerance);
        // Only the tiff2rgba references carry alpha, so a case with transparency has to use that
        // peer for its alpha values to be compared.
        if (c.alpha) {
            EXPECT_EQ(topDownAlpha(image), alpha);
        }
    } else {
        const std::string magick = readFile(made("tiff", std::string(c.file) + ".magick.rgb"));
        ASSERT_FALSE(magick.empty());
        EXPECT_LE(maxDifference(topDownRgb(image), magick), c.tolerance);
    }
}

// ycbcr-jpeg.tif and palette8.tif are listed twice, once for each peer; the YCbCr one must equal
// tiff2rgba but may differ from ImageMagick by 2. The eight RGB orientations are held to
// tiff2rgba, the eight grey ones to ImageMagick.
INSTANTIATE_TEST_SUITE_P(Fixtures, TiffAgainstPeers,
    testing::Values(TiffCase { "rgb.tif", 24, false, true, 0 },
        TiffCase { "rgb-none.tif", 24, false, true, 0 }, TiffCase { "rgb-lzw.tif", 24, false, true, 0 },
        TiffCase { "rgb-packbits.tif", 24, false, true, 0 }, TiffCase { "rgb-zip.tif", 24, false, true, 0 },
        TiffCase { "ycbcr-jpeg.tif", 24, false, true, 0 }, TiffCase { "rgb-jpeg.tif", 24, false, true, 0 },
        TiffCase { "rgb-separate.tif", 24, false, true, 0 }, TiffCase { "rgba.tif", 24, true, true, 1 },
        TiffCase { "grey8.tif", 8, false, true, 0 }, TiffCase { "grey8-lzw.tif", 8, false, true, 0 },
        TiffCase { "grey16.tif", 8, false, true, 0 }, TiffCase { "grey4.tif", 4, false, true, 0 },
        TiffCase { "bw-white.tif", 1, false, true, 0 }, TiffCase { "bw-black.tif", 1, false, true, 0 },
        TiffCase { "bw-g4.tif", 1, false, true, 0 }, TiffCase { "palette8.tif", 8, false, true, 0 },
        TiffCase { "palette4.tif", 4, false, true, 0 }, TiffCase { "ycbcr-jpeg.tif", 24, false, false, 2 },
        TiffCase { "palette8.tif", 8, false, false, 0 },
        // 16-bit colour maps of colours times 256 (PIL) and of any 16-bit value (pnmtotiff).
        TiffCase { "pil-palette8.tif", 8, false, true, 0 },
        TiffCase { "pil-palette4.tif", 8, false, true, 0 },
        TiffCase { "deep-palette.tif", 8, false, true, 0 },
        TiffCase { "rgb-orient1.tif", 24, false, true, 0 },
        TiffCase { "rgb-orient2.tif", 24, false, true, 0 },
        TiffCase { "rgb-orient3.tif", 24, false, true, 0 },
        TiffCase { "rgb-orient4.tif", 24, false, true, 0 },
        TiffCase { "rgb-orient5.tif", 24, false, true, 0 },
        TiffCase { "rgb-orient6.tif", 24, false, true, 0 },
        TiffCase { "rgb-orient7.tif", 24, false, true, 0 },
        TiffCase { "rgb-orient8.tif", 24, false, true, 0 },
        TiffCase { "grey8-orient1.tif", 8, false, false, 0 },
        TiffCase { "grey8-orient2.tif", 8, false, false, 0 },
        TiffCase { "grey8-orient3.tif", 8, false, false, 0 },
        TiffCase { "grey8-orient4.tif", 8, false, false, 0 },
        TiffCase { "grey8-orient5.tif", 8, false, false, 0 },
        TiffCase { "grey8-orient6.tif", 8, false, false, 0 },
        TiffCase { "grey8-orient7.tif", 8, false, false, 0 },
        TiffCase { "grey8-orient8.tif", 8, false, false, 0 }),
    [](const testing::TestParamInfo<TiffCase>& tested) {
        // Test names may hold only letters, digits and underscores and must be unique in the
        // suite. The suffix keeps files listed twice apart: ycbcr-jpeg.tif becomes
        // ycbcr_jpeg_tif_tiff2rgba and ycbcr_jpeg_tif_magick.
        std::string name
            = std::string(tested.param.file) + (tested.param.tiff2rgba ? "_tiff2rgba" : "_magick");
        for (char& ch : name)
            if (ch == '-' || ch == '.')
                ch = '_';
        return name;
    });

TEST(TiffCodec, PagesAndTheirCount)
{
    const std::string file = readFile(made("tiff", "pages3.tif"));
    CRasterImage first = decodeTiff(file);
    EXPECT_EQ(first.Info().frameCount, 3);
    EXPECT_EQ(first.GetBpp(), 24);
    EXPECT_EQ(decodeTiff(file, 1).GetBpp(), 8);
    EXPECT_EQ(
        topDownRgb(decodeTiff(file, 2)), topDownRgb(decodeTiff(readFile(made("tiff", "palette8.tif")))));
    // Three pages have the indices 0 to 2, so 3 is the first one missing. The target starts as a 2
    // x 2 picture to show that a refused page leaves the old size in place, while frameCount still
    // reports how many pages there are.
    CRasterImage picture(2, 2, 24, IMAGE_FORMAT_BMP);
    picture.Info().frameIndex = 3;
    EXPECT_FALSE(decodeBytes(picture, file, IMAGE_FORMAT_TIF));
    EXPECT_STREQ(picture.GetLastError(), "Error: page not present in TIFF file");
    EXPECT_EQ(picture.Info().frameCount, 3);
    EXPECT_EQ(picture.GetWidth(), 2);
}

TEST(TiffCodec, BilevelAndGreyPalettes)
{
    CRasterImage white = decodeTiff(readFile(made("tiff", "bw-white.tif")));
    // The fixtures have opposite polarities, which the decoder expresses in the palette: index 0
    // is white in the first, index 1 in the second.
    EXPECT_EQ(white.GetPaletteColor(0), (RGBQUAD { 255, 255, 255, 0 }));
    EXPECT_EQ(white.GetPaletteColor(1), (RGBQUAD { 0, 0, 0, 0 }));
    CRasterImage black = decodeTiff(readFile(made("tiff", "bw-black.tif")));
    EXPECT_EQ(black.GetPaletteColor(1), (RGBQUAD { 255, 255, 255, 0 }));
    // 16-bit grey: the high bytes, equal to the 8-bit twin.
    EXPECT_EQ(topDownRgb(decodeTiff(readFile(made("tiff", "grey16.tif")))),
        topDownRgb(decodeTiff(readFile(made("tiff", "grey8.tif")))));
    // Orientation 4 stores the bottom row first, so the result has to equal the plain picture
    // upside down.
    CRasterImage flipped = decodeTiff(readFile(made("tiff", "grey8-orient4.tif")));
    CRasterImage plain = decodeTiff(readFile(made("tiff", "grey8.tif")));
    ASSERT_TRUE(plain.Flip());
    EXPECT_EQ(topDownRgb(flipped), topDownRgb(plain));
}

TEST(TiffCodec, OurFilesInTiffinfoAndTiff2rgba)
{
    const std::string dir = made("tiff", "");
    // 1 bit with entry 0 black: entries exchanged, rows inverted, white is zero, Group 4.
    CRasterImage bits = decodeTiff(readFile(dir + "bw-black.tif"));
    // Taken before encoding because the encoder works on the image itself: entry 0 is black here
    // and white afterwards. Entries and indices are exchanged together, so the visible colours
    // must stay the same.
    const std::string before = topDownRgb(bits);
    const std::string bw = encodeBytes(bits, IMAGE_FORMAT_TIF);
    EXPECT_EQ(bits.GetPaletteColor(0), (RGBQUAD { 255, 255, 255, 0 }));
    EXPECT_EQ(topDownRgb(bits), before);
    writeFile(dir + "ours-bw.tif", bw);
    std::string info = run("tiffinfo " + dir + "ours-bw.tif 2>&1");
    EXPECT_NE(info.find("min-is-white"), std::string::npos) << info;
    EXPECT_NE(info.find("CCITT Group 4"), std::string::npos) << info;
    EXPECT_NE(info.find("Resolution: 72, 72 pixels/inch"), std::string::npos) << info;
    std::string rgb, alpha;
    splitRgba(tiff2rgba(dir + "ours-bw.tif"), &rgb, &alpha);
    EXPECT_EQ(rgb, before);

    // 4 bits: no compression; 8 bits: PackBits, grey when the palette is the identity ramp.
    for (const char* from : { "palette4.tif", "palette8.tif", "grey8.tif" }) {
        CRasterImage image = decodeTiff(readFile(dir + from));
        const std::string path = dir + "ours-" + from;
        writeFile(path, encodeBytes(image, IMAGE_FORMAT_TIF));
        info = run("tiffinfo " + path + " 2>&1");
        // The image's own palette and depth decide which words tiffinfo has to print: a grey ramp
        // at 8 bits needs min-is-black and PackBits, a coloured 4-bit palette needs palette color
        // and None.
        const bool grey = image.IsGrayScale();
        EXPECT_NE(info.find(grey ? "min-is-black" : "palette color"), std::string::npos) << from << info;
        EXPECT_NE(info.find(image.GetBpp() == 4 ? "Compression Scheme: None" : "PackBits"), std::string::npos)
            << from << info;
        rgb.clear();
        alpha.clear();
        splitRgba(tiff2rgba(path), &rgb, &alpha);
        EXPECT_EQ(rgb, topDownRgb(image)) << from;
    }

    // 24 bits with alpha: JPEG on four samples (libtiff reads it back); pixels within the
    // JPEG tolerance, alpha too.
    CRasterImage rgba = decodeTiff(readFile(dir + "rgba.tif"));
    // The quality has to be set before encoding; 95 keeps the loss small enough for the limit of
    // 12 below.
    rgba.SetJpegQuality(95);
    writeFile(dir + "ours-rgba.tif", encodeBytes(rgba, IMAGE_FORMAT_TIF));
    info = run("tiffinfo " + dir + "ours-rgba.tif 2>&1");
    EXPECT_NE(info.find("Compression Scheme: JPEG"), std::string::npos) << info;
    EXPECT_NE(info.find("Samples/Pixel: 4"), std::string::npos) << info;
    CRasterImage back = decodeTiff(readFile(dir + "ours-rgba.tif"));
    EXPECT_LE(maxDifference(topDownAlpha(back), topDownAlpha(rgba)), 12);

    // Two pages with append: pages (1, 1) and (2, 2), subfile type page, names.
    CImageMemStream stream;
    // One codec object and one stream carry both pages, and the page number goes on from 1 to 2
    // between the calls. The first Encode passes true because another page follows, the last
    // passes false.
    CTiffCodec codec;
    CRasterImage grey = decodeTiff(readFile(dir + "grey8.tif"));
    codec.MakeGhostOf(grey);
    ASSERT_TRUE(codec.Encode(&stream, true));
    CRasterImage colour = decodeTiff(readFile(dir + "rgb.tif"));
    codec.MakeGhostOf(colour);
    ASSERT_TRUE(codec.Encode(&stream, false));
    codec.Destroy();
    writeFile(dir + "ours-pages.tif",
        std::string(reinterpret_cast<char*>(stream.GetBuffer()), size_t(stream.Size())));
    info = run("tiffinfo " + dir + "ours-pages.tif 2>&1");
    EXPECT_NE(info.find("Page Number: 1-1"), std::string::npos) << info;
    EXPECT_NE(info.find("Page Number: 2-2"), std::string::npos) << info;
    EXPECT_NE(info.find("PageName: Page 1"), std::string::npos) << info;
    EXPECT_NE(info.find("PageName: Page 2"), std::string::npos) << info;
    EXPECT_NE(info.find("Subfile Type: multi-page document"), std::string::npos) << info;
    CRasterImage second = decodeTiff(readFile(dir + "ours-pages.tif"), 1);
    EXPECT_EQ(second.GetBpp(), 24);
    // The colour page may differ by up to 40; the grey page is packed without loss and must return
    // exactly.
    EXPECT_LE(maxDifference(topDownRgb(second), topDownRgb(colour)), 40);
    EXPECT_EQ(topDownRgb(decodeTiff(readFile(dir + "ours-pages.tif"), 0)), topDownRgb(grey));
}
