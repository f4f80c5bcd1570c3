// Photos in documents keep their quality: a picture unchanged since it was read from a JPEG
// file, a document or the object clipboard is stored with the very bytes it came from, so
// saves are stable; a picture that must be encoded is encoded at quality 100 without chroma
// subsampling. Checked with ImageMagick's identify and cmp on the bytes.
#include "labeldoc/document/LabelDocument.h"
#include "labeldoc/document/LayoutFile.h"
#include "labeldoc/document/tests/DocumentTesting.h"
#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/tests/ObjectTesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The stored encoded pictures of a saved document, in order: each is a complete file after
// its 32-bit length.
std::vector<std::string> storedPictures(const std::string& doc, const std::string& signature)
{
    std::vector<std::string> found;
    for (size_t at = doc.find(signature); at != std::string::npos && at >= 4;
         at = doc.find(signature, at + 1)) {
        uint32_t length;
        memcpy(&length, doc.data() + at - 4, 4);
        if (length <= doc.size() - at) {
            found.push_back(doc.substr(at, length));
            at += length - 1;
        }
    }
    return found;
}

class PhotoStorage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!RunCommand("for t in convert identify; do command -v $t >/dev/null || echo missing; done")
                 .empty())
            GTEST_SKIP() << "imagemagick comes with scripts/setup";
        // A camera-like JPEG: 4:2:0 at quality 85, white marks on red (the colours that show
        // a second generation's fringes).
        jpeg = folder.path() + "photo.jpg";
        RunCommand("convert -size 96x64 xc:'#c81020' -fill white -draw 'rectangle 10,10 20,50' "
                   "-draw 'rectangle 30,20 80,24' -sampling-factor 2x2 -quality 85 "
            + jpeg);
        png = folder.path() + "drawing.png";
        RunCommand("convert -size 40x30 xc:'#c81020' -fill white -draw 'rectangle 5,5 12,20' png24:" + png);
        jpegBytes = readFile(jpeg);
        ASSERT_FALSE(jpegBytes.empty());
    }

    CImage* photo(const std::string& path)
    {
        auto* image = new CImage(POINT { 100, -100 });
        EXPECT_TRUE(image->LoadFile(path.c_str()));
        return image;
    }

    std::string identify(const std::string& bytes, const char* format)
    {
        const std::string path = folder.write("stored.jpg", bytes);
        return RunCommand(std::string("identify -format '") + format + "' " + path);
    }

    ScratchFolder folder;
    std::string jpeg, png, jpegBytes;
};
} // namespace

TEST_F(PhotoStorage, AnInsertedPhotoIsStoredAsTheFileAndOpenAndSaveGiveTheSameBytes)
{
    CLabelDocument doc;
    doc.m_pages[0].m_objects.AddTail(photo(jpeg));
    doc.m_pages[2].SetBackgroundImage(photo(jpeg));
    const std::string saved = doc.StoreBytes();
    const std::vector<std::string> stored = storedPictures(saved, "\xFF\xD8\xFF");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_TRUE(stored[0] == jpegBytes);
    EXPECT_TRUE(stored[1] == jpegBytes);

    // Opened and saved without an edit: the same bytes, twice over.
    CLabelDocument opened;
    ASSERT_TRUE(opened.LoadBytes(saved.data(), saved.size()));
    const std::string again = opened.StoreBytes();
    EXPECT_TRUE(again == saved);
    CLabelDocument third;
    ASSERT_TRUE(third.LoadBytes(again.data(), again.size()));
    EXPECT_TRUE(third.StoreBytes() == saved);

    // Copied and pasted through the object clipboard's form: still the file's bytes.
    const std::string clip = ObjectListBytes(opened.m_pages[0].m_objects);
    CObList pasted;
    ASSERT_TRUE(ObjectListFromBytes(clip.data(), clip.size(), pasted));
    EXPECT_TRUE(storedPictures(ObjectListBytes(pasted), "\xFF\xD8\xFF").at(0) == jpegBytes);
    DeleteObjects(pasted);
}

TEST_F(PhotoStorage, PicturesThatMustBeEncodedAreFullQualityWithoutChromaSubsampling)
{
    ASSERT_EQ(identify(jpegBytes, "%[jpeg:sampling-factor]"), "2x2,1x1,1x1");
    struct Case {
        const char* what;
        std::string path;
        bool (*edit)(CImage&);
    } cases[] = {
        { "a PNG drawing", png, nullptr },
        { "a photo after an effect", jpeg, [](CImage& i) { return i.Negative(); } },
        { "a photo after a pixel change", jpeg,
            [](CImage& i) {
                i.SetPixelColor(0, 0, RGB(1, 2, 3));
                return true;
            } },
    };
    for (const Case& c : cases) {
        CLabelDocument doc;
        CImage* image = photo(c.path);
        if (c.edit) {
            ASSERT_TRUE(c.edit(*image)) << c.what;
        }
        doc.m_pages[0].m_objects.AddTail(image);
        const std::string saved = doc.StoreBytes();
        const std::vector<std::string> stored = storedPictures(saved, "\xFF\xD8\xFF");
        ASSERT_EQ(stored.size(), 1u) << c.what;
        EXPECT_FALSE(stored[0] == jpegBytes) << c.what;
        EXPECT_EQ(identify(stored[0], "%Q %[jpeg:sampling-factor]"), "100 1x1,1x1,1x1") << c.what;

        // Once stored, it reads back as its stored bytes and stays stable.
        CLabelDocument opened;
        ASSERT_TRUE(opened.LoadBytes(saved.data(), saved.size())) << c.what;
        EXPECT_TRUE(opened.StoreBytes() == saved) << c.what;
    }
}
