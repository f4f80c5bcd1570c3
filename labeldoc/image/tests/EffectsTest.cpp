// The effects on small tables of pixels.
#include "labeldoc/image/tests/ImageTestSupport.h"

#include <gtest/gtest.h>

using namespace image_test;

namespace
{

// The same value in all three channels, so a kernel divided by its own sum leaves pixels away from
// the border unchanged.
CRasterImage uniform(int w, int h, BYTE v)
{
    CRasterImage image(w, h, 24, IMAGE_FORMAT_BMP);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixelColor(x, y, RGBQUAD { v, v, v, 0 });
    return image;
}

// Each pixel carries its own position: (2, 1) has blue 2, green 1, red 21 and alpha 121. A pixel
// that lands in the wrong place, or an alpha plane that moves differently from the colours, shows
// at once. Alpha fits a byte only while 10 * x + y stays at 155 or less.
CRasterImage numbered(int w, int h)
{
    CRasterImage image(w, h, 24, IMAGE_FORMAT_BMP);
    image.AlphaCreate();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            image.SetPixelColor(x, y, RGBQUAD { BYTE(x), BYTE(y), BYTE(10 * x + y), 0 });
            image.AlphaSetAt(x, y, BYTE(100 + 10 * x + y));
        }
    return image;
}

// The weights add up to 0, 16 and 7. The tests pass that sum as the divisor, and the embossing
// kernel also gets an offset of 127.
const int kEmboss[9] = { -1, 0, 0, 0, 0, 0, 0, 0, 1 };
const int kSoften[9] = { 1, 1, 1, 1, 8, 1, 1, 1, 1 };
const int kSharpen[9] = { -1, -1, -1, -1, 15, -1, -1, -1, -1 };

} // namespace

TEST(Effects, FlipMirrorAndRotationsMoveColoursAndAlpha)
{
    CRasterImage image = numbered(3, 2);
    std::string rgb = topDownRgb(image);
    std::string alpha = topDownAlpha(image);
    // Row 0 now holds what was row 1, so green is 1 and alpha is 100 + 0 + 1 = 101.
    ASSERT_TRUE(image.Flip());
    EXPECT_EQ(image.GetPixelColor(0, 0).rgbGreen, 1);
    EXPECT_EQ(image.AlphaGetAt(0, 0), 101);
    ASSERT_TRUE(image.Flip());
    EXPECT_EQ(topDownRgb(image), rgb);
    EXPECT_EQ(topDownAlpha(image), alpha);
    // Column 0 now holds what was column 2: blue 2, alpha 100 + 20 = 120.
    ASSERT_TRUE(image.Mirror());
    EXPECT_EQ(image.GetPixelColor(0, 0).rgbBlue, 2);
    EXPECT_EQ(image.AlphaGetAt(0, 0), 120);
    image.Mirror();

    // Rotate left of 3 x 2: 2 x 3 with (0, 0) taken from (0, 1), the top-left corner.
    ASSERT_TRUE(image.RotateLeft());
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetHeight(), 3);
    EXPECT_EQ(image.GetPixelColor(0, 0), (RGBQUAD { 0, 1, 1, 0 }));
    EXPECT_EQ(image.AlphaGetAt(0, 0), 101);
    ASSERT_TRUE(image.RotateRight());
    EXPECT_EQ(topDownRgb(image), rgb);
    EXPECT_EQ(topDownAlpha(image), alpha);

    CRasterImage target;
    // Given a target, the turned picture goes there and the source keeps its width of 3.
    ASSERT_TRUE(image.RotateRight(&target));
    EXPECT_EQ(target.GetWidth(), 2);
    EXPECT_EQ(image.GetWidth(), 3);

    // Palette pictures of 1 and 4 bits move indexes.
    CRasterImage bits(9, 2, 1, IMAGE_FORMAT_BMP);
    // Nine pixels of 1 bit need a second byte, so mirroring has to carry this one across a byte
    // boundary.
    bits.SetPixelIndex(0, 0, 1);
    bits.Mirror();
    EXPECT_EQ(bits.GetPixelIndex(8, 0), 1);
    EXPECT_EQ(bits.GetPixelIndex(0, 0), 0);
    // The bottom-right pixel (8, 0) becomes the top-right one of a 2 x 9 picture, which is (1, 8)
    // with rows counted from the bottom.
    bits.RotateLeft();
    EXPECT_EQ(bits.GetPixelIndex(1, 8), 1);
}

TEST(Effects, Negative)
{
    CRasterImage rgb = uniform(2, 2, 10);
    // The background colour is inverted along with the pixels: 255 - 10, 255 - 20 and 255 - 30.
    rgb.SetBackgroundColour(RGBQUAD { 10, 20, 30, 0 });
    ASSERT_TRUE(rgb.Negative());
    EXPECT_EQ(rgb.GetPixelColor(1, 1).rgbRed, 245);
    EXPECT_EQ(rgb.GetBackgroundColour(), (RGBQUAD { 245, 235, 225, 0 }));
    // A black-and-white picture inverts its entries, not its bits.
    CRasterImage bw(8, 1, 1, IMAGE_FORMAT_BMP);
    bw.SetPaletteColor(1, 255, 255, 255);
    bw.SetPixelIndex(3, 0, 1);
    bw.Negative();
    EXPECT_EQ(bw.GetPaletteColor(0).rgbRed, 255);
    EXPECT_EQ(bw.GetPixelIndex(3, 0), 1);
    // The identity grey ramp inverts the indexes.
    CRasterImage grey(2, 1, 8, IMAGE_FORMAT_BMP);
    for (int i = 0; i < 256; ++i)
        grey.SetPaletteColor(i, BYTE(i), BYTE(i), BYTE(i));
    // 255 - 200 = 55. The second pixel was never set, so its index 0 becomes 255.
    grey.SetPixelIndex(0, 0, 200);
    grey.Negative();
    EXPECT_EQ(grey.GetPixelIndex(0, 0), 55);
    EXPECT_EQ(grey.GetPixelIndex(1, 0), 255);
}

TEST(Effects, GrayScale)
{
    CRasterImage rgb(2, 1, 24, IMAGE_FORMAT_JPG);
    // RGBQUAD lists blue first, so this is pure red; it turns into grey 76, about 0.3 of 255.
    rgb.SetPixelColor(0, 0, RGBQUAD { 0, 0, 255, 0 });
    rgb.AlphaCreate();
    rgb.AlphaSet(9);
    rgb.SetJpegQuality(10);
    ASSERT_TRUE(rgb.GrayScale());
    EXPECT_EQ(rgb.GetBpp(), 8);
    EXPECT_EQ(rgb.GetPixelIndex(0, 0), 76);
    EXPECT_EQ(rgb.AlphaGetAt(1, 0), 9);
    // The alpha plane and the format id survive the conversion, but the quality of 10 does not.
    EXPECT_EQ(rgb.GetJpegQuality(), 75);
    EXPECT_EQ(rgb.GetFormatId(), IMAGE_FORMAT_JPG);

    CRasterImage eight(2, 1, 8, IMAGE_FORMAT_BMP);
    eight.SetPaletteColor(3, 90, 90, 90);
    eight.SetPixelIndex(0, 0, 3);
    // Entry 3 is grey 90, so both the pixel and the transparent index move from 3 to 90.
    eight.SetTransparentIndex(3);
    eight.GrayScale();
    EXPECT_EQ(eight.GetTransparentIndex(), 90);
    EXPECT_EQ(eight.GetPixelIndex(0, 0), 90);
    EXPECT_TRUE(eight.IsGrayScale());

    CRasterImage four(3, 1, 4, IMAGE_FORMAT_BMP);
    four.SetPaletteColor(2, 255, 255, 255);
    four.SetPixelIndex(1, 0, 2);
    // Unlike the 8-bit case, going from 4 to 8 bits drops the transparent index, although the
    // pixel that used it becomes 255.
    four.SetTransparentIndex(2);
    four.GrayScale();
    EXPECT_EQ(four.GetBpp(), 8);
    EXPECT_EQ(four.GetPixelIndex(1, 0), 255);
    EXPECT_EQ(four.GetTransparentIndex(), -1);
}

TEST(Effects, AdjustLight)
{
    CRasterImage image(3, 1, 24, IMAGE_FORMAT_BMP);
    image.SetPixelColor(0, 0, RGBQUAD { 250, 10, 128, 0 });
    // 250 + 20 is held at 255; the other channels just gain 20.
    image.AdjustLight(20, 100);
    EXPECT_EQ(image.GetPixelColor(0, 0), (RGBQUAD { 255, 30, 148, 0 }));
    // Each call clamps its own result, so what was cut off does not come back: blue goes 255, 235,
    // 215 and not to 230, while green goes 30, 10, 0.
    image.AdjustLight(-20, 100);
    image.AdjustLight(-20, 100);
    EXPECT_EQ(image.GetPixelColor(0, 0), (RGBQUAD { 215, 0, 108, 0 }));
    image.AdjustLight(0, 50);
    EXPECT_EQ(image.GetPixelColor(0, 0).rgbBlue, 171); // (215 - 128) * 0.5 + 128
    CRasterImage palette(1, 1, 8, IMAGE_FORMAT_BMP);
    palette.SetPaletteColor(0, 100, 100, 100, 7);
    // A palette picture is adjusted through its entries, and the fourth byte of the entry, 7 here,
    // has to stay.
    palette.AdjustLight(20, 100);
    EXPECT_EQ(palette.GetPaletteColor(0), (RGBQUAD { 120, 120, 120, 7 }));
}

TEST(Effects, ConvolutionKernels)
{
    CRasterImage soft = uniform(5, 5, 100);
    ASSERT_TRUE(soft.Convolve(kSoften, 3, 16, 0));
    EXPECT_EQ(soft.GetPixelColor(2, 2).rgbRed, 100);
    // At the border the outside counts as black, the transparent colour.
    EXPECT_EQ(soft.GetPixelColor(0, 0).rgbRed, (100 * 8 + 3 * 100) / 16);
    EXPECT_GT(soft.Info().progress, 0);

    CRasterImage emboss = uniform(5, 5, 60);
    // The weights cancel on an even area, -60 + 60 = 0, which leaves just the offset of 127. A
    // divisor of 0 is accepted for such a kernel.
    emboss.Convolve(kEmboss, 3, 0, 127);
    EXPECT_EQ(emboss.GetPixelColor(2, 2), (RGBQUAD { 127, 127, 127, 0 }));

    CRasterImage sharp = uniform(3, 3, 50);
    sharp.SetPixelColor(1, 1, RGBQUAD { 100, 100, 100, 0 });
    // (15 * 100 - 8 * 50) / 7 = 1100 / 7, cut to 157.
    sharp.Convolve(kSharpen, 3, 7, 0);
    EXPECT_EQ(sharp.GetPixelColor(1, 1).rgbGreen, 157);

    // A cancelled run stops at once and keeps the rows it did not reach.
    CRasterImage cancelled = uniform(4, 4, 100);
    // Set before the run starts, so no row is changed; the call still reports success. A null
    // kernel, by contrast, is a failure.
    cancelled.Info().cancel = 1;
    EXPECT_TRUE(cancelled.Convolve(kSharpen, 3, 7, 0));
    EXPECT_EQ(topDownRgb(cancelled), topDownRgb(uniform(4, 4, 100)));
    EXPECT_FALSE(cancelled.Convolve(nullptr, 3, 1, 0));
}

TEST(Effects, ErodeAndDilateLookLeftAndDown)
{
    CRasterImage image = uniform(4, 4, 100);
    // The channels lie above, below and level with the surrounding 100, so the one pixel serves
    // both tests: dilating spreads the blue 200 and eroding spreads the green 10.
    image.SetPixelColor(1, 1, RGBQUAD { 200, 10, 100, 0 });
    // A copy, because both effects change the picture in place and each must start from the same
    // pixels.
    CRasterImage dilated(image, true, true, true);
    ASSERT_TRUE(dilated.Dilate(2));
    // The 2 x 2 window of (x, y) is x - 1..x and y - 1..y.
    EXPECT_EQ(dilated.GetPixelColor(2, 2).rgbBlue, 200);
    // The window of (0, 0) reaches outside, but black never wins a maximum; in the erosion below
    // it does win the minimum.
    EXPECT_EQ(dilated.GetPixelColor(0, 0).rgbBlue, 100);
    EXPECT_EQ(dilated.GetPixelColor(3, 3).rgbBlue, 100);
    ASSERT_TRUE(image.Erode(2));
    EXPECT_EQ(image.GetPixelColor(2, 2).rgbGreen, 10);
    EXPECT_EQ(image.GetPixelColor(3, 3).rgbGreen, 100);
    EXPECT_EQ(image.GetPixelColor(0, 3).rgbGreen, 0); // the outside is black
}
