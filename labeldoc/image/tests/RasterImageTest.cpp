// The picture class: creation, attributes, palette, pixels, alpha plane, selection, copies.
#include "labeldoc/image/RasterImage.h"
#include "labeldoc/image/ImageLimits.h"

#include <gtest/gtest.h>

TEST(RasterImage, CreateRoundsTheBitCountAndZeroesEverything)
{
    CRasterImage image;
    ASSERT_NE(image.Create(10, 5, 3, IMAGE_FORMAT_BMP), nullptr);
    EXPECT_EQ(image.GetBpp(), 4);
    EXPECT_EQ(image.GetNumColors(), 16);
    EXPECT_EQ(image.GetRowStride(), 8);
    EXPECT_EQ(image.Header().biSizeImage, 40u);
    EXPECT_EQ(image.GetColourType(), IMAGE_COLOUR_PALETTE);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(image.GetPaletteColor(i), (RGBQUAD { 0, 0, 0, 0 }));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(image.GetBits()[i], 0);
    ASSERT_NE(image.Create(10, 5, 16, IMAGE_FORMAT_BMP), nullptr);
    EXPECT_EQ(image.GetBpp(), 24);
    EXPECT_EQ(image.GetRowStride(), 32);
    EXPECT_EQ(image.GetNumColors(), 0);
    EXPECT_EQ(image.GetColourType(), IMAGE_COLOUR_RGB);
}
