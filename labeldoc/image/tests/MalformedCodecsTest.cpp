// The hand-made malformed BMP, icon, GIF, PCX, Targa, WBMP, TIFF and metafile files: each fails with
// its codec's text and leaves the target picture as it was, or decodes without reading or
// writing outside its buffers; and the cases where a bound or a clip decides the pixels.
#include "labeldoc/image/tests/ImageTestSupport.h"

#include <climits>
#include <gtest/gtest.h>

using namespace image_test;

namespace
{

// A null pointer, told apart from "" by address alone, so it must be tested before the field
// reaches std::string or EXPECT_STREQ; building a std::string from null is undefined.
constexpr const char* kDecodes = nullptr;
constexpr const char* kAnyText = "*";

// Rows are aggregate-initialised, so one that leaves out the last value asks for frame 0.
struct MalformedCase {
    const char* file;
    int format;
    const char* error; // kDecodes: the file decodes; "" fails without a text
    int frame = 0;
};

// Sets the frame before decoding, since the decoder takes it from Info(). A failed decode is
// recorded with EXPECT because ASSERT needs a function returning void; the caller still gets the
// image and runs on.
CRasterImage decodeFixture(const char* file, int format, int frame = 0)
{
    CRasterImage image;
    image.Info().frameIndex = frame;
    EXPECT_TRUE(decodeBytes(image, readFile(fixture("malformed/") + file), format))
        << file << ": " << image.GetLastError();
    return image;
}

// A little-endian TIFF of pages 1 x 1 grey pixels, each IFD pointing at the next.
std::string manyPages(int pages)
{
    // The length is given because the literal holds zero bytes and would otherwise end after
    // "II*". The last four bytes are the offset of the first IFD, 8, which is where the loop
    // starts appending.
    std::string out("II*\0\x08\0\0\0", 8);
    // Low byte first. Bits above the sixteenth are lost, so wider values have to go through put32.
    auto put16 = [&](uint32_t v) { out.append({ char(v & 0xFF), char(v >> 8) }); };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    // Entry count, eight entries of 12 bytes and the offset of the next IFD: 102 bytes.
    const uint32_t ifdSize = 2 + 8 * 12 + 4;
    for (int i = 0; i < pages; ++i) {
        const uint32_t at = uint32_t(out.size());
        // The pixel sits right behind its own IFD. For the first page the IFD is at 8 and the
        // pixel at 8 + 102 = 110.
        const uint32_t pixel = at + ifdSize;
        put16(8);
        // Tag, field type and value, in the ascending tag order TIFF asks for. Type 3 is a 16-bit
        // value and type 4 a 32-bit one. Only the strip offset, tag 273, differs from page to
        // page.
        const uint32_t entries[8][3] = { { 256, 4, 1 }, { 257, 4, 1 }, { 258, 3, 8 }, { 259, 3, 1 },
            { 262, 3, 1 }, { 273, 4, pixel }, { 278, 4, 1 }, { 279, 4, 1 } };
        for (const auto& e : entries) {
            put16(e[0]);
            put16(e[1]);
            // One value per entry, so it fits in the entry itself. Writing it as 32 bits also
            // suits the 16-bit type: in little-endian order the low half comes first, where a
            // reader looks for it.
            put32(1);
            put32(e[2]);
        }
        // Two bytes past the pixel is the start of the next IFD, 112 after the first page; 0 ends
        // the chain. Whatever is appended after the pixel must keep this distance.
        put32(i + 1 < pages ? pixel + 2 : 0);
        out += char(0x80);
        // Padding that makes a page 104 bytes, so that each IFD begins at an even offset as TIFF
        // requires.
        out += char(0);
    }
    return out;
}

} // namespace

class MalformedFiles : public testing::TestWithParam<MalformedCase>
{
};

// Decodes one row's file into a picture that already has content, then takes one of two paths: a
// decoding row needs only success and a valid image, a failing row needs the expected text and the
// old picture. Pixel values of some of the decoding files are checked in the MalformedCodecs tests
// below.
TEST_P(MalformedFiles, FailWithTheTextOrDecodeWithinBounds)
{
    const MalformedCase& c = GetParam();
    CRasterImage image(3, 2, 8, IMAGE_FORMAT_BMP);
    // One marked pixel with its own palette colour, so that a decoder which clears or replaces the
    // pixels or the palette before failing shows up in the comparison.
    image.SetPixelIndex(1, 1, 42);
    image.SetPaletteColor(42, 1, 2, 3);
    image.Info().frameIndex = c.frame;
    // Has to be taken after the marks are set and before decoding, as it is the reference for the
    // last check.
    const std::string before = topDownRgb(image);
    const bool decoded = decodeBytes(image, readFile(fixture("malformed/") + c.file), c.format);
    if (c.error == kDecodes) {
        EXPECT_TRUE(decoded) << c.file << ": " << image.GetLastError();
        EXPECT_TRUE(image.IsValid());
        // The decoded picture has rightly replaced the target here, so the checks for an unchanged
        // one must not run.
        return;
    }
    EXPECT_FALSE(decoded) << c.file;
    // Compared by content as well as by address, because equal string literals need not share one
    // address. The null case has already returned, so the std::string is built from a real string.
    if (c.error == kAnyText || std::string(c.error) == kAnyText) {
        EXPECT_NE(image.GetLastError()[0], '\0') << c.file;
    } else {
        // For a row with "" this demands that the error text is empty, not merely that decoding
        // failed.
        EXPECT_STREQ(image.GetLastError(), c.error) << c.file;
    }
    EXPECT_EQ(image.GetWidth(), 3) << c.file;
    EXPECT_EQ(image.GetBpp(), 8) << c.file;
    EXPECT_EQ(topDownRgb(image), before) << c.file;
}

INSTANTIATE_TEST_SUITE_P(Corpus, MalformedFiles,
    testing::Values(MalformedCase { "empty.bmp", IMAGE_FORMAT_BMP, "Not a BMP" },
        MalformedCase { "cut-file-header.bmp", IMAGE_FORMAT_BMP, "Error reading BMP info" },
        MalformedCase { "cut-info.bmp", IMAGE_FORMAT_BMP, "Error reading BMP info" },
        MalformedCase { "cut-palette.bmp", IMAGE_FORMAT_BMP, kDecodes },
        MalformedCase { "cut-pixels.bmp", IMAGE_FORMAT_BMP, kDecodes },
        MalformedCase { "width-zero.bmp", IMAGE_FORMAT_BMP, "Can't allocate memory" },
        MalformedCase { "width-negative.bmp", IMAGE_FORMAT_BMP, "Can't allocate memory" },
        MalformedCase { "height-zero.bmp", IMAGE_FORMAT_BMP, "Can't allocate memory" },
        MalformedCase { "height-int-min.bmp", IMAGE_FORMAT_BMP, "Can't allocate memory" },
        MalformedCase { "huge.bmp", IMAGE_FORMAT_BMP, "Can't allocate memory" },
        MalformedCase { "huge32.bmp", IMAGE_FORMAT_BMP, "Can't allocate memory" },
        MalformedCase { "masks-odd.bmp", IMAGE_FORMAT_BMP, kDecodes },
        MalformedCase { "jpeg24.bmp", IMAGE_FORMAT_BMP, "unknown compression" },
        MalformedCase { "bitfields8.bmp", IMAGE_FORMAT_BMP, "compression type not supported" },
        MalformedCase { "rle8-edges.bmp", IMAGE_FORMAT_BMP, kDecodes },
        MalformedCase { "rle4-edges.bmp", IMAGE_FORMAT_BMP, kDecodes },
        MalformedCase { "icon-count0.ico", IMAGE_FORMAT_ICO, "" },
        MalformedCase { "icon-count65535.ico", IMAGE_FORMAT_ICO, kDecodes },
        MalformedCase { "icon-count65535.ico", IMAGE_FORMAT_ICO, "", 5 },
        MalformedCase { "icon-size0.ico", IMAGE_FORMAT_ICO, kDecodes },
        MalformedCase { "icon-offset-past-end.ico", IMAGE_FORMAT_ICO, kDecodes },
        MalformedCase { "icon-bad-type.ico", IMAGE_FORMAT_ICO, "" },
        MalformedCase { "icon-broken-png.ico", IMAGE_FORMAT_ICO, kAnyText },
        MalformedCase { "gif-truncated.gif", IMAGE_FORMAT_GIF, kDecodes },
        MalformedCase { "gif-code-size0.gif", IMAGE_FORMAT_GIF, kDecodes },
        MalformedCase { "gif-code-size1.gif", IMAGE_FORMAT_GIF, kDecodes },
        MalformedCase { "gif-code-size10.gif", IMAGE_FORMAT_GIF, kDecodes },
        MalformedCase { "gif-code-size12.gif", IMAGE_FORMAT_GIF, kDecodes },
        MalformedCase { "gif-code-past-slot.gif", IMAGE_FORMAT_GIF, kDecodes },
        MalformedCase { "gif-frames-outside.gif", IMAGE_FORMAT_GIF, kDecodes, 2 },
        MalformedCase { "gif-mosaic-outside.gif", IMAGE_FORMAT_GIF, kDecodes },
        MalformedCase { "gif-zero-size.gif", IMAGE_FORMAT_GIF, "No image in GIF file" },
        MalformedCase { "gif-zero-size.gif", IMAGE_FORMAT_GIF, kDecodes, 1 },
        MalformedCase { "gif-broken-extension.gif", IMAGE_FORMAT_GIF, "No image in GIF file" },
        MalformedCase { "gif-application-cut.gif", IMAGE_FORMAT_GIF, "No image in GIF file" },
        MalformedCase { "gif-not-gif.gif", IMAGE_FORMAT_GIF, "" },
        MalformedCase { "pcx-short-bpl.pcx", IMAGE_FORMAT_PCX, "corrupted PCX" },
        MalformedCase { "pcx-bpp0.pcx", IMAGE_FORMAT_PCX, "Can't handle this number of bits per pixel" },
        MalformedCase { "pcx-bpp3.pcx", IMAGE_FORMAT_PCX, "Can't handle this number of bits per pixel" },
        MalformedCase { "pcx-bpp5.pcx", IMAGE_FORMAT_PCX, "Can't handle this number of bits per pixel" },
        MalformedCase { "pcx-bpp7.pcx", IMAGE_FORMAT_PCX, "Can't handle this number of bits per pixel" },
        MalformedCase { "pcx-planes5.pcx", IMAGE_FORMAT_PCX, "Can't handle image with more than 4 planes" },
        MalformedCase { "pcx-run-past-end.pcx", IMAGE_FORMAT_PCX, "repeat count spans end of image" },
        MalformedCase { "pcx-cut-data.pcx", IMAGE_FORMAT_PCX, "corrupted PCX" },
        MalformedCase { "pcx-no-palette.pcx", IMAGE_FORMAT_PCX, "bad color map signature" },
        MalformedCase { "pcx-huge.pcx", IMAGE_FORMAT_PCX, "Can't allocate memory" },
        MalformedCase { "pcx-not-pcx.pcx", IMAGE_FORMAT_PCX, "Error: Not a PCX file" },
        MalformedCase { "pcx-encoding.pcx", IMAGE_FORMAT_PCX, "PCX file has unknown encoding scheme" },
        MalformedCase { "pcx-short-header.pcx", IMAGE_FORMAT_PCX, "Can't read PCX image" },
        MalformedCase { "tga-map65535-15.tga", IMAGE_FORMAT_TGA, "corrupted TGA" },
        MalformedCase { "tga-map65535-16.tga", IMAGE_FORMAT_TGA, "corrupted TGA" },
        MalformedCase { "tga-map65535-32.tga", IMAGE_FORMAT_TGA, "corrupted TGA" },
        MalformedCase { "tga-depth1.tga", IMAGE_FORMAT_TGA, kDecodes },
        MalformedCase { "tga-depth4.tga", IMAGE_FORMAT_TGA, kDecodes },
        MalformedCase { "tga-depth64.tga", IMAGE_FORMAT_TGA, kDecodes },
        MalformedCase { "tga-huge.tga", IMAGE_FORMAT_TGA, "TGA Create failed" },
        MalformedCase { "tga-type7.tga", IMAGE_FORMAT_TGA, "Unknown TGA image type" },
        MalformedCase { "tga-cut.tga", IMAGE_FORMAT_TGA, "corrupted TGA" },
        MalformedCase { "tga-short-header.tga", IMAGE_FORMAT_TGA, "Not a TGA" },
        MalformedCase { "tga-rle-crossing.tga", IMAGE_FORMAT_TGA, kDecodes },
        MalformedCase { "wbmp-width0.wbmp", IMAGE_FORMAT_WBMP, "Corrupted WBMP" },
        MalformedCase { "wbmp-type1.wbmp", IMAGE_FORMAT_WBMP, "Unsupported WBMP type" },
        MalformedCase { "wbmp-cut-rows.wbmp", IMAGE_FORMAT_WBMP, "Corrupted WBMP" },
        MalformedCase { "wbmp-short-header.wbmp", IMAGE_FORMAT_WBMP, "Not a WBMP" },
        MalformedCase { "tiff-grey12.tif", IMAGE_FORMAT_TIF, kDecodes },
        MalformedCase { "tiff-grey24.tif", IMAGE_FORMAT_TIF, kDecodes },
        MalformedCase { "tiff-grey32.tif", IMAGE_FORMAT_TIF, kDecodes },
        MalformedCase { "tiff-palette12.tif", IMAGE_FORMAT_TIF, kDecodes },
        MalformedCase { "tiff-resolution.tif", IMAGE_FORMAT_TIF, kDecodes },
        MalformedCase { "tiff-short-strip.tif", IMAGE_FORMAT_TIF, "Corrupted TIFF file!" },
        MalformedCase { "tiff-huge.tif", IMAGE_FORMAT_TIF, "Can't allocate memory" },
        MalformedCase { "tiff-garbage.tif", IMAGE_FORMAT_TIF, "Error encountered while opening TIFF file" },
        MalformedCase { "tiff-ifd-loop.tif", IMAGE_FORMAT_TIF, kDecodes },
        MalformedCase { "metafile-record-size0.wmf", IMAGE_FORMAT_WMF, kDecodes },
        MalformedCase { "metafile-record-past-end.wmf", IMAGE_FORMAT_WMF, kDecodes },
        MalformedCase { "metafile-object-index.wmf", IMAGE_FORMAT_WMF, kDecodes },
        MalformedCase { "metafile-points-past.wmf", IMAGE_FORMAT_WMF, kDecodes },
        MalformedCase { "metafile-type3.wmf", IMAGE_FORMAT_WMF, "corrupted WMF" },
        MalformedCase { "metafile-size-past.wmf", IMAGE_FORMAT_WMF, "corrupted WMF" },
        MalformedCase { "metafile-empty.wmf", IMAGE_FORMAT_WMF, "corrupted WMF" },
        MalformedCase { "metafile-nbytes-past.emf", IMAGE_FORMAT_WMF, "corrupted WMF" }),
    [](const testing::TestParamInfo<MalformedCase>& tested) {
        // The frame keeps the names unique, which GoogleTest requires, for files listed more than
        // once: icon-count65535.ico at frame 5 becomes icon_count65535_ico_5.
        std::string name = std::string(tested.param.file) + "_" + std::to_string(tested.param.frame);
        // GoogleTest accepts only letters, digits and underscores in these names. Files that
        // differ only in punctuation would therefore collide when tested at the same frame.
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(MalformedCodecs, FramesAndCountsOfBrokenDirectories)
{
    CRasterImage image;
    image.Info().frameIndex = 5;
    EXPECT_FALSE(decodeBytes(image, readFile(fixture("malformed/icon-count65535.ico")), IMAGE_FORMAT_ICO));
    // The count is reported although decoding failed, so a caller can learn how many frames the
    // directory claims.
    EXPECT_EQ(image.Info().frameCount, 65535);
    image.Info().frameIndex = 0;
    EXPECT_FALSE(decodeBytes(image, readFile(fixture("malformed/icon-count0.ico")), IMAGE_FORMAT_ICO));
    // The same image is used again, so the 65535 left by the first file has to be overwritten, not
    // just left unset.
    EXPECT_EQ(image.Info().frameCount, 0);
    // An entry whose size bytes are 0 stands for 256 pixels.
    CRasterImage big = decodeFixture("icon-size0.ico", IMAGE_FORMAT_ICO);
    EXPECT_EQ(big.GetWidth(), 256);
    EXPECT_EQ(big.GetHeight(), 256);
}

TEST(MalformedCodecs, RunLengthPositionsStayInsideThePicture)
{
    // Runs past the right edge fill the row to its end only; deltas beyond the top end the
    // bitmap, so the runs after them write nothing.
    CRasterImage rle8 = decodeFixture("rle8-edges.bmp", IMAGE_FORMAT_BMP);
    // Row 0 is the bottom one, where a bottom-up bitmap begins; the overlong run must neither stop
    // short of column 5 nor spill into row 1.
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(rle8.GetPixelIndex(x, 0), 7) << x;
    for (int y = 1; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(rle8.GetPixelIndex(x, y), 0) << x << "," << y;
    CRasterImage rle4 = decodeFixture("rle4-edges.bmp", IMAGE_FORMAT_BMP);
    EXPECT_EQ(rle4.GetPixelIndex(0, 0), 1);
    EXPECT_EQ(rle4.GetPixelIndex(4, 0), 1);
}

TEST(MalformedCodecs, GifBoundsAndClips)
{
    // Deferred clear: the table fills at 12 bits and is used on; equal to giflib.
    CRasterImage deferred = decodeFixture("gif-deferred-clear.gif", IMAGE_FORMAT_GIF);
    // The reference is the output of the gif2rgb tool, run when the test runs, so the tool must be
    // installed.
    EXPECT_EQ(topDownRgb(deferred), run("gif2rgb -1 " + fixture("malformed/gif-deferred-clear.gif")));
    // Frames past the screen land clipped on the "do not dispose" backdrop; one far outside
    // leaves it as it was.
    CRasterImage second = decodeFixture("gif-frames-outside.gif", IMAGE_FORMAT_GIF, 1);
    CRasterImage third = decodeFixture("gif-frames-outside.gif", IMAGE_FORMAT_GIF, 2);
    // Stops the test on a wrong width, as the loops below count on six columns.
    ASSERT_EQ(second.GetWidth(), 6);
    std::string indexes;
    for (int y = 3; y >= 0; --y)
        for (int x = 0; x < 6; ++x)
            indexes += char('0' + second.GetPixelIndex(x, y));
    // Top row first, since y runs down from 3. The last two characters are columns 4 and 5 of the
    // bottom row, the only part of the second frame that falls on the screen.
    EXPECT_EQ(indexes, "111111111111111111111122");
    EXPECT_EQ(topDownRgb(third), topDownRgb(second));
    // The tiled screen: a tile reaching past it is cut at its edge.
    CRasterImage mosaic = decodeFixture("gif-mosaic-outside.gif", IMAGE_FORMAT_GIF);
    EXPECT_EQ(mosaic.GetBpp(), 24);
    EXPECT_EQ(mosaic.GetWidth(), 6);
    EXPECT_EQ(mosaic.GetHeight(), 4);
    // Surplus interlaced lines: the first three land on rows 0, 2 and 1; the rest fail.
    CRasterImage interlaced = decodeFixture("gif-interlaced-surplus.gif", IMAGE_FORMAT_GIF);
    EXPECT_EQ(interlaced.GetPixelIndex(0, 2), 0);
    EXPECT_EQ(interlaced.GetPixelIndex(0, 0), 1);
    EXPECT_EQ(interlaced.GetPixelIndex(0, 1), 2);
}

TEST(MalformedCodecs, TiffWideSamplesAndResolutions)
{
    // 12, 24 and 32 bits per sample on the palette path: the top 8 bits of each sample.
    CRasterImage wide = decodeFixture("tiff-grey24.tif", IMAGE_FORMAT_TIF);
    ASSERT_EQ(wide.GetBpp(), 8);
    // Sample 0 of the first row is bytes 0, 29, 58: 0x00 1D 3A, top byte 0; sample 1 is
    // 87, 116, 145: 0x57.
    EXPECT_EQ(wide.GetPixelIndex(0, 2), 0);
    EXPECT_EQ(wide.GetPixelIndex(1, 2), 87);
    CRasterImage twelve = decodeFixture("tiff-grey12.tif", IMAGE_FORMAT_TIF);
    // Bytes 0, 29, 58: the first 12-bit sample is 0x001, the second 0xD3A.
    EXPECT_EQ(twelve.GetPixelIndex(0, 2), 0);
    // 0xD3A shifted right by four bits leaves 0xD3.
    EXPECT_EQ(twelve.GetPixelIndex(1, 2), 0xD3);
    CRasterImage resolution = decodeFixture("tiff-resolution.tif", IMAGE_FORMAT_TIF);
    EXPECT_EQ(resolution.GetXDpi(), INT_MAX);
    // Only the sign is checked: a resolution that wrapped around to a negative number would fail
    // here.
    EXPECT_GE(resolution.GetYDpi(), 0);
    // A loop in the directory chain counts each directory once.
    CRasterImage loop = decodeFixture("tiff-ifd-loop.tif", IMAGE_FORMAT_TIF);
    EXPECT_EQ(loop.Info().frameCount, 3);
}

TEST(MalformedCodecs, TiffOfThousandsOfPagesCountsThemOnce)
{
    // 8 + 20000 * 104 bytes, about 2 MB. Asking for the last page, index 19999, makes the decoder
    // reach the far end of the chain.
    const std::string file = manyPages(20000);
    CRasterImage image;
    image.Info().frameIndex = 19999;
    ASSERT_TRUE(decodeBytes(image, file, IMAGE_FORMAT_TIF)) << image.GetLastError();
    EXPECT_EQ(image.Info().frameCount, 20000);
    EXPECT_EQ(image.GetPixelIndex(0, 0), 0x80);
}

TEST(MalformedCodecs, EncodersRefuseSizesTheirFieldsCannotHold)
{
    // 70000 is above 65535, the most a 16-bit size field can hold; cut to 16 bits it would read as
    // 4464. A height of 1 keeps the picture small.
    CRasterImage wide(70000, 1, 8, IMAGE_FORMAT_BMP);
    ASSERT_TRUE(wide.IsValid());
    const struct {
        int format;
        const char* text;
    } cases[] = { { IMAGE_FORMAT_GIF, "Can't save this image as GIF" },
        { IMAGE_FORMAT_TGA, "Can't save this image as TGA" }, { IMAGE_FORMAT_PCX, "cannot write PCX header" },
        { IMAGE_FORMAT_ICO, "Can't save this image as icon" },
        { IMAGE_FORMAT_WBMP, "Can't save this image as WBMP" } };
    for (const auto& c : cases) {
        // Clears the text of the previous format, so that each refusal has to set its own.
        wide.SetLastError("");
        EXPECT_TRUE(encodeBytes(wide, c.format).empty()) << c.format;
        EXPECT_STREQ(wide.GetLastError(), c.text) << c.format;
    }
    // Write failures are reported, never taken for success.
    for (int format : { IMAGE_FORMAT_BMP, IMAGE_FORMAT_GIF, IMAGE_FORMAT_TGA, IMAGE_FORMAT_PCX,
             IMAGE_FORMAT_ICO, IMAGE_FORMAT_WBMP, IMAGE_FORMAT_TIF }) {
        // WBMP is given a 1-bit picture, so that the failure comes from the stream and not from
        // the depth. Picture and stream are new for each format, so no error text carries over.
        CRasterImage image(8, 8, format == IMAGE_FORMAT_WBMP ? 1 : 8, IMAGE_FORMAT_BMP);
        FailingStream stream(5);
        EXPECT_FALSE(image.Encode(&stream, format)) << format;
        EXPECT_NE(image.GetLastError()[0], '\0') << format;
    }
}

namespace
{
// A 24-bit bitmap of width x height whose file holds only `kept` of its pixel bytes.
std::string bitmapHolding(int width, int height, size_t kept)
{
    // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and are stored as 16.
    // Widening to size_t first keeps the product out of int range trouble.
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    // The 14-byte file header and the 40-byte info header. Fields not set below stay 0, among them
    // the compression, which means plain pixels.
    std::string header(54, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header[at + size_t(i)] = char(v >> (8 * i));
    };
    header[0] = 'B';
    header[1] = 'M';
    // The size the full picture would need, not the size of the string returned; the header must
    // claim more than the file holds.
    put32(2, uint32_t(54 + stride * size_t(height)));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(width));
    // A positive height stores the bottom row first, so the bytes kept fill the picture from y 0
    // upwards.
    put32(22, uint32_t(height));
    header[26] = 1;
    header[28] = 24;
    std::string pixels(kept, '\x7f');
    return header + pixels;
}
} // namespace

TEST(MalformedCodecs, BitmapsWhosePixelsAreMostlyMissingAreRefused)
{
    // A header claiming 16384 x 16384 with no pixels behind it makes no gigabyte picture.
    CRasterImage huge(4, 4, 24, IMAGE_FORMAT_BMP);
    EXPECT_FALSE(decodeBytes(huge, bitmapHolding(16384, 16384, 64), IMAGE_FORMAT_BMP));
    EXPECT_STREQ(huge.GetLastError(), "BMP pixel data missing");
    EXPECT_EQ(huge.GetWidth(), 4);
    // Rows are 6000 bytes, so 600 of 2000 are present, 30 percent, and that is still refused.
    EXPECT_FALSE(decodeBytes(huge, bitmapHolding(2000, 2000, 6000 * 600), IMAGE_FORMAT_BMP));

    // Cut a little short, or small, it still decodes: the rows present are read, the rest
    // stay black.
    CRasterImage cut;
    // The same size with 1800 of 2000 rows, 90 percent, is accepted; the limit for this picture
    // lies somewhere between the two.
    ASSERT_TRUE(decodeBytes(cut, bitmapHolding(2000, 2000, 6000 * 1800), IMAGE_FORMAT_BMP))
        << cut.GetLastError();
    EXPECT_EQ(cut.GetPixelColor(5, 0).rgbRed, 0x7f);
    // Rows 1800 to 1999 are missing, and y 1999 is the top one.
    EXPECT_EQ(cut.GetPixelColor(5, 1999).rgbRed, 0);
    CRasterImage small;
    // 300 bytes are a single row of 100, a far smaller share than the one refused above, so the
    // share alone does not decide: the size of the picture counts too.
    EXPECT_TRUE(decodeBytes(small, bitmapHolding(100, 100, 300), IMAGE_FORMAT_BMP));
}
