// The document's file form against files written by an independent writer (fixtures/zvd.py):
// good documents load and are written back byte for byte; damaged ones are refused whole.
#include "labeldoc/document/LabelDocument.h"
#include "labeldoc/document/LayoutFile.h"
#include "labeldoc/document/tests/DocumentTesting.h"
#include "labeldoc/objects/CirText.h"
#include "labeldoc/objects/Shape.h"
#include "labeldoc/objects/Text.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// Gives null both for an index past the end and for an object of another class, so one check on
// the result covers both.
template <class T> T* objectAt(CCoverPage& page, int index)
{
    POSITION pos = page.m_objects.FindIndex(index);
    return pos ? dynamic_cast<T*>(page.m_objects.GetAt(pos)) : nullptr;
}

// The state a refused load must leave behind: nothing on any page, no tracks, and the album title
// back at its default.
void expectEmpty(CLabelDocument& doc)
{
    for (CCoverPage& page : doc.m_pages) {
        EXPECT_TRUE(page.m_objects.IsEmpty());
        EXPECT_TRUE(page.m_selection.IsEmpty());
        EXPECT_EQ(page.m_pBackground, nullptr);
    }
    EXPECT_TRUE(doc.m_tracks.empty());
    EXPECT_STREQ((LPCTSTR)doc.m_strAlbumTitle, "unknow title");
}
} // namespace

// The stored bytes are compared with the fixture and not with a second store, so a mistake shared
// by reader and writer still shows.
TEST(DocumentFile, GoldenDocumentsLoadAndAreWrittenBackExactly)
{
    for (const char* name : { "empty.zvd", "objects.zvd", "turned-text.zvd" }) {
        const std::string bytes = fixtureBytes(name);
        CLabelDocument doc;
        ASSERT_TRUE(doc.LoadBytes(bytes.data(), bytes.size())) << name;
        EXPECT_EQ(doc.StoreBytes(), bytes) << name;
    }
}

// All four angles differ, so copying one field into the other or mixing up the two objects would
// fail here. They are in tenths of a degree: 900 is 90 degrees.
TEST(DocumentFile, AFontsEscapementAndOrientationAreKeptApart)
{
    const std::string bytes = fixtureBytes("turned-text.zvd");
    CLabelDocument doc;
    ASSERT_TRUE(doc.LoadBytes(bytes.data(), bytes.size()));
    CText* text = objectAt<CText>(doc.m_pages[0], 0);
    CCirText* arc = objectAt<CCirText>(doc.m_pages[0], 1);
    ASSERT_TRUE(text && arc);
    EXPECT_EQ(text->m_lf.lfEscapement, 900);
    EXPECT_EQ(text->m_lf.lfOrientation, 450);
    EXPECT_EQ(arc->m_lf.lfEscapement, -300);
    EXPECT_EQ(arc->m_lf.lfOrientation, 2700);
}

TEST(DocumentFile, LoadedObjectsCarryTheirFieldsAndSelection)
{
    const std::string bytes = fixtureBytes("objects.zvd");
    CLabelDocument doc;
    ASSERT_TRUE(doc.LoadBytes(bytes.data(), bytes.size()));
    CCoverPage& disc = doc.m_pages[0];
    ASSERT_EQ(disc.m_objects.GetCount(), 4);
    CShape* rect = objectAt<CShape>(disc, 0);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->m_x, 1000);
    // Page y falls towards the bottom, so a box reaching down from its origin has a negative
    // height.
    EXPECT_EQ(rect->m_height, -2000);
    EXPECT_EQ(rect->m_crFill, 0xC0C0C0u);
    // The selection comes back: the rectangle and the circular text, in list order.
    ASSERT_EQ(disc.m_selection.GetCount(), 2);
    // Pointers are compared because the selection must refer to the very object in the page's
    // list, not to an equal copy.
    EXPECT_EQ(disc.m_selection.GetHead(), rect);
    CText* text = objectAt<CText>(disc, 2);
    ASSERT_NE(text, nullptr);
    // 300 is more than one byte can count; a length cut to eight bits would come out as 44.
    EXPECT_EQ(text->m_strText.GetLength(), 300);
    EXPECT_EQ(text->m_lf.lfWeight, 700);
    EXPECT_EQ(text->m_nAlign, 1);
    CCirText* arc = objectAt<CCirText>(disc, 3);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->m_dRadius, 5000.0);
    EXPECT_EQ(arc->m_ptCentre.y, -6000);
    EXPECT_EQ(objectAt<CText>(doc.m_pages[1], 0)->m_nRotation, 90);
    CShape* diamond = objectAt<CShape>(doc.m_pages[3], 0);
    EXPECT_EQ(diamond->m_nType, CShape::diamond);
    EXPECT_TRUE(diamond->m_bLocked);
    EXPECT_TRUE(diamond->m_bFromLayout);
    EXPECT_EQ(objectAt<CShape>(doc.m_pages[3], 1)->m_nBorderWidth, 5);
    ASSERT_EQ(doc.m_tracks.size(), 3u);
    EXPECT_STREQ((LPCTSTR)doc.m_tracks[2]->m_strTitle, "Third");
    EXPECT_STREQ((LPCTSTR)doc.m_strAlbumYear, "1999");
    EXPECT_EQ(doc.m_pages[3].m_crBackground, 0x808080u);
}

// Each file in the rejects folder is a case of its own, so a further damaged document is covered
// just by placing it there.
TEST(DocumentFile, DamagedDocumentsAreRefusedAndLeaveAnEmptyDocument)
{
    const std::string folder = std::string(DOCUMENT_FIXTURE_DIR) + "/rejects";
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const std::string bytes = fixtureBytes("rejects/" + name);
        CLabelDocument doc;
        EXPECT_FALSE(doc.LoadBytes(bytes.data(), bytes.size())) << name;
        expectEmpty(doc);
        ++seen;
    }
    // An emptied folder would pass the loop without checking anything; the minimum turns that into
    // a failure.
    EXPECT_GE(seen, 18);
}

TEST(DocumentFile, EveryTruncationOfADocumentIsRefused)
{
    for (const char* name : { "objects.zvd", "pictures.zvd" }) {
        const std::string bytes = fixtureBytes(name);
        // Runs from zero bytes to one short of the whole, so each proper prefix is tried. A fresh
        // document per length keeps one refused load from influencing the next.
        for (size_t n = 0; n < bytes.size(); ++n) {
            CLabelDocument doc;
            EXPECT_FALSE(doc.LoadBytes(bytes.data(), n)) << name << " " << n;
            expectEmpty(doc);
        }
    }
}

TEST(DocumentFile, OldTextsAreReadAsWindows1252AndWrittenAsUtf8)
{
    const std::string bytes = fixtureBytes("cp1252.zvd");
    CLabelDocument doc;
    ASSERT_TRUE(doc.LoadBytes(bytes.data(), bytes.size()));
    EXPECT_STREQ((LPCTSTR)doc.m_tracks[0]->m_strArtist, "Caf\xC3\xA9");
    // The euro sign tells Windows-1252 from Latin-1: its byte 0x80 is a control character in the
    // latter. In UTF-8 it takes these three bytes.
    EXPECT_STREQ((LPCTSTR)doc.m_tracks[0]->m_strTitle,
        "\xE2\x82\xAC"
        "uro");
    EXPECT_STREQ((LPCTSTR)doc.m_strAlbumTitle, "Na\xC3\xAFve");
    const std::string again = doc.StoreBytes();
    // Only a substring is looked for, since the stored bytes cannot equal a fixture whose texts
    // are in the old encoding.
    EXPECT_NE(again.find("Caf\xC3\xA9"), std::string::npos);
}

TEST(DocumentFile, AFaceNameFillingItsRecordEndsInside)
{
    const std::string bytes = fixtureBytes("full-face-name.zvd");
    CLabelDocument doc;
    ASSERT_TRUE(doc.LoadBytes(bytes.data(), bytes.size()));
    const CText* text = dynamic_cast<CText*>(doc.m_pages[0].m_objects.GetHead());
    ASSERT_NE(text, nullptr);
    // lfFaceName holds 32 characters, so 31 and the terminator just fit. Without that terminator,
    // building this string would read past the array.
    EXPECT_EQ(std::string(text->m_lf.lfFaceName), std::string(31, 'F'));
}

TEST(DocumentFile, StockPathsWrittenOnWindowsFindTheShippedStocks)
{
    const std::string bytes = fixtureBytes("windows-stocks.zvd");
    CLabelDocument doc;
    ASSERT_TRUE(doc.LoadBytes(bytes.data(), bytes.size()));
    // The expected path is built from StockFolder(), so the test does not depend on where the
    // stocks are installed.
    EXPECT_EQ(std::string((LPCTSTR)doc.m_stockDisc.m_strPath),
        std::string((LPCTSTR)StockFolder()) + "disc/plain paper(A4).ini");
    // Page sizes follow from the stocks, so they show that the files were found and read. Units
    // are hundredths of a millimetre: 15100 by 11800 is 151 by 118 mm.
    EXPECT_EQ(doc.m_pages[0].m_nWidth, 12000);
    EXPECT_EQ(doc.m_pages[1].m_nHeight, 12000);
    EXPECT_EQ(doc.m_pages[3].m_nWidth, 15100);
    EXPECT_EQ(doc.m_pages[3].m_nHeight, 11800);
}

TEST(DocumentFile, LayoutListsRoundTripAndRefuseRepeatedObjects)
{
    const std::string bytes = fixtureBytes("objects.lay");
    CObList list;
    ASSERT_TRUE(ObjectListFromBytes(bytes.data(), bytes.size(), list));
    EXPECT_EQ(list.GetCount(), 6);
    EXPECT_EQ(ObjectListBytes(list), bytes);
    // The loaded objects belong to the caller. The list must also come out empty here, because the
    // last check of this test expects no elements in it.
    DeleteObjects(list);
    // A list naming its first object again (class 1, object 2) is refused whole.
    std::string repeated = bytes;
    // The count is stored low byte first. Raising it from 6 to 7 makes the reader take the
    // appended tag as a seventh element; otherwise the list would end before reaching it.
    repeated[0] = 7;
    repeated += std::string("\x02\x00", 2);
    EXPECT_FALSE(ObjectListFromBytes(repeated.data(), repeated.size(), list));
    EXPECT_TRUE(list.IsEmpty());
}

TEST(DocumentFile, LayoutFilesAreWrittenWholeOrNotAtAll)
{
    ScratchFolder scratch;
    CCoverPage page;
    page.m_objects.AddTail(new CShape(RECT { 0, 0, 100, -100 }, CShape::ellipse, 0x123456, 0));
    const CString folder = CString(scratch.path() + "layouts/front/");
    // Neither "layouts" nor "front" exists in the fresh scratch folder, so this write has to
    // create both levels as well.
    ASSERT_TRUE(WriteLayoutFile(page, folder, "mine"));
    CObList read;
    ASSERT_TRUE(ReadLayoutFile(folder + "mine.lay", read));
    ASSERT_EQ(read.GetCount(), 1);
    EXPECT_EQ(static_cast<CShape*>(read.GetHead())->m_crFill, 0x123456u);
    DeleteObjects(read);

    // Must be in place before the failing write, which reports through a message box; the script
    // answers it with OK.
    platform::ScriptedMessageBoxes boxes({ IDOK });
    // A plain file in the folder's place makes the write fail whatever rights the user running the
    // test has.
    scratch.write("blocked", "a file where the folder should be");
    EXPECT_FALSE(WriteLayoutFile(page, CString(scratch.path() + "blocked/"), "mine"));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Export layout file error!");
    EXPECT_EQ(boxes.boxes()[0].type & MB_ICONMASK, UINT(MB_ICONERROR));
    EXPECT_FALSE(ReadLayoutFile(CString(scratch.path() + "missing.lay"), read));
}
