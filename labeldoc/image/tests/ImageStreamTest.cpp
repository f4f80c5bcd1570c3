// Memory and file streams.
#include "labeldoc/image/ImageFileStream.h"
#include "labeldoc/image/ImageMemStream.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

TEST(ImageMemStream, GrowsInSteps)
{
    CImageMemStream stream;
    std::vector<unsigned char> data(5000, 7);
    EXPECT_EQ(stream.Write(data.data(), 1, 1), 1u);
    // One byte already reserves 4096, and the 5001 bytes after the next write need 8192.
    EXPECT_EQ(stream.GetCapacity(), 4096);
    EXPECT_EQ(stream.Write(data.data(), 1, 5000), 5000u);
    EXPECT_EQ(stream.GetCapacity(), 8192);
    EXPECT_EQ(stream.Size(), 5001);
    EXPECT_EQ(stream.Write(nullptr, 1, 3), 0u);
    EXPECT_EQ(stream.Write(data.data(), 0, 3), 0u);
}

TEST(ImageMemStream, SeekingBeyondTheEnd)
{
    unsigned char bytes[20] = {};
    CImageMemStream stream(bytes, 20);
    // The second argument works as in fseek: 0 from the start, 1 from the position, 2 from the
    // end, so this gives 20 + 10 = 30.
    EXPECT_TRUE(stream.Seek(10, 2));
    EXPECT_EQ(stream.Tell(), 30);
    EXPECT_TRUE(stream.Eof());
    EXPECT_NE(stream.Error(), 0);
    unsigned char out[4];
    EXPECT_EQ(stream.Read(out, 1, 4), 0u);
    EXPECT_EQ(stream.GetC(), -1);
    // From 30 this would lead to -1. A refused seek, like the one with the unknown origin 3,
    // leaves the position alone.
    EXPECT_FALSE(stream.Seek(-31, 1));
    EXPECT_FALSE(stream.Seek(0, 3));
    EXPECT_EQ(stream.Tell(), 30);
    // Writing there fills the gap with zeros, into a buffer of the stream's own.
    EXPECT_EQ(stream.Write("ab", 1, 2), 2u);
    EXPECT_EQ(stream.Size(), 32);
    EXPECT_NE(stream.GetBuffer(), bytes);
    for (int i = 20; i < 30; ++i)
        EXPECT_EQ(stream.GetBuffer()[i], 0) << i;
    EXPECT_EQ(stream.GetBuffer()[31], 'b');
}

TEST(ImageMemStream, ReadCountsWholeItems)
{
    unsigned char bytes[30];
    for (int i = 0; i < 30; ++i)
        bytes[i] = (unsigned char)i;
    CImageMemStream stream(bytes, 30);
    ASSERT_TRUE(stream.Seek(20, 0));
    unsigned char out[12] = {};
    // Ten bytes remain, which is two whole items of 4. The two bytes left over are copied as well
    // and the position moves to the end, but they do not count.
    EXPECT_EQ(stream.Read(out, 4, 3), 2u);
    EXPECT_EQ(stream.Tell(), 30);
    EXPECT_EQ(out[9], 29);
}

TEST(ImageMemStream, PositionsStayWithin31Bits)
{
    CImageMemStream stream;
    EXPECT_TRUE(stream.Seek(INT32_MAX, 0));
    EXPECT_FALSE(stream.Seek(1, 1));
    // This needs a long wider than 32 bits, otherwise the sum itself would overflow.
    EXPECT_FALSE(stream.Seek(long(INT32_MAX) + 1, 0));
    EXPECT_FALSE(stream.Seek(LONG_MAX, 0));
    EXPECT_FALSE(stream.PutC('x'));
    EXPECT_EQ(stream.Write("x", 1, 1), 0u);
    EXPECT_EQ(stream.Size(), 0);
    EXPECT_TRUE(stream.Seek(INT32_MAX - 2, 0));
    // Two of the four bytes would still fit below the limit, but the write is refused as a whole.
    EXPECT_EQ(stream.Write("abcd", 1, 4), 0u);
}

TEST(ImageFileStream, WrapsACallersFile)
{
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    {
        // The inner scope destroys the stream before the file is used again, so the destructor is
        // tested along with Close.
        CImageFileStream stream(file);
        EXPECT_TRUE(stream.PutC('A'));
        EXPECT_EQ(stream.Write("BCD", 1, 3), 3u);
        EXPECT_EQ(stream.Size(), 4);
        EXPECT_EQ(stream.Tell(), 4);
        // C requires a reposition between writing and reading the same file, so the seek must come
        // before GetC.
        EXPECT_TRUE(stream.Seek(1, 0));
        EXPECT_EQ(stream.GetC(), 'B');
        EXPECT_TRUE(stream.Flush());
        EXPECT_EQ(stream.Error(), 0);
        EXPECT_TRUE(stream.Close());
    }
    // The stream did not close the caller's file.
    EXPECT_EQ(fseek(file, 0, SEEK_SET), 0);
    EXPECT_EQ(fgetc(file), 'A');
    fclose(file);
    CImageFileStream none(nullptr);
    EXPECT_EQ(none.Size(), -1);
    EXPECT_TRUE(none.Eof());
    EXPECT_EQ(none.Error(), -1);
    EXPECT_EQ(none.GetC(), -1);
}
