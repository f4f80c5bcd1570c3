// JPEG decoding against djpeg (the same libjpeg-turbo: byte for byte), CMYK and density,
// encoding against cjpeg, and the failures.
#include "labeldoc/image/ImageMemStream.h"
#include "labeldoc/image/tests/ImageTestSupport.h"

#include <gtest/gtest.h>

using namespace image_test;

namespace
{

// A failed decode is recorded with its path and message but does not stop the test; the caller
// then checks whatever the picture holds.
CRasterImage decodeFile(const std::string& path, int format = IMAGE_FORMAT_JPG)
{
    CRasterImage image;
    EXPECT_TRUE(decodeBytes(image, readFile(path), format)) << path << ": " << image.GetLastError();
    return image;
}

} // namespace

// The parameter is the base name shared by a JPEG and the djpeg dump next to it.
class JpegAgainstDjpeg : public testing::TestWithParam<const char*>
{
};

TEST_P(JpegAgainstDjpeg, PixelsEqualDjpegByteForByte)
{
    std::string name = GetParam();
    CRasterImage image = decodeFile(made("jpeg", name + ".jpg"));
    int w = 0, h = 0;
    // A grey dump has one byte per pixel, which pnmRgb triples so that it can be compared with RGB
    // bytes.
    std::string expected = pnmRgb(readFile(made("jpeg", name + ".pnm")), &w, &h);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(image.GetWidth(), w);
    EXPECT_EQ(image.GetHeight(), h);
    EXPECT_EQ(image.GetFormatId(), IMAGE_FORMAT_JPG);
    // Comparing inside EXPECT_TRUE prints just the name on a mismatch, not two whole pixel dumps.
    EXPECT_TRUE(topDownRgb(image) == expected) << name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JpegAgainstDjpeg,
    testing::Values("baseline420", "baseline444", "progressive", "grey", "restart", "truncated"));

TEST(JpegCodec, GreyDecodesToAnEightBitGreyRampAndEncodesAsOneComponent)
{
    CRasterImage image = decodeFile(made("jpeg", "grey.jpg"));
    EXPECT_EQ(image.GetBpp(), 8);
    EXPECT_EQ(image.GetNumColors(), 256);
    EXPECT_TRUE(image.IsGrayScale());
    std::string path = made("jpeg", "grey-out.jpg");
    writeFile(path, encodeBytes(image, IMAGE_FORMAT_JPG));
    // djpeg reports the component count on standard error. The order of the redirections matters:
    // standard error is sent to the pipe first and only then is standard output discarded, while
    // the reverse order would discard both.
    EXPECT_NE(
        run("djpeg -verbose -pnm " + path + " 2>&1 >/dev/null").find("components=1"), std::string::npos);
}

TEST(JpegCodec, CmykIsConvertedWithTheStoredInkValues)
{
    CRasterImage image = decodeFile(made("jpeg", "cmyk.jpg"));
    ASSERT_EQ(image.GetBpp(), 24);
    // ImageMagick's ink values; the file stores them inverted (Adobe), which the formula
    // takes as they are stored.
    std::string cmyk = run("/usr/bin/convert " + made("jpeg", "cmyk.jpg") + " -depth 8 cmyk:-");
    // The loop below indexes four bytes per pixel, so a missing or failing convert has to stop the
    // test here.
    ASSERT_EQ(cmyk.size(), size_t(image.GetWidth()) * image.GetHeight() * 4);
    std::string rgb = topDownRgb(image);
    for (size_t i = 0; i < size_t(image.GetWidth()) * image.GetHeight(); ++i) {
        // Subtracting from 255 restores the values as stored in the file, where 255 means no ink.
        unsigned c = 255 - BYTE(cmyk[4 * i]), m = 255 - BYTE(cmyk[4 * i + 1]),
                 y = 255 - BYTE(cmyk[4 * i + 2]), k = 255 - BYTE(cmyk[4 * i + 3]);
        // The division truncates: stored values k = 200 and c = 100 give 20000 / 255 = 78. Without
        // any ink the result is 255, which is white.
        ASSERT_EQ(BYTE(rgb[3 * i]), BYTE(k * c / 255)) << i;
        ASSERT_EQ(BYTE(rgb[3 * i + 1]), BYTE(k * m / 255)) << i;
        ASSERT_EQ(BYTE(rgb[3 * i + 2]), BYTE(k * y / 255)) << i;
    }
}

TEST(JpegCodec, DensityInDotsPerCentimetreBecomesDotsPerInch)
{
    CRasterImage image = decodeFile(made("jpeg", "density.jpg"));
    // 254 dots per inch are 100 dots per centimetre times 2.54.
    EXPECT_EQ(image.GetXDpi(), 254);
    EXPECT_EQ(image.GetYDpi(), 254);
    // cjpeg writes density unit 0 with 1:1.
    CRasterImage plain = decodeFile(made("jpeg", "baseline420.jpg"));
    // With unit 0 the number is taken over unconverted.
    EXPECT_EQ(plain.GetXDpi(), 1);
}

TEST(JpegCodec, EncoderMatchesCjpegAtQuality100AndWritesTheResolution)
{
    // Our picture of the source PPM: the PPM's pixels written into a 24-bit picture.
    int w = 0, h = 0;
    std::string ppm = pnmRgb(readFile(made("jpeg", "source.ppm")), &w, &h);
    CRasterImage image(w, h, 24, IMAGE_FORMAT_JPG);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const char* p = ppm.data() + 3 * (size_t(y) * w + x);
            // The PPM starts with the top row while row 0 of the picture is the bottom one, hence
            // h - 1 - y. The bytes are swapped because RGBQUAD starts with blue.
            image.SetPixelColor(x, h - 1 - y, RGBQUAD { BYTE(p[2]), BYTE(p[1]), BYTE(p[0]), 0 });
        }
    image.SetJpegQuality(100);
    image.SetXDpi(300);
    image.SetYDpi(150);
    std::string ours = encodeBytes(image, IMAGE_FORMAT_JPG);
    ASSERT_FALSE(ours.empty());
    std::string path = made("jpeg", "ours100.jpg");
    writeFile(path, ours);
    // The decoded pictures are compared rather than the files, since the resolution set above goes
    // into the header and may differ from cjpeg's.
    EXPECT_EQ(run("djpeg -pnm " + path), run("djpeg -pnm " + made("jpeg", "cjpeg100.jpg")));
    // The JFIF segment: "JFIF\0", version, unit 1, X density 300, Y density 150.
    size_t app0 = ours.find("JFIF");
    ASSERT_NE(app0, std::string::npos);
    EXPECT_EQ(BYTE(ours[app0 + 7]), 1);
    EXPECT_EQ(BYTE(ours[app0 + 8]) << 8 | BYTE(ours[app0 + 9]), 300);
    EXPECT_EQ(BYTE(ours[app0 + 10]) << 8 | BYTE(ours[app0 + 11]), 150);
}

TEST(JpegCodec, ColourPalettesAreRefused)
{
    CRasterImage image(8, 8, 1, IMAGE_FORMAT_BMP);
    // White is a grey, but entry 1 holds 255 and not level 1, so this palette is no ramp like the
    // one in the next test.
    image.SetPaletteColor(1, 255, 255, 255);
    EXPECT_TRUE(encodeBytes(image, IMAGE_FORMAT_JPG).empty());
    EXPECT_STREQ(image.GetLastError(), "JPEG can save only RGB or GreyScale images");
}

TEST(JpegCodec, NarrowGreyRampsAreWidenedToOneSamplePerPixel)
{
    // A 4-bit picture whose entries are the levels 0..15 counts as grey.
    CRasterImage image(21, 3, 4, IMAGE_FORMAT_BMP);
    for (int i = 0; i < 16; ++i)
        image.SetPaletteColor(i, BYTE(i), BYTE(i), BYTE(i));
    // Only row 1 is written, with the levels 0 to 15 and then 0 to 4 again.
    for (int x = 0; x < 21; ++x)
        image.SetPixelIndex(x, 1, BYTE(x % 16));
    image.SetJpegQuality(100);
    CRasterImage back;
    ASSERT_TRUE(decodeBytes(back, encodeBytes(image, IMAGE_FORMAT_JPG), IMAGE_FORMAT_JPG));
    EXPECT_EQ(back.GetWidth(), 21);
    // JPEG is lossy even at quality 100, hence the tolerance. It still catches packed indexes
    // passed on as samples: pixels 1 and 2 would become one sample of 0x12 = 18.
    EXPECT_LE(maxDifference(topDownRgb(back), topDownRgb(image)), 2);
}

TEST(JpegCodec, FailedStreamWritesFailTheEncode)
{
    CRasterImage image(300, 200, 24, IMAGE_FORMAT_JPG);
    // The products wrap modulo 256 and give a busy picture that compresses badly, so that the
    // output is long enough for the limits below.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            image.SetPixelColor(x, y, RGBQUAD { BYTE(x * y), BYTE(x), BYTE(y * 3), 0 });
    const size_t full = encodeBytes(image, IMAGE_FORMAT_JPG).size();
    // This also guards full - 10, which would wrap to a huge limit if the encode had failed and
    // returned nothing.
    ASSERT_GT(full, 4096u);
    // Limit 0 refuses the very first write that carries data, 100 breaks off early, and full - 10
    // lets the encoder get nearly to the end, where a failure of the last write must still be
    // reported.
    for (size_t limit : { size_t(0), size_t(100), full - 10 }) {
        FailingStream stream(limit);
        EXPECT_FALSE(image.Encode(&stream, IMAGE_FORMAT_JPG)) << limit;
        EXPECT_NE(std::string(image.GetLastError()).find("Output file write error"), std::string::npos)
            << image.GetLastError();
    }
}

TEST(JpegCodec, MalformedFilesFailAndLeaveThePictureAsItWas)
{
    struct Case {
        const char* file;
        const char* text; // part of the message; null: any
    } cases[] = {
        { "empty.jpg", "Empty input file" },
        { "soi-only.jpg", nullptr },
        { "cut-in-sof.jpg", nullptr },
        { "huge-progressive.jpg", "Can't allocate memory" },
        { "corrupt-huffman.jpg", nullptr },
    };
    for (const Case& c : cases) {
        // A small picture with one known pixel stands for earlier content, and each failed decode
        // must leave both its size and that pixel alone.
        CRasterImage image(3, 2, 24, IMAGE_FORMAT_BMP);
        image.SetPixelColor(1, 1, RGBQUAD { 1, 2, 3, 0 });
        EXPECT_FALSE(decodeBytes(image, readFile(fixture("malformed/") + c.file), IMAGE_FORMAT_JPG))
            << c.file;
        EXPECT_NE(image.GetLastError()[0], '\0') << c.file;
        if (c.text) {
            EXPECT_NE(std::string(image.GetLastError()).find(c.text), std::string::npos)
                << c.file << ": " << image.GetLastError();
        }
        EXPECT_EQ(image.GetWidth(), 3);
        // The extra parentheses keep the macro from splitting the braces at their commas.
        EXPECT_EQ(image.GetPixelColor(1, 1), (RGBQUAD { 1, 2, 3, 0 }));
    }
    // Scan data that ends or breaks still gives a picture, as djpeg does.
    CRasterImage cut;
    EXPECT_TRUE(decodeBytes(cut, readFile(fixture("malformed/cut-after-sos.jpg")), IMAGE_FORMAT_JPG));
    CRasterImage noisy;
    EXPECT_TRUE(decodeBytes(noisy, readFile(fixture("malformed/noisy-scan.jpg")), IMAGE_FORMAT_JPG));
}

TEST(JpegCodec, AskedForASmallerSizeItDecodesAtTheSmallestDctScaleThatGivesIt)
{
    const std::string file = made("jpeg", "large.jpg"); // 203 x 151
    // Scales are eighths, with sizes rounded up: 203 x 151 at 1/8 is 26 x 19. For 60 x 40, 2/8
    // gives only 51 x 38, so 3/8 is chosen. For 26 x 57 the width is already met at 1/8, but the
    // height needs 3/8.
    struct Case {
        int wantW, wantH;
        const char* scale; // djpeg's -scale; "" for the full size
        int w, h;
    } cases[] = {
        { 20, 10, "1/8", 26, 19 },
        { 60, 40, "3/8", 77, 57 },
        { 26, 57, "3/8", 77, 57 }, // the height decides
        { 203, 151, "", 203, 151 },
        { 500, 500, "", 203, 151 }, // never larger than the picture
        { 0, 0, "", 203, 151 },
    };
    for (const Case& c : cases) {
        CRasterImage image;
        // The size has to be set before decoding, as it decides the scale; 0 x 0 asks for no
        // reduction.
        image.SetDecodeSize(c.wantW, c.wantH);
        ASSERT_TRUE(decodeBytes(image, readFile(file), IMAGE_FORMAT_JPG)) << c.wantW;
        EXPECT_EQ(image.GetWidth(), c.w) << c.wantW << "x" << c.wantH;
        EXPECT_EQ(image.GetHeight(), c.h) << c.wantW << "x" << c.wantH;
        const std::string scale = *c.scale ? std::string(" -scale ") + c.scale : "";
        int w = 0, h = 0;
        const std::string expected = pnmRgb(run("djpeg -pnm" + scale + " " + file), &w, &h);
        // The table's size is checked against djpeg too, so a wrong entry is not mistaken for a
        // decoder error.
        ASSERT_EQ(w, c.w);
        EXPECT_TRUE(topDownRgb(image) == expected) << c.wantW << "x" << c.wantH;
    }
}

namespace
{
// The upright fixture picture's quadrants (top left, top right, bottom left, bottom right).
const RGBQUAD kQuadrants[4] = { { 0, 0, 255, 0 }, { 0, 255, 0, 0 }, { 255, 0, 0, 0 }, { 0, 255, 255, 0 } };

// The colour of each quadrant's centre, top row first.
bool showsQuadrantsUpright(const CRasterImage& image)
{
    const int w = image.GetWidth(), h = image.GetHeight();
    // Rows count from the bottom, so the top quadrants have their centres at 3/4 of the height: y
    // = 12 in a picture 16 high. The order matches kQuadrants.
    const POINT centres[4]
        = { { w / 4, 3 * h / 4 }, { 3 * w / 4, 3 * h / 4 }, { w / 4, h / 4 }, { 3 * w / 4, h / 4 } };
    for (int i = 0; i < 4; ++i) {
        const RGBQUAD c = image.GetPixelColor(centres[i].x, centres[i].y);
        // Colours come from lossy data, so each channel may be off by 8. That is far less than the
        // difference between two quadrants.
        if (std::abs(c.rgbRed - kQuadrants[i].rgbRed) > 8 || std::abs(c.rgbGreen - kQuadrants[i].rgbGreen) > 8
            || std::abs(c.rgbBlue - kQuadrants[i].rgbBlue) > 8)
            return false;
    }
    return true;
}
} // namespace

TEST(JpegCodec, ExifOrientationsComeOutUprightAsImageMagickShowsThem)
{
    // Files as cameras store them (make-orientation.py): the same upright 32 x 16 picture.
    for (const char* name : { "orient-1", "orient-2", "orient-3", "orient-4", "orient-5", "orient-6",
             "orient-7", "orient-8", "orient-6-motorola", "orient-bad-value", "orient-short-block" }) {
        const std::string path = fixture("orientation/") + name + ".jpg";
        const std::string bytes = readFile(path);
        CRasterImage image = decodeFile(path);
        // Every file must come out 32 x 16, including those stored sideways and the two with a
        // damaged orientation entry.
        ASSERT_EQ(image.GetWidth(), 32) << name;
        ASSERT_EQ(image.GetHeight(), 16) << name;
        EXPECT_TRUE(showsQuadrantsUpright(image)) << name;
        // ImageMagick's upright picture, pixel for pixel within the decoders' rounding.
        const std::string upright = run("/usr/bin/convert " + path + " -auto-orient -depth 8 rgb:-");
        // 1536 bytes are expected; a convert that is missing or fails gives an empty string and
        // stops here.
        ASSERT_EQ(upright.size(), size_t(32 * 16 * 3)) << name;
        EXPECT_LE(maxDifference(topDownRgb(image), upright), 8) << name;
        // The bytes a document keeps are the file's own.
        CRasterImage loaded;
        ASSERT_TRUE(loaded.Load(path.c_str(), IMAGE_FORMAT_JPG));
        // The kept bytes still describe the picture as the camera stored it, while the decoded
        // pixels are already turned upright.
        const std::vector<BYTE>* kept = loaded.GetSourceBytes(IMAGE_FORMAT_JPG);
        ASSERT_NE(kept, nullptr) << name;
        EXPECT_TRUE(std::string(kept->begin(), kept->end()) == bytes) << name;
    }
}

TEST(JpegCodec, ASidewaysPhotoAskedForASmallerSizeGivesAtLeastThatSizeUpright)
{
    // Stored 16 x 32, shown 32 x 16: the size asked for is the upright one (4 x 16 upright
    // needs the full height).
    const struct {
        int wantW, wantH, w, h;
    } cases[] = { { 8, 4, 8, 4 }, { 4, 16, 32, 16 }, { 16, 8, 16, 8 } };
    // If 4 x 16 were applied to the stored 16 x 32 without swapping, 4/8 would seem enough and the
    // upright picture would be only 8 high.
    for (const auto& c : cases) {
        CRasterImage image;
        image.SetDecodeSize(c.wantW, c.wantH);
        ASSERT_TRUE(decodeBytes(image, readFile(fixture("orientation/orient-6.jpg")), IMAGE_FORMAT_JPG));
        EXPECT_EQ(image.GetWidth(), c.w) << c.wantW << "x" << c.wantH;
        EXPECT_EQ(image.GetHeight(), c.h) << c.wantW << "x" << c.wantH;
        // The centres are computed from the decoded size, so the check also works on the reduced
        // pictures: at 8 x 4 they lie at x = 2 and 6, y = 1 and 3.
        EXPECT_TRUE(showsQuadrantsUpright(image)) << c.wantW << "x" << c.wantH;
    }
}
