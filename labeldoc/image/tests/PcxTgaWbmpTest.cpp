// PCX, Targa and WBMP decoding against netpbm, ImageMagick and PIL on the variants they
// write, the hand-made forms, and our files read back by the peers.
#include "labeldoc/image/tests/ImageTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace image_test;

namespace
{

struct PeerCase {
    const char* file;
    int bitCount;
    int tolerance; // 15- and 16-bit channels: ours are v x 8, the peers scale to 255
    bool alpha;
    // A peer that reads this variant otherwise by design: netpbm and ImageMagick colour a
    // 1-bit PCX from its header map (ours is black and white, like PIL's), tgatoppm does not
    // mirror right-to-left Targa files.
    const char* differs = "";
};

int formatOf(const std::string& file)
{
    if (file.ends_with(".pcx"))
        return IMAGE_FORMAT_PCX;
    if (file.ends_with(".tga"))
        return IMAGE_FORMAT_TGA;
    return IMAGE_FORMAT_WBMP;
}

CRasterImage decodeFile(const std::string& path, int format)
{
    CRasterImage image;
    EXPECT_TRUE(decodeBytes(image, readFile(path), format)) << path << ": " << image.GetLastError();
    return image;
}

std::string pilRgb(const std::string& path, const char* mode = "RGB")
{
    return run("/usr/bin/python3 -c \"import sys; from PIL import Image; sys.stdout.buffer.write(Image.open('"
        + path + "').convert('" + mode + "').tobytes())\"");
}

} // namespace

class PcxTgaWbmpAgainstPeers : public testing::TestWithParam<PeerCase>
{
};

TEST_P(PcxTgaWbmpAgainstPeers, PixelsEqualThePeers)
{
    const PeerCase& c = GetParam();
    const std::string file = c.file;
    CRasterImage image = decodeFile(made("pcx", file), formatOf(file));
    EXPECT_EQ(image.GetBpp(), c.bitCount) << file;
    EXPECT_EQ(image.GetAlpha() != nullptr, c.alpha) << file;
    EXPECT_EQ(image.GetFormatId(), formatOf(file));
    int peers = 0;
    for (const char* peer : { "netpbm", "magick", "pil" }) {
        std::string expected = readFile(made("pcx", file + "." + peer + ".rgb"));
        if (expected.empty() || strstr(c.differs, peer))
            continue;
        ++peers;
        EXPECT_LE(maxDifference(topDownRgb(image), expected), c.tolerance) << file << " against " << peer;
    }
    EXPECT_GE(peers, 1) << file;
    std::string alpha = readFile(made("pcx", file + ".alpha"));
    if (c.alpha && !alpha.empty()) {
        EXPECT_EQ(topDownAlpha(image), alpha) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PcxTgaWbmpAgainstPeers,
    testing::Values(PeerCase { "netpbm8.pcx", 8, 0, false }, PeerCase { "netpbm24.pcx", 24, 0, false },
        PeerCase { "netpbm-ega.pcx", 4, 0, false }, PeerCase { "netpbm-planes2.pcx", 1, 255, false },
        PeerCase { "netpbm-packed4.pcx", 4, 0, false }, PeerCase { "netpbm-packed2.pcx", 4, 0, false },
        PeerCase { "netpbm1.pcx", 1, 0, false, "netpbm magick" }, PeerCase { "magick8.pcx", 8, 0, false },
        PeerCase { "magick24.pcx", 24, 0, false }, PeerCase { "pil1.pcx", 1, 0, false, "netpbm magick" },
        PeerCase { "pilL.pcx", 8, 0, false }, PeerCase { "pilP.pcx", 8, 0, false },
        PeerCase { "pilRGB.pcx", 24, 0, false }, PeerCase { "cmap.tga", 8, 0, false },
        PeerCase { "cmap-norle.tga", 8, 0, false }, PeerCase { "rgb-rle.tga", 24, 0, false },
        PeerCase { "rgb-norle.tga", 24, 0, false }, PeerCase { "mono-rle.tga", 8, 0, false },
        PeerCase { "mono-norle.tga", 8, 0, false }, PeerCase { "magick-rle.tga", 24, 0, false },
        PeerCase { "magick-cmap.tga", 8, 0, false }, PeerCase { "pil24.tga", 24, 0, false },
        PeerCase { "pil24-rle.tga", 24, 0, false }, PeerCase { "pil24-top.tga", 24, 0, false },
        PeerCase { "pilL.tga", 8, 0, false }, PeerCase { "pilP.tga", 8, 0, false },
        PeerCase { "pil32.tga", 24, 0, true }, PeerCase { "pil32-rle.tga", 24, 0, true },
        PeerCase { "rgb15.tga", 24, 7, false }, PeerCase { "rgb16.tga", 24, 7, true },
        PeerCase { "bottom.tga", 24, 0, false }, PeerCase { "top.tga", 24, 0, false },
        PeerCase { "right.tga", 24, 0, false, "netpbm" }, PeerCase { "netpbm.wbmp", 1, 0, false },
        PeerCase { "magick.wbmp", 1, 0, false }),
    [](const testing::TestParamInfo<PeerCase>& tested) {
        std::string name = tested.param.file;
        for (char& ch : name)
            if (ch == '-' || ch == '.')
                ch = '_';
        return name;
    });

TEST(PcxCodec, MonochromeIsBlackAndWhiteWhateverTheHeaderMap)
{
    std::string file = readFile(made("pcx", "netpbm1.pcx"));
    for (size_t i = 16; i < 16 + 48; ++i)
        file[i] = char(0x5A);
    CRasterImage image;
    ASSERT_TRUE(decodeBytes(image, file, IMAGE_FORMAT_PCX));
    EXPECT_EQ(image.GetPaletteColor(0), (RGBQUAD { 0, 0, 0, 0 }));
    EXPECT_EQ(image.GetPaletteColor(1), (RGBQUAD { 255, 255, 255, 0 }));
}

TEST(PcxCodec, RunOfCountZeroConsumesItsValue)
{
    // 2 x 1, 8 bits, one plane of 2 bytes: 0xC0 0x55 writes nothing, then 7 and 9.
    std::string header(128, '\0');
    header[0] = 10;
    header[1] = 5;
    header[2] = 1;
    header[3] = 8;
    header[8] = 1;
    header[65] = 1;
    header[66] = 2;
    std::string data("\xC0\x55\x07\x09", 4);
    std::string palette = std::string(1, '\x0C') + std::string(768, '\x10');
    CRasterImage image;
    ASSERT_TRUE(decodeBytes(image, header + data + palette, IMAGE_FORMAT_PCX)) << image.GetLastError();
    EXPECT_EQ(image.GetPixelIndex(0, 0), 7);
    EXPECT_EQ(image.GetPixelIndex(1, 0), 9);
}

TEST(PcxCodec, OurFilesReadInThePeers)
{
    // Peers that read each kind the same as we do: ImageMagick takes a 1-bit file's colours
    // from elsewhere, and pcxtoppm and PIL misplace 4-plane lines whose byte count was
    // rounded up to even (they read netpbm's odd-length ones right).
    struct Source {
        const char* from;
        int bitCount;
        bool netpbm, magick, pil;
    } sources[] = { { "netpbm1.pcx", 1, true, false, true }, { "netpbm-ega.pcx", 4, false, true, false },
        { "netpbm8.pcx", 8, true, true, true }, { "netpbm24.pcx", 24, true, true, true } };
    for (const Source& s : sources) {
        CRasterImage image = decodeFile(made("pcx", s.from), IMAGE_FORMAT_PCX);
        ASSERT_EQ(image.GetBpp(), s.bitCount);
        const std::string bytes = encodeBytes(image, IMAGE_FORMAT_PCX);
        const std::string path = made("pcx", std::string("ours-") + s.from);
        writeFile(path, bytes);
        // Odd width 23: bytes per line rounded up to even.
        const int bytesPerLine = BYTE(bytes[66]) | BYTE(bytes[67]) << 8;
        EXPECT_EQ(bytesPerLine % 2, 0) << s.from;
        if (s.netpbm) {
            EXPECT_EQ(pnmRgb(run("pcxtoppm " + path + " 2>/dev/null | ppmtoppm")), topDownRgb(image))
                << s.from;
        }
        if (s.magick) {
            EXPECT_EQ(run("convert " + path + " -depth 8 rgb:-"), topDownRgb(image)) << s.from;
        }
        if (s.pil) {
            EXPECT_EQ(pilRgb(path), topDownRgb(image)) << s.from;
        }
        CRasterImage back = decodeFile(path, IMAGE_FORMAT_PCX);
        EXPECT_EQ(topDownRgb(back), topDownRgb(image)) << s.from;
    }
    // A 1-bit picture whose entry 0 is the brighter one is written with its indexes turned.
    CRasterImage inverted(9, 2, 1, IMAGE_FORMAT_BMP);
    inverted.SetPaletteColor(0, 255, 255, 255);
    inverted.SetPaletteColor(1, 0, 0, 0);
    inverted.SetPixelIndex(3, 1, 1);
    CRasterImage back;
    ASSERT_TRUE(decodeBytes(back, encodeBytes(inverted, IMAGE_FORMAT_PCX), IMAGE_FORMAT_PCX));
    EXPECT_EQ(topDownRgb(back), topDownRgb(inverted));
    // 24 bits with an alpha plane: a fourth plane.
    CRasterImage rgba(5, 3, 24, IMAGE_FORMAT_BMP);
    ASSERT_TRUE(rgba.AlphaCreate());
    for (int x = 0; x < 5; ++x)
        rgba.AlphaSetAt(x, 1, BYTE(40 * x + 1));
    ASSERT_TRUE(decodeBytes(back, encodeBytes(rgba, IMAGE_FORMAT_PCX), IMAGE_FORMAT_PCX));
    EXPECT_EQ(topDownAlpha(back), topDownAlpha(rgba));
}

TEST(TgaCodec, PacketsRepeatAndCopyAndStopAtTheRowEnd)
{
    // 8 x 2 colour-mapped run-length picture: 0x83 repeats one pixel 4 times, 0x03 brings 4
    // raw pixels; on row 1 a raw packet of 6 crosses the end after 2 pixels (the rest is
    // dropped), and a run of 3 follows for the next row... which is past the last row.
    std::string header("\0\0\x09\0\0\0\0\0\0\0\0\0\x08\0\x02\0\x08\0", 18);
    std::string rows("\x83\x05\x03\x01\x02\x03\x04"
                     "\x85\x07\x05\x09\x0A\x0B\x0C\x0D\x0E",
        16);
    CRasterImage image;
    ASSERT_TRUE(decodeBytes(image, header + rows, IMAGE_FORMAT_TGA)) << image.GetLastError();
    std::string indexes;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            indexes += char('0' + image.GetPixelIndex(x, y));
    EXPECT_EQ(indexes, std::string("55551234") + "777777" + char('0' + 9) + char('0' + 10));
}

TEST(TgaCodec, OurFilesReadInTgatoppmAndPil)
{
    CRasterImage palette = decodeFile(made("pcx", "netpbm8.pcx"), IMAGE_FORMAT_PCX);
    CRasterImage colour = decodeFile(made("pcx", "netpbm24.pcx"), IMAGE_FORMAT_PCX);
    CRasterImage rgba = decodeFile(made("pcx", "pil32.tga"), IMAGE_FORMAT_TGA);
    ASSERT_NE(rgba.GetAlpha(), nullptr);
    int index = 0;
    for (CRasterImage* image : { &palette, &colour, &rgba }) {
        const std::string bytes = encodeBytes(*image, IMAGE_FORMAT_TGA);
        const std::string path = made("pcx", "ours" + std::to_string(index++) + ".tga");
        writeFile(path, bytes);
        if (image == &palette) {
            EXPECT_EQ(BYTE(bytes[5]) | BYTE(bytes[6]) << 8, 256);
        }
        // (ImageMagick 6.9.11 reads bottom-up Targa files upside down.)
        EXPECT_EQ(pnmRgb(run("tgatoppm " + path + " 2>/dev/null | ppmtoppm")), topDownRgb(*image)) << path;
        EXPECT_EQ(pilRgb(path), topDownRgb(*image)) << path;
        CRasterImage back = decodeFile(path, IMAGE_FORMAT_TGA);
        EXPECT_EQ(topDownRgb(back), topDownRgb(*image)) << path;
        EXPECT_EQ(back.GetBpp(), image->GetBpp());
    }
    // The fourth bytes of a 32-bit file are the alpha plane scaled by the alpha maximum.
    std::string alpha = pilRgb(made("pcx", "ours2.tga"), "RGBA");
    std::string expected;
    for (size_t i = 0; i < alpha.size() / 4; ++i)
        expected += topDownAlpha(rgba)[i];
    std::string got;
    for (size_t i = 3; i < alpha.size(); i += 4)
        got += alpha[i];
    EXPECT_EQ(got, expected);
    rgba.SetAlphaMax(128);
    const std::string half = encodeBytes(rgba, IMAGE_FORMAT_TGA);
    EXPECT_EQ(BYTE(half[18 + 3]), rgba.AlphaGetAt(0, 0) * 128 / 255);
    CRasterImage mono(4, 4, 1, IMAGE_FORMAT_BMP);
    EXPECT_TRUE(encodeBytes(mono, IMAGE_FORMAT_TGA).empty());
    EXPECT_STREQ(mono.GetLastError(), "Bit depth must be 8 or 24");
}

TEST(WbmpCodec, OurFilesReadInWbmptopbm)
{
    CRasterImage image(10, 3, 1, IMAGE_FORMAT_BMP);
    image.SetGrayPalette();
    for (int x = 0; x < 10; ++x)
        image.SetPixelIndex(x, x % 3, 1);
    const std::string bytes = encodeBytes(image, IMAGE_FORMAT_WBMP);
    ASSERT_EQ(bytes.size(), 4u + 3 * 2);
    const std::string path = made("pcx", "ours.wbmp");
    writeFile(path, bytes);
    EXPECT_EQ(pnmRgb(run("wbmptopbm " + path + " | ppmtoppm")), topDownRgb(image));
    CRasterImage back;
    ASSERT_TRUE(decodeBytes(back, bytes, IMAGE_FORMAT_WBMP));
    EXPECT_EQ(topDownRgb(back), topDownRgb(image));
    CRasterImage wide(256, 2, 1, IMAGE_FORMAT_BMP);
    EXPECT_TRUE(encodeBytes(wide, IMAGE_FORMAT_WBMP).empty());
    EXPECT_STREQ(wide.GetLastError(), "Can't save this image as WBMP");
    CRasterImage deep(4, 4, 8, IMAGE_FORMAT_BMP);
    EXPECT_TRUE(encodeBytes(deep, IMAGE_FORMAT_WBMP).empty());
}
