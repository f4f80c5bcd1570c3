// The picture class: creation, attributes, palette, pixels, alpha plane, selection, copies.
#include "labeldoc/image/RasterImage.h"
#include "labeldoc/image/ImageLimits.h"

#include <gtest/gtest.h>

// Builds small CRasterImage objects in memory and checks the rules of their storage: row sizes,
// palettes, out-of-range access, the alpha plane, the selection box and who owns the pixels. No
// codec takes part; a format id is just an attribute here. Within a test the steps build on each
// other, so moving a line can change what a later check sees. The tests also share one
// process-wide value, the pixel limit, which has to be put back after it is lowered.
TEST(RasterImage, CreateRoundsTheBitCountAndZeroesEverything)
{
    CRasterImage image;
    ASSERT_NE(image.Create(10, 5, 3, IMAGE_FORMAT_BMP), nullptr);
    EXPECT_EQ(image.GetBpp(), 4);
    EXPECT_EQ(image.GetNumColors(), 16);
    // Ten pixels of 4 bits take 5 bytes, padded to a multiple of four: 8. Five such rows make the
    // 40 bytes below.
    EXPECT_EQ(image.GetRowStride(), 8);
    EXPECT_EQ(image.Header().biSizeImage, 40u);
    EXPECT_EQ(image.GetColourType(), IMAGE_COLOUR_PALETTE);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(image.GetPaletteColor(i), (RGBQUAD { 0, 0, 0, 0 }));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(image.GetBits()[i], 0);
    // A second Create replaces the first picture. 16 bits become 24, and 30 bytes per row are
    // padded to 32.
    ASSERT_NE(image.Create(10, 5, 16, IMAGE_FORMAT_BMP), nullptr);
    EXPECT_EQ(image.GetBpp(), 24);
    EXPECT_EQ(image.GetRowStride(), 32);
    EXPECT_EQ(image.GetNumColors(), 0);
    EXPECT_EQ(image.GetColourType(), IMAGE_COLOUR_RGB);
}

TEST(RasterImage, NewPicturesHaveTheDefaultAttributes)
{
    // This constructor only records the format; there are no pixels until Create is called.
    CRasterImage image(IMAGE_FORMAT_PNG);
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.GetFormatId(), IMAGE_FORMAT_PNG);
    EXPECT_EQ(image.GetXDpi(), 72);
    // 72 / 0.0254 is 2834.6, rounded up.
    EXPECT_EQ(image.Header().biXPelsPerMeter, 2835);
    // -1 stands for no transparent index, as 0 is a valid one.
    EXPECT_EQ(image.GetTransparentIndex(), -1);
    EXPECT_EQ(image.GetJpegQuality(), 75);
    EXPECT_EQ(image.GetAlphaMax(), 255);
    EXPECT_EQ(image.Info().drawEnabled, 1);
    EXPECT_EQ(image.Info().useAlphaChannel, 1);
    EXPECT_EQ(image.Info().useTransparentColour, 0);
    // Empty pictures answer with nothing.
    EXPECT_EQ(image.GetPalette(), nullptr);
    EXPECT_EQ(image.GetPixelIndex(0, 0), 0);
    // Operations on a picture without pixels report failure instead of touching memory.
    EXPECT_FALSE(image.Flip());
    EXPECT_FALSE(image.AlphaCreate());
}

TEST(RasterImage, SizesBeyondTheLimitsAreRefused)
{
    struct Case {
        int w, h, bits;
        bool ok;
    } cases[] = {
        { 1, 1, 1, true },
        { 0, 5, 24, false },
        { 5, 0, 24, false },
        { -1, 5, 8, false },
        { INT32_MIN, 5, 8, false },
        { 5, INT32_MIN, 8, false },
        { 16384, 16384, 8, true },
        { 65536, 65536, 1, false }, // 2^32 pixels
        { 30000, 30000, 24, false }, // 2.7 GB of rows
        { INT32_MAX, 1, 1, false },
    };
    // A new picture for each case, so IsValid speaks for this Create alone and a large block is
    // released before the next is asked for. 16384 x 16384 is 2^28 pixels and passes.
    for (const Case& c : cases) {
        CRasterImage image;
        EXPECT_EQ(image.Create(c.w, c.h, c.bits, IMAGE_FORMAT_BMP) != nullptr, c.ok) << c.w << "x" << c.h;
        EXPECT_EQ(image.IsValid(), c.ok);
    }
    // The limit is inclusive: 11 x 10 = 110 pixels are refused, 10 x 10 = 100 are accepted.
    image_limits::setMaxPixels(100);
    CRasterImage capped;
    EXPECT_EQ(capped.Create(11, 10, 8, IMAGE_FORMAT_BMP), nullptr);
    EXPECT_NE(capped.Create(10, 10, 8, IMAGE_FORMAT_BMP), nullptr);
    // Without this, later tests in the same process would fail to create pictures such as the 100
    // x 50 one below.
    image_limits::setMaxPixels(image_limits::kMaxPixels);
}

TEST(RasterImage, ResolutionInDotsPerInchAndPixelsPerMetre)
{
    CRasterImage image(2, 2, 24, IMAGE_FORMAT_BMP);
    image.SetXDpi(96);
    // 96 / 0.0254 is 3779.5, rounded to 3780.
    EXPECT_EQ(image.Header().biXPelsPerMeter, 3780);
    // Pixels per metre are about 39 times the DPI, so the product leaves the 32-bit range. The
    // result must stop at the limit rather than wrap round to the other sign.
    image.SetYDpi(INT32_MAX);
    EXPECT_EQ(image.Header().biYPelsPerMeter, INT32_MAX);
    image.SetYDpi(INT32_MIN);
    EXPECT_EQ(image.Header().biYPelsPerMeter, INT32_MIN);
}

TEST(RasterImage, PaletteOperations)
{
    CRasterImage image(4, 4, 4, IMAGE_FORMAT_BMP);
    image.SetGrayPalette();
    // Sixteen levels spread over 0 to 255 lie 255 / 15 = 17 apart.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(image.GetPaletteColor(i).rgbRed, 17 * i);
    // A grey ramp of 16 entries isn't enough to count as grey scale.
    EXPECT_FALSE(image.IsGrayScale());
    CRasterImage bw(4, 4, 1, IMAGE_FORMAT_BMP);
    bw.SetGrayPalette();
    EXPECT_EQ(bw.GetPaletteColor(1), (RGBQUAD { 255, 255, 255, 0 }));
    // Indexes are taken modulo 256 and ignored beyond the entries.
    image.SetPaletteColor(256 + 3, 1, 2, 3, 4);
    // 259 modulo 256 is entry 3. The setter takes red first while RGBQUAD lists blue first, so 1,
    // 2, 3 reads back as 3, 2, 1.
    EXPECT_EQ(image.GetPaletteColor(3), (RGBQUAD { 3, 2, 1, 4 }));
    image.SetPaletteColor(20, 9, 9, 9);
    // A 4-bit picture has entries 0 to 15: the write to 20 was dropped, and reading it gives
    // zeros.
    EXPECT_EQ(image.GetPaletteColor(20), (RGBQUAD { 0, 0, 0, 0 }));
    BYTE r, g, b;
    EXPECT_FALSE(image.GetPaletteRGB(16, &r, &g, &b));
    // Holds because entry 3 was given a fourth value of 4 above.
    EXPECT_TRUE(image.HasPaletteAlpha());
    // One array gives a grey palette.
    BYTE reds[3] = { 10, 20, 30 };
    image.SetPaletteEntries(3, reds, nullptr, nullptr);
    EXPECT_EQ(image.GetPaletteColor(2), (RGBQUAD { 30, 30, 30, 0 }));
    // Ties go to the lower index.
    for (int i = 0; i < 16; ++i)
        image.SetPaletteColor(i, 200, 200, 200);
    // Entry 4 is red 10 and entry 9 is blue 10. The colour with 5 of each is equally far from
    // both, so the lower index wins; pure blue 10 matches entry 9 exactly.
    image.SetPaletteColor(4, 10, 0, 0);
    image.SetPaletteColor(9, 0, 0, 10);
    EXPECT_EQ(image.GetNearestIndex(RGBQUAD { 5, 0, 5, 0 }), 4);
    EXPECT_EQ(image.GetNearestIndex(RGBQUAD { 10, 0, 0, 0 }), 9);
    // SwapIndex exchanges entries and pixels.
    image.SetPixelIndex(0, 0, 4);
    image.SetPixelIndex(1, 0, 9);
    // Colours and indexes move together, so each pixel looks the same as before: the one at (0, 0)
    // now has index 9, which holds the red.
    image.SwapIndex(4, 9);
    EXPECT_EQ(image.GetPixelIndex(0, 0), 9);
    EXPECT_EQ(image.GetPixelIndex(1, 0), 4);
    EXPECT_EQ(image.GetPaletteColor(9).rgbRed, 10);
    EXPECT_EQ(CompareLuminance(RGBQUAD { 0, 0, 0, 0 }, RGBQUAD { 255, 255, 255, 0 }), -1);
    // The fourth byte plays no part in the comparison.
    EXPECT_EQ(CompareLuminance(RGBQUAD { 9, 9, 9, 0 }, RGBQUAD { 9, 9, 9, 1 }), 0);
}

TEST(RasterImage, PixelsOutsideThePicture)
{
    CRasterImage palette(3, 3, 8, IMAGE_FORMAT_BMP);
    palette.SetPaletteColor(3, 30, 40, 50);
    // Reading outside gives index 0 while there is no transparent index, and the transparent index
    // once one is set.
    EXPECT_EQ(palette.GetPixelIndex(-1, 0), 0);
    palette.SetTransparentIndex(5);
    EXPECT_EQ(palette.GetPixelIndex(-1, 0), 5);
    palette.SetTransparentIndex(3);
    // x = 3 is just past the last column, so the colour of transparent entry 3 comes back.
    EXPECT_EQ(palette.GetPixelColor(3, 0), (RGBQUAD { 50, 40, 30, 0 }));
    CRasterImage rgb(3, 3, 24, IMAGE_FORMAT_BMP);
    rgb.SetBackgroundColour(RGBQUAD { 1, 2, 3, 4 });
    // A 24-bit picture has no index to fall back on and answers with its background colour.
    EXPECT_EQ(rgb.GetPixelColor(0, 3), (RGBQUAD { 1, 2, 3, 4 }));
    rgb.SetPixelColor(1, 1, RGB(10, 20, 30));
    // Three bytes per pixel leave no room for a fourth value; the 4 is that of the background
    // colour set above.
    EXPECT_EQ(rgb.GetPixelColor(1, 1), (RGBQUAD { 30, 20, 10, 4 }));
    // Must be ignored without a crash; there is nothing to compare afterwards.
    rgb.SetPixelColor(5, 5, RGB(10, 20, 30));
    // 1- and 4-bit pixels keep to their bits.
    CRasterImage four(3, 1, 4, IMAGE_FORMAT_BMP);
    four.SetPixelIndex(1, 0, 0xFF);
    EXPECT_EQ(four.GetPixelIndex(0, 0), 0);
    EXPECT_EQ(four.GetPixelIndex(1, 0), 15);
    // The left pixel of a pair sits in the high four bits, so writing pixel 1 fills the low ones
    // only.
    EXPECT_EQ(four.GetBits()[0], 0x0F);
}

TEST(RasterImage, AlphaPlaneAndSelection)
{
    CRasterImage rgb(4, 3, 24, IMAGE_FORMAT_BMP);
    ASSERT_TRUE(rgb.AlphaCreate());
    EXPECT_EQ(rgb.GetColourType(), IMAGE_COLOUR_RGB_ALPHA);
    EXPECT_EQ(rgb.AlphaGetAt(3, 2), 0);
    rgb.AlphaSetAt(3, 2, 200);
    // Past the right edge: the write is dropped and the read gives 0.
    rgb.AlphaSetAt(4, 2, 9);
    EXPECT_EQ(rgb.AlphaGetAt(4, 2), 0);
    // Flipping moves the value from row 2 to row 0, and mirroring then from column 3 to column 0.
    ASSERT_TRUE(rgb.AlphaFlip());
    EXPECT_EQ(rgb.AlphaGetAt(3, 0), 200);
    ASSERT_TRUE(rgb.AlphaMirror());
    EXPECT_EQ(rgb.AlphaGetAt(0, 0), 200);
    rgb.AlphaDelete();
    EXPECT_EQ(rgb.GetColourType(), IMAGE_COLOUR_RGB);
    EXPECT_FALSE(rgb.AlphaFlip());
    CRasterImage palette(4, 3, 8, IMAGE_FORMAT_BMP);
    // Alpha on an 8-bit picture doesn't change its colour type, unlike on a 24-bit one.
    palette.AlphaCreate();
    EXPECT_EQ(palette.GetColourType(), IMAGE_COLOUR_PALETTE);

    // AlphaCopy wants the same width and height (a shorter source has fewer bytes).
    CRasterImage source(4, 2, 24, IMAGE_FORMAT_BMP);
    source.AlphaCreate();
    EXPECT_FALSE(rgb.AlphaCopy(source));
    CRasterImage same(4, 3, 24, IMAGE_FORMAT_BMP);
    same.AlphaCreate();
    same.AlphaSet(77);
    same.SetAlphaMax(99);
    // The target's plane was deleted above, so copying has to create it, and it brings the alpha
    // maximum along.
    EXPECT_TRUE(rgb.AlphaCopy(same));
    EXPECT_EQ(rgb.AlphaGetAt(2, 2), 77);
    EXPECT_EQ(rgb.GetAlphaMax(), 99);

    // A picture without a selection keeps the box it had: (0, 0, 0, 0) for a new one, stored
    // so in documents; only deleting a selection sets it to the whole picture.
    const RECT none {};
    CRasterImage wide(100, 50, 24, IMAGE_FORMAT_BMP);
    EXPECT_TRUE(EqualRect(&wide.Info().selectionBox, &none));
    wide.Create(100, 50, 8, IMAGE_FORMAT_BMP);
    EXPECT_TRUE(EqualRect(&wide.Info().selectionBox, &none));
    wide.SelectionDelete();
    const RECT& box = wide.Info().selectionBox;
    // The box is stored with left at the width and right at 0, so right - left is -100 and can't
    // be used as a width.
    EXPECT_EQ(box.left, 100);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 0);
    EXPECT_EQ(box.bottom, 50);
    // With no selection, each pixel of the picture counts as inside, up to (99, 49); x = 100 is
    // already out.
    EXPECT_TRUE(wide.SelectionIsInside(99, 49));
    EXPECT_FALSE(wide.SelectionIsInside(100, 0));
}

TEST(RasterImage, CopyTransferAndGhost)
{
    CRasterImage source(5, 4, 8, IMAGE_FORMAT_PNG);
    source.SetPaletteColor(7, 1, 2, 3);
    source.SetPixelIndex(2, 2, 7);
    source.AlphaCreate();
    source.AlphaSet(50);
    source.SetJpegQuality(33);
    // With the first and third flags set, pixels and alpha come across. With all three clear, as
    // in the next copy, the palette still does, but the pixels are zero and there is no alpha
    // plane.
    CRasterImage full(source, true, false, true);
    EXPECT_EQ(full.GetPixelIndex(2, 2), 7);
    EXPECT_EQ(full.AlphaGetAt(1, 1), 50);
    EXPECT_EQ(full.GetJpegQuality(), 33);
    EXPECT_FALSE(full.IsGhost());
    CRasterImage shape(source, false, false, false);
    EXPECT_EQ(shape.GetPaletteColor(7).rgbRed, 1);
    EXPECT_EQ(shape.GetPixelIndex(2, 2), 0);
    EXPECT_EQ(shape.GetAlpha(), nullptr);

    {
        // A ghost borrows the pixels of the other picture, so it must not outlive it. The inner
        // block destroys it early, and the read after the block shows that the owner's pixels were
        // not freed with it.
        CRasterImage ghost;
        ghost.MakeGhostOf(full);
        EXPECT_TRUE(ghost.IsGhost());
        EXPECT_EQ(ghost.GetBits(), full.GetBits());
    }
    EXPECT_EQ(full.GetPixelIndex(2, 2), 7);

    // Allocated on the heap so that it can be deleted before the target is read, which shows that
    // the target holds the pixels on its own.
    auto* decoded = new CRasterImage(3, 3, 24, IMAGE_FORMAT_JPG);
    decoded->SetPixelColor(0, 0, RGBQUAD { 4, 5, 6, 0 });
    CRasterImage target;
    target.Transfer(*decoded);
    EXPECT_FALSE(decoded->IsValid());
    EXPECT_EQ(decoded->GetWidth(), 0);
    delete decoded;
    EXPECT_EQ(target.GetPixelColor(0, 0), (RGBQUAD { 4, 5, 6, 0 }));
    EXPECT_EQ(target.GetCacheWidth(), 3);
}
