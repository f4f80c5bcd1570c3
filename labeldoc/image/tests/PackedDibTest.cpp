// Pictures from packed DIBs (the clipboard's blocks) and from bitmap handles.
#include "labeldoc/image/tests/ImageTestSupport.h"
#include "platform/win/GlobalMemory.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace image_test;

namespace
{

// Packs small bitmaps by hand and checks what CRasterImage makes of them. The helper here writes a
// 40-byte header and appends the caller's tail as it stands, so the tail must already hold masks,
// palette and rows in that order, with rows padded to four bytes. The tests pass such a block by
// pointer and size, through a global memory handle, or turn it into a GDI bitmap first. Expected
// colours are RGBQUADs, which list blue, green, red, and y = 0 is the bottom row.
std::vector<BYTE> dib(
    int w, int h, int bits, DWORD compression, const std::vector<BYTE>& tail, LONG ppm = 2835, DWORD used = 0)
{
    BITMAPINFOHEADER header {};
    header.biSize = 40;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = WORD(bits);
    header.biCompression = compression;
    header.biXPelsPerMeter = ppm;
    header.biYPelsPerMeter = ppm;
    header.biClrUsed = used;
    std::vector<BYTE> out(reinterpret_cast<BYTE*>(&header), reinterpret_cast<BYTE*>(&header) + 40);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// Low byte first, as the DIB format stores its words: 0xF800 becomes 00 F8 00 00.
void le32(std::vector<BYTE>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(v >> (8 * i)));
}

// The caller owns the returned handle and has to free it. Movable memory has no fixed address,
// hence the lock around the copy.
HGLOBAL global(const std::vector<BYTE>& bytes)
{
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes.size());
    memcpy(GlobalLock(mem), bytes.data(), bytes.size());
    GlobalUnlock(mem);
    return mem;
}

// Decodes a one-pixel picture and returns its colour. The tail is 16 bytes: three masks of 4, the
// pixel's 2, and 2 of padding that fill the row to four bytes. The check is an EXPECT because
// gtest's ASSERT macros can't be used in a function that returns a value.
RGBQUAD fromBitfields(uint32_t r, uint32_t g, uint32_t b, uint16_t pixel)
{
    std::vector<BYTE> tail;
    le32(tail, r);
    le32(tail, g);
    le32(tail, b);
    tail.push_back(BYTE(pixel));
    tail.push_back(BYTE(pixel >> 8));
    tail.push_back(0);
    tail.push_back(0);
    CRasterImage image;
    EXPECT_TRUE(image.CreateFromPackedDib(dib(1, 1, 16, BI_BITFIELDS, tail).data(), 40 + 16));
    return image.GetPixelColor(0, 0);
}

} // namespace

TEST(PackedDib, SixteenBitBitfields)
{
    // Channels reach the full range: 5-6-5 and 5-5-5 white are white.
    EXPECT_EQ(fromBitfields(0xF800, 0x07E0, 0x001F, 0xFFFF), (RGBQUAD { 255, 255, 255, 0 }));
    // A plain shift of five bits would give 31 * 8 = 248, so this expects scaling to 255.
    EXPECT_EQ(fromBitfields(0x7C00, 0x03E0, 0x001F, 0x7FFF), (RGBQUAD { 255, 255, 255, 0 }));
    // Only the red mask's bits are set, and red is the third member of RGBQUAD.
    EXPECT_EQ(fromBitfields(0xF800, 0x07E0, 0x001F, 0xF800), (RGBQUAD { 0, 0, 255, 0 }));
    // Masks beyond the pixel's 16 bits, or none, never shift past the word.
    EXPECT_EQ(fromBitfields(0xFFFF0000, 0, 0, 0xFFFF), (RGBQUAD { 0, 0, 0, 0 }));
    EXPECT_EQ(fromBitfields(0, 0, 0, 0xFFFF), (RGBQUAD { 0, 0, 0, 0 }));
}

TEST(PackedDib, ThirtyTwoBitsEqualTheSamePixelsWithMasks)
{
    // The fourth byte, 99, is filler that must appear in neither picture. The largest value, 30 *
    // 5 = 150, still fits a byte.
    std::vector<BYTE> pixels;
    for (int i = 0; i < 6; ++i)
        for (BYTE v : { BYTE(10 * i), BYTE(20 * i), BYTE(30 * i), BYTE(99) })
            pixels.push_back(v);
    CRasterImage plain;
    std::vector<BYTE> a = dib(3, 2, 32, BI_RGB, pixels);
    ASSERT_TRUE(plain.CreateFromPackedDib(a.data(), a.size()));
    std::vector<BYTE> masked;
    // Masks go red, green, blue. Read as a little-endian word, a pixel's third byte is its red, so
    // these masks describe the same layout that BI_RGB implies.
    le32(masked, 0xFF0000);
    le32(masked, 0xFF00);
    le32(masked, 0xFF);
    masked.insert(masked.end(), pixels.begin(), pixels.end());
    CRasterImage withMasks;
    std::vector<BYTE> b = dib(3, 2, 32, BI_BITFIELDS, masked);
    ASSERT_TRUE(withMasks.CreateFromPackedDib(b.data(), b.size()));
    EXPECT_EQ(topDownRgb(plain), topDownRgb(withMasks));
    EXPECT_EQ(plain.GetBpp(), 24);
    // Stored rows run bottom-up, so (2, 1) is pixel 3 + 2 = 5: blue 50, green 100, red 150.
    EXPECT_EQ(plain.GetPixelColor(2, 1), (RGBQUAD { 50, 100, 150, 0 }));
}

TEST(PackedDib, ClipboardBlocksWithinTheirSize)
{
    // 3780 pixels per metre: 96 DPI.
    std::vector<BYTE> tail(8 + 4, 0);
    // Two palette entries of four bytes, black then white, and a row at offset 8. The top bit of
    // 0x80 is the leftmost pixel, so x = 0 has index 1 and x = 1 has index 0.
    tail[0] = 0;
    tail[4] = 255;
    tail[5] = 255;
    tail[6] = 255;
    tail[8] = 0x80;
    HGLOBAL mem = global(dib(3, 1, 1, BI_RGB, tail, 3780));
    CRasterImage image;
    ASSERT_TRUE(image.CreateFromDIBHandle(mem));
    EXPECT_EQ(image.GetXDpi(), 96);
    EXPECT_EQ(image.GetPixelIndex(0, 0), 1);
    EXPECT_EQ(image.GetPixelIndex(1, 0), 0);
    // The picture was read from the block without taking it over, so the handle is still the
    // test's to free.
    GlobalFree(mem);

    // Blocks that end early, a short palette, top-down rows, and unknown forms.
    std::vector<BYTE> shortPalette = { 0, 0, 255, 0, 0, 255, 0, 0, 1, 0, 0, 0 };
    CRasterImage fewColours;
    // With two colours declared, the pixels start 8 bytes after the header; a full 256-entry
    // palette would put them 1024 bytes in. Index 1 is green, index 0 red.
    std::vector<BYTE> d = dib(2, 1, 8, BI_RGB, shortPalette, 2835, 2);
    ASSERT_TRUE(fewColours.CreateFromPackedDib(d.data(), d.size()));
    EXPECT_EQ(fewColours.GetPixelColor(0, 0), (RGBQUAD { 0, 255, 0, 0 }));
    EXPECT_EQ(fewColours.GetPixelColor(1, 0), (RGBQUAD { 0, 0, 255, 0 }));

    std::vector<BYTE> rows = { 1, 2, 3, 0, 4, 5, 6, 0 };
    CRasterImage topDown;
    // A negative height puts the top row first, so 1, 2, 3 lands at y = 1.
    d = dib(1, -2, 24, BI_RGB, rows);
    ASSERT_TRUE(topDown.CreateFromPackedDib(d.data(), d.size()));
    EXPECT_EQ(topDown.GetPixelColor(0, 1), (RGBQUAD { 1, 2, 3, 0 }));
    EXPECT_EQ(topDown.GetPixelColor(0, 0), (RGBQUAD { 4, 5, 6, 0 }));

    CRasterImage refused;
    d = dib(4, 4, 8, BI_RLE8, {});
    EXPECT_FALSE(refused.CreateFromPackedDib(d.data(), d.size()));
    // INT32_MIN has no positive counterpart in 32 bits, so it can't be treated as a top-down
    // height.
    d = dib(4, INT32_MIN, 24, BI_RGB, {});
    EXPECT_FALSE(refused.CreateFromPackedDib(d.data(), d.size()));
    // The three masks need 12 bytes and only 3 follow the header.
    d = dib(4, 4, 16, BI_BITFIELDS, { 1, 2, 3 });
    EXPECT_FALSE(refused.CreateFromPackedDib(d.data(), d.size()));
    EXPECT_FALSE(refused.CreateFromPackedDib(d.data(), 39));
    // A block that ends within its pixels is accepted: the three bytes present fill the first
    // pixel and the rest stays black.
    d = dib(100, 100, 24, BI_RGB, { 9, 9, 9 });
    ASSERT_TRUE(refused.CreateFromPackedDib(d.data(), d.size()));
    EXPECT_EQ(refused.GetPixelColor(0, 0), (RGBQUAD { 9, 9, 9, 0 }));
    EXPECT_EQ(refused.GetPixelColor(1, 0), (RGBQUAD { 0, 0, 0, 0 }));
}

TEST(PackedDib, FromABitmapHandle)
{
    std::vector<BYTE> rows = { 1, 2, 3, 4, 5, 6, 0, 0 };
    std::vector<BYTE> d = dib(2, 1, 24, BI_RGB, rows);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(
        nullptr, reinterpret_cast<BITMAPINFO*>(d.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    // The section's memory belongs to the bitmap and goes with DeleteObject, so the picture is
    // built and checked before that.
    memcpy(bits, rows.data(), rows.size());
    CRasterImage image;
    ASSERT_TRUE(image.CreateFromHBITMAP(bitmap));
    EXPECT_EQ(image.GetPixelColor(1, 0), (RGBQUAD { 4, 5, 6, 0 }));
    EXPECT_EQ(image.GetFormatId(), IMAGE_FORMAT_BMP);
    DeleteObject(bitmap);
    // A null handle fails and also drops the picture decoded before.
    EXPECT_FALSE(image.CreateFromHBITMAP(nullptr));
    EXPECT_FALSE(image.IsValid());
}
