// Picture files the library cannot read, as users meet them (files written by ImageMagick, cut
// or misnamed): the reader stays the one the name's extension picks, and every refusal says
// why. A JPEG cut short loads with what it holds, as djpeg reads it, and says so.
#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/tests/ObjectTesting.h"
#include "platform/win/MemoryStatus.h"
#include "testing/ShellCommands.h"
#include "testing/TempDir.h"

#include <cstdio>
#include <string>

using morvell_test::quote;
using morvell_test::run;

namespace
{

class ImageRefusal : public ObjectTest
{
public:
    // Runs an ImageMagick command whose output is `name` in the folder (written where the
    // command says %s); the file's path.
    std::string magick(const std::string& name, const std::string& command)
    {
        const std::string path = dir_.file(name);
        std::string line = command;
        line.replace(line.find("%s"), 2, quote(path));
        int status = -1;
        const std::string out = run(line, &status);
        EXPECT_EQ(status, 0) << line << ": " << out;
        return path;
    }
    testing_support::TempDir dir_;
};

// A 24-bit BMP header of a picture far larger than a picture may be, and no pixels.
std::string hugeBmp()
{
    std::string info(40, '\0');
    const uint32_t fields[] = { 40, 30000, 30000 };
    memcpy(&info[0], fields, sizeof fields);
    info[12] = 1;
    info[14] = 24;
    std::string file = "BM" + std::string(12, '\0');
    file[10] = 54;
    return file + info;
}

// The pixels of a binary PPM (djpeg's output) as RGB bytes.
std::string ppmPixels(const std::string& ppm, int* w, int* h)
{
    int max = 0, consumed = 0;
    if (sscanf(ppm.c_str(), "P6 %d %d %d%n", w, h, &max, &consumed) != 3)
        return std::string();
    return ppm.substr(size_t(consumed) + 1);
}

std::string topDownRgb(const CRasterImage& image)
{
    std::string out;
    for (int y = image.GetHeight() - 1; y >= 0; --y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const RGBQUAD c = image.GetPixelColor(x, y);
            out += { char(c.rgbRed), char(c.rgbGreen), char(c.rgbBlue) };
        }
    return out;
}

} // namespace

TEST_F(ImageRefusal, EveryRefusalSaysWhy)
{
    const std::string red = "convert -size 16x8 xc:red ";
    const std::string readable = "(it reads BMP, GIF, JPEG, PNG, ICO, TIFF, TGA, PCX and WMF).";
    struct Case {
        std::string path;
        std::string reason; // the sentence, or its start
    } cases[] = {
        // Named as another kind the library reads: the name's reader refuses it, and says what
        // it is.
        { magick("photo.jpg", red + "png:%s"), "It is a PNG file, not JPEG." },
        { magick("photo.png", red + "jpg:%s"), "It is a JPEG file, not PNG." },
        { magick("photo.tif", red + "gif:%s"), "It is a GIF file, not TIFF." },
        // Kinds it does not read, by their names or by what they hold.
        { magick("photo.webp", red + "webp:%s"),
            "WebP pictures (.webp) are a kind this program cannot read " + readable },
        { magick("photo.heic", red + "heic:%s"),
            "HEIC pictures (.heic) are a kind this program cannot read " + readable },
        { magick("webp.png", red + "webp:%s"),
            "It is a WebP picture, a kind this program cannot read " + readable },
        { magick("heic.jpg", red + "heic:%s"),
            "It is a HEIC picture, a kind this program cannot read " + readable },
        { magick("avif.bmp", red + "avif:%s"),
            "It is an AVIF picture, a kind this program cannot read " + readable },
        { dir_.write("notes.txt", "hello"),
            "Files ending in .txt are not pictures this program reads " + readable },
        { dir_.write("README", "hello"),
            "Its name has no extension (such as .jpg) to tell what kind of picture it "
            "holds; this program reads BMP, GIF, JPEG, PNG, ICO, TIFF, TGA, PCX and WMF "
            "files." },
        // Damaged: cut, or its start alone right.
        { magick("cut.png", "convert -size 64x64 gradient:red-blue png:- | head -c 200 > %s"),
            "The file is damaged (" },
        { dir_.write("scrap.bmp", "BM" + std::string(30, 'x')),
            "The file is damaged (Error reading BMP info)." },
        { dir_.write("scrap.gif", "GIF89a"), "The file is damaged." },
        { dir_.write("text.jpg", "just text"), "It is not a JPEG file, or it is damaged." },
        // Too large for the library, no file, nothing in it.
        { dir_.write("huge.bmp", hugeBmp()),
            "The picture is too large: 30000 x 30000 pixels, more than the 268435456 pixels a picture may "
            "have." },
        { dir_.file("missing.png"), "The file cannot be opened: No such file or directory." },
        { dir_.write("empty.gif", ""), "The file is empty." },
    };
    for (const Case& c : cases) {
        CImage image(POINT { 100, -100 });
        EXPECT_FALSE(image.LoadFile(c.path.c_str())) << c.path;
        const std::string said = (LPCTSTR)image.LoadMessage();
        EXPECT_EQ(said.substr(0, c.reason.size()), c.reason) << c.path << ": " << said;
        EXPECT_FALSE(image.IsValid()) << c.path;
        EXPECT_EQ(image.m_width, -1) << c.path;
    }
    // A picture that loads says nothing.
    CImage image(POINT { 0, 0 });
    ASSERT_TRUE(image.LoadFile(magick("fine.png", red + "png:%s").c_str()));
    EXPECT_TRUE(image.LoadMessage().IsEmpty());
}

TEST_F(ImageRefusal, APictureTooLargeForTheMemoryFreeSaysSo)
{
    const std::string path = magick("large.png", "convert -size 4000x3000 xc:red -type TrueColor png:%s");
    {
        platform::FakeAvailableMemory memory(uint64_t(16) << 20);
        CImage image(POINT { 0, 0 });
        EXPECT_FALSE(image.LoadFile(path.c_str()));
        const std::string said = (LPCTSTR)image.LoadMessage();
        const std::string start = "The picture is too large for the memory free: 4000 x 3000 pixels need ";
        EXPECT_EQ(said.substr(0, start.size()), start);
        EXPECT_NE(said.find(", and 16 MB are free."), std::string::npos) << said;
    }
    platform::FakeAvailableMemory plenty(uint64_t(1) << 40);
    CImage image(POINT { 0, 0 });
    EXPECT_TRUE(image.LoadFile(path.c_str()));
}

// A photo cut short (a copy broken off at 5 KB): what the file holds is the picture djpeg
// reads from it, and the load says that the file ends early. Sequential and progressive.
TEST_F(ImageRefusal, AJpegCutShortLoadsWhatItHoldsAndSaysSo)
{
    for (const char* interlace : { "none", "JPEG" }) {
        SCOPED_TRACE(interlace);
        const std::string whole = magick(std::string("whole-") + interlace + ".jpg",
            std::string("convert -size 400x300 plasma:fractal -interlace ") + interlace + " -quality 92 %s");
        const std::string cut = dir_.write(
            std::string("cut-") + interlace + ".jpg", testing_support::TempDir::read(whole).substr(0, 5120));
        CImage image(POINT { 0, 0 });
        ASSERT_TRUE(image.LoadFile(cut.c_str()));
        EXPECT_EQ((LPCTSTR)image.LoadMessage(),
            std::string("The file ends early: the picture is shown as far as the file holds it."));
        int w = 0, h = 0;
        const std::string ppm = dir_.file("djpeg.ppm");
        run("djpeg -ppm -outfile " + quote(ppm) + " " + quote(cut));
        const std::string djpeg = ppmPixels(testing_support::TempDir::read(ppm), &w, &h);
        ASSERT_EQ(w, 400);
        ASSERT_EQ(h, 300);
        EXPECT_EQ(image.GetWidth(), 400);
        EXPECT_EQ(image.GetHeight(), 300);
        EXPECT_TRUE(topDownRgb(image) == djpeg) << "differs from djpeg's reading";
        // The whole file says nothing.
        CImage full(POINT { 0, 0 });
        ASSERT_TRUE(full.LoadFile(whole.c_str()));
        EXPECT_TRUE(full.LoadMessage().IsEmpty());
    }
}
