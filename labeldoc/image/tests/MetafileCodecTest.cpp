// Metafile decoding: sizes from the placeable box at the screen's resolution and from an
// enhanced metafile's bounds, the 4000-pixel cap, the white ground, the failures; drawings
// compared with libwmf's and emf2svg's as ink masks (text left out: fonts differ).
#include "labeldoc/image/tests/ImageTestSupport.h"
#include "platform/mfc/gdi/AfxGdi.h"

#include <gtest/gtest.h>

using namespace image_test;

namespace
{

CRasterImage decodeMetafile(const std::string& name)
{
    CRasterImage image;
    EXPECT_TRUE(decodeBytes(image, readFile(made("metafile", name)), IMAGE_FORMAT_WMF))
        << name << ": " << image.GetLastError();
    return image;
}

int screenPixelsPerInch(int index)
{
    HDC screen = GetDC(nullptr);
    const int ppi = GetDeviceCaps(screen, index);
    ReleaseDC(nullptr, screen);
    return ppi;
}

// One byte a pixel, top row first: 1 where the pixel is not white.
std::string inkOf(const CRasterImage& image)
{
    std::string rgb = topDownRgb(image), mask;
    for (size_t i = 0; i < rgb.size(); i += 3)
        mask += char(BYTE(rgb[i]) < 240 || BYTE(rgb[i + 1]) < 240 || BYTE(rgb[i + 2]) < 240);
    return mask;
}

// The peer's drawing on white, scaled to width x height, as an ink mask.
std::string peerInk(const std::string& png, int width, int height)
{
    return run("/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open('" + png
        + "').convert('RGBA'); bg = Image.new('RGBA', im.size, (255, 255, 255, 255)); "
          "bg.alpha_composite(im); "
          "px = bg.convert('RGB').resize(("
        + std::to_string(width) + ", " + std::to_string(height)
        + "), Image.NEAREST).tobytes(); "
          "sys.stdout.buffer.write(bytes(int(min(px[i:i + 3]) < 240) for i in range(0, len(px), 3)))\"");
}

// Intersection over union of two masks, each pixel widened to its 3 x 3 neighbourhood so a
// line drawn one pixel apart still meets.
double overlap(const std::string& a, const std::string& b, int width)
{
    if (a.size() != b.size() || a.empty())
        return 0;
    const int height = int(a.size()) / width;
    auto widened = [&](const std::string& m, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int u = x + dx, v = y + dy;
                if (u >= 0 && v >= 0 && u < width && v < height && m[size_t(v) * size_t(width) + size_t(u)])
                    return true;
            }
        return false;
    };
    int both = 0, either = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool p = a[size_t(y) * size_t(width) + size_t(x)],
                       q = b[size_t(y) * size_t(width) + size_t(x)];
            if (!p && !q)
                continue;
            ++either;
            if ((p && widened(b, x, y)) || (q && widened(a, x, y)))
                ++both;
        }
    return either ? double(both) / either : 0;
}

} // namespace

TEST(MetafileCodec, PlaceableBoxAtTheScreenResolution)
{
    // 0 to 1440 at 1440 units per inch: one inch, white-backed, 24 bits.
    CRasterImage inch = decodeMetafile("box1440.wmf");
    EXPECT_EQ(inch.GetWidth(), screenPixelsPerInch(LOGPIXELSX));
    EXPECT_EQ(inch.GetHeight(), screenPixelsPerInch(LOGPIXELSY));
    EXPECT_EQ(inch.GetBpp(), 24);
    EXPECT_EQ(inch.GetAlpha(), nullptr);
    EXPECT_EQ(inch.GetFormatId(), IMAGE_FORMAT_WMF);
    EXPECT_EQ(inch.GetXDpi(), 72);
    EXPECT_EQ(inch.GetPixelColor(1, 1), (RGBQUAD { 255, 255, 255, 0 }));
    const int middle = inch.GetWidth() / 2;
    EXPECT_EQ(inch.GetPixelColor(middle, middle), (RGBQUAD { 0, 0, 0, 0 }));
    // A natural size of 8000 x 2000 pixels is capped to 4000 x 1000.
    CRasterImage wide = decodeMetafile("wide.wmf");
    EXPECT_EQ(
        wide.GetWidth(), 4000 * 96 / 96 * screenPixelsPerInch(LOGPIXELSX) / screenPixelsPerInch(LOGPIXELSX));
    EXPECT_EQ(wide.GetHeight(), 1000);
}

TEST(MetafileCodec, DrawingsMeetLibwmfAndEmf2svg)
{
    CRasterImage wmf = decodeMetafile("shapes-peer.wmf");
    const int w = wmf.GetWidth(), h = wmf.GetHeight();
    EXPECT_EQ(w, 200 * screenPixelsPerInch(LOGPIXELSX) / 96);
    EXPECT_GE(overlap(inkOf(wmf), peerInk(made("metafile", "shapes-peer.wmf.peer.png"), w, h), w), 0.85);
    // Every record of the list, text, arcs and palettes included, draws more.
    CRasterImage all = decodeMetafile("shapes.wmf");
    const std::string more = inkOf(all), fewer = inkOf(wmf);
    EXPECT_GT(std::count(more.begin(), more.end(), 1), std::count(fewer.begin(), fewer.end(), 1));

    CRasterImage emf = decodeMetafile("shapes-peer.emf");
    EXPECT_EQ(emf.GetWidth(), 199);
    EXPECT_EQ(emf.GetHeight(), 149);
    EXPECT_GE(
        overlap(inkOf(emf), peerInk(made("metafile", "shapes-peer.emf.peer.png"), 199, 149), 199), 0.85);
    // With the path and world-transform records (which the player does not keep as paths)
    // the picture still holds everything the others draw.
    const std::string extras = inkOf(decodeMetafile("shapes.emf")), plain = inkOf(emf);
    ASSERT_EQ(extras.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i)
        ASSERT_TRUE(!plain[i] || extras[i]) << i;
}

TEST(MetafileCodec, FailuresLeaveThePicture)
{
    const struct {
        const char* file;
        const char* text;
    } cases[] = { { "bad-checksum.wmf", "corrupted WMF" }, { "zero-box.wmf", "empty WMF" },
        { "inverted-box.wmf", "empty WMF" } };
    for (const auto& c : cases) {
        CRasterImage image(3, 2, 24, IMAGE_FORMAT_BMP);
        image.SetPixelColor(1, 1, RGBQUAD { 7, 8, 9, 0 });
        EXPECT_FALSE(decodeBytes(image, readFile(made("metafile", c.file)), IMAGE_FORMAT_WMF)) << c.file;
        EXPECT_STREQ(image.GetLastError(), c.text) << c.file;
        EXPECT_EQ(image.GetPixelColor(1, 1), (RGBQUAD { 7, 8, 9, 0 })) << c.file;
    }
    CRasterImage image(3, 2, 24, IMAGE_FORMAT_BMP);
    EXPECT_TRUE(encodeBytes(image, IMAGE_FORMAT_WMF).empty());
    EXPECT_STREQ(image.GetLastError(), "Save WMF not supported");
}
