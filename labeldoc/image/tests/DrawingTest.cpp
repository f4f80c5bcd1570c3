// Resampling tables, drawing into DIB buffers and device contexts, and the region builder.
#include "labeldoc/buffers/DibBuffer.h"
#include "labeldoc/image/Resample.h"
#include "labeldoc/image/TransparentRegion.h"
#include "labeldoc/image/tests/ImageTestSupport.h"
#include "platform/mfc/gdi/AfxGdi.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace image_test;

namespace
{

RGBQUAD at(const CDibBuffer& buffer, int x, int y)
{
    const BYTE* p = buffer.TopRow(y) + 3 * x;
    return RGBQUAD { p[0], p[1], p[2], 0 };
}

CRasterImage filled(int w, int h, RGBQUAD c)
{
    CRasterImage image(w, h, 24, IMAGE_FORMAT_BMP);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixelColor(x, y, c);
    return image;
}

// A 24-bit DIB section of w x h pixels, every byte set to fill.
HBITMAP section(int w, int h, BYTE fill, void** bits)
{
    BITMAPINFO info {};
    info.bmiHeader = BITMAPINFOHEADER { 40, w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0 };
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
    if (bitmap)
        memset(*bits, fill, size_t((3 * w + 3) & ~3) * size_t(h));
    return bitmap;
}

// A printer context in hundredths of a millimetre over a w x h sheet of 24-bit pixels, every
// byte set to fill.
struct PrinterSheet {
    PrinterSheet(int w, int h, BYTE fill)
    {
        dc.CreateCompatibleDC(nullptr);
        sheet = section(w, h, fill, &paper);
        old = dc.SelectObject(sheet);
        dc.SetMapMode(MM_HIMETRIC);
        dc.m_bPrinting = TRUE;
    }
    ~PrinterSheet()
    {
        dc.SelectObject(old);
        DeleteObject(sheet);
    }
    CDC dc;
    void* paper = nullptr;
    HBITMAP sheet = nullptr;
    HGDIOBJ old = nullptr;
};

std::vector<float> weightsOf(const ContributionTable& t, int j)
{
    const float* w = t.weights.data() + t.weightsAt[size_t(j)];
    return std::vector<float>(w, w + (t.last[size_t(j)] - t.first[size_t(j)] + 1));
}

} // namespace

TEST(Resample, ContributionTables)
{
    ContributionTable up = BuildContributions(4, 2, 2.0f);
    EXPECT_EQ(up.taps, 3);
    EXPECT_EQ(up.first[0], 0);
    EXPECT_EQ(weightsOf(up, 0), (std::vector<float> { 1.0f, 0.0f }));
    EXPECT_EQ(weightsOf(up, 1), (std::vector<float> { 0.5f, 0.5f }));
    // Centre 1.5: the last index is clamped to 1, so input 1 alone counts.
    EXPECT_EQ(up.last[3], 1);
    EXPECT_EQ(weightsOf(up, 3), (std::vector<float> { 0.0f, 1.0f }));

    ContributionTable down = BuildContributions(2, 4, 0.5f);
    EXPECT_EQ(down.taps, 5);
    EXPECT_EQ(down.first[1], 0);
    EXPECT_EQ(down.last[1], 3);
    std::vector<float> w = weightsOf(down, 1);
    EXPECT_FLOAT_EQ(w[0], 0.0f);
    EXPECT_FLOAT_EQ(w[1], 0.25f);
    EXPECT_FLOAT_EQ(w[2], 0.5f);
    EXPECT_FLOAT_EQ(w[3], 0.25f);
    FreeContributions(down);
    EXPECT_EQ(down.outputs, 0);
}

TEST(Resample, SameSizeCopiesAndUniformStaysUniform)
{
    std::vector<BYTE> source(8 * 6 * 4);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = (i % 4 == 3) ? 0 : 77;
    std::vector<BYTE> target(5 * 9 * 4, 1);
    Resample(source.data(), 8, 6, target.data(), 5, 9);
    for (size_t i = 0; i < target.size(); ++i)
        ASSERT_EQ(target[i], (i % 4 == 3) ? 0 : 77) << i;
    std::vector<BYTE> same(source.size());
    Resample(source.data(), 8, 6, same.data(), 8, 6);
    EXPECT_EQ(same, source);
}

TEST(DrawToDib, BlendsWithAlphaOpacityAndKey)
{
    CDibBuffer buffer;
    ASSERT_TRUE(buffer.Create(100, 20));
    buffer.FillRect(0, 0, 100, 20, 0, 0, 0);
    CRasterImage image = filled(2, 1, RGBQUAD { 200, 200, 200, 0 });
    ASSERT_TRUE(image.AlphaCreate());
    image.AlphaSetAt(0, 0, 128);
    image.AlphaSetAt(1, 0, 255);
    image.DrawToDib(&buffer, 0, 0, 2, 1, 255);
    EXPECT_EQ(at(buffer, 0, 0).rgbBlue, 100);
    EXPECT_EQ(at(buffer, 1, 0).rgbBlue, 200);
    // Opacity blends opaque pixels; a pixel with its own alpha keeps it.
    buffer.FillRect(0, 0, 100, 20, 0, 0, 0);
    image.AlphaSetAt(0, 0, 100);
    image.DrawToDib(&buffer, 0, 0, 2, 1, 128);
    EXPECT_EQ(at(buffer, 0, 0).rgbBlue, 200 * 100 / 256);
    EXPECT_EQ(at(buffer, 1, 0).rgbBlue, 200 * 128 / 256);

    // The background colour is drawn unless the transparent index is set.
    CRasterImage keyed = filled(3, 1, RGBQUAD { 0, 0, 0, 0 });
    keyed.SetPixelColor(1, 0, RGBQUAD { 9, 9, 9, 0 });
    buffer.FillRect(0, 0, 100, 20, 50, 50, 50);
    keyed.DrawToDib(&buffer, 0, 5, 3, 1, 255);
    EXPECT_EQ(at(buffer, 0, 5).rgbRed, 0);
    keyed.SetTransparentIndex(0);
    buffer.FillRect(0, 0, 100, 20, 50, 50, 50);
    keyed.DrawToDib(&buffer, 0, 5, 3, 1, 255);
    EXPECT_EQ(at(buffer, 0, 5).rgbRed, 50);
    EXPECT_EQ(at(buffer, 1, 5).rgbRed, 9);
}

TEST(DrawToDib, ClipsAtTheBufferEdges)
{
    CDibBuffer buffer;
    ASSERT_TRUE(buffer.Create(100, 4));
    CRasterImage image(50, 1, 24, IMAGE_FORMAT_BMP);
    for (int x = 0; x < 50; ++x)
        image.SetPixelColor(x, 0, RGBQUAD { BYTE(x), 0, 0, 0 });
    image.DrawToDib(&buffer, -10, 1, 50, 1, 255);
    EXPECT_EQ(at(buffer, 0, 1).rgbBlue, 10);
    EXPECT_EQ(at(buffer, 39, 1).rgbBlue, 49);
    EXPECT_EQ(at(buffer, 40, 1).rgbBlue, 255);
    image.DrawToDib(&buffer, 90, -5, 50, 10, 255);
    EXPECT_EQ(at(buffer, 99, 3).rgbBlue, 9);
    image.DrawToDib(&buffer, 100, 0, 50, 1, 255);
    image.DrawToDib(&buffer, -50, 0, 50, 1, 255);
    image.Info().drawEnabled = 0;
    image.DrawToDib(&buffer, 0, 0, 50, 1, 255);
    EXPECT_EQ(at(buffer, 0, 0).rgbBlue, 255);
}

TEST(DrawToDib, ResamplesOncePerSizeWithWidthAndHeightApart)
{
    CDibBuffer buffer;
    ASSERT_TRUE(buffer.Create(200, 200));
    CRasterImage image = filled(100, 100, RGBQUAD { 1, 2, 3, 0 });
    image.DrawToDib(&buffer, 0, 0, 100, 100, 255);
    EXPECT_EQ(image.GetCache(), nullptr);
    image.DrawToDib(&buffer, 0, 0, 50, 50, 255);
    const BYTE* cache = image.GetCache();
    ASSERT_NE(cache, nullptr);
    image.DrawToDib(&buffer, 0, 0, 50, 50, 255);
    EXPECT_EQ(image.GetCache(), cache);
    // 100 x 50 after 50 x 100 is a new size.
    image.DrawToDib(&buffer, 0, 0, 50, 100, 255);
    image.DrawToDib(&buffer, 0, 0, 100, 50, 255);
    EXPECT_EQ(image.GetCacheWidth(), 100);
    EXPECT_EQ(image.GetCacheHeight(), 50);
    // -1 x -1 forces a resample even for 1 x 1.
    image.DrawToDib(&buffer, 0, 0, 1, 1, 255);
    CRasterImage changed = filled(100, 100, RGBQUAD { 200, 0, 0, 0 });
    memcpy(image.GetBits(), changed.GetBits(), image.Header().biSizeImage);
    image.DrawToDib(&buffer, 0, 0, 1, 1, 255);
    EXPECT_EQ(at(buffer, 0, 0).rgbBlue, 1);
    image.SetCacheSize(-1, -1);
    image.DrawToDib(&buffer, 0, 0, 1, 1, 255);
    EXPECT_EQ(at(buffer, 0, 0).rgbBlue, 200);
}

TEST(DrawToDib, PalettePicturesPickNearestPixels)
{
    CDibBuffer buffer;
    ASSERT_TRUE(buffer.Create(4, 4));
    CRasterImage image(2, 2, 8, IMAGE_FORMAT_BMP);
    image.SetPaletteColor(1, 255, 0, 0, 128);
    image.SetPaletteColor(2, 0, 0, 255, 255);
    image.SetPixelIndex(0, 1, 1); // top-left
    image.SetPixelIndex(1, 0, 2); // bottom-right
    image.Info().paletteAlpha = 1;
    buffer.FillRect(0, 0, 4, 4, 0, 0, 0);
    image.DrawToDib(&buffer, 0, 0, 4, 4, 255);
    // Alpha 255 * 129 / 256 = 128 from the entry: (255 * 128 + 0) / 256.
    EXPECT_EQ(at(buffer, 1, 1).rgbRed, 127);
    EXPECT_EQ(at(buffer, 3, 3).rgbBlue, 255);
    EXPECT_EQ(at(buffer, 3, 0).rgbRed, 0);
    EXPECT_EQ(image.GetCache(), nullptr);
}

TEST(TransparentRegion, RunsOfPixelsThatAreNotTheKey)
{
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = section(3000, 2, 0xFF, &bits);
    ASSERT_NE(bitmap, nullptr);
    BYTE* p = static_cast<BYTE*>(bits);
    const int stride = 9000;
    // Top row: every other pixel black (1500 runs); bottom row: one run at 1.
    for (int x = 0; x < 3000; x += 2)
        memset(p + stride + 3 * x, 0, 3);
    memset(p + 3, 0, 3);
    HRGN region = CreateTransparentRgn(&memory, &memory, 0, 0, bitmap, 0xFFFFFF, 0);
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(PtInRegion(region, 0, 0));
    EXPECT_FALSE(PtInRegion(region, 1, 0));
    EXPECT_TRUE(PtInRegion(region, 2998, 0));
    EXPECT_FALSE(PtInRegion(region, 0, 1));
    EXPECT_TRUE(PtInRegion(region, 1, 1));
    EXPECT_FALSE(PtInRegion(region, 2, 1));

    // The same pixels in a bitmap that is not a DIB section, and as a plane of flags (1 drawn).
    HBITMAP ddb = CreateCompatibleBitmap(memory.m_hDC, 3000, 2);
    CDC copy;
    copy.CreateCompatibleDC(nullptr);
    HGDIOBJ oldCopy = copy.SelectObject(ddb);
    HGDIOBJ oldMemory = memory.SelectObject(bitmap);
    copy.BitBlt(0, 0, 3000, 2, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(oldMemory);
    copy.SelectObject(oldCopy);
    HRGN fromCopy = CreateTransparentRgn(&memory, &memory, 0, 0, ddb, 0xFFFFFF, 0);
    EXPECT_TRUE(EqualRgn(fromCopy, region));
    std::vector<BYTE> flags(6000, 0);
    for (int x = 0; x < 3000; x += 2)
        flags[size_t(x)] = 1;
    flags[3001] = 1;
    HRGN fromFlags = CreateDrawnRgn(&memory, &memory, 0, 0, flags.data(), 3000, 2);
    EXPECT_TRUE(EqualRgn(fromFlags, region));
    DeleteObject(fromFlags);
    DeleteObject(fromCopy);
    DeleteObject(ddb);
    DeleteObject(region);
    DeleteObject(bitmap);
}

TEST(DrawToDC, ScreenAndPrinterPaths)
{
    // A reference context in hundredths of a millimetre over a white DIB section.
    CDC reference;
    reference.CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP surface = section(40, 40, 0xFF, &bits);
    ASSERT_NE(surface, nullptr);
    HGDIOBJ old = reference.SelectObject(surface);
    reference.SetMapMode(MM_HIMETRIC);
    auto pixel = [&](int x, int y) {
        BYTE* q = static_cast<BYTE*>(bits) + size_t(39 - y) * 120 + 3 * x;
        return RGBQUAD { q[0], q[1], q[2], 0 };
    };

    CRasterImage image = filled(4, 4, RGBQUAD { 0, 0, 0, 0 });
    image.SetPixelColor(1, 1, RGBQUAD { 10, 20, 30, 0 });
    image.SetBackgroundColour(RGBQUAD { 0, 0, 0, 0 });
    image.DrawToDC(&reference, &reference, nullptr, 5, 5, 4, 4, 255, 0, 0, 40, 40, 0, 0);
    EXPECT_EQ(reference.GetMapMode(), MM_HIMETRIC);
    EXPECT_EQ(pixel(5, 5), (RGBQUAD { 0, 0, 0, 0 }));
    EXPECT_EQ(pixel(6, 7), (RGBQUAD { 10, 20, 30, 0 }));
    EXPECT_EQ(pixel(4, 5), (RGBQUAD { 255, 255, 255, 0 }));

    // With the Transparent check the key colour (black) is left out.
    memset(bits, 0xFF, 120 * 40);
    image.Info().useTransparentColour = 1;
    image.DrawToDC(&reference, &reference, nullptr, 20, 20, 4, 4, 255, 0, 0, 40, 40, 0, 0);
    EXPECT_EQ(pixel(20, 20), (RGBQUAD { 255, 255, 255, 0 }));
    EXPECT_EQ(pixel(21, 22), (RGBQUAD { 10, 20, 30, 0 }));

    // A printer target gets only the drawn pixels, through a clip region.
    PrinterSheet sheet(40, 40, 0x80);
    CDC& printer = sheet.dc;
    void* paper = sheet.paper;
    image.DrawToDC(&printer, &reference, nullptr, 20, 20, 4, 4, 255, 0, 0, 40, 40, 0, 0);
    auto printed = [&](int x, int y) { return static_cast<BYTE*>(paper)[size_t(39 - y) * 120 + 3 * x]; };
    EXPECT_EQ(printed(20, 20), 0x80);
    EXPECT_EQ(printed(21, 22), 10);

    // A picture that blends is composed over the reference's pixels: read from its DIB section,
    // or copied out of any other bitmap.
    CRasterImage half = filled(4, 4, RGBQUAD { 200, 200, 200, 0 });
    ASSERT_TRUE(half.AlphaCreate());
    half.AlphaSet(128);
    CDC plain;
    plain.CreateCompatibleDC(nullptr);
    HBITMAP ddb = CreateCompatibleBitmap(reference.m_hDC, 40, 40);
    HGDIOBJ oldDdb = plain.SelectObject(ddb);
    PatBlt(plain.m_hDC, 0, 0, 40, 40, BLACKNESS);
    plain.SetMapMode(MM_HIMETRIC);
    memset(bits, 0, 120 * 40);
    for (CDC* below : { &reference, &plain }) {
        half.DrawToDC(&printer, below, nullptr, 30, 30, 4, 4, 255, 0, 0, 40, 40, 0, 0);
        EXPECT_EQ(printed(31, 31), 200 * 128 / 256);
        memset(paper, 0x80, 120 * 40);
    }
    plain.SelectObject(oldDdb);
    DeleteObject(ddb);
    reference.SelectObject(old);
    DeleteObject(surface);
}

// An opaque picture goes to a printer as its pixels stand (no mask, no reference pixels):
// whatever part of it is in sight, at its own size or resampled (the copy of a large drawing
// holds only the part in sight), and a palette picture's picked pixels, the printer gets
// exactly what DrawToDib composes at the same place.
TEST(DrawToDC, OpaquePicturesReachThePrinterAsComposedForAnyPartInSight)
{
    CRasterImage colours(60, 40, 24, IMAGE_FORMAT_BMP);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            colours.SetPixelColor(x, y, RGBQUAD { BYTE(4 * x), BYTE(6 * y), BYTE(x * y), 0 });
    CRasterImage indexed(30, 20, 8, IMAGE_FORMAT_BMP);
    for (int i = 0; i < 256; ++i)
        indexed.SetPaletteColor(i, BYTE(i), BYTE(255 - i), BYTE(i * 7), 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            indexed.SetPixelIndex(x, y, BYTE(x * 8 + y));
    const struct {
        CRasterImage* picture;
        int x, y, cx, cy;
    } cases[] = {
        { &colours, -7, -5, 60, 40 }, // own size, cut at the top-left
        { &colours, 25, 30, 60, 40 }, // own size, cut at the bottom-right
        { &colours, -3, 28, 30, 20 }, // smaller
        { &colours, -1000, -1050, 2100, 2100 }, // far larger: the copy holds the part in sight
        { &indexed, -4, 33, 30, 20 },
        { &indexed, 10, -9, 45, 30 },
    };
    CDC reference;
    reference.CreateCompatibleDC(nullptr);
    reference.SetMapMode(MM_HIMETRIC);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.cx << " x " << c.cy);
        ASSERT_TRUE(c.picture->DrawsOpaque(255));
        CDibBuffer composed;
        ASSERT_TRUE(composed.Create(40, 40));
        composed.FillRect(0, 0, 40, 40, 0x80, 0x80, 0x80);
        c.picture->DrawToDib(&composed, c.x, c.y, c.cx, c.cy, 255);

        PrinterSheet sheet(40, 40, 0x80);
        CDC& printer = sheet.dc;
        void* paper = sheet.paper;
        c.picture->DrawToDC(&printer, &reference, nullptr, c.x, c.y, c.cx, c.cy, 255, 0, 0, 40, 40, 0, 0);
        HRGN probe = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(GetClipRgn(printer.m_hDC, probe), 0); // no region is left behind
        DeleteObject(probe);
        int wrong = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                wrong += memcmp(static_cast<BYTE*>(paper) + size_t(39 - y) * 120 + 3 * x,
                             composed.TopRow(y) + 3 * x, 3)
                    != 0;
        EXPECT_EQ(wrong, 0);
    }
}

// A JPEG photo drawn on screen at half its size or less is resampled from its file decoded at
// a reduced DCT scale; printing and drawing into buffers (export) resample the full pixels, and
// a changed picture draws what it now holds.
TEST(DrawToDC, JpegDrawnSmallOnScreenComesFromAReducedDecode)
{
    CDC reference;
    reference.CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP surface = section(120, 120, 0xFF, &bits);
    ASSERT_NE(surface, nullptr);
    HGDIOBJ old = reference.SelectObject(surface);
    reference.SetMapMode(MM_HIMETRIC);
    const size_t stride = 360;
    // The w x h top-left corner of a surface's pixels, top row first.
    auto corner = [&](const void* pixels, int w, int h) {
        std::string out;
        for (int y = 0; y < h; ++y)
            out.append(static_cast<const char*>(pixels) + size_t(119 - y) * stride, size_t(w) * 3);
        return out;
    };
    // What DrawToDib (full pixels) makes of a picture at w x h.
    auto intoBuffer = [](CRasterImage& picture, int w, int h) {
        CDibBuffer buffer;
        buffer.Create(w, h);
        picture.DrawToDib(&buffer, 0, 0, w, h, 255);
        std::string out;
        for (int y = 0; y < h; ++y)
            out.append(reinterpret_cast<const char*>(buffer.TopRow(y)), size_t(w) * 3);
        return out;
    };
    auto onScreen = [&](CRasterImage& picture, int w, int h) {
        picture.DrawToDC(&reference, &reference, nullptr, 0, 0, w, h, 255, 0, 0, 120, 120, 0, 0);
        return corner(bits, w, h);
    };

    const std::string file = made("jpeg", "large.jpg"); // 203 x 151
    CRasterImage photo;
    ASSERT_TRUE(photo.Load(file.c_str(), IMAGE_FORMAT_JPG));
    // Decoded with room to zoom in (twice the size drawn, at most half its own): djpeg -scale 4/8.
    CRasterImage half;
    half.SetDecodeSize(100, 74);
    ASSERT_TRUE(decodeBytes(half, readFile(file), IMAGE_FORMAT_JPG));
    ASSERT_EQ(half.GetWidth(), 102);
    const std::string fromReduced = intoBuffer(half, 50, 37);
    CRasterImage full;
    ASSERT_TRUE(full.Load(file.c_str(), IMAGE_FORMAT_JPG));
    const std::string fromFull = intoBuffer(full, 50, 37);
    ASSERT_NE(fromReduced, fromFull);

    EXPECT_EQ(onScreen(photo, 50, 37), fromReduced);
    const CRasterImage* copy = photo.GetDisplayCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetWidth(), 102);
    EXPECT_EQ(copy->GetHeight(), 76);
    EXPECT_EQ(photo.GetWidth(), 203); // the picture itself stays whole
    // A step closer is drawn from the same copy.
    EXPECT_EQ(onScreen(photo, 75, 56), intoBuffer(half, 75, 56));
    EXPECT_EQ(photo.GetDisplayCopy(), copy);

    // Printed at the same size: the full pixels, not the screen's copy.
    PrinterSheet sheet(120, 120, 0xFF);
    CDC& printer = sheet.dc;
    void* paper = sheet.paper;
    photo.DrawToDC(&printer, &reference, nullptr, 0, 0, 50, 37, 255, 0, 0, 120, 120, 0, 0);
    EXPECT_EQ(corner(paper, 50, 37), fromFull);
    EXPECT_EQ(intoBuffer(photo, 50, 37), fromFull);

    // Drawn at more than half its size: the full pixels, and the reduced copy let go.
    EXPECT_EQ(onScreen(photo, 110, 82), intoBuffer(full, 110, 82));
    EXPECT_EQ(photo.GetDisplayCopy(), nullptr);

    // Changed pixels have no file to decode any more: the screen shows the change.
    ASSERT_TRUE(photo.Negative());
    ASSERT_TRUE(full.Negative());
    photo.SetCacheSize(-1, -1);
    EXPECT_EQ(onScreen(photo, 50, 37), intoBuffer(full, 50, 37));
    EXPECT_EQ(photo.GetDisplayCopy(), nullptr);

    reference.SelectObject(old);
    DeleteObject(surface);
}
