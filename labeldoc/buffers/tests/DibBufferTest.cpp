// The plain 24-bit DIB buffer: creation, size, fills in top-down coordinates.
#include "labeldoc/buffers/DibBuffer.h"

#include <gtest/gtest.h>

// Five pixels take 15 bytes, padded to 16. The loop reads the padding byte too, because Create
// whitens whole rows and not just their pixels.
TEST(DibBuffer, NewBufferIsWhiteWithPaddedRows)
{
    CDibBuffer buffer;
    EXPECT_EQ(buffer.m_bitmap, nullptr);
    EXPECT_EQ(buffer.m_width, 0);
    ASSERT_TRUE(buffer.Create(5, 1));
    EXPECT_EQ(buffer.Stride(), 16);
    EXPECT_EQ(buffer.m_info.bmiHeader.biSizeImage, 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(buffer.m_bits[i], 0xFF);
    EXPECT_TRUE(buffer.Delete());
    EXPECT_EQ(buffer.m_bitmap, nullptr);
    EXPECT_EQ(buffer.m_height, 0);
}

TEST(DibBuffer, RefusedSizesLeaveAnEmptyBuffer)
{
    CDibBuffer buffer;
    EXPECT_FALSE(buffer.Create(0, 10));
    EXPECT_FALSE(buffer.Create(-3, 10));
    // Each row would take 300000 bytes, so the total of 30000000000 passes INT32_MAX and Create
    // refuses it before asking for a section.
    EXPECT_FALSE(buffer.Create(100000, 100000));
    EXPECT_EQ(buffer.m_width, 0);
    EXPECT_EQ(buffer.m_bits, nullptr);
}

TEST(DibBuffer, FillRectClipsToTheBufferAndCountsRowsFromTheTop)
{
    CDibBuffer buffer;
    ASSERT_TRUE(buffer.Create(100, 40));
    // Clipping leaves columns and rows 0 to 9 of this one.
    buffer.FillRect(-10, -10, 20, 20, 1, 2, 3);
    // Starts beyond the last column, 99, so it must draw nothing.
    buffer.FillRect(200, 0, 5, 5, 9, 9, 9);
    // Only columns 95 to 99 and rows 38 and 39 lie inside the buffer.
    buffer.FillRect(95, 38, 50, 50, 4, 5, 6);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) {
            const BYTE* p = buffer.TopRow(y) + 3 * x;
            if (x < 10 && y < 10)
                EXPECT_TRUE(p[0] == 3 && p[1] == 2 && p[2] == 1) << x << "," << y;
            else if (x >= 95 && y >= 38)
                EXPECT_TRUE(p[0] == 6 && p[1] == 5 && p[2] == 4) << x << "," << y;
            else
                EXPECT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255) << x << "," << y;
        }
    // Top-down row 0 is the last row in memory.
    EXPECT_EQ(buffer.TopRow(0), buffer.m_bits + 39 * buffer.Stride());
}
