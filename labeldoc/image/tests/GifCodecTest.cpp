// GIF decoding against ImageMagick and gif2rgb (table sizes, interlacing, control blocks,
// gifsicle and ImageMagick animations, the tiled true-colour screen, "do not dispose"
// frames, a code table full without a clear code, against PIL), and our files read by two
// independent LZW decoders (giflib and PIL) and by ImageMagick, with their code streams
// checked code by code.
#include "labeldoc/image/GifCodec.h"
#include "labeldoc/image/GifCodeWriter.h"
#include "labeldoc/image/tests/ImageTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace image_test;

namespace
{

// The frame index has to be set before decoding, since it selects the frame. A failed decode is
// recorded without stopping the test, and the picture is returned as it stands.
CRasterImage decodeGif(const std::string& bytes, int frame = 0)
{
    CRasterImage image;
    image.Info().frameIndex = frame;
    EXPECT_TRUE(decodeBytes(image, bytes, IMAGE_FORMAT_GIF)) << image.GetLastError();
    return image;
}

CRasterImage decodeMade(const std::string& name, int frame = 0)
{
    return decodeGif(readFile(made("gif", name)), frame);
}

// The fixtures' pixels and colours (make-gif.sh).
int fixturePixel(int x, int y, int n, int seed)
{
    // Here y counts from the top of the frame. For n = 16 and seed 3, the pixel at (4, 2) is (12 +
    // 10 + 3) % 16 = 9.
    return (x * 3 + y * 5 + seed) % n;
}
// The values are in RGBQUAD order, blue first: entry 3 with seed 0 is blue 216, green 17, red 111.
// The mask brings negative blues back into a byte, so entry 20 gives 255 - 260 = -5, which becomes
// 251.
RGBQUAD fixtureColour(int i, int seed = 0)
{
    return RGBQUAD { BYTE((255 - i * 13) & 255), BYTE((i * 91 + 7 * seed) % 256), BYTE((i * 37 + seed) % 256),
        0 };
}

// The codes of the first image's data starting at the code size byte, read the way a
// decoder reads them (widths growing with its table).
std::vector<int> codesOf(const std::string& file, size_t at)
{
    // The caller must pass the exact offset of this byte; everything after it is read relative to
    // it.
    const int size = BYTE(file[at++]);
    std::string data;
    // The data comes in blocks, each led by its length and ended by a length of 0. They are joined
    // first because a code may start in one block and end in the next.
    while (at < file.size() && file[at] != 0) {
        const size_t n = BYTE(file[at]);
        data += file.substr(at + 1, n);
        at += n + 1;
    }
    std::vector<int> codes;
    const int clear = 1 << size;
    // The clear code is followed by the end code, and the table's own entries start after that.
    // For code size 2 that makes clear 4, end 5, first free slot 6 and a starting width of 3 bits.
    int width = size + 1, slot = clear + 2;
    bool first = true;
    size_t bit = 0;
    // Bits left over at the end that cannot fill a whole code are ignored.
    while (bit + size_t(width) <= data.size() * 8) {
        int code = 0;
        // Codes are packed from the lowest bit of each byte upwards.
        for (int b = 0; b < width; ++b, ++bit)
            code |= ((BYTE(data[bit / 8]) >> (bit % 8)) & 1) << b;
        codes.push_back(code);
        if (code == clear + 1)
            break;
        // The clear code itself still has the old width; the narrow width applies from the next
        // code on.
        if (code == clear) {
            width = size + 1;
            slot = clear + 2;
            first = true;
            continue;
        }
        // The first code after a clear has no predecessor to extend, so it adds no entry; each
        // later one adds one until the table holds 4,096.
        if (!first && slot < 4096)
            ++slot;
        first = false;
        // The width grows as soon as the next slot no longer fits. With code size 2, the third
        // data code brings the slot to 8 and the code after it is read with 4 bits. At 12 bits the
        // width stays, even with a full table.
        if (slot >= (1 << width) && width < 12)
            ++width;
    }
    return codes;
}

// Seeking through each frame in turn makes PIL lay the frames over one another, so a tiled picture
// comes back whole. The path is placed between quotes in the command and must not contain any
// itself.
std::string pilRgb(const std::string& path)
{
    return run("/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open('" + path
        + "'); [im.seek(i) for i in range(im.n_frames)]; "
          "sys.stdout.buffer.write(im.convert('RGB').tobytes())\"");
}

// With -1, gif2rgb writes all three channels interleaved in one stream, the same layout topDownRgb
// is compared in.
std::string giflibRgb(const std::string& path)
{
    return run("gif2rgb -1 " + path + " 2>/dev/null");
}

// The file name also leads to the stored references: table2.gif with frame 0 is checked against
// table2.gif.0.magick.rgb and, where present, table2.gif.giflib.rgb.
struct FrameCase {
    const char* file;
    int frame;
    int bitCount; // 0: not checked
};

} // namespace

class GifAgainstPeers : public testing::TestWithParam<FrameCase>
{
};

TEST_P(GifAgainstPeers, FrameEqualsImageMagickAndGiflib)
{
    const FrameCase& c = GetParam();
    CRasterImage image = decodeMade(c.file, c.frame);
    if (c.bitCount) {
        EXPECT_EQ(image.GetBpp(), c.bitCount);
    }
    EXPECT_EQ(image.GetFormatId(), IMAGE_FORMAT_GIF);
    const std::string magick
        = readFile(made("gif", std::string(c.file) + "." + std::to_string(c.frame) + ".magick.rgb"));
    // Stops here when the reference cannot be read, instead of reporting a difference in pixels.
    ASSERT_FALSE(magick.empty());
    EXPECT_EQ(topDownRgb(image), magick);
    // This reference is optional, and its name has no frame number. It would be compared with each
    // listed frame of the file, so it suits files whose listed frames all look like it.
    const std::string giflib = readFile(made("gif", std::string(c.file) + ".giflib.rgb"));
    if (!giflib.empty()) {
        EXPECT_EQ(topDownRgb(image), giflib);
    }
}

// The bit count follows the size of the colour table: 2 entries give 1 bit, 3 or 16 give 4 bits,
// and 256 give 8.
INSTANTIATE_TEST_SUITE_P(Fixtures, GifAgainstPeers,
    testing::Values(FrameCase { "table2.gif", 0, 1 }, FrameCase { "table3.gif", 0, 4 },
        FrameCase { "table16.gif", 0, 4 }, FrameCase { "table256.gif", 0, 8 },
        FrameCase { "local16.gif", 0, 4 }, FrameCase { "plain-h1.gif", 0, 4 },
        FrameCase { "plain-h9.gif", 0, 4 }, FrameCase { "interlaced-h1.gif", 0, 4 },
        FrameCase { "interlaced-h2.gif", 0, 4 }, FrameCase { "interlaced-h3.gif", 0, 4 },
        FrameCase { "interlaced-h4.gif", 0, 4 }, FrameCase { "interlaced-h5.gif", 0, 4 },
        FrameCase { "interlaced-h6.gif", 0, 4 }, FrameCase { "interlaced-h7.gif", 0, 4 },
        FrameCase { "interlaced-h8.gif", 0, 4 }, FrameCase { "interlaced-h9.gif", 0, 4 },
        FrameCase { "transparent16.gif", 0, 4 }, FrameCase { "transparent256.gif", 0, 8 },
        FrameCase { "gifsicle10.gif", 0, 0 }, FrameCase { "gifsicle10.gif", 7, 0 },
        FrameCase { "gifsicle10-interlaced.gif", 0, 0 }, FrameCase { "gifsicle10-interlaced.gif", 7, 0 },
        FrameCase { "magick10.gif", 0, 0 }, FrameCase { "magick10.gif", 7, 0 },
        FrameCase { "dispose1.gif", 0, 4 },
        // No global table, the first frame as wide or as high as the screen: frames, not tiles.
        FrameCase { "anim-height.gif", 0, 4 }, FrameCase { "anim-height.gif", 2, 4 },
        FrameCase { "anim-width.gif", 0, 4 }, FrameCase { "anim-width.gif", 1, 4 }),
    [](const testing::TestParamInfo<FrameCase>& tested) {
        // GoogleTest takes only letters, digits and underscores in these names, so plain-h1.gif
        // with frame 0 becomes plain_h1_gif_0. File and frame together must be unique.
        std::string name = std::string(tested.param.file) + "_" + std::to_string(tested.param.frame);
        for (char& ch : name)
            if (ch == '-' || ch == '.')
                ch = '_';
        return name;
    });

TEST(GifCodec, InterlacedTwinsAtEveryHeight)
{
    // Interlaced rows come in four passes starting at rows 0, 4, 2 and 1. Low pictures leave
    // passes empty: height 2 uses the first and the last, the second pass appears at height 5, and
    // at height 9 the first pass gets its second row.
    for (int h = 1; h <= 9; ++h) {
        const std::string suffix = "-h" + std::to_string(h) + ".gif";
        EXPECT_EQ(topDownRgb(decodeMade("interlaced" + suffix)), topDownRgb(decodeMade("plain" + suffix)))
            << h;
    }
}

TEST(GifCodec, ControlBlocksGiveTransparencyAndDelay)
{
    CRasterImage small = decodeMade("transparent16.gif");
    EXPECT_EQ(small.GetTransparentIndex(), 5);
    EXPECT_EQ(small.Info().frameDelay, 25);
    EXPECT_EQ(small.GetNumColors(), 16);
    EXPECT_EQ(small.GetPaletteColor(3), fixtureColour(3));
    CRasterImage full = decodeMade("transparent256.gif");
    EXPECT_EQ(full.GetTransparentIndex(), 9);
    // This entry does not follow fixtureColour, which would give blue 12 here.
    EXPECT_EQ(full.GetPaletteColor(255), (RGBQUAD { 255, 255, 255, 0 }));
    // Without a control block: no transparent index, delay 0.
    CRasterImage plain = decodeMade("table16.gif");
    EXPECT_EQ(plain.GetTransparentIndex(), -1);
    EXPECT_EQ(plain.Info().frameDelay, 0);
}

TEST(GifCodec, AnimationFramesAndTheirCount)
{
    const std::string file = readFile(made("gif", "gifsicle10.gif"));
    EXPECT_EQ(decodeGif(file).Info().frameCount, 10);
    CRasterImage picture(2, 2, 24, IMAGE_FORMAT_BMP);
    // Frames count from 0, so 10 is one past the last. The decode fails and leaves the 2 x 2
    // picture alone, but still reports how many frames there are.
    picture.Info().frameIndex = 10;
    EXPECT_FALSE(decodeBytes(picture, file, IMAGE_FORMAT_GIF));
    EXPECT_EQ(picture.Info().frameCount, 10);
    EXPECT_EQ(picture.GetWidth(), 2);
}

TEST(GifCodec, TiledTrueColourScreen)
{
    CRasterImage image = decodeMade("mosaic.gif");
    // The tiles are joined into one 24-bit picture of the full screen size, whatever tables they
    // use.
    EXPECT_EQ(image.GetBpp(), 24);
    EXPECT_EQ(image.GetWidth(), 7);
    EXPECT_EQ(image.GetHeight(), 5);
    EXPECT_EQ(topDownRgb(image), readFile(made("gif", "mosaic.gif.pil.rgb")));
    EXPECT_EQ(topDownRgb(image), readFile(made("gif", "mosaic.gif.flat.magick.rgb")));
}

TEST(GifCodec, DoNotDisposeLaysFramesOverTheBackdropClipped)
{
    // The expected picture starts as the decoded first frame and collects each later frame in
    // turn, so the calls to lay must follow the order of the frames.
    CRasterImage expected = decodeMade("dispose1.gif", 0);
    ASSERT_EQ(expected.GetBpp(), 4);
    // Position and size are given from the top-left of the screen, as in the file. A transparent
    // value of -1 matches no index, so every pixel is laid.
    auto lay = [&](int left, int top, int w, int h, int seed, int transparent) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int index = fixturePixel(x, y, 16, seed);
                // A transparent pixel keeps what lies beneath. The row is turned round because
                // SetPixelIndex counts from the bottom. For the third frame x runs up to 15 on a
                // screen 13 wide, so calls outside the picture must have no effect.
                if (index != transparent)
                    expected.SetPixelIndex(left + x, expected.GetHeight() - 1 - (top + y), BYTE(index));
            }
    };
    lay(4, 2, 5, 3, 3, 3);
    CRasterImage second = decodeMade("dispose1.gif", 1);
    EXPECT_EQ(topDownRgb(second), topDownRgb(expected));
    EXPECT_EQ(second.GetWidth(), 13);
    // The third frame reaches past the screen on both sides: only its inside part lands.
    lay(10, 5, 6, 4, 8, -1);
    EXPECT_EQ(topDownRgb(decodeMade("dispose1.gif", 2)), topDownRgb(expected));
}

TEST(GifCodec, OurFilesReadInGiflibPilAndImageMagick)
{
    struct Source {
        int bitCount, width, height;
        int pattern; // 0 noise, 1 runs, 2 long runs with noise
    } sources[] = { { 1, 33, 17, 0 }, { 4, 50, 40, 2 }, { 8, 37, 23, 0 }, { 8, 300, 200, 1 },
        { 8, 500, 400, 2 }, { 24, 40, 31, 1 }, { 24, 20, 16, 0 } };
    // A fixed seed, so every run encodes the same pictures.
    unsigned seed = 7;
    int index = 0;
    for (const Source& s : sources) {
        CRasterImage image(s.width, s.height, s.bitCount, IMAGE_FORMAT_BMP);
        // Odd factors give each of the 256 entries its own red, green and blue, so a wrong index
        // always shows as a wrong colour.
        for (int i = 0; i < image.GetNumColors(); ++i)
            image.SetPaletteColor(i, BYTE(i * 37), BYTE(i * 91), BYTE(i * 13));
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                seed = seed * 1103515245 + 12345;
                // Noise gives the coder little to repeat, pattern 1 gives even runs up to 7 pixels
                // wide, and pattern 2 breaks long runs of index 1 with a random value at about
                // every third pixel.
                const int v = s.pattern == 0 ? int(seed >> 16)
                    : s.pattern == 1         ? x / 7 + y / 3
                                             : ((seed >> 16) % 3 == 0 ? int(seed >> 20) : 1);
                if (s.bitCount <= 8)
                    image.SetPixelIndex(x, y, BYTE(v));
                else
                    image.SetPixelColor(x, y, RGBQUAD { BYTE(v), BYTE(v * 3), BYTE(x), 0 });
            }
        const std::string bytes = encodeBytes(image, IMAGE_FORMAT_GIF);
        const std::string path = made("gif", "ours" + std::to_string(index++) + ".gif");
        writeFile(path, bytes);
        // Read back from the picture and not computed from v, so the readers are held to what the
        // setters really stored.
        const std::string source = topDownRgb(image);
        // A 24-bit picture is written as several tiles, each an image of its own. ImageMagick
        // needs -layers flatten to join them, and gif2rgb is left out for these.
        if (s.bitCount <= 8) {
            EXPECT_EQ(giflibRgb(path), source) << path;
            EXPECT_EQ(run("convert " + path + " -depth 8 rgb:-"), source) << path;
        } else {
            EXPECT_EQ(run("convert " + path + " -layers flatten -depth 8 rgb:-"), source) << path;
        }
        EXPECT_EQ(pilRgb(path), source) << path;
        EXPECT_EQ(topDownRgb(decodeGif(bytes)), source) << path;
    }
}

TEST(GifCodec, TileGeometryAndTablesInGiftext)
{
    // One full tile plus 3 columns and 1 row, so that tiles cut at the right, at the bottom and at
    // both all occur.
    CRasterImage image(20, 16, 24, IMAGE_FORMAT_BMP);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
            image.SetPixelColor(x, y, RGBQUAD { BYTE(x * 12), BYTE(y * 15), BYTE(x * y), 0 });
    const std::string path = made("gif", "tiles.gif");
    writeFile(path, encodeBytes(image, IMAGE_FORMAT_GIF));
    const std::string text = run("giftext " + path);
    std::string geometry;
    for (size_t at = text.find("Image Size"); at != std::string::npos; at = text.find("Image Size", at + 1))
        geometry += text.substr(at, text.find('\n', at) - at) + "\n";
    // Tiles go left to right, then down. A tile of 17 x 15 has 255 pixels, so even with a
    // different colour in each, a table of 256 has an entry left for the transparent colour.
    EXPECT_EQ(geometry,
        "Image Size - Left = 0, Top = 0, Width = 17, Height = 15.\n"
        "Image Size - Left = 17, Top = 0, Width = 3, Height = 15.\n"
        "Image Size - Left = 0, Top = 15, Width = 17, Height = 1.\n"
        "Image Size - Left = 17, Top = 15, Width = 3, Height = 1.\n");
    size_t locals = 0;
    for (size_t at = text.find("Image Has Color Map"); at != std::string::npos;
         at = text.find("Image Has Color Map", at + 1))
        ++locals;
    // Each tile must bring its own table, and there must be no global one.
    EXPECT_EQ(locals, 4u) << text;
    EXPECT_NE(text.find("BitsPerPixel = 8"), std::string::npos) << text;
    EXPECT_EQ(text.find("Has Global Color Map"), std::string::npos) << text;

    // With a transparent colour every tile has index 0 transparent with that colour.
    image.SetBackgroundColour(RGBQUAD { 1, 2, 3, 0 });
    image.SetTransparentIndex(0);
    const std::string keyed = encodeBytes(image, IMAGE_FORMAT_GIF);
    size_t tiles = 0;
    // Looks for the start of each graphic control block. The explicit length makes the search take
    // exactly these three bytes.
    for (size_t at = keyed.find("\x21\xF9\x04", 0, 3); at != std::string::npos;
         at = keyed.find("\x21\xF9\x04", at + 1, 3)) {
        ++tiles;
        // Counted from the start of the block, byte 3 holds the flags with transparency in bit 0,
        // and byte 6 the transparent index. The block is 8 bytes long and the image descriptor 10,
        // so the tile's table starts at 18. The file stores red first, so the background { 1, 2, 3
        // } reads 3, 2, 1.
        EXPECT_EQ(keyed[at + 3] & 1, 1);
        EXPECT_EQ(keyed[at + 6], 0);
        EXPECT_EQ(keyed.substr(at + 8 + 10, 3), std::string("\x03\x02\x01", 3));
    }
    EXPECT_EQ(tiles, 4u);
}

TEST(GifCodec, CodeStreams)
{
    // A 1-bit picture: code size 2, width 3, clear 4, end 5; a clear after every 9 codes.
    CRasterImage bits(40, 1, 1, IMAGE_FORMAT_BMP);
    for (int x = 0; x < 40; ++x)
        bits.SetPixelIndex(x, 0, BYTE(x & 1));
    std::string file = encodeBytes(bits, IMAGE_FORMAT_GIF);
    // Header and screen descriptor take 13 bytes, the two colours 6, the control block 8 and the
    // image descriptor 10. The check for 0x2C, the descriptor's first byte, confirms the sum
    // before anything is read from there.
    const size_t data = 13 + 2 * 3 + 8 + 10;
    ASSERT_EQ(file[data - 10], 0x2C);
    EXPECT_EQ(file[data], 2);
    std::vector<int> codes = codesOf(file, data);
    // Guards the fixed indexes below, which reach up to 10.
    ASSERT_GE(codes.size(), 12u);
    EXPECT_EQ(codes[0], 4);
    // Values below the clear code stand for single pixels, so no table entry is used between the
    // clears.
    for (size_t i = 1; i <= 9; ++i)
        EXPECT_LT(codes[i], 4) << i;
    EXPECT_EQ(codes[10], 4);
    EXPECT_EQ(codes.back(), 5);

    // 100 zero pixels of an 8-bit picture: 0, B, B + 1, ... each one pixel longer.
    CRasterImage zeros(100, 1, 8, IMAGE_FORMAT_BMP);
    file = encodeBytes(zeros, IMAGE_FORMAT_GIF);
    // As above, but with a table of 256 colours.
    codes = codesOf(file, 13 + 256 * 3 + 8 + 10);
    const int base = 258;
    std::vector<int> expected { 256, 0 };
    int left = 99;
    // Code 258 stands for 2 zero pixels, 259 for 3, and so on to 269 for 13. The first pixel and
    // these make 91, and the 9 that remain take the existing entry 258 + 9 - 2 = 265. A remainder
    // of 1 would be the plain code 0.
    for (int k = 2; left > 0; ++k) {
        const int n = std::min(k, left);
        expected.push_back(n == 1 ? 0 : base + n - 2);
        left -= n;
    }
    expected.push_back(257);
    EXPECT_EQ(codes, expected);
}

// A table that fills to 4,096 entries and goes on without a clear code (make-gif.sh's own
// encoder defers it): the codes after the fill are 12 bits wide and name the last entries too;
// the picture is PIL's reading, which ImageMagick and gif2rgb share.
TEST(GifCodec, AFullTableWithoutAClearCodeDecodes)
{
    const std::string file = readFile(made("gif", "deferred-clear.gif"));
    ASSERT_FALSE(file.empty());
    // This file has no control block, so there is no 8 in the sum.
    const std::vector<int> codes = codesOf(file, 13 + 256 * 3 + 10);
    ASSERT_GT(codes.size(), 4096u);
    EXPECT_EQ(codes.front(), 256);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 256), 1) << "a clear code after the first";
    EXPECT_EQ(codes.back(), 257);
    // Codes after the table is full (the first 3,838 data codes fill it), among them entries
    // made last.
    const size_t afterFull = codes.size() - 2 - 3838;
    EXPECT_GT(afterFull, 2000u);
    // The range starts past the codes that fill the table and leaves out the end code. A value of
    // 4000 or more proves that late entries are really used.
    EXPECT_GE(*std::max_element(codes.begin() + 3840, codes.end() - 1), 4000);

    CRasterImage image = decodeGif(file);
    ASSERT_EQ(image.GetWidth(), 160);
    ASSERT_EQ(image.GetHeight(), 100);
    EXPECT_EQ(image.GetBpp(), 8);
    const std::string pil = readFile(made("gif", "deferred-clear.gif.pil.rgb"));
    ASSERT_EQ(pil.size(), size_t(160 * 100 * 3));
    const std::string ours = topDownRgb(image);
    // Looks for the first difference by hand, so that a failure names a pixel and a row instead of
    // printing 48,000 bytes. The sizes checked above keep both indexes in range.
    size_t first = 0;
    while (first < pil.size() && ours[first] == pil[first])
        ++first;
    EXPECT_EQ(first, pil.size()) << "first differing pixel " << first / 3 << " (row " << first / 3 / 160
                                 << ")";
}

// The second argument limits the codes in one build. With 3 a build covers 1 + 2 + 3 = 6 pixels,
// so 12 pixels take two builds of 3 codes.
TEST(GifCodec, RunCostOfTableBuilds)
{
    // Runs of 1, 2, 3 ... after a clear: 10 pixels take 4 codes (1 + 2 + 3 + 4).
    EXPECT_EQ(GifRunCost(10, 4000), 4);
    // Four codes cover 10 pixels, so the eleventh needs a fifth.
    EXPECT_EQ(GifRunCost(11, 4000), 5);
    EXPECT_EQ(GifRunCost(1, 4000), 1);
    EXPECT_EQ(GifRunCost(0, 4000), 0);
    // Past one table build (reps 3 holds 6 pixels) the cost is reps per build.
    EXPECT_EQ(GifRunCost(12, 3), 6);
}

TEST(GifCodec, CommentLoopAndDisposalStayInTheCodec)
{
    // The codec is used directly, because the comment and the loop count are read from it and not
    // from a picture.
    CGifCodec codec;
    const std::string file = readFile(made("gif", "transparent16.gif"));
    CImageMemStream stream(
        reinterpret_cast<unsigned char*>(const_cast<char*>(file.data())), int32_t(file.size()));
    ASSERT_TRUE(codec.Decode(&stream));
    EXPECT_STREQ(codec.GetComment(), "made for the tests");
    EXPECT_EQ(codec.GetLoopCount(), 3);

    // Written back with a comment and disposal method 1: giftext sees both.
    CGifCodec writer;
    CRasterImage image(4, 3, 8, IMAGE_FORMAT_BMP);
    // Picture, comment and disposal method must all be in place before Encode, which writes them
    // out.
    writer.MakeGhostOf(image);
    writer.SetComment("a comment");
    writer.SetDisposal(1);
    CImageMemStream out;
    ASSERT_TRUE(writer.Encode(&out));
    const std::string path = made("gif", "comment.gif");
    // Built with an explicit length, since the file contains zero bytes.
    writeFile(path, std::string(reinterpret_cast<char*>(out.GetBuffer()), size_t(out.Size())));
    const std::string text = run("giftext " + path);
    EXPECT_NE(text.find("Disposal Mode: 1"), std::string::npos) << text;
    EXPECT_NE(text.find("GIF89 comment"), std::string::npos) << text;
    // The giftext check above only shows that a comment block exists; its text is looked for in
    // the file's bytes.
    EXPECT_NE(readFile(path).find("a comment"), std::string::npos);
}
