/*
 * Turns menu pages into MPEG stills and checks them with independent tools. ffmpeg draws the BMP,
 * MakeMenuStill or the library's create_still converts it, and ffprobe reads back codec and size.
 * One still also goes through vcdxbuild into an image, where vcd-info must recognise it as a
 * still.
 */
#include "platform/outside/Stiller.h"
#include "platform/win/Module.h"

#include "OutsideTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace outside_test;
namespace fs = std::filesystem;

namespace
{

// A menu page as the program draws it: a 24-bit BMP of the page size.
std::string page(const testing_support::TempDir& dir, const std::string& name, int height)
{
    std::string bmp = dir.file(name);
    bool ok = false;
    // The lavfi test pattern needs no input file, and one frame in bgr24 gives the 24-bit BMP.
    capture({ "ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                "testsrc=size=352x" + std::to_string(height), "-frames:v", "1", "-pix_fmt", "bgr24", bmp },
        &ok);
    EXPECT_TRUE(ok);
    return bmp;
}

// "codec,width,height,stream id" of the still's video stream.
std::string probe(const std::string& path)
{
    std::string out = capture({ "ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
        "stream=codec_name,width,height,id", "-of", "csv=p=0", path });
    // MPEG-2 streams add their side data after the fields.
    out = out.substr(0, out.find('\n'));
    // The CSV line may end in empty fields; without their commas it can be compared with the plain
    // expected text.
    while (!out.empty() && out.back() == ',')
        out.pop_back();
    return out;
}

} // namespace

TEST(Stiller, MakesStillsOfEachDiscTypeAndSystem)
{
    testing_support::TempDir dir;
    // The page is 352 wide in all four cases. VCD keeps that size, while SVCD scales it to 480
    // wide and doubles the height: 240 becomes 480 and 288 becomes 576. The id 0x1e1 is the start
    // code ending in E1, the second MPEG video stream; the first would be E0.
    struct Case {
        bool vcd, pal;
        int pageHeight;
        const char* expected;
    } cases[] = {
        { true, false, 240, "mpeg1video,352,240,0x1e1" },
        { true, true, 288, "mpeg1video,352,288,0x1e1" },
        { false, false, 240, "mpeg2video,480,480,0x1e1" },
        { false, true, 288, "mpeg2video,480,576,0x1e1" },
    };
    // Each pass adds one BMP and one MPG under a name of its own, so four passes leave the eight
    // entries counted at the end.
    for (const auto& c : cases) {
        std::string name = std::string(c.vcd ? "vcd" : "svcd") + (c.pal ? "_pal" : "_ntsc") + "_still_0.bmp";
        std::string bmp = page(dir, name, c.pageHeight), still, error;
        ASSERT_TRUE(outside::MakeMenuStill(bmp, c.vcd, c.pal, &still, &error)) << error;
        EXPECT_EQ(still, fs::path(bmp).replace_extension(".mpg").string());
        EXPECT_EQ(probe(still), c.expected) << name;
    }
    // Only the pages and their stills: no staging left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 8);
}

TEST(Stiller, TheImagerTakesTheStillAsAMenuStill)
{
    testing_support::TempDir dir;
    std::string still, error;
    // The flags choose a VCD and not PAL, which fits the 240-line page and the "NTSC still"
    // expected from vcd-info.
    ASSERT_TRUE(outside::MakeMenuStill(page(dir, "menu.bmp", 240), true, false, &still, &error)) << error;
    // The description holds one still as a segment and one movie as a sequence. The selection
    // shows the still and leads to the playlist with the movie, so the ids have to agree with the
    // ref attributes.
    std::string xml = dir.write("menu.xml",
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE videocd PUBLIC \"-//GNU//DTD VideoCD//EN\" "
        "\"http://www.gnu.org/software/vcdimager/videocd.dtd\">\n"
        "<videocd xmlns=\"http://www.gnu.org/software/vcdimager/1.0/\" class=\"vcd\" version=\"2.0\">\n"
        "<info><album-id/><volume-count>1</volume-count><volume-number>1</volume-number>"
        "<restriction>0</restriction></info>\n"
        "<pvd><volume-id>NEW</volume-id><system-id>CD-RTOS "
        "CD-BRIDGE</system-id><application-id/><preparer-id/>"
        "<publisher-id>X</publisher-id></pvd>\n"
        "<segment-items><segment-item src=\""
            + still
            + "\" id=\"seg1-still\"/></segment-items>\n"
              "<sequence-items><sequence-item src=\""
            + fixture("vcd.mpg")
            + "\" id=\"seq1-movie\"/></sequence-items>\n"
              "<pbc><selection id=\"sel1-still1\"><bsn>1</bsn><wait>-1</wait>"
              "<loop jump-timing=\"immediate\">1</loop><play-item ref=\"seg1-still\"/>"
              "<select ref=\"play1-movie1\"/></selection>\n"
              "<playlist id=\"play1-movie1\"><wait>0</wait><play-item ref=\"seq1-movie\"/></playlist></pbc>\n"
              "</videocd>\n");
    bool ok = false;
    capture({ "vcdxbuild", "-q", "-c", dir.file("menu.cue"), "-b", dir.file("menu.bin"), xml }, &ok);
    ASSERT_TRUE(ok);
    std::string info = capture({ "vcd-info", "--no-banner", "--cue-file", dir.file("menu.cue") });
    EXPECT_NE(info.find("video: NTSC still"), std::string::npos) << info;
}

TEST(Stiller, TheOutsideLibraryWritesTheStillNameOrFails)
{
    testing_support::TempDir dir;
    HMODULE library = LoadLibrary("KavoraStiller");
    ASSERT_TRUE(library) << platform::resolveModulePath("KavoraStiller");
    auto createStill = reinterpret_cast<CreateStillProc>(GetProcAddress(library, "create_still"));
    ASSERT_TRUE(createStill);

    std::string bmp = page(dir, "morvell_still_0.bmp", 288);
    // The marker shows whether the call wrote to the buffer: success must replace it with the
    // still's path, failure must leave it.
    char name[1024] = "untouched";
    EXPECT_EQ(createStill(bmp.c_str(), name, TRUE, TRUE, 0), 1);
    EXPECT_EQ(std::string(name), dir.file("morvell_still_0.mpg"));
    EXPECT_TRUE(fs::exists(name));

    char none[1024] = "untouched";
    EXPECT_EQ(createStill(dir.file("missing.bmp").c_str(), none, TRUE, FALSE, 0), 0);
    // The file exists but holds no image, so this failure comes from the conversion and not from a
    // missing path. No text.mpg may remain from the attempt.
    std::string notPicture = dir.write("text.bmp", "not a picture");
    EXPECT_EQ(createStill(notPicture.c_str(), none, FALSE, FALSE, 0), 0);
    EXPECT_STREQ(none, "untouched");
    EXPECT_FALSE(fs::exists(dir.file("text.mpg")));
    FreeLibrary(library);
}
