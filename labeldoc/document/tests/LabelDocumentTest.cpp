// The document: a new document's state, pages and their objects, the page clip, and a
// document with every kind of object that saves, reopens and renders the same.
#include "labeldoc/document/LabelDocument.h"
#include "labeldoc/document/FolderPath.h"
#include "labeldoc/document/tests/DocumentTesting.h"
#include "labeldoc/objects/CirText.h"
#include "labeldoc/objects/DrawScopes.h"
#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/Numbers.h"
#include "labeldoc/objects/Shape.h"
#include "labeldoc/objects/Text.h"
#include "labeldoc/objects/tests/ObjectTesting.h"

#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

using LabelDocumentTest = ObjectTest;

// The default stocks are read from files, so the sizes expected here are those files' values in
// hundredths of a millimetre: 12000 is 120 mm.
TEST_F(LabelDocumentTest, ANewDocumentIsEmptyWithItsStocksSizes)
{
    CLabelDocument doc;
    EXPECT_EQ(doc.m_pCurPage, &doc.m_pages[0]);
    EXPECT_FALSE(doc.m_bShowGrid);
    EXPECT_EQ(doc.m_nGridStep, 500);
    EXPECT_STREQ((LPCTSTR)doc.m_strAlbumTitle, "unknow title");
    EXPECT_STREQ((LPCTSTR)doc.m_strAlbumArtist, "unknow artist");
    EXPECT_STREQ((LPCTSTR)doc.m_strAlbumYear, "2003");
    const int sizes[4][2] = { { 12000, 12000 }, { 12000, 12000 }, { 12000, 12000 }, { 15100, 11800 } };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(doc.m_pages[i].m_crBackground, 0xFFFFFFu);
        EXPECT_EQ(doc.m_pages[i].m_nWidth, sizes[i][0]);
        EXPECT_EQ(doc.m_pages[i].m_nHeight, sizes[i][1]);
    }
    EXPECT_EQ(doc.m_stockDisc.m_nHoleWidth, 1500);
    EXPECT_STREQ((LPCTSTR)doc.m_stockBack.m_strKind, "cd jewel back");
    // A missing default stock is "unknow" and leaves its pages at 0 x 0.
    StockDefaults missing;
    // Only the back stock is replaced, which is why the check below looks at page 3, the back.
    missing.back = "back\\none.ini";
    CLabelDocument other(missing);
    EXPECT_STREQ((LPCTSTR)other.m_stockBack.m_strName, "unknow");
    EXPECT_EQ(other.m_pages[3].m_nWidth, 0);
}

// A new document's current page is page 0, so AddObject fills the very page that the checks look
// at.
TEST_F(LabelDocumentTest, BackgroundsLeaveTheObjectListsAndLayoutObjectsGoAlone)
{
    CLabelDocument doc;
    CCoverPage& page = doc.m_pages[0];
    auto* a = new CShape(RECT { 0, 0, 10, -10 }, 0, 0, 0);
    auto* b = new CShape(RECT { 0, 0, 20, -20 }, 0, 0, 0);
    auto* c = new CShape(RECT { 0, 0, 30, -30 }, 0, 0, 0);
    for (CShape* s : { a, b, c })
        doc.AddObject(s);
    // Selection is held twice, as a flag on the object and as an entry in the page's list. Both
    // are set by hand so that SetBackgroundImage has to clear both.
    b->m_bSelected = TRUE;
    page.m_selection.AddTail(b);
    doc.SetBackgroundImage(b);
    EXPECT_EQ(page.m_pBackground, b);
    EXPECT_FALSE(b->m_bSelected);
    EXPECT_EQ(page.m_objects.GetCount(), 2);
    EXPECT_TRUE(page.m_selection.IsEmpty());
    doc.SetBackgroundImage(b); // again: nothing changes
    EXPECT_EQ(page.m_pBackground, b);
    // With d added the list is a, c, d. Only a carries the layout flag, so c and d must remain, in
    // that order, and the background b is not in the list at all.
    a->m_bFromLayout = TRUE;
    auto* d = new CShape(RECT { 0, 0, 40, -40 }, 0, 0, 0);
    doc.AddObject(d);
    doc.RemoveLayoutObjects(&page);
    ASSERT_EQ(page.m_objects.GetCount(), 2);
    EXPECT_EQ(page.m_objects.GetHead(), c);
    EXPECT_EQ(page.m_objects.GetTail(), d);
}

TEST_F(LabelDocumentTest, TheDiscPageClipsToARing)
{
    CLabelDocument doc; // disc 120 mm with a 15 mm hole: 1200 x 1200 pixels here
    auto dc = surface(1300, 1300);
    dc->SetMapMode(MM_TEXT);
    doc.GetPageClipRgn(POINT { 10, 10 }, dc.get(), &doc.m_pages[0]);
    // The disc's centre is at 10 + 600 = 610 and its hole has a radius of 75, so this point, 410
    // above the centre, lies on the ring.
    EXPECT_TRUE(dc->PtVisible(610, 200));
    EXPECT_FALSE(dc->PtVisible(610, 610)); // the hole
    EXPECT_FALSE(dc->PtVisible(20, 20)); // outside the disc, inside its square
    // The second clip must replace the first instead of narrowing it: (20, 20) was outside the
    // disc but is inside the rectangular back page.
    doc.GetPageClipRgn(POINT { 10, 10 }, dc.get(), &doc.m_pages[3]);
    EXPECT_TRUE(dc->PtVisible(20, 20));
    // The back page is 1180 pixels high here; from offset 10 its last row is 1189, and 1190 is the
    // first one outside.
    EXPECT_TRUE(dc->PtVisible(1200, 1189));
    EXPECT_FALSE(dc->PtVisible(1200, 1190));
    EXPECT_FALSE(dc->PtVisible(5, 5));
}

TEST_F(LabelDocumentTest, EveryKindOfObjectSavesReopensAndRendersTheSame)
{
    // The zoom is global and drawing depends on it, so it is set once, before either document is
    // drawn.
    g_fZoom = 0.4f;
    CLabelDocument doc;
    // Members are initialised in declaration order, artist first, so "<title01>" below stands for
    // "First" and not for "Ann".
    doc.m_tracks.push_back(new CTrackInfo { "Ann", "First", "3:01" });
    doc.m_strAlbumTitle = "Album";
    for (int i = 0; i < 4; ++i) {
        // AddObject puts objects on the current page, so each round has to switch pages before
        // adding any.
        doc.SetCurrentPage(&doc.m_pages[i]);
        // Adding i gives each page a background of its own, blue 200 to 203, so pages exchanged in
        // the file would show up.
        doc.m_pages[i].m_crBackground = RGB(250, 240, 200 + i);
        doc.AddObject(new CShape(RECT { 500, -500, 5000, -3000 }, CShape::roundRect, RGB(200, 30, 30), 0));
        doc.AddObject(new CShape(RECT { 1000, -3500, 6000, -9000 }, CShape::diamond, RGB(30, 200, 30), 0));
        doc.AddObject(new CShape(RECT { 6000, -500, 11000, -4000 }, CShape::ellipse, RGB(30, 30, 200), 0));
        doc.AddObject(
            new CText(RECT { 500, -9000, 11000, -11000 }, RGB(0, 0, 0), "<title01> of <albumtitle> & more"));
        auto* turned = new CText(RECT { 7000, -5000, 11000, -8000 }, RGB(90, 0, 90), "turned text");
        turned->m_nRotation = 270;
        doc.AddObject(turned);
        doc.AddObject(
            new CCirText(POINT { 6000, -6000 }, 4500, 20, RGB(0, 0, 120), "round and round", TRUE, FALSE));
        doc.AddObject(
            new CCirText(POINT { 6000, -6000 }, 3000, 200, RGB(0, 120, 0), "straight", FALSE, TRUE));
    }
    auto render = [](CLabelDocument& d, int page) {
        auto dc = std::make_unique<CBackBufferDC>();
        dc->Create(5000, 5000, nullptr);
        d.DrawPage(dc.get(), &d.m_pages[page], TRUE);
        // Bitmap rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes, and (15
        // + 3) & ~3 gives 16.
        const size_t size
            = size_t((3 * dc->m_info.bmiHeader.biWidth + 3) & ~3) * size_t(dc->m_info.bmiHeader.biHeight);
        return std::string(reinterpret_cast<const char*>(dc->m_bits), size);
    };
    // Taken before the first drawing, so the bytes hold the objects as they were built, whatever
    // drawing may change in them.
    const std::string bytes = doc.StoreBytes();
    std::string before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = render(doc, i);
    CLabelDocument reopened;
    ASSERT_TRUE(reopened.LoadBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(reopened.StoreBytes(), bytes);
    for (int i = 0; i < 4; ++i) {
        // Three shapes, two texts and two circular texts were added to each page.
        EXPECT_EQ(reopened.m_pages[i].m_objects.GetCount(), 7);
        const std::string after = render(reopened, i);
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both bitmaps in full on a
        // mismatch.
        EXPECT_TRUE(after == before[i]) << "page " << i;
        // Two pages left all white would compare equal too, so some byte must differ from 0xFF;
        // the tinted background alone is enough for that.
        EXPECT_NE(after.find_first_not_of('\xFF'), std::string::npos);
    }
}

namespace
{
// A picture of one colour on a box; `see` makes part of it see-through: "opacity" (the
// object's transparency), "alpha" (a plane, half of it clear), "key" (its colour transparent).
CImage* picture(const RECT& box, COLORREF colour, const char* see = "")
{
    auto* image = new CImage(box);
    EXPECT_TRUE(image->Create(16, 12, 24, IMAGE_FORMAT_BMP));
    // The comparison comes first, so a plane is created only for "alpha"; when creation fails the
    // flag stays false and AlphaSetAt is never called.
    const bool alpha = strcmp(see, "alpha") == 0 && image->AlphaCreate();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            image->SetPixelColor(x, y, colour);
            if (alpha)
                image->AlphaSetAt(x, y, x < 8 ? 0 : 255);
        }
    if (strcmp(see, "opacity") == 0)
        image->m_nTransparency = 128;
    if (strcmp(see, "key") == 0) {
        image->Info().useTransparentColour = 1;
        image->SetTransparentIndex(0);
        // The values are listed blue, green, red, the reverse of a COLORREF's order, so that the
        // transparent colour is the one the pixels were filled with.
        image->Info().backgroundColour = { GetBValue(colour), GetGValue(colour), GetRValue(colour), 0 };
    }
    return image;
}
} // namespace

// Photos inserted one on another: a picture that lies whole under an opaque picture is not
// drawn, and the page looks as when every object is drawn.
TEST_F(LabelDocumentTest, PicturesHiddenUnderAnOpaquePictureAreLeftOutOfTheDrawing)
{
    g_fZoom = 0.4f;
    CLabelDocument doc;
    CCoverPage& page = doc.m_pages[CLabelDocument::frontPage];
    doc.SetCurrentPage(&page);
    struct Case {
        CBaseObject* object;
        bool hidden;
    };
    // On the left, pictures under an opaque cover drawn last; on the right, pictures under
    // see-through ones only.
    const RECT cover { 1000, -1000, 5500, -6000 }, clear { 6000, -1000, 11000, -6000 };
    // List order is drawing order, so a picture can be hidden only by one that comes later. The
    // cover therefore stands near the end, at index 8, after everything it should or should not
    // hide.
    const Case cases[] = {
        { picture({ 2000, -2000, 5000, -5000 }, RGB(200, 0, 0)), true }, // inside the cover
        { picture(cover, RGB(0, 200, 0)), true }, // the cover's very box
        { picture({ 999, -2000, 5000, -5000 }, RGB(0, 0, 200)), false }, // a unit past its left side
        { new CShape(RECT { 2000, -2000, 4000, -4000 }, CShape::ellipse, RGB(9, 9, 9), 0),
            false }, // not a picture
        { picture({ 6500, -1500, 10500, -5500 }, RGB(200, 200, 0)), false },
        { picture(clear, RGB(0, 0, 0), "opacity"), false },
        { picture(clear, RGB(0, 90, 90), "alpha"), false }, { picture(clear, RGB(90, 0, 90), "key"), false },
        { picture(cover, RGB(0, 0, 255)), false }, // the cover
        { picture({ 1000, -7000, 4000, -10000 }, RGB(100, 100, 100)), false }, // below it
    };
    std::vector<CBaseObject*> objects;
    for (const Case& c : cases)
        objects.push_back(c.object);
    // The result has one flag per object in the order given, which lets the loop below match it to
    // the cases by index.
    const std::vector<bool> hidden = PicturesHiddenByLaterOnes(objects);
    ASSERT_EQ(hidden.size(), std::size(cases));
    for (size_t i = 0; i < hidden.size(); ++i)
        EXPECT_EQ(hidden[i], cases[i].hidden) << "object " << i;

    // An unsized picture takes its size when drawn: it is never left out.
    auto* unsized = new CImage(POINT { 2000, -2000 });
    ASSERT_TRUE(unsized->Create(4, 4, 24, IMAGE_FORMAT_BMP));
    // The unsized picture's corner, (2000, -2000), lies inside the cover at index 8, so only its
    // missing size keeps it from counting as hidden.
    EXPECT_EQ(PicturesHiddenByLaterOnes({ unsized, cases[8].object }), (std::vector<bool> { false, false }));
    // It joins no page, so the test has to delete it itself.
    delete unsized;

    // The page drawn as when nothing is left out.
    for (const Case& c : cases)
        page.m_objects.AddTail(c.object);
    // Both drawings use surfaces of the same size, without which their bytes could not be
    // compared.
    auto surface = [] {
        auto dc = std::make_unique<CBackBufferDC>();
        dc->Create(700, 700, nullptr);
        return dc;
    };
    auto bytes = [](const CBackBufferDC& dc) {
        const size_t size
            = size_t((3 * dc.m_info.bmiHeader.biWidth + 3) & ~3) * size_t(dc.m_info.bmiHeader.biHeight);
        return std::string(reinterpret_cast<const char*>(dc.m_bits), size);
    };
    auto drawn = surface();
    doc.DrawPage(drawn.get(), &page, TRUE);
    auto every = surface();
    {
        // Draws the reference by hand with nothing left out: the background first, then each
        // object in list order.
        CDrawnPageScope scope(page.m_nWidth, page.m_nHeight);
        CBrush brush(page.m_crBackground);
        // The height is negated because page y runs downwards as negative numbers.
        RECT all { 0, 0, Zoomed(page.m_nWidth), -Zoomed(page.m_nHeight) };
        every->FillRect(&all, &brush);
        for (const Case& c : cases)
            c.object->Draw(every.get(), 0, 0);
    }
    EXPECT_TRUE(bytes(*drawn) == bytes(*every));
    // Two empty surfaces would also be equal, so a minimum of ink is asked for.
    EXPECT_GT(ink(*drawn), 500);
}

TEST(CreateDirectoryPath, CreatesMissingLevelsWithoutChangingTheCurrentFolder)
{
    ScratchFolder scratch;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // Backslashes are used on purpose: they must become folder levels, as the check for
    // "one/two/three" shows.
    const std::string deep = scratch.path() + "one\\two\\three\\";
    EXPECT_EQ(CreateDirectoryPath(CString(deep)), 0);
    EXPECT_TRUE(std::filesystem::is_directory(scratch.path() + "one/two/three"));
    EXPECT_EQ(CreateDirectoryPath(CString(deep)), -1); // exists: nothing created
    scratch.write("file", "x");
    // "file" is a regular file, so no folder can be created beneath it.
    EXPECT_EQ(CreateDirectoryPath(CString(scratch.path() + "file/below")), -1);
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    // Compared after both successful and failing calls, so a failure part-way must not leave the
    // current folder changed either.
    EXPECT_STREQ(after, cwd);
    EXPECT_EQ(CreateDirectoryPath(""), -1);
    // Page 3 is the back; only this part of the path is checked, not the root above it.
    EXPECT_NE(std::string((LPCTSTR)UserLayoutFolder(3)).find("layouts/back/"), std::string::npos);
}
