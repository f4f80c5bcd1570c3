// Off-screen buffers in hundredths of a millimetre over DIB sections, pictures composed
// through them onto screen and printer contexts, and regions built from runs of pixels.
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/tests/GdiTestUtil.h"

#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using gdi_test::Canvas;

namespace
{

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

BITMAPINFO info(int w, int h, int bits)
{
    BITMAPINFO bmi {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = WORD(bits);
    bmi.bmiHeader.biCompression = BI_RGB;
    return bmi;
}

// The colour of a pixel of a bottom-up 24-bit DIB, y counted from the top.
COLORREF dibPixel(const void* bits, int w, int h, int x, int y)
{
    const int stride = (3 * w + 3) & ~3;
    const auto* p = static_cast<const uint8_t*>(bits) + size_t(h - 1 - y) * stride + 3 * x;
    return RGB(p[2], p[1], p[0]);
}

class Offscreen : public ::testing::Test
{
protected:
    void SetUp() override { gdi_test::useTestScreen(); }
    void TearDown() override { mfc_internal::resetScreenMetrics(); }
};

} // namespace

// A context in hundredths of a millimetre over a 24-bit DIB section made at the size the
// mapping gives: logical drawing lands in the bits, y up, and copies out pixel for pixel.
TEST_F(Offscreen, HimetricBufferOverADibSection)
{
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    CDC buffer;
    ASSERT_TRUE(buffer.CreateCompatibleDC(&screen));
    buffer.SetMapMode(MM_HIMETRIC);
    CSize px(3000, 2000); // 30 x 20 mm
    buffer.HIMETRICtoDP(&px);
    ASSERT_EQ(px, CSize(96, 64));
    BITMAPINFO bmi = info(px.cx, px.cy, 24);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(dib && bits);
    HGDIOBJ old = buffer.SelectObject(dib);

    // The whole page, then one centimetre square 1 cm in from the top-left corner.
    CBrush white(kWhite), red(kRed);
    buffer.FillRect(CRect(0, 0, 3000, -2000), &white);
    buffer.FillRect(CRect(1000, -1000, 2000, -2000), &red);
    EXPECT_EQ(dibPixel(bits, 96, 64, 95, 63), kWhite); // the last pixel is reached
    EXPECT_EQ(dibPixel(bits, 96, 64, 31, 31), kWhite);
    EXPECT_EQ(dibPixel(bits, 96, 64, 32, 32), kRed);
    EXPECT_EQ(dibPixel(bits, 96, 64, 63, 63), kRed);
    EXPECT_EQ(dibPixel(bits, 96, 64, 64, 40), kWhite);

    // Out in MM_TEXT on both sides; each context gets its mode back.
    Canvas window(120, 80, RGB(0, 0, 0));
    SetMapMode(window.dc(), MM_HIMETRIC);
    CSize dev(3000, 2000);
    buffer.LPtoDP(&dev);
    int mine = buffer.SetMapMode(MM_TEXT);
    int theirs = SetMapMode(window.dc(), MM_TEXT);
    BitBlt(window.dc(), 10, 5, dev.cx, dev.cy, buffer, 0, 0, SRCCOPY);
    buffer.SetMapMode(mine);
    SetMapMode(window.dc(), theirs);
    EXPECT_EQ(GetMapMode(window.dc()), MM_HIMETRIC);
    EXPECT_EQ(buffer.GetMapMode(), MM_HIMETRIC);
    EXPECT_EQ(window.inkBox(RGB(0, 0, 0)), QRect(10, 5, 96, 64));
    EXPECT_EQ(window.at(10 + 32, 5 + 32), kRed);
    EXPECT_EQ(window.at(10 + 31, 5 + 32), kWhite);

    buffer.SelectObject(old);
    DeleteObject(dib);
}

// Reading device pixels of a HIMETRIC context, composing them and writing them back at a
// logical point: one picture pixel per device pixel, rows bottom-up.
TEST_F(Offscreen, PixelsSetBackAtALogicalPointAreNotScaled)
{
    Canvas target(64, 64);
    SetMapMode(target.dc(), MM_HIMETRIC);
    std::vector<uint8_t> rows(4 * 2 * 4, 0);
    auto put = [&](int x, int yTop, COLORREF c) {
        uint8_t* p = rows.data() + (3 - yTop) * 4 * 2 + 4 * x; // 2 x 4, 32-bit, bottom-up
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            put(x, y, kBlue);
    put(0, 0, kRed); // top-left
    BITMAPINFO bmi = info(2, 4, 32);
    SetDIBitsToDevice(target.dc(), 1000, -500, 2, 4, 0, 0, 0, 4, rows.data(), &bmi, DIB_RGB_COLORS);
    EXPECT_EQ(target.inkBox(), QRect(32, 16, 2, 4)) << target.art();
    EXPECT_EQ(target.at(32, 16), kRed);
    EXPECT_EQ(target.at(33, 19), kBlue);
}

// The printer path: the label's clip, narrowed by the region of a picture's drawn pixels,
// limits a stretched picture; selecting the label's clip again brings back the wider area.
TEST_F(Offscreen, PictureOnAPrinterIsClippedToItsRegionAndTheLabel)
{
    QImage page(100, 100, QImage::Format_RGB32);
    page.fill(Qt::white);
    mfc_internal::DeviceMetrics m;
    m.pixelsPerInchX = m.pixelsPerInchY = 254; // 10 pixels per millimetre
    HDC printer = mfc_internal::createPaintDeviceDC(&page, m);
    ASSERT_TRUE(printer);
    CDC dc;
    dc.Attach(printer);
    ASSERT_TRUE(dc.IsPrinting());
    dc.SetMapMode(MM_HIMETRIC);

    CRgn label;
    label.CreateRectRgn(0, 0, 60, 100); // device units
    dc.SelectClipRgn(&label);

    // The picture's region: its left half, as runs of rows.
    struct {
        RGNDATAHEADER rdh;
        RECT rc[2];
    } data {};
    data.rdh.dwSize = sizeof(RGNDATAHEADER);
    data.rdh.iType = RDH_RECTANGLES;
    data.rdh.nCount = 2;
    data.rdh.rcBound = RECT { 20, 20, 50, 80 };
    data.rc[0] = RECT { 20, 20, 50, 50 };
    data.rc[1] = RECT { 20, 50, 50, 80 };
    HRGN picture = ExtCreateRegion(nullptr, sizeof(data), reinterpret_cast<const RGNDATA*>(&data));
    ASSERT_TRUE(picture);
    EXPECT_EQ(ExtSelectClipRgn(printer, picture, RGN_AND), SIMPLEREGION);

    // A 2 x 2 red picture stretched over 8 x 8 mm from (2 mm, -2 mm).
    uint32_t px[4] = { 0x00FF0000, 0x00FF0000, 0x00FF0000, 0x00FF0000 };
    BITMAPINFO bmi = info(2, 2, 32);
    EXPECT_EQ(StretchDIBits(printer, 200, -200, 800, -800, 0, 0, 2, 2, px, &bmi, DIB_RGB_COLORS, SRCCOPY), 2);
    dc.SelectClipRgn(&label);
    CBrush blue(kBlue);
    dc.FillRect(CRect(0, -900, 1000, -1000), &blue); // the bottom 10 pixels
    dc.SelectClipRgn(nullptr);
    DeleteObject(picture);
    dc.Detach();
    DeleteDC(printer);

    EXPECT_EQ(page.pixel(20, 20), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(49, 79), qRgb(255, 0, 0));
    EXPECT_EQ(page.pixel(50, 50), qRgb(255, 255, 255)); // outside the picture's region
    EXPECT_EQ(page.pixel(59, 95), qRgb(0, 0, 255));
    EXPECT_EQ(page.pixel(60, 95), qRgb(255, 255, 255)); // outside the label
}

// A region of the pixels that are not a key colour: the bitmap is copied into a 32-bit
// DIB section, runs are read from its bits, and blocks of runs are joined with OR.
TEST(TransparentRegion, RunsOfABitmapReadThroughA32BitDibSection)
{
    // White, black, white in a device-dependent bitmap.
    HDC screen = GetDC(nullptr);
    HBITMAP picture = CreateCompatibleBitmap(screen, 3, 1);
    ReleaseDC(nullptr, screen);
    HDC from = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFrom = SelectObject(from, picture);
    PatBlt(from, 0, 0, 3, 1, WHITENESS);
    SetPixel(from, 1, 0, RGB(0, 0, 0));
    SelectObject(from, oldFrom);

    HDC mem = CreateCompatibleDC(nullptr);
    BITMAPINFO bmi = info(3, 1, 32);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(mem, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(dib);
    HGDIOBJ old = SelectObject(mem, dib);
    oldFrom = SelectObject(from, picture);
    ASSERT_TRUE(BitBlt(mem, 0, 0, 3, 1, from, 0, 0, SRCCOPY));
    SelectObject(from, oldFrom);
    DeleteDC(from);
    DeleteObject(picture);
    uint32_t row[3];
    std::memcpy(row, bits, sizeof(row));
    EXPECT_EQ(row[0] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(row[1] & 0xFFFFFF, 0u);
    EXPECT_EQ(row[2] & 0xFFFFFF, 0xFFFFFFu);
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
}

TEST(TransparentRegion, BlocksJoinedWithOrEqualOneRegionOfAllRuns)
{
    // 2500 one-pixel runs on a checkerboard of 50 x 100, the way a picture is scanned.
    std::vector<RECT> runs;
    for (int y = 0; y < 50; ++y)
        for (int x = y % 2; x < 100; x += 2)
            runs.push_back(RECT { x, y, x + 1, y + 1 });
    ASSERT_EQ(runs.size(), 2500u);
    auto regionOf = [](const RECT* rc, size_t n) {
        std::vector<char> block(sizeof(RGNDATAHEADER) + n * sizeof(RECT));
        auto* d = reinterpret_cast<RGNDATA*>(block.data());
        d->rdh.dwSize = sizeof(RGNDATAHEADER);
        d->rdh.iType = RDH_RECTANGLES;
        d->rdh.nCount = DWORD(n);
        d->rdh.rcBound = RECT { 2147483647, 2147483647, 0, 0 };
        std::memcpy(d->Buffer, rc, n * sizeof(RECT));
        return ExtCreateRegion(nullptr, DWORD(block.size()), d);
    };
    HRGN whole = regionOf(runs.data(), runs.size());
    HRGN joined = nullptr;
    for (size_t at = 0; at < runs.size(); at += 2000) {
        HRGN part = regionOf(runs.data() + at, std::min<size_t>(2000, runs.size() - at));
        if (!joined) {
            joined = part;
            continue;
        }
        EXPECT_EQ(CombineRgn(joined, joined, part, RGN_OR), COMPLEXREGION);
        DeleteObject(part);
    }
    EXPECT_TRUE(EqualRgn(whole, joined));
    EXPECT_TRUE(PtInRegion(joined, 99, 49));
    EXPECT_FALSE(PtInRegion(joined, 98, 49));
    DeleteObject(whole);
    DeleteObject(joined);
}

// Thumbnail loaders make and fill their own DIB sections at the same time.
TEST(DibSection, WorkerThreadsDrawIntoTheirOwnSections)
{
    auto work = [](COLORREF colour, bool* ok) {
        *ok = true;
        for (int round = 0; round < 20; ++round) {
            BITMAPINFO bmi = info(33, 17, 24);
            void* bits = nullptr;
            HBITMAP dib = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
            if (!dib) {
                *ok = false;
                return;
            }
            std::memset(bits, 0xFF, size_t((3 * 33 + 3) & ~3) * 17);
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, dib);
            HBRUSH brush = CreateSolidBrush(colour);
            RECT r { 0, 0, 33, 1 };
            FillRect(dc, &r, brush);
            *ok = *ok && dibPixel(bits, 33, 17, 32, 0) == colour && dibPixel(bits, 33, 17, 32, 1) == kWhite;
            SelectObject(dc, old);
            DeleteObject(brush);
            DeleteDC(dc);
            DeleteObject(dib);
        }
    };
    bool ok[4] {};
    const COLORREF colours[4] = { kRed, kBlue, RGB(0, 255, 0), RGB(1, 2, 3) };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(work, colours[i], &ok[i]);
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(ok[i]) << i;
}
