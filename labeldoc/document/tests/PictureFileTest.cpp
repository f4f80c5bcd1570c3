// Pictures in documents: bodies written by the independent writer (fixtures/zvd.py) load and
// are written back byte for byte; odd records load sound; encoded pictures taken out of a
// saved document are read by ImageMagick and pngcheck.
#include "labeldoc/document/LabelDocument.h"
#include "labeldoc/document/LayoutFile.h"
#include "labeldoc/document/tests/DocumentTesting.h"
#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/Shape.h"
#include "labeldoc/objects/VectorImage.h"
#include "labeldoc/objects/tests/ObjectTesting.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// Gives null both when the index is past the end and when the object is of another type, so
// callers check the pointer with one assertion. The page still owns the object.
template <class T> T* objectAt(CCoverPage& page, int index)
{
    POSITION pos = page.m_objects.FindIndex(index);
    return pos ? dynamic_cast<T*>(page.m_objects.GetAt(pos)) : nullptr;
}

// The encoded picture (PNG or JPEG file) starting at the signature, through its length.
std::string encodedAt(const std::string& doc, const std::string& signature)
{
    // Finds only the first match, so a document should hold one picture per signature for this to
    // be clear. A match in the first four bytes has no room for a length before it and gives an
    // empty string.
    const size_t at = doc.find(signature);
    if (at == std::string::npos || at < 4)
        return std::string();
    uint32_t length;
    // Copied rather than read through a cast pointer, since the length may sit at any alignment in
    // the string.
    memcpy(&length, doc.data() + at - 4, 4);
    return doc.substr(at, length);
}
} // namespace

TEST(PictureFile, PicturesLoadWithTheirFieldsAndAreWrittenBackExactly)
{
    const std::string bytes = fixtureBytes("pictures.zvd");
    CLabelDocument doc;
    ASSERT_TRUE(doc.LoadBytes(bytes.data(), bytes.size()));
    // Compared before the fields are looked at: equal bytes show that nothing in the file was
    // dropped or changed, and the checks below show that it also reached the right members.
    EXPECT_EQ(doc.StoreBytes(), bytes);

    CCoverPage& disc = doc.m_pages[0];
    // The background hangs from its own pointer and is not in m_objects, so index 0 below is the
    // first ordinary object.
    auto* background = dynamic_cast<CImage*>(disc.m_pBackground);
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(background->m_bPageBackground);
    EXPECT_FALSE(background->m_bKeepAspect);
    EXPECT_EQ(background->GetWidth(), 4);
    EXPECT_EQ(background->GetPixelIndex(0, 1), 3);
    EXPECT_EQ(background->GetPaletteColor(2).rgbBlue, 255);

    auto* faded = objectAt<CImage>(disc, 0);
    ASSERT_NE(faded, nullptr);
    EXPECT_FALSE(faded->m_bPageBackground);
    EXPECT_EQ(faded->m_nTransparency, 64);
    EXPECT_EQ(faded->GetBpp(), 4);
    ASSERT_NE(faded->GetAlpha(), nullptr);
    EXPECT_EQ(faded->AlphaGetAt(0, 0), 0);
    EXPECT_EQ(faded->AlphaGetAt(7, 3), 255);
    EXPECT_EQ(faded->GetTransparentIndex(), 2);
    EXPECT_EQ(faded->GetJpegQuality(), 90);
    ASSERT_EQ(disc.m_selection.GetCount(), 1);
    // The selection must point at the very object in the page's list, not at a second copy of it.
    EXPECT_EQ(disc.m_selection.GetHead(), faded);

    auto* vector = objectAt<CVectorImage>(disc, 1);
    ASSERT_NE(vector, nullptr);
    EXPECT_NE(vector->m_picture.m_hEmf, nullptr);
    EXPECT_EQ(vector->m_picture.UnitsPerInch(), 1440);
    EXPECT_TRUE(vector->m_bKeepAspect);
    EXPECT_NE(objectAt<CVectorImage>(doc.m_pages[3], 0), nullptr);

    // Layouts and the clipboard carry the same bodies.
    const std::string list = ObjectListBytes(disc.m_objects);
    CObList copy;
    ASSERT_TRUE(ObjectListFromBytes(list.data(), list.size(), copy));
    EXPECT_EQ(ObjectListBytes(copy), list);
    // A CObList holds bare pointers and does not delete what they point to, so the objects made by
    // the read must be deleted here.
    DeleteObjects(copy);
}

TEST(PictureFile, StoredRecordsLoadSoundAndABrokenPictureLoadsEmpty)
{
    const std::string bytes = fixtureBytes("odd-pictures.zvd");
    CLabelDocument doc;
    ASSERT_TRUE(doc.LoadBytes(bytes.data(), bytes.size()));
    CCoverPage& disc = doc.m_pages[0];
    ASSERT_EQ(disc.m_objects.GetCount(), 3);
    auto* odd = objectAt<CImage>(disc, 0);
    ASSERT_NE(odd, nullptr);
    // The row stride, transparent index, cancel flag and progress must come out usable whatever
    // the record holds; -1 means that no colour is transparent.
    EXPECT_EQ(odd->GetRowStride(), 4);
    EXPECT_EQ(odd->GetTransparentIndex(), -1);
    EXPECT_EQ(odd->Info().cancel, 0);
    EXPECT_EQ(odd->Info().progress, 0);
    // The error text must end within its buffer. Without a terminator, strlen would run on into
    // whatever follows.
    EXPECT_EQ(strlen(odd->GetLastError()), 255u);
    const RECT box = odd->Info().selectionBox;
    // Top is larger than bottom because y counts upwards in this box: it spans 0 to 4 across and 0
    // to 2 up.
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 2);
    EXPECT_EQ(box.right, 4);
    EXPECT_EQ(box.bottom, 0);
    // Effects run again: a stored cancel no longer stops them.
    EXPECT_TRUE(odd->Negative());

    // The broken picture still takes its place in the list as an empty image. The shape found at
    // index 2 shows that the reader stayed in step and went on to the next object.
    auto* broken = objectAt<CImage>(disc, 1);
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->IsValid());
    EXPECT_EQ(broken->GetRowStride(), 0);
    EXPECT_NE(objectAt<CShape>(disc, 2), nullptr);
}

TEST(PictureFile, EncodedPicturesInASavedDocumentAreReadByOtherTools)
{
    // The shell loop prints "missing" once for each absent tool, so any output at all skips the
    // test.
    if (!RunCommand("for t in identify pngcheck djpeg; do command -v $t >/dev/null || echo missing; done")
             .empty())
        GTEST_SKIP() << "imagemagick, pngcheck and libjpeg-turbo-progs come with scripts/setup";
    CLabelDocument doc;
    auto* photo = new CImage(POINT { 0, 0 });
    // The photo has no alpha plane and is stored as JPEG; the cut-out has one and is stored as
    // PNG. The two signatures can therefore pick them apart in the same document.
    ASSERT_TRUE(photo->Create(40, 30, 24, IMAGE_FORMAT_BMP));
    auto* cutout = new CImage(POINT { 100, -100 });
    ASSERT_TRUE(cutout->Create(20, 10, 24, IMAGE_FORMAT_BMP));
    ASSERT_TRUE(cutout->AlphaCreate());
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            // Every value fits in a byte: the largest are 190 for red, 180 for green and 228 for
            // alpha, at x = 19 and y = 9. Red and alpha change with x, so columns out of place
            // would show when read back.
            cutout->SetPixelColor(x, y, RGB(x * 10, y * 20, 90));
            cutout->AlphaSetAt(x, y, BYTE(x * 12));
        }
    doc.m_pages[1].SetBackgroundImage(photo);
    doc.m_pages[1].m_objects.AddTail(cutout);
    const std::string saved = doc.StoreBytes();

    testing_support::TempDir dir;
    const std::string jpeg = dir.write("photo.jpg", encodedAt(saved, "\xFF\xD8\xFF"));
    const std::string png = dir.write("cutout.png", encodedAt(saved, "\x89PNG"));
    EXPECT_EQ(RunCommand("identify -format '%m %wx%h %Q' " + jpeg), "JPEG 40x30 100");
    EXPECT_EQ(RunCommand("identify -format '%m %wx%h' " + png), "PNG 20x10");
    EXPECT_NE(RunCommand("pngcheck " + png).find("OK"), std::string::npos);
    // Two bytes of output are enough to show that djpeg accepted the header and began to write an
    // image.
    EXPECT_NE(RunCommand("djpeg -pnm " + jpeg + " | head -c 2"), "");

    // Reopened, the cut-out keeps its pixels and plane exactly (PNG); the photo its size.
    CLabelDocument again;
    ASSERT_TRUE(again.LoadBytes(saved.data(), saved.size()));
    auto* read = dynamic_cast<CImage*>(again.m_pages[1].m_objects.GetHead());
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->GetAlpha(), nullptr);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            // Exact equality is fair only because PNG is lossless; for the JPEG background just
            // the height is compared.
            ASSERT_EQ(read->AlphaGetAt(x, y), x * 12);
            ASSERT_EQ(read->GetPixelColor(x, y).rgbRed, x * 10);
        }
    EXPECT_EQ(static_cast<CImage*>(again.m_pages[1].m_pBackground)->GetHeight(), 30);
    EXPECT_EQ(again.StoreBytes().size(), saved.size());
}
