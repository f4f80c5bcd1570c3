// DIB sections, DIB transfers, compatible bitmaps and bitmaps from BMP bytes.
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/tests/GdiTestUtil.h"
#include "testing/TempDir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using gdi_test::Canvas;

namespace
{

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

BITMAPINFO info24(int w, int h)
{
    BITMAPINFO bmi {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 24;
    bmi.bmiHeader.biCompression = BI_RGB;
    return bmi;
}

std::string fixture(const char* name)
{
    return testing_support::TempDir::read(
        testing_support::sourcePath(std::string("platform/mfc/gdi/tests/fixtures/") + name));
}

} // namespace

TEST(DibSection, BottomUpRowsWithFourByteStride)
{
    BITMAPINFO bmi = info24(5, 2);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(dib);
    ASSERT_TRUE(bits);
    DIBSECTION ds {};
    ASSERT_EQ(GetObject(dib, sizeof(ds), &ds), int(sizeof(ds)));
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 16); // 15 bytes of pixels, padded
    EXPECT_EQ(ds.dsBmih.biSizeImage, 32u);
    EXPECT_EQ(ds.dsBm.bmBits, bits);

    // Drawing reaches the bits: the top row is the last row in memory.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    RECT top { 0, 0, 5, 1 };
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &top, red);
    const uint8_t* p = static_cast<const uint8_t*>(bits);
    EXPECT_EQ(p[16 + 0], 0); // blue
    EXPECT_EQ(p[16 + 2], 255); // red
    EXPECT_EQ(p[0 + 2], 0); // bottom row untouched (black)

    // Writing the bits reaches drawing: the first row in memory is the bottom one.
    uint8_t* w = static_cast<uint8_t*>(bits);
    w[3 * 4 + 0] = 10;
    w[3 * 4 + 1] = 20;
    w[3 * 4 + 2] = 30;
    EXPECT_EQ(GetPixel(dc, 4, 1), RGB(30, 20, 10));
    Canvas copy(5, 2);
    BitBlt(copy.dc(), 0, 0, 5, 2, dc, 0, 0, SRCCOPY);
    EXPECT_EQ(copy.at(4, 1), RGB(30, 20, 10));
    EXPECT_EQ(copy.at(0, 0), RGB(255, 0, 0));

    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(red);
    DeleteObject(dib);
}

TEST(DibSection, FillsLeaveTheBitsTheyDoNotCoverAsWritten)
{
    // Bits written by hand, then fills that reach only part of them: clipped, and a hatch
    // without its background.
    BITMAPINFO bmi = info24(8, 4);
    bmi.bmiHeader.biHeight = -4; // top-down
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(dib && bits);
    auto* w = static_cast<uint8_t*>(bits);
    std::memset(w, 0x40, 4 * 24);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH hatch = CreateHatchBrush(HS_VERTICAL, RGB(0, 0, 255));
    const RECT all { 0, 0, 8, 4 };

    IntersectClipRect(dc, 0, 0, 4, 4);
    FillRect(dc, &all, red);
    SelectClipRgn(dc, nullptr);
    EXPECT_EQ(GetPixel(dc, 3, 2), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 4, 2), RGB(0x40, 0x40, 0x40));

    w[3 * 7 + 2] = 0x99; // (7, 0) by hand
    SetBkMode(dc, TRANSPARENT);
    FillRect(dc, &all, hatch);
    int blue = 0, kept = 0;
    for (int x = 4; x < 8; ++x) {
        const COLORREF c = GetPixel(dc, x, 1);
        blue += c == RGB(0, 0, 255);
        kept += c == RGB(0x40, 0x40, 0x40);
    }
    EXPECT_GT(blue, 0);
    EXPECT_GT(kept, 0);
    EXPECT_EQ(blue + kept, 4);
    EXPECT_TRUE(GetPixel(dc, 7, 0) == RGB(0x40, 0x40, 0x99) || GetPixel(dc, 7, 0) == RGB(0, 0, 255));

    // A solid fill of a part: the bits around it stay as written.
    w[3 * 8 + 0] = 0x11; // (0, 1) by hand
    const RECT part { 2, 1, 6, 3 };
    FillRect(dc, &part, red);
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 0, 0x11)); // red from the clipped fill
    EXPECT_EQ(GetPixel(dc, 2, 1), RGB(255, 0, 0));
    EXPECT_EQ(w[3 * (8 * 2 + 5) + 2], 255);
    EXPECT_NE(w[3 * (8 * 3 + 5) + 2], 255); // below the part

    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(red);
    DeleteObject(hatch);
    DeleteObject(dib);
}

TEST(DibSection, ThirtyTwoBitPixelsKeepAZeroTopByte)
{
    BITMAPINFO bmi = info24(2, 2);
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biHeight = -2; // top-down
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    SetPixel(dc, 1, 0, RGB(1, 2, 3));
    uint32_t px;
    std::memcpy(&px, static_cast<uint8_t*>(bits) + 4, 4);
    EXPECT_EQ(px, 0x00010203u);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
}

TEST(DibTransfer, SetDIBitsToDeviceAndStretchDIBitsKeepThePictureUpright)
{
    // 2 x 2 bottom-up: memory row 0 is the bottom (blue, white), row 1 the top (red, green).
    uint8_t bits[2][8] = { { 255, 0, 0, 255, 255, 255, 0, 0 }, { 0, 0, 255, 0, 255, 0, 0, 0 } };
    BITMAPINFO bmi = info24(2, 2);
    Canvas canvas(6, 6);
    SetDIBitsToDevice(canvas.dc(), 1, 1, 2, 2, 0, 0, 0, 2, bits, &bmi, DIB_RGB_COLORS);
    EXPECT_EQ(canvas.at(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(canvas.at(2, 1), RGB(0, 255, 0));
    EXPECT_EQ(canvas.at(1, 2), RGB(0, 0, 255));
    EXPECT_EQ(canvas.at(2, 2), kWhite);
    EXPECT_EQ(canvas.at(0, 0), kWhite);

    Canvas big(6, 6);
    StretchDIBits(big.dc(), 0, 0, 4, 4, 0, 0, 2, 2, bits, &bmi, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(big.at(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(big.at(3, 1), RGB(0, 255, 0));
    EXPECT_EQ(big.at(1, 3), RGB(0, 0, 255));
    EXPECT_EQ(big.at(4, 4), kWhite);

    // Only the bottom scan line handed over.
    Canvas band(4, 4);
    SetDIBitsToDevice(band.dc(), 0, 0, 2, 2, 0, 0, 0, 1, bits[0], &bmi, DIB_RGB_COLORS);
    EXPECT_EQ(band.at(0, 1), RGB(0, 0, 255));
    EXPECT_EQ(band.at(0, 0), kWhite);
}

// StretchDIBits reads only the source rectangle: a part of the DIB lands upright, a
// negative source width mirrors it, and columns beyond the DIB draw nothing.
TEST(DibTransfer, StretchDIBitsTakesThePartItIsGiven)
{
    // 3 x 3 bottom-up, pixel (x, y from the top) = RGB(10 x + 1, 10 y + 1, 0).
    uint8_t bits[3][12] {};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            uint8_t* p = bits[2 - y] + 3 * x;
            p[2] = uint8_t(10 * x + 1);
            p[1] = uint8_t(10 * y + 1);
        }
    auto pixel = [](int x, int y) { return RGB(10 * x + 1, 10 * y + 1, 0); };
    BITMAPINFO bmi = info24(3, 3);
    Canvas canvas(8, 3);
    // Columns 1..2 of the top two rows (ySrc counts from the bottom).
    EXPECT_EQ(StretchDIBits(canvas.dc(), 0, 0, 2, 2, 1, 1, 2, 2, bits, &bmi, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(canvas.at(0, 0), pixel(1, 0));
    EXPECT_EQ(canvas.at(1, 1), pixel(2, 1));
    EXPECT_EQ(canvas.at(0, 2), kWhite);
    // The same columns mirrored.
    StretchDIBits(canvas.dc(), 3, 0, 2, 2, 2, 1, -2, 2, bits, &bmi, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(canvas.at(3, 0), pixel(2, 0));
    EXPECT_EQ(canvas.at(4, 1), pixel(1, 1));
    // Two columns from the last: the one beyond the DIB leaves the canvas as it was.
    StretchDIBits(canvas.dc(), 6, 0, 2, 3, 2, 0, 2, 3, bits, &bmi, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(canvas.at(6, 2), pixel(2, 2));
    EXPECT_EQ(canvas.at(7, 0), kWhite);
    // Wholly beyond it: nothing, and no failure.
    EXPECT_EQ(StretchDIBits(canvas.dc(), 0, 2, 2, 1, 5, 0, 2, 1, bits, &bmi, DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(canvas.at(0, 2), kWhite);
}

TEST(DibTransfer, GetDIBitsReadsRowsInTheAskedOrder)
{
    Canvas canvas(3, 2);
    SetPixel(canvas.dc(), 0, 0, RGB(9, 8, 7));
    BITMAPINFO bmi {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    ASSERT_TRUE(GetDIBits(canvas.dc(), canvas.bitmap(), 0, 2, nullptr, &bmi, DIB_RGB_COLORS));
    EXPECT_EQ(bmi.bmiHeader.biWidth, 3);
    EXPECT_EQ(bmi.bmiHeader.biBitCount, 32);
    bmi = info24(3, 2);
    std::vector<uint8_t> bits(2 * 12);
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN)); // the bitmap stays selected
    EXPECT_EQ(GetDIBits(canvas.dc(), canvas.bitmap(), 0, 2, bits.data(), &bmi, DIB_RGB_COLORS), 2);
    // Bottom-up: the top-left pixel is in the second row.
    EXPECT_EQ(bits[12 + 0], 7);
    EXPECT_EQ(bits[12 + 2], 9);
    EXPECT_EQ(bits[0], 255);
}

TEST(Bitmaps, CompatibleBitmapsFollowTheDc)
{
    HDC mem = CreateCompatibleDC(nullptr);
    BITMAP bm {};
    // A new memory DC holds a 1 x 1 monochrome bitmap, so its compatible bitmaps are
    // monochrome; a screen DC makes colour ones.
    HBITMAP fromMem = CreateCompatibleBitmap(mem, 8, 8);
    GetObject(fromMem, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    HDC screen = GetDC(nullptr);
    HBITMAP fromScreen = CreateCompatibleBitmap(screen, 8, 8);
    GetObject(fromScreen, sizeof(bm), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmWidth, 8);
    ReleaseDC(nullptr, screen);
    // A bitmap lives in one memory DC at a time.
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_TRUE(SelectObject(mem, fromScreen));
    EXPECT_EQ(SelectObject(other, fromScreen), nullptr);
    DeleteDC(mem);
    EXPECT_TRUE(SelectObject(other, fromScreen));
    DeleteDC(other);
    DeleteObject(fromMem);
    DeleteObject(fromScreen);
}

TEST(Bitmaps, DdbBitsRoundTrip)
{
    const WORD rows[2] = { 0x00A0, 0x0050 }; // 1010 / 0101 in the high bits of each byte
    HBITMAP mono = CreateBitmap(4, 2, 1, 1, rows);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, mono);
    EXPECT_EQ(GetPixel(dc, 0, 0), kWhite);
    EXPECT_EQ(GetPixel(dc, 1, 0), kBlack);
    EXPECT_EQ(GetPixel(dc, 1, 1), kWhite);
    SelectObject(dc, old);
    WORD out[2] = {};
    EXPECT_EQ(GetBitmapBits(mono, sizeof(out), out), 4);
    EXPECT_EQ(out[0], rows[0]);
    EXPECT_EQ(out[1], rows[1]);
    DeleteDC(dc);
    DeleteObject(mono);
}

TEST(Bitmaps, FromBmpBytesWrittenByImageMagick)
{
    struct Case {
        const char* file;
        int bits;
    };
    for (Case c : { Case { "rgb24.bmp", 32 }, Case { "palette4.bmp", 32 } }) {
        std::string bytes = fixture(c.file);
        HBITMAP bmp = mfc_internal::bitmapFromDib(bytes.data(), bytes.size());
        ASSERT_TRUE(bmp) << c.file;
        BITMAP bm {};
        GetObject(bmp, sizeof(bm), &bm);
        EXPECT_EQ(bm.bmWidth, 4);
        EXPECT_EQ(bm.bmHeight, 2);
        EXPECT_EQ(bm.bmBitsPixel, c.bits);
        QImage img = mfc_internal::imageFromBitmap(bmp);
        EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0)) << c.file;
        EXPECT_EQ(img.pixel(1, 0), qRgb(0, 255, 0)) << c.file;
        EXPECT_EQ(img.pixel(2, 0), qRgb(0, 0, 255)) << c.file;
        EXPECT_EQ(img.pixel(0, 1), qRgb(0, 0, 0)) << c.file;
        EXPECT_EQ(img.pixel(3, 1), qRgb(255, 0, 255)) << c.file;
        DeleteObject(bmp);
    }
    // A black-and-white picture becomes a monochrome bitmap, and the same bytes without
    // the file header (as a resource holds them) give the same bitmap.
    std::string mono = fixture("mono.bmp");
    for (size_t skip : { size_t(0), size_t(14) }) {
        HBITMAP bmp = mfc_internal::bitmapFromDib(mono.data() + skip, mono.size() - skip);
        ASSERT_TRUE(bmp);
        BITMAP bm {};
        GetObject(bmp, sizeof(bm), &bm);
        EXPECT_EQ(bm.bmBitsPixel, 1);
        QImage img = mfc_internal::imageFromBitmap(bmp);
        EXPECT_EQ(img.pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(1, 0), qRgb(255, 255, 255));
        EXPECT_EQ(img.pixel(8, 2), qRgb(0, 0, 0));
        DeleteObject(bmp);
    }
}

TEST(Bitmaps, DamagedBmpBytesAreRefused)
{
    std::string good = fixture("rgb24.bmp");
    EXPECT_EQ(mfc_internal::bitmapFromDib(good.data(), good.size() - 10), nullptr); // pixels cut short
    EXPECT_EQ(mfc_internal::bitmapFromDib(good.data(), 20), nullptr);
    std::string huge = good;
    int32_t width = 1 << 30;
    std::memcpy(&huge[18], &width, 4);
    EXPECT_EQ(mfc_internal::bitmapFromDib(huge.data(), huge.size()), nullptr);
    std::string badDepth = good;
    badDepth[28] = 7;
    EXPECT_EQ(mfc_internal::bitmapFromDib(badDepth.data(), badDepth.size()), nullptr);
    EXPECT_EQ(mfc_internal::bitmapFromDib(nullptr, 100), nullptr);
}

namespace
{
bool findFixture(int type, LPCSTR name, const void** data, size_t* size)
{
    static std::string bytes = fixture("rgb24.bmp");
    if (type != 2 || reinterpret_cast<uintptr_t>(name) != 101)
        return false;
    *data = bytes.data();
    *size = bytes.size();
    return true;
}
} // namespace

TEST(Bitmaps, LoadBitmapFindsTheResourceBytes)
{
    CBitmap none;
    EXPECT_FALSE(none.LoadBitmap(101)); // no resources known yet
    mfc_internal::setResourceFinder(&findFixture);
    CBitmap bmp;
    ASSERT_TRUE(bmp.LoadBitmap(101));
    BITMAP bm {};
    bmp.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 4);
    EXPECT_FALSE(none.LoadBitmap(102));
    mfc_internal::setResourceFinder(nullptr);
}
