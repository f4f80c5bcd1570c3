// Picture objects: sizing on the first draw, opacity and alpha blending over what lies
// below, the page bound, loading by extension, metafile sizes and playing.
#include "labeldoc/objects/Image.h"
#include "labeldoc/buffers/DibBuffer.h"
#include "labeldoc/objects/DrawScopes.h"
#include "labeldoc/objects/VectorImage.h"
#include "labeldoc/objects/tests/ObjectTesting.h"
#include "testing/TempDir.h"

#include <string>
#include <vector>

using ImageTest = ObjectTest;

namespace
{
// A 24-bit picture of one colour.
void fill(CRasterImage& image, int w, int h, COLORREF colour)
{
    ASSERT_TRUE(image.Create(w, h, 24, IMAGE_FORMAT_BMP));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.SetPixelColor(x, y, colour);
}

void paint(CBackBufferDC& dc, COLORREF colour)
{
    dc.Fill(colour);
}

// A placeable Windows metafile whose window is its box, filled with a black rectangle.
std::string placeableWmf(int16_t width, int16_t height, uint16_t unitsPerInch, uint16_t type = 1)
{
    std::string out;
    auto word = [&out](uint16_t v) { out.append({ char(v & 0xFF), char(v >> 8) }); };
    auto dword = [&](uint32_t v) {
        word(uint16_t(v));
        word(uint16_t(v >> 16));
    };
    dword(0x9AC6CDD7);
    word(0);
    for (int16_t v : { int16_t(0), int16_t(0), width, height })
        word(uint16_t(v));
    word(unitsPerInch);
    dword(0);
    word(0);
    const std::vector<std::vector<uint16_t>> records = {
        { 0x020B, 0, 0 }, // SETWINDOWORG y, x
        { 0x020C, uint16_t(height), uint16_t(width) }, // SETWINDOWEXT y, x
        { 0x02FC, 0, 0, 0, 0 }, // CREATEBRUSHINDIRECT solid black
        { 0x012D, 0 }, // SELECTOBJECT 0
        { 0x041B, uint16_t(height), uint16_t(width), 0, 0 }, // RECTANGLE b, r, t, l
        { 0x0000 }, // EOF
    };
    uint32_t words = 9, longest = 0;
    for (const auto& r : records) {
        words += uint32_t(r.size()) + 2;
        longest = std::max<uint32_t>(longest, uint32_t(r.size()) + 2);
    }
    word(type);
    word(9);
    word(0x300);
    dword(words);
    word(1);
    dword(longest);
    word(0);
    for (const auto& r : records) {
        dword(uint32_t(r.size()) + 2);
        for (uint16_t v : r)
            word(v);
    }
    return out;
}
} // namespace

TEST_F(ImageTest, APicturePlacedAtAPointTakesItsNaturalSizeOnTheFirstDraw)
{
    CImage image(POINT { 100, -200 });
    fill(image, 30, 20, RGB(0, 0, 255));
    EXPECT_EQ(image.m_width, -1);
    image.Draw(g_pRefDC, 0, 0);
    // 10 pixels per millimetre: a pixel is 10 units.
    EXPECT_EQ(image.m_width, 300);
    EXPECT_EQ(image.m_height, -200);
    EXPECT_EQ(pixel(*ref_, 10, 20), 0x0000FFu);
    EXPECT_EQ(pixel(*ref_, 39, 39), 0x0000FFu);
    EXPECT_EQ(pixel(*ref_, 40, 20), 0xFFFFFFu);
    EXPECT_EQ(pixel(*ref_, 9, 20), 0xFFFFFFu);
    // An empty rectangle leaves the size to the first draw as well.
    CImage sized(RECT { 0, 0, 0, -50 });
    EXPECT_EQ(sized.m_width, -1);
    EXPECT_EQ(sized.m_height, -1);
}

TEST_F(ImageTest, OpacityAndTheAlphaPlaneBlendOverWhatLiesBelow)
{
    const struct {
        int transparency;
        bool alphaPlane;
        unsigned expected; // at the picture's left half (alpha 100 there when there is a plane)
        unsigned right; // at the right half (alpha 255)
    } cases[] = {
        // (200 * a + 0 * (255 - a)) / 256 over a black target, red channel.
        { 0, false, 0xC80000, 0xC80000 },
        { 255, false, 0x000000, 0x000000 },
        { 128, false, 0x630000, 0x630000 }, // a = 127: 200 * 127 / 256 = 99
        { 128, true, 0x4E0000, 0x630000 }, // partial alpha keeps its own a: 200 * 100 / 256 = 78
        { 0, true, 0x4E0000, 0xC80000 },
    };
    for (const auto& c : cases) {
        paint(*ref_, RGB(0, 0, 0));
        CImage image(RECT { 0, 0, 200, -100 });
        fill(image, 20, 10, RGB(200, 0, 0));
        if (c.alphaPlane) {
            ASSERT_TRUE(image.AlphaCreate());
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 20; ++x)
                    image.AlphaSetAt(x, y, x < 10 ? 100 : 255);
        }
        image.m_nTransparency = c.transparency;
        image.Draw(g_pRefDC, 0, 0);
        EXPECT_EQ(pixel(*ref_, 2, 5), c.expected) << c.transparency << " " << c.alphaPlane;
        EXPECT_EQ(pixel(*ref_, 15, 5), c.right) << c.transparency << " " << c.alphaPlane;
        EXPECT_EQ(pixel(*ref_, 25, 5), 0u);
    }
}

TEST_F(ImageTest, PicturesStayInsideThePageBeingDrawnAndFollowTheZoom)
{
    CImage image(RECT { 0, 0, 800, -800 });
    fill(image, 8, 8, RGB(0, 128, 0));
    {
        CDrawnPageScope page(500, 300);
        image.Draw(g_pRefDC, 0, 0);
    }
    EXPECT_EQ(pixel(*ref_, 49, 29), 0x008000u);
    EXPECT_EQ(pixel(*ref_, 50, 10), 0xFFFFFFu);
    EXPECT_EQ(pixel(*ref_, 10, 30), 0xFFFFFFu);

    paint(*ref_, RGB(255, 255, 255));
    g_fZoom = 0.5f;
    image.Draw(g_pRefDC, 0, 0);
    EXPECT_EQ(pixel(*ref_, 39, 39), 0x008000u);
    EXPECT_EQ(pixel(*ref_, 40, 40), 0xFFFFFFu);
    EXPECT_TRUE(image.HitTest(399, -399));
    EXPECT_FALSE(image.HitTest(401, -10));
}

TEST_F(ImageTest, FilesLoadByTheirExtensionInAnyCase)
{
    testing_support::TempDir dir;
    CRasterImage source;
    fill(source, 12, 7, RGB(10, 200, 30));
    const std::string jpeg = dir.file("photo.JPEG");
    ASSERT_TRUE(source.Save(jpeg.c_str(), IMAGE_FORMAT_JPG));
    dir.write("archive.tar.gz", std::string(100, 'x'));

    CImage image(POINT { 0, 0 });
    EXPECT_TRUE(image.LoadFile(jpeg.c_str()));
    EXPECT_EQ(image.GetWidth(), 12);
    EXPECT_EQ(image.GetFormatId(), IMAGE_FORMAT_JPG);
    for (const char* refused : { "archive.tar.gz", "noextension", "photo.JPEG.png" }) {
        EXPECT_FALSE(image.LoadFile(dir.file(refused).c_str())) << refused;
        EXPECT_EQ(image.GetWidth(), 12) << refused;
    }
    EXPECT_EQ(image.m_x, 0);
    EXPECT_EQ(image.m_width, -1);
    EXPECT_STREQ((LPCTSTR)GetFileExtension("a.b/c"), "b/c");
    EXPECT_STREQ((LPCTSTR)GetFileExtension("none"), "");
}

TEST_F(ImageTest, AMetafileIsSizedByItsPlaceableHeaderAndFillsItsBox)
{
    testing_support::TempDir dir;
    CVectorImage vector(POINT { 100, -100 });
    EXPECT_EQ(vector.m_width, 100);
    // 1440 x 720 units at 1440 per inch: 96 x 48 pixels at 96 dpi, 10 units a pixel here.
    ASSERT_TRUE(vector.LoadFile(dir.write("box.wmf", placeableWmf(1440, 720, 1440)).c_str()));
    EXPECT_EQ(vector.m_x, 100);
    EXPECT_EQ(vector.m_width, 960);
    EXPECT_EQ(vector.m_height, -480);
    EXPECT_TRUE(vector.m_bKeepAspect);

    vector.SetBox(RECT { 100, -100, 600, -400 });
    vector.Draw(g_pRefDC, 0, 0);
    EXPECT_EQ(pixel(*ref_, 30, 25), 0u);
    EXPECT_EQ(pixel(*ref_, 58, 38), 0u);
    EXPECT_EQ(pixel(*ref_, 62, 25), 0xFFFFFFu);
    EXPECT_EQ(pixel(*ref_, 30, 42), 0xFFFFFFu);
    EXPECT_TRUE(vector.HitTest(599, -399));
    EXPECT_FALSE(vector.HitTest(50, -50));

    // Type 3 is no metafile; a file cut short neither: the object stays as it was.
    for (const std::string& bad :
        { placeableWmf(1440, 720, 1440, 3), placeableWmf(1440, 720, 1440).substr(0, 30) }) {
        EXPECT_FALSE(vector.LoadFile(dir.write("bad.wmf", bad).c_str()));
        EXPECT_EQ(vector.m_width, 500);
        EXPECT_NE(vector.m_picture.m_hEmf, nullptr);
    }
    EXPECT_FALSE(vector.LoadFile(dir.file("missing.wmf").c_str()));

    // Without a placeable header the metafile's own frame sizes it: never 0 x 0.
    CVectorImage bare(POINT { 0, 0 });
    ASSERT_TRUE(bare.LoadFile(dir.write("bare.wmf", placeableWmf(1440, 720, 1440).substr(22)).c_str()));
    ENHMETAHEADER header {};
    GetEnhMetaFileHeader(bare.m_picture.m_hEmf, sizeof header, &header);
    EXPECT_EQ(bare.m_width, header.rclFrame.right - header.rclFrame.left);
    EXPECT_EQ(bare.m_height, header.rclFrame.top - header.rclFrame.bottom);
    EXPECT_GT(bare.m_width, 0);
    EXPECT_EQ(bare.m_picture.UnitsPerInch(), 0);
}

TEST_F(ImageTest, AlignRectAnchorsStretchesAndFits)
{
    const RECT given { 0, 0, 100, 50 };
    const struct {
        int mode;
        RECT expected;
    } cases[] = {
        { 0, given }, { 10, given }, { 12, given }, { 1, { 0, 0, 20, 10 } }, { 5, { 40, 20, 60, 30 } },
        { 9, { 80, 40, 100, 50 } }, { 11, { 25, 0, 75, 50 } }, // natural 20 x 20 fits the height, centred
    };
    for (const auto& c : cases) {
        RECT rc = given;
        CMetaFilePicture::AlignRect(rc, c.mode == 11 ? SIZE { 20, 20 } : SIZE { 20, 10 }, c.mode);
        EXPECT_TRUE(EqualRect(&rc, &c.expected))
            << c.mode << ": " << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
    }
}

TEST_F(ImageTest, RenderingIntoABufferBlendsThePictureUnzoomed)
{
    g_fZoom = 2.0f;
    CImage image(RECT { 100, -100, 300, -200 });
    fill(image, 4, 2, RGB(0, 0, 200));
    image.m_nTransparency = 255 - 128;
    CDibBuffer buffer;
    ASSERT_TRUE(buffer.Create(40, 40));
    image.RenderToDib(&buffer, g_pRefDC);
    auto at = [&buffer](int x, int y) { return dibPixel(buffer, x, y); };
    // (200 * 128 + 255 * 127) / 256 = 226 in blue; white elsewhere: (255 * 127) / 256 = 126.
    EXPECT_EQ(at(15, 15), 0x7E7EE2u);
    EXPECT_EQ(at(29, 19), 0x7E7EE2u);
    EXPECT_EQ(at(30, 15), 0xFFFFFFu);
    EXPECT_EQ(at(9, 15), 0xFFFFFFu);
}
