// The document class over the class library's document: new, open and save through the
// document's file form; a damaged file leaves an empty document behind a box.
#include "labeldoc/docclass/ZelvaneDoc.h"
#include "labeldoc/document/tests/DocumentTesting.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

namespace
{
// CreateObject hands back a base pointer to a new heap object; the cast restores its type and the
// unique_ptr deletes it when the test ends.
std::unique_ptr<CZelvaneDoc> newDocument()
{
    return std::unique_ptr<CZelvaneDoc>(
        static_cast<CZelvaneDoc*>(RUNTIME_CLASS(CZelvaneDoc)->CreateObject()));
}

std::string fileBytes(const std::string& path)
{
    // Binary mode keeps line-end bytes untranslated, which the byte comparison relies on.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST(ZelvaneDoc, NewDocumentsAreEmptyWithTheDefaultStocks)
{
    auto doc = newDocument();
    // A changed title and an object go in first, so the checks below show that OnNewDocument
    // resets a used document.
    doc->m_strAlbumTitle = "changed";
    doc->AddObject(new CBaseObject);
    ASSERT_TRUE(doc->OnNewDocument());
    EXPECT_STREQ((LPCTSTR)doc->m_strAlbumTitle, "unknow title");
    EXPECT_TRUE(doc->m_pages[0].m_objects.IsEmpty());
    // Index 3 is the back page; its width comes from its stock, not from the emptied contents.
    EXPECT_EQ(doc->m_pages[3].m_nWidth, 15100);
    EXPECT_FALSE(doc->IsModified());
}

TEST(ZelvaneDoc, DocumentsOpenAndSaveByteForByte)
{
    ScratchFolder scratch;
    const std::string golden = fixtureBytes("objects.zvd");
    const std::string path = scratch.write("in.zvd", golden);
    auto doc = newDocument();
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    EXPECT_EQ(doc->m_pages[0].m_objects.GetCount(), 4);
    const std::string out = scratch.path() + "out.zvd";
    ASSERT_TRUE(doc->OnSaveDocument(out.c_str()));
    EXPECT_EQ(fileBytes(out), golden);
}

TEST(ZelvaneDoc, ADamagedFileLeavesAnEmptyDocument)
{
    ScratchFolder scratch;
    const std::string path = scratch.write("bad.zvd", fixtureBytes("rejects/repeated-across-pages.zvd"));
    auto doc = newDocument();
    // With an object already present, the checks show that a failed open also drops the earlier
    // contents.
    doc->AddObject(new CBaseObject);
    // The scripted answer must be in place before the open, which shows a box.
    platform::ScriptedMessageBoxes boxes({ IDOK });
    EXPECT_FALSE(doc->OnOpenDocument(path.c_str()));
    EXPECT_EQ(boxes.boxes().size(), 1u);
    for (CCoverPage& page : doc->m_pages)
        EXPECT_TRUE(page.m_objects.IsEmpty());
}
