// BMP decoding against bmptopnm, ImageMagick and PIL on the variants they write (Windows
// and OS/2 headers, V5 headers, RLE8, 16-bit bit fields, 32 bits) and on every info-header
// length, the hand-made forms (bare bitmap, top-down, RLE4 with deltas, short colour table),
// and our files read back by both peers.
#include "labeldoc/image/tests/ImageTestSupport.h"

#include <gtest/gtest.h>

using namespace image_test;

namespace
{

CRasterImage decodeBmp(const std::string& path)
{
    CRasterImage image;
    EXPECT_TRUE(decodeBytes(image, readFile(path), IMAGE_FORMAT_BMP)) << path << ": " << image.GetLastError();
    return image;
}

struct BmpCase {
    const char* name;
    int bitCount;
    int tolerance; // channels of fewer than 8 bits: PIL truncates where ImageMagick repeats bits
    bool alpha = false; // the file carries transparency
};

} // namespace

class BmpAgainstPeers : public testing::TestWithParam<BmpCase>
{
};

TEST_P(BmpAgainstPeers, PixelsEqualBmptopnmAndImageMagick)
{
    const BmpCase& c = GetParam();
    CRasterImage image = decodeBmp(made("bmp", std::string(c.name) + ".bmp"));
    EXPECT_EQ(image.GetBpp(), c.bitCount);
    EXPECT_EQ(image.GetFormatId(), IMAGE_FORMAT_BMP);
    EXPECT_EQ(image.GetAlpha() != nullptr, c.alpha) << c.name;
    int peers = 0, alphaPeers = 0;
    for (const char* peer : { "netpbm", "magick", "pil" }) {
        std::string expected = readFile(made("bmp", std::string(c.name) + "." + peer + ".rgb"));
        if (!expected.empty()) {
            ++peers;
            EXPECT_LE(maxDifference(topDownRgb(image), expected), c.tolerance)
                << c.name << " against " << peer;
        }
        // Colour and transparency as the peers that read the alpha read it.
        std::string rgba = readFile(made("bmp", std::string(c.name) + "." + peer + ".rgba"));
        if (c.alpha && !rgba.empty()) {
            ++alphaPeers;
            EXPECT_LE(maxDifference(rgbaOf(image), rgba), c.tolerance) << c.name << " against " << peer;
        }
    }
    EXPECT_GE(peers, 1) << c.name;
    EXPECT_GE(alphaPeers, c.alpha ? 1 : 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BmpAgainstPeers,
    testing::Values(BmpCase { "win1", 1, 0 }, BmpCase { "win4", 4, 0 }, BmpCase { "win8", 8, 0 },
        BmpCase { "win24", 24, 0 }, BmpCase { "os2_1", 1, 0 }, BmpCase { "os2_4", 4, 0 },
        BmpCase { "os2_8", 8, 0 }, BmpCase { "os2_24", 24, 0 }, BmpCase { "pil1", 1, 0 },
        BmpCase { "pil8", 8, 0 }, BmpCase { "pil24", 24, 0 }, BmpCase { "pil32", 24, 0 },
        BmpCase { "magick8", 8, 0 }, BmpCase { "rle8", 8, 0 }, BmpCase { "bmp2", 24, 0 },
        // Channels of 5 and 6 bits reach the full range: white is 255, 255, 255.
        BmpCase { "rgb565", 24, 1 }, BmpCase { "rgb555", 24, 1 },
        // Transparency: V5 and V4 alpha masks of 32 and 16 bits, the fourth byte of a BMP3, and
        // masks in another order (without alpha).
        BmpCase { "argb32", 24, 0, true }, BmpCase { "v4-argb32", 24, 0, true },
        BmpCase { "argb4444", 24, 1, true }, BmpCase { "argb1555", 24, 1, true },
        BmpCase { "bmp3-alpha", 24, 0, true }, BmpCase { "rgbx-masks", 24, 0 }, BmpCase { "count16", 8, 0 },
        BmpCase { "topdown", 8, 0 },
        // The colour table follows info headers of every length: V5 (124 bytes, ImageMagick's
        // default, RLE8 and plain), V4 (108), V3 (56), OS/2 2.x (64), and bare V5 bitmaps.
        BmpCase { "v5-palette", 8, 0 }, BmpCase { "v5-pal8", 8, 0 }, BmpCase { "v5-pal4", 4, 0 },
        BmpCase { "v5-pal1", 1, 0 }, BmpCase { "v4-pal8", 8, 0 }, BmpCase { "v3-pal8", 8, 0 },
        BmpCase { "os2v2-pal8", 8, 0 }, BmpCase { "bare-v5-pal8", 8, 0 }, BmpCase { "v5-24", 24, 0 },
        BmpCase { "bare-v5-24", 24, 0 }),
    [](const testing::TestParamInfo<BmpCase>& tested) {
        std::string name = tested.param.name;
        for (char& ch : name)
            if (ch == '-')
                ch = '_';
        return name;
    });

TEST(BmpCodec, HandMadeFormsDecodeLikeTheirTwins)
{
    CRasterImage plain = decodeBmp(made("bmp", "count16.bmp"));
    // The colour count of 16 fills 16 entries; the rest of the 256 stay black.
    for (int i = 16; i < 256; ++i)
        ASSERT_EQ(plain.GetPaletteColor(i), (RGBQUAD { 0, 0, 0, 0 })) << i;
    EXPECT_NE(plain.GetPaletteColor(15), (RGBQUAD { 0, 0, 0, 0 }));
    // A bare bitmap takes its pixels right after the colour table.
    EXPECT_EQ(topDownRgb(decodeBmp(made("bmp", "bare.bmp"))), topDownRgb(plain));
    EXPECT_EQ(topDownRgb(decodeBmp(made("bmp", "topdown.bmp"))), topDownRgb(plain));
    // 3780 pixels per metre across, 2835 down.
    EXPECT_EQ(plain.GetXDpi(), 96);
    EXPECT_EQ(plain.GetYDpi(), 72);
    EXPECT_EQ(plain.Header().biXPelsPerMeter, 3780);
}

TEST(BmpCodec, Rle4RunsDeltasAndAbsoluteRuns)
{
    CRasterImage image = decodeBmp(made("bmp", "rle4.bmp"));
    ASSERT_EQ(image.GetBpp(), 4);
    auto row = [&](int y) {
        std::string s;
        for (int x = 0; x < 12; ++x)
            s += "0123456789ABCDEF"[image.GetPixelIndex(x, y)];
        return s;
    };
    // Row 0: run 3 of 0x12, run 4 of 0x34 (starting at an odd column, high nibble first),
    // absolute 5 (followed by a pad byte). Row 1 is skipped by the delta, which lands at
    // column 2 of row 2: absolute 3, absolute 4, run 2. Row 3: run 5, end of bitmap.
    EXPECT_EQ(row(0), "121343456789");
    EXPECT_EQ(row(1), "000000000000");
    EXPECT_EQ(row(2), "00ABCDEF1770");
    EXPECT_EQ(row(3), "9A9A90000000");
}

TEST(BmpCodec, ShortestOs2HeaderDecodesLikeItsV5Twin)
{
    // A 16-byte OS/2 2.x header (no peer reads it): the fields it lacks are 0, its colour
    // table starts right after it.
    CRasterImage shortest = decodeBmp(made("bmp", "os2v2short-pal8.bmp"));
    CRasterImage twin = decodeBmp(made("bmp", "v5-pal8.bmp"));
    ASSERT_EQ(shortest.GetBpp(), 8);
    EXPECT_EQ(topDownRgb(shortest), topDownRgb(twin));
    EXPECT_EQ(shortest.GetXDpi(), 0);
}

TEST(BmpCodec, SixteenBitLayouts)
{
    // 2 x 1 pixels: one with all red bits set, one with all green bits set.
    auto file = [](uint32_t compression, const std::string& masks, uint16_t a, uint16_t b) {
        std::string info(40, '\0');
        const uint32_t fields[] = { 40, 2, 1 };
        memcpy(&info[0], fields, 12);
        info[12] = 1;
        info[14] = 16;
        memcpy(&info[16], &compression, 4);
        std::string pixels(4, '\0');
        memcpy(&pixels[0], &a, 2);
        memcpy(&pixels[2], &b, 2);
        return info + masks + pixels;
    };
    std::string masks565("\x00\xF8\x00\x00\xE0\x07\x00\x00\x1F\x00\x00\x00", 12);
    CRasterImage image;
    ASSERT_TRUE(decodeBytes(image, file(BI_BITFIELDS, masks565, 0xF800, 0x07E0), IMAGE_FORMAT_BMP));
    EXPECT_EQ(image.GetPixelColor(0, 0), (RGBQUAD { 0, 0, 255, 0 }));
    EXPECT_EQ(image.GetPixelColor(1, 0), (RGBQUAD { 0, 255, 0, 0 }));
    ASSERT_TRUE(decodeBytes(image, file(BI_BITFIELDS, masks565, 0xFFFF, 0x8410), IMAGE_FORMAT_BMP));
    EXPECT_EQ(image.GetPixelColor(0, 0), (RGBQUAD { 255, 255, 255, 0 }));
    EXPECT_EQ(image.GetPixelColor(1, 0), (RGBQUAD { 132, 130, 132, 0 }));
    ASSERT_TRUE(decodeBytes(image, file(BI_RGB, "", 0x7C00, 0x001F), IMAGE_FORMAT_BMP));
    EXPECT_EQ(image.GetPixelColor(0, 0), (RGBQUAD { 0, 0, 255, 0 }));
    EXPECT_EQ(image.GetPixelColor(1, 0), (RGBQUAD { 255, 0, 0, 0 }));
    EXPECT_EQ(image.GetAlpha(), nullptr);
    // Masks of all ones or none: a channel of the whole word, or 0, never a shift past it.
    std::string odd("\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF", 12);
    ASSERT_TRUE(decodeBytes(image, file(BI_BITFIELDS, odd, 0xFFFF, 0x1234), IMAGE_FORMAT_BMP));
    EXPECT_EQ(image.GetPixelColor(0, 0), (RGBQUAD { 255, 0, 255, 0 }));
}

TEST(BmpCodec, AlphaBitfieldsAfterAShortHeaderAndOpaqueAlpha)
{
    // BI_ALPHABITFIELDS (no peer reads it) decodes as its V5 twin, transparency and all.
    CRasterImage v5 = decodeBmp(made("bmp", "argb32.bmp"));
    CRasterImage short40 = decodeBmp(made("bmp", "alphabitfields.bmp"));
    ASSERT_NE(short40.GetAlpha(), nullptr);
    EXPECT_EQ(rgbaOf(short40), rgbaOf(v5));
    // The alpha plane is drawn and stored: the picture's colour type says so.
    EXPECT_EQ(short40.GetColourType(), 4);
    // An alpha mask whose values are all opaque, and a plain 32-bit file whose fourth bytes
    // are all 0 (the byte left reserved), give an opaque picture without alpha plane.
    std::string bytes = readFile(made("bmp", "argb32.bmp"));
    const uint32_t offset = BYTE(bytes[10]) | BYTE(bytes[11]) << 8;
    std::string reserved = readFile(made("bmp", "bmp3-alpha.bmp"));
    const uint32_t plainAt = BYTE(reserved[10]) | BYTE(reserved[11]) << 8;
    for (size_t i = offset + 3; i < bytes.size(); i += 4)
        bytes[i] = char(255);
    for (size_t i = plainAt + 3; i < reserved.size(); i += 4)
        reserved[i] = 0;
    CRasterImage opaque, plain;
    ASSERT_TRUE(decodeBytes(opaque, bytes, IMAGE_FORMAT_BMP));
    ASSERT_TRUE(decodeBytes(plain, reserved, IMAGE_FORMAT_BMP));
    EXPECT_EQ(opaque.GetAlpha(), nullptr);
    EXPECT_EQ(plain.GetAlpha(), nullptr);
    EXPECT_EQ(topDownRgb(opaque), topDownRgb(v5));
    EXPECT_EQ(topDownRgb(plain), topDownRgb(v5));
}

TEST(BmpCodec, OurFilesReadBackInBothPeers)
{
    const std::string dir = made("bmp", "");
    struct Source {
        const char* name;
        const char* from;
    } sources[] = { { "win1", "win1.bmp" }, { "win4", "win4.bmp" }, { "magick8", "magick8.bmp" },
        { "win24", "win24.bmp" } };
    for (const Source& s : sources) {
        CRasterImage image = decodeBmp(dir + s.from);
        image.SetXDpi(300);
        image.SetYDpi(150);
        std::string path = dir + "ours-" + s.name + ".bmp";
        std::string bytes = encodeBytes(image, IMAGE_FORMAT_BMP);
        ASSERT_FALSE(bytes.empty()) << s.name;
        writeFile(path, bytes);
        EXPECT_EQ(pnmRgb(run("bmptopnm " + path + " 2>/dev/null | ppmtoppm 2>/dev/null")), topDownRgb(image))
            << s.name;
        EXPECT_EQ(run("convert " + path + " -depth 8 rgb:-"), topDownRgb(image)) << s.name;
        // Size and resolution (pixels per centimetre) as ImageMagick reports them, and the
        // pixel offset 14 + 40 + palette bytes.
        EXPECT_EQ(run("identify -format '%wx%h %[fx:resolution.x] %[fx:resolution.y]' " + path),
            std::to_string(image.GetWidth()) + "x" + std::to_string(image.GetHeight()) + " 118.11 59.06");
        EXPECT_EQ(BYTE(bytes[10]) | BYTE(bytes[11]) << 8, 14 + 40 + 4 * image.GetNumColors());
        CRasterImage back;
        ASSERT_TRUE(decodeBytes(back, bytes, IMAGE_FORMAT_BMP));
        EXPECT_EQ(back.GetXDpi(), 300);
        EXPECT_EQ(back.GetYDpi(), 150);
    }
}
