// The document: a new document's state, pages and their objects, the page clip, and a
// document with every kind of object that saves, reopens and renders the same.
#include "labeldoc/document/LabelDocument.h"
#include "labeldoc/document/FolderPath.h"
#include "labeldoc/document/tests/DocumentTesting.h"
#include "labeldoc/objects/CirText.h"
#include "labeldoc/objects/Shape.h"
#include "labeldoc/objects/Text.h"
#include "labeldoc/objects/tests/ObjectTesting.h"

#include <cstring>
#include <filesystem>
#include <unistd.h>

using LabelDocumentTest = ObjectTest;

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
    missing.back = "back\\none.ini";
    CLabelDocument other(missing);
    EXPECT_STREQ((LPCTSTR)other.m_stockBack.m_strName, "unknow");
    EXPECT_EQ(other.m_pages[3].m_nWidth, 0);
}

TEST_F(LabelDocumentTest, BackgroundsLeaveTheObjectListsAndLayoutObjectsGoAlone)
{
    CLabelDocument doc;
    CCoverPage& page = doc.m_pages[0];
    auto* a = new CShape(RECT { 0, 0, 10, -10 }, 0, 0, 0);
    auto* b = new CShape(RECT { 0, 0, 20, -20 }, 0, 0, 0);
    auto* c = new CShape(RECT { 0, 0, 30, -30 }, 0, 0, 0);
    for (CShape* s : { a, b, c })
        doc.AddObject(s);
    b->m_bSelected = TRUE;
    page.m_selection.AddTail(b);
    doc.SetBackgroundImage(b);
    EXPECT_EQ(page.m_pBackground, b);
    EXPECT_FALSE(b->m_bSelected);
    EXPECT_EQ(page.m_objects.GetCount(), 2);
    EXPECT_TRUE(page.m_selection.IsEmpty());
    doc.SetBackgroundImage(b); // again: nothing changes
    EXPECT_EQ(page.m_pBackground, b);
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
    EXPECT_TRUE(dc->PtVisible(610, 200));
    EXPECT_FALSE(dc->PtVisible(610, 610)); // the hole
    EXPECT_FALSE(dc->PtVisible(20, 20)); // outside the disc, inside its square
    doc.GetPageClipRgn(POINT { 10, 10 }, dc.get(), &doc.m_pages[3]);
    EXPECT_TRUE(dc->PtVisible(20, 20));
    EXPECT_TRUE(dc->PtVisible(1200, 1189));
    EXPECT_FALSE(dc->PtVisible(1200, 1190));
    EXPECT_FALSE(dc->PtVisible(5, 5));
}

TEST_F(LabelDocumentTest, EveryKindOfObjectSavesReopensAndRendersTheSame)
{
    g_fZoom = 0.4f;
    CLabelDocument doc;
    doc.m_tracks.push_back(new CTrackInfo { "Ann", "First", "3:01" });
    doc.m_strAlbumTitle = "Album";
    for (int i = 0; i < 4; ++i) {
        doc.SetCurrentPage(&doc.m_pages[i]);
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
        const size_t size
            = size_t((3 * dc->m_info.bmiHeader.biWidth + 3) & ~3) * size_t(dc->m_info.bmiHeader.biHeight);
        return std::string(reinterpret_cast<const char*>(dc->m_bits), size);
    };
    const std::string bytes = doc.StoreBytes();
    std::string before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = render(doc, i);
    CLabelDocument reopened;
    ASSERT_TRUE(reopened.LoadBytes(bytes.data(), bytes.size()));
    EXPECT_EQ(reopened.StoreBytes(), bytes);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(reopened.m_pages[i].m_objects.GetCount(), 7);
        const std::string after = render(reopened, i);
        EXPECT_TRUE(after == before[i]) << "page " << i;
        EXPECT_NE(after.find_first_not_of('\xFF'), std::string::npos);
    }
}

TEST(CreateDirectoryPath, CreatesMissingLevelsWithoutChangingTheCurrentFolder)
{
    ScratchFolder scratch;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string deep = scratch.path() + "one\\two\\three\\";
    EXPECT_EQ(CreateDirectoryPath(CString(deep)), 0);
    EXPECT_TRUE(std::filesystem::is_directory(scratch.path() + "one/two/three"));
    EXPECT_EQ(CreateDirectoryPath(CString(deep)), -1); // exists: nothing created
    scratch.write("file", "x");
    EXPECT_EQ(CreateDirectoryPath(CString(scratch.path() + "file/below")), -1);
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(after, cwd);
    EXPECT_EQ(CreateDirectoryPath(""), -1);
    EXPECT_NE(std::string((LPCTSTR)UserLayoutFolder(3)).find("layouts/back/"), std::string::npos);
}
