// The dispatcher: format ids, codec failures, loading and saving files.
#include "labeldoc/image/ImageCodec.h"
#include "labeldoc/image/tests/ImageTestSupport.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

using namespace image_test;

// Every id goes through a decode and an encode, and both must fail with the same message.
TEST(CodecDispatch, FormatsWithoutCodecFailAndLeaveThePicture)
{
    for (int id : { -1, 10, 12 }) {
        CRasterImage image(2, 2, 24, IMAGE_FORMAT_BMP);
        image.SetPixelColor(0, 0, RGBQUAD { 9, 8, 7, 0 });
        EXPECT_FALSE(decodeBytes(image, "whatever", id)) << id;
        EXPECT_STREQ(image.GetLastError(), "Unsupported operation for this format");
        EXPECT_EQ(image.GetPixelColor(0, 0), (RGBQUAD { 9, 8, 7, 0 }));
        // Cleared so that the check after the encode cannot pass on the message the decode left
        // behind.
        image.SetLastError("");
        EXPECT_TRUE(encodeBytes(image, id).empty());
        EXPECT_STREQ(image.GetLastError(), "Unsupported operation for this format");
    }
    // An id below IMAGE_FORMAT_COUNT that finds no codec fails here, which covers ids added later.
    for (int id = 0; id < IMAGE_FORMAT_COUNT; ++id)
        EXPECT_NE(FindImageCodec(id), nullptr) << id;
}

TEST(CodecDispatch, EncodeIntoMemoryWantsAnEmptyBufferPointer)
{
    CRasterImage image(4, 4, 24, IMAGE_FORMAT_BMP);
    BYTE dummy = 0;
    // A pointer that is not null must be refused, and the size must keep its -1.
    BYTE* buffer = &dummy;
    long size = -1;
    EXPECT_FALSE(image.Encode(&buffer, &size, IMAGE_FORMAT_PNG));
    EXPECT_EQ(size, -1);
    buffer = nullptr;
    ASSERT_TRUE(image.Encode(&buffer, &size, IMAGE_FORMAT_PNG));
    // A PNG signature alone takes 8 bytes, so a real file is longer. The buffer belongs to the
    // caller, who releases it with free.
    EXPECT_GT(size, 8);
    EXPECT_EQ(memcmp(buffer, "\x89PNG", 4), 0);
    free(buffer);
}

TEST(CodecDispatch, LoadAndSaveFiles)
{
    testing_support::TempDir dir;
    CRasterImage image(5, 3, 24, IMAGE_FORMAT_BMP);
    image.SetPixelColor(4, 2, RGBQUAD { 1, 2, 3, 0 });
    std::string path = dir.file("a.png");
    ASSERT_TRUE(image.Save(path.c_str(), IMAGE_FORMAT_PNG));
    CRasterImage back;
    ASSERT_TRUE(back.Load(path.c_str(), IMAGE_FORMAT_PNG));
    EXPECT_EQ(topDownRgb(back), topDownRgb(image));
    EXPECT_EQ(back.GetFormatId(), IMAGE_FORMAT_PNG);

    // Files that cannot be opened leave the last error alone.
    back.SetLastError("before");
    EXPECT_FALSE(back.Load(dir.file("missing.png").c_str(), IMAGE_FORMAT_PNG));
    EXPECT_FALSE(back.Save(dir.file("no/such/folder/x.png").c_str(), IMAGE_FORMAT_PNG));
    EXPECT_STREQ(back.GetLastError(), "before");

    // A failed save leaves the good file and no partial one.
    CRasterImage palette(4, 4, 1, IMAGE_FORMAT_BMP);
    palette.SetPaletteColor(1, 255, 0, 0);
    // The path already holds the good PNG from above. Loading it again shows its contents
    // survived, and the count of one directory entry shows that no second file stayed beside it.
    EXPECT_FALSE(palette.Save(path.c_str(), IMAGE_FORMAT_JPG));
    EXPECT_TRUE(back.Load(path.c_str(), IMAGE_FORMAT_PNG));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}
