// Pages exported as JPEG pictures and as layouts: sizes and quality read by ImageMagick's
// identify, margins, frames, spines and centring probed in the pictures read back, layout
// names kept inside their folder, failures reported without partial files, and layouts
// applied to a page.
#include "labeldoc/document/FolderPath.h"
#include "labeldoc/document/LayoutFile.h"
#include "labeldoc/export/LayoutExport.h"
#include "labeldoc/export/PageExport.h"
#include "labeldoc/objects/Image.h"
#include "labeldoc/objects/Shape.h"
#include "labeldoc/objects/tests/ObjectTesting.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/Files.h"
#include "platform/win/MessageBox.h"
#include "testing/FullDisk.h"
#include "testing/TempDir.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

// Strong colours, far from the black, white and grey that the export adds, so a probe cannot take
// one for another.
constexpr COLORREF kBack = RGB(255, 255, 0), kDisc = RGB(255, 0, 0);

// Each test gets its own document and temporary folder. The folder also stands in for the user's
// configuration folder, so exported layouts land inside it and the real ones are not touched.
class Export : public ObjectTest
{
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        // Two pixels a millimetre: the back page (151 x 118 mm) is 302 x 236 pixels.
        useScreen(2000, 2000, 1000, 1000);
        // g_pRefDC only borrows what ref_ owns: a test that replaces ref_ has to set the pointer
        // again.
        ref_ = surface(50, 50);
        g_pRefDC = ref_.get();
        const char* old = getenv("XDG_CONFIG_HOME");
        // Copied because the setenv below may invalidate the pointer from getenv. hadConfig_ tells
        // a variable that was unset from one that was empty, so that TearDown can restore either.
        savedConfig_ = old ? old : "";
        hadConfig_ = old != nullptr;
        setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
        doc.m_pages[CLabelDocument::backPage].m_crBackground = kBack;
        doc.m_pages[CLabelDocument::discPage].m_crBackground = kDisc;
    }
    void TearDown() override
    {
        if (hadConfig_)
            setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        ObjectTest::TearDown();
    }

    // A picture read back (JPEG at quality 100: channels within a few levels).
    struct Picture {
        CRasterImage image;
        // Takes y from the top, while the picture counts its rows from the bottom: in a picture
        // 236 high, y = 3 reads row 232.
        bool near(int x, int y, COLORREF c) const
        {
            const RGBQUAD p = image.GetPixelColor(x, image.GetHeight() - 1 - y);
            return std::abs(p.rgbRed - GetRValue(c)) < 24 && std::abs(p.rgbGreen - GetGValue(c)) < 24
                && std::abs(p.rgbBlue - GetBValue(c)) < 24;
        }
    };
    // The ASSERT needs a void function, and its failure leaves only this helper; the calling test
    // carries on with an empty picture.
    static void load(Picture& picture, const std::string& path)
    {
        ASSERT_TRUE(picture.image.Load(path.c_str(), IMAGE_FORMAT_JPG)) << path;
    }

    testing_support::TempDir dir;
    CLabelDocument doc;
    std::string savedConfig_;
    bool hadConfig_ = false;
};
} // namespace

TEST_F(Export, PageImagesAreThePageItselfAtEveryZoom)
{
    for (float zoom : { 1.0f, 2.0f, 0.6f }) {
        g_fZoom = zoom;
        // Each zoom writes its own file (cover10, cover20, cover6), so a check cannot pass on the
        // picture of an earlier round.
        const std::string base = dir.file("cover" + std::to_string(int(zoom * 10)));
        ASSERT_TRUE(ExportPageImage(doc, CLabelDocument::backPage, CString(base.c_str())));
        EXPECT_EQ(RunCommand("identify -format '%m %wx%h %Q' " + base + ".jpg"), "JPEG 302x236 100") << zoom;
        // The page fills the picture inside its frame, whatever the view showed.
        Picture back;
        load(back, base + ".jpg");
        // The centre and two points three pixels from opposite corners: near enough to the edge to
        // show a white margin, far enough in to miss the frame.
        for (POINT at : { POINT { 3, 3 }, POINT { 151, 118 }, POINT { 298, 232 } })
            EXPECT_TRUE(back.near(at.x, at.y, kBack)) << zoom << " at " << at.x << "," << at.y;
    }
}

TEST_F(Export, PageImagesStateTheDensityOfTheirPixelsAndDiscsAreSquare)
{
    // Two pixels a millimetre: 50.8 pixels an inch.
    const std::string two = dir.file("two");
    ASSERT_TRUE(ExportPageImage(doc, CLabelDocument::backPage, CString(two.c_str())));
    // JPEG keeps the density as a whole number, so 50.8 is expected as 51.
    EXPECT_EQ(RunCommand("identify -format '%wx%h %x %y %U' " + two + ".jpg"), "302x236 51 51 PixelsPerInch");

    // A screen known by its pixels per inch alone: the page at exactly 96 an inch, a round
    // label as wide as high, whatever the screen's proportions.
    mfc_internal::ScreenMetrics screen;
    screen.widthPixels = 1024;
    screen.heightPixels = 768;
    mfc_internal::setScreenMetrics(screen);
    // The surface from SetUp was made for the earlier screen, so the reference is made anew after
    // the metrics change.
    ref_ = surface(50, 50);
    g_pRefDC = ref_.get();
    for (float zoom : { 1.0f, 1.4f }) {
        g_fZoom = zoom;
        const std::string base = dir.file("disc" + std::to_string(int(zoom * 10)));
        ASSERT_TRUE(ExportPageImage(doc, CLabelDocument::discPage, CString(base.c_str())));
        const CCoverPage& disc = doc.m_pages[CLabelDocument::discPage];
        // One side length serves for both directions below, which holds only if the page itself is
        // square.
        ASSERT_EQ(disc.m_nWidth, disc.m_nHeight);
        // Hundredths of a millimetre to pixels, 2540 to the inch: a width of 12000 would be 453.5
        // pixels, rounded to 454.
        const int side = int(std::lround(disc.m_nWidth * 96.0 / 2540));
        EXPECT_EQ(RunCommand("identify -format '%wx%h %x %y %U' " + base + ".jpg"),
            std::to_string(side) + "x" + std::to_string(side) + " 96 96 PixelsPerInch")
            << zoom;
    }
}

TEST_F(Export, BackPagesHaveAFrameAndSpinesAndDiscsSitOnGrey)
{
    // Indexed by page number, not by export order: disc, front, inside, back.
    const BOOL checked[4] = { TRUE, FALSE, FALSE, TRUE };
    ASSERT_TRUE(ExportPageImages(doc, checked, CString(dir.path().c_str()), "cover"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("cover__BACK.jpg")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("cover__DISK.jpg")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("cover__FRONT.jpg")));

    // 302 x 236: the frame on the edge pixels, the spines 15 pixels inside it.
    Picture back;
    load(back, dir.file("cover__BACK.jpg"));
    EXPECT_TRUE(back.near(40, 100, kBack));
    // One-pixel lines come out resampled: clearly darker than the page around them.
    auto darkColumnNear = [&back](int x) {
        // Looks at five columns, since resampling may spread or shift the line. The row is counted
        // from the bottom here, which makes no difference to lines that run the full height.
        for (int dx = -2; dx <= 2; ++dx) {
            const RGBQUAD p = back.image.GetPixelColor(x + dx, 100);
            // The yellow page adds up to 510 and black to 0, so about a fifth of black in a pixel
            // is enough to count. The limit suits this page only: the disc's plain red adds up to
            // 255.
            if (p.rgbRed + p.rgbGreen + p.rgbBlue < 400)
                return true;
        }
        return false;
    };
    // Covers columns 0 to 4, with the left frame line at 0; the probe at 299 covers 297 to 301 and
    // so the right one.
    EXPECT_TRUE(darkColumnNear(2));
    EXPECT_TRUE(darkColumnNear(15));
    EXPECT_TRUE(darkColumnNear(286));
    EXPECT_TRUE(darkColumnNear(299));
    // Plain page between the spines, to show that the limit does not report a line everywhere.
    EXPECT_FALSE(darkColumnNear(150));
    EXPECT_FALSE(darkColumnNear(40));

    Picture disc;
    load(disc, dir.file("cover__DISK.jpg"));
    // The corner lies outside the round label. It also shows that discs get the grey surround
    // where other pages get white.
    EXPECT_TRUE(disc.near(3, 3, RGB(0xC0, 0xC0, 0xC0)));
    EXPECT_TRUE(disc.near(120, 30, kDisc));
    EXPECT_TRUE(disc.near(120, 120, RGB(0xC0, 0xC0, 0xC0))); // the hole
}

TEST_F(Export, LayoutsGoBesideTheirThumbnailsAndNamesStayInTheirFolder)
{
    CCoverPage& back = doc.m_pages[CLabelDocument::backPage];
    back.m_objects.AddTail(new CShape(RECT { 1000, -1000, 3000, -3000 }, CShape::ellipse, RGB(0, 0, 255), 0));
    const BOOL checked[4] = { FALSE, FALSE, FALSE, TRUE };
    {
        platform::ScriptedMessageBoxes boxes({ IDOK, IDOK, IDOK, IDOK, IDOK, IDOK, IDOK });
        // Parent steps, both kinds of slash, a leading dot, an empty name, a control character,
        // and two dots within a name are each refused.
        for (const char* name : { "../x", "a/b", "a\\b", ".hidden", "", "tab\there", "up..down" })
            EXPECT_FALSE(ExportLayouts(doc, checked, name)) << name;
        EXPECT_EQ(boxes.boxes().size(), 7u);
        EXPECT_EQ(boxes.boxes()[0].text, "Invalid layout name!");
    }
    // Page 3 is the back page, the one checked above: a refused name must not even create its
    // folder.
    EXPECT_FALSE(std::filesystem::exists(std::string((LPCTSTR)UserLayoutFolder(3))));

    ASSERT_TRUE(ExportLayouts(doc, checked, "Blue dot"));
    const std::string folder = (LPCTSTR)UserLayoutFolder(CLabelDocument::backPage);
    // The path is quoted for the shell because the layout's name has a space in it.
    EXPECT_EQ(RunCommand("identify -format '%m %wx%h %Q' '" + folder + "Blue dot.jpg'"), "JPEG 120x120 100");
    // A page wider than high fills the width, centred on white.
    Picture thumbnail;
    load(thumbnail, folder + "Blue dot.jpg");
    // 151 x 118 mm scaled to 120 pixels wide is about 94 high, which leaves 13 white rows above
    // and below; y = 5 falls in the upper ones.
    EXPECT_TRUE(thumbnail.near(60, 5, RGB(255, 255, 255)));
    // The ellipse ends 30 mm from the left, near pixel 24, so the middle shows the page's own
    // colour.
    EXPECT_TRUE(thumbnail.near(60, 60, kBack));
    CObList read;
    ASSERT_TRUE(ReadLayoutFile(CString((folder + "Blue dot.lay").c_str()), read));
    EXPECT_EQ(read.GetCount(), 1);
    // A CObList does not delete the objects it points to, so the test has to.
    DeleteObjects(read);
    EXPECT_STREQ((LPCTSTR)GetLayoutFolder(0), (platform::ProgramFolder() + "layouts/disk/").c_str());
    // A page number out of range gives the folder above the page folders; it is not wrapped round
    // as PageImageSuffix does.
    EXPECT_STREQ((LPCTSTR)GetLayoutFolder(7), (platform::ProgramFolder() + "layouts/").c_str());
}

TEST_F(Export, FailedExportsSaySoAndLeaveNoFiles)
{
    platform::ScriptedMessageBoxes boxes({ IDOK, IDOK });
    const BOOL back[4] = { FALSE, FALSE, FALSE, TRUE };
    // The export does not create a missing folder: the write fails and the box names the path.
    EXPECT_FALSE(ExportPageImages(doc, back, CString(dir.file("missing").c_str()), "cover"));
    // A file where the user's layout folder should be.
    std::filesystem::create_directories(dir.path() / "compact-disc-suite" / "layouts");
    dir.write("compact-disc-suite/layouts/back", "in the way");
    EXPECT_FALSE(ExportLayouts(doc, back, "mine"));
    ASSERT_EQ(boxes.boxes().size(), 2u);
    // The heading ends with a line break and each reason starts with one, hence the blank line
    // between them.
    EXPECT_EQ(boxes.boxes()[0].text,
        "Export image file error!\r\n\r\n" + dir.file("missing/cover__BACK.jpg")
            + " contains an incorrect path.");
    EXPECT_EQ(boxes.boxes()[0].type & MB_ICONMASK, UINT(MB_ICONERROR));
    EXPECT_EQ(boxes.boxes()[1].text, "Export layout file error!");
    EXPECT_EQ(boxes.boxes()[1].type & MB_ICONMASK, UINT(MB_ICONERROR));
    int files = 0;
    // Goes through the whole temporary folder, so a half-written temporary file would be counted
    // as well as a finished one.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1); // the file in the way
}

// Four pages onto a full disk: one box gives the reason for each, and nothing is left behind.
TEST_F(Export, AFullDiskIsOneBoxWithTheReasonAndLeavesNoFiles)
{
    const std::string folder = dir.file("full");
    testing_support::FullDisk full(folder);
    platform::ScriptedMessageBoxes boxes({ IDOK, IDOK, IDOK, IDOK });
    const BOOL all[4] = { TRUE, TRUE, TRUE, TRUE };
    EXPECT_FALSE(ExportPageImages(doc, all, CString(folder.c_str()), "cover"));
    // All four pages fail, yet their reasons are gathered into a single box.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    std::string expected = "Export image file error!\r\n";
    // The reasons follow kExportOrder, back page first, not the page numbers.
    for (const char* suffix : { "__BACK", "__DISK", "__FRONT", "__INSIDE" })
        expected += "\r\nDisk full while accessing " + folder + "/cover" + suffix + ".jpg.";
    EXPECT_EQ(boxes.boxes()[0].text, expected);
    EXPECT_EQ(boxes.boxes()[0].type & MB_ICONMASK, UINT(MB_ICONERROR));
    // Any other name would be a picture or a temporary file left from a failed write.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), ".filler") << entry.path();
}

TEST_F(Export, AFailedExportKeepsTheEarlierLayoutOfThatName)
{
    const BOOL back[4] = { FALSE, FALSE, FALSE, TRUE };
    ASSERT_TRUE(ExportLayouts(doc, back, "mine"));
    const std::string folder = (LPCTSTR)UserLayoutFolder(CLabelDocument::backPage);
    std::string before, after;
    ASSERT_EQ(platform::ReadWholeFile(folder + "mine.lay", before), 0);
    // The new thumbnail cannot take its place: a folder with a file in it stands there.
    std::filesystem::remove(folder + "mine.jpg");
    // The old thumbnail had to be removed first, since a folder cannot be made under a name that a
    // file holds. The inner folder keeps mine.jpg from being empty.
    std::filesystem::create_directories(folder + "mine.jpg/x");
    // Changes what the second export would write. Without it the old and new layout bytes could be
    // equal, and the comparison at the end would prove nothing.
    doc.m_pages[CLabelDocument::backPage].m_objects.AddTail(
        new CShape(RECT { 0, 0, 100, -100 }, CShape::rectangle, RGB(1, 2, 3), 0));
    platform::ScriptedMessageBoxes boxes({ IDOK });
    EXPECT_FALSE(ExportLayouts(doc, back, "mine"));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Export layout file error!");
    EXPECT_EQ(boxes.boxes()[0].type & MB_ICONMASK, UINT(MB_ICONERROR));
    ASSERT_EQ(platform::ReadWholeFile(folder + "mine.lay", after), 0);
    EXPECT_EQ(after, before);
}

TEST_F(Export, ApplyingALayoutReplacesTheEarlierOneBelowTheUsersObjects)
{
    CCoverPage source;
    // The red values 1, 2 and 9 serve as labels that tell the shapes apart after loading.
    source.m_objects.AddTail(new CShape(RECT { 0, 0, 100, -100 }, CShape::rectangle, RGB(1, 0, 0), 0));
    source.m_objects.AddTail(new CShape(RECT { 0, 0, 100, -100 }, CShape::rectangle, RGB(2, 0, 0), 0));
    // Selected before saving, so that the check below can show that a selection does not come in
    // with a layout.
    static_cast<CBaseObject*>(source.m_objects.GetHead())->m_bSelected = TRUE;
    const std::string path = dir.write("two.lay", ObjectListBytes(source.m_objects));
    // Only the first 40 bytes, so reading starts on real data and then runs out.
    const std::string damaged = dir.write("damaged.lay", ObjectListBytes(source.m_objects).substr(0, 40));

    CCoverPage& page = doc.m_pages[CLabelDocument::frontPage];
    auto* own = new CShape(RECT { 0, 0, 100, -100 }, CShape::rectangle, RGB(9, 0, 0), 0);
    page.m_objects.AddTail(own);
    // The second round must remove the two shapes of the first; otherwise the page would end with
    // five objects instead of three.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(ApplyLayoutFile(doc, page, CString(path.c_str())));
    // Neither a damaged nor a missing file may change the page: the checks below still expect the
    // layout applied before them.
    EXPECT_FALSE(ApplyLayoutFile(doc, page, CString(damaged.c_str())));
    EXPECT_FALSE(ApplyLayoutFile(doc, page, CString(dir.file("missing.lay").c_str())));

    ASSERT_EQ(page.m_objects.GetCount(), 3);
    const COLORREF expected[3] = { RGB(1, 0, 0), RGB(2, 0, 0), RGB(9, 0, 0) };
    int i = 0;
    for (POSITION pos = page.m_objects.GetHeadPosition(); pos; ++i) {
        auto* shape = static_cast<CShape*>(page.m_objects.GetNext(pos));
        EXPECT_EQ(shape->m_crFill, expected[i]);
        EXPECT_EQ(bool(shape->m_bFromLayout), i < 2);
        EXPECT_FALSE(shape->m_bSelected);
    }
    // The same pointer, so the user's object was kept in place and not copied, and it stays last
    // in the list, after the layout's shapes.
    EXPECT_EQ(page.m_objects.GetTail(), own);
}

TEST_F(Export, PicturesShowInPageImagesAndBackgroundsStayOutOfThumbnails)
{
    CCoverPage& front = doc.m_pages[CLabelDocument::frontPage];
    front.m_crBackground = RGB(255, 255, 255);
    // Covers the whole 120 x 120 mm page, so wherever the background is drawn no white is left to
    // see.
    auto* photo = new CImage(RECT { 0, 0, 12000, -12000 });
    ASSERT_TRUE(photo->Create(30, 30, 24, IMAGE_FORMAT_BMP));
    auto* half = new CImage(RECT { 2000, -2000, 6000, -4000 });
    ASSERT_TRUE(half->Create(40, 20, 24, IMAGE_FORMAT_BMP));
    ASSERT_TRUE(half->AlphaCreate());
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            photo->SetPixelColor(x, y, RGB(0, 128, 255));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            half->SetPixelColor(x, y, RGB(255, 0, 0));
            // Columns 0 to 19 are fully transparent and 20 to 39 opaque.
            half->AlphaSetAt(x, y, x < 20 ? 0 : 255);
        }
    front.SetBackgroundImage(photo);
    front.m_objects.AddTail(half);

    const std::string base = dir.file("front");
    ASSERT_TRUE(ExportPageImage(doc, CLabelDocument::frontPage, CString(base.c_str())));
    EXPECT_EQ(RunCommand("identify -format '%wx%h' " + base + ".jpg"), "240x240");
    // The picture (page 20..60 x 20..40 mm, two pixels a millimetre) over the photo, its left
    // half see-through; the rendering's margin scales it by 240 / 250.
    Picture page;
    load(page, base + ".jpg");
    EXPECT_TRUE(page.near(200, 200, RGB(0, 128, 255)));
    // After scaling, the picture spans about x 38 to 115 and y 38 to 77, with its middle near x =
    // 77. So x = 60 is in the see-through half and x = 100 in the red one.
    EXPECT_TRUE(page.near(60, 60, RGB(0, 128, 255)));
    EXPECT_TRUE(page.near(100, 60, RGB(255, 0, 0)));

    const BOOL checked[4] = { FALSE, TRUE, FALSE, FALSE };
    ASSERT_TRUE(ExportLayouts(doc, checked, "photo"));
    Picture thumbnail;
    load(thumbnail, std::string((LPCTSTR)UserLayoutFolder(CLabelDocument::frontPage)) + "photo.jpg");
    // White here, where the page image shows the photo: the layout's thumbnail is drawn without
    // the background picture.
    EXPECT_TRUE(thumbnail.near(90, 90, RGB(255, 255, 255)));
    // A thumbnail has about one pixel a millimetre, so the opaque half lies near x 40 to 60 and y
    // 20 to 40.
    EXPECT_TRUE(thumbnail.near(50, 30, RGB(255, 0, 0)));
}
