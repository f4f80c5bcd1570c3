// The disc's last session imported into the layout and a session written over it, read back
// with xorriso; the refusals for discs without such a session or changed since the import.
#include "WriterBurn.h"
#include "WriterTestSupport.h"

#include <gtest/gtest.h>

using namespace writer;
using namespace writer_test;
using testing_support::TempDir;

namespace
{

// The files xorriso extracts from the session starting at `block`: path -> contents.
std::map<std::string, std::string> extractSession(const std::string& flat, uint32_t block, const TempDir& dir)
{
    const std::string out = dir.file("x" + std::to_string(block));
    capture({ "xorriso", "-osirrox", "on", "-indev", flat, "-load", "sbsector", std::to_string(block),
        "-extract", "/", out });
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(out))
        if (e.is_regular_file())
            files[std::filesystem::relative(e.path(), out).string()] = TempDir::read(e.path().string());
    return files;
}

// Burns the layout and waits for its end; true when it completed.
bool burnLayout(WriterBurn& burn)
{
    burn.sink.events.clear();
    return burn.control->StartWrite() && burn.waitEnd()
        && burn.sink.events.back().id == WriterEventId::WriteComplete;
}

std::vector<std::string> listing(CdWriterControl& control, const char* folder)
{
    std::vector<std::string> out;
    control.onLayoutEntryListed = [&](const LayoutEntry& e) {
        out.push_back(
            e.path + (e.folder ? "/" : " " + std::to_string(e.size)) + (e.localPath.empty() ? "" : " local"));
    };
    control.ListLayoutFolder(folder);
    control.onLayoutEntryListed = nullptr;
    return out;
}

} // namespace

TEST(SessionImport, ASessionWrittenOverTheImportedOneKeepsItsFiles)
{
    TempDir dir;
    WriterBurn burn;
    const std::string a = content(300 * 1024, 1), b = content(5000, 2), c = content(70 * 1024, 3);
    burn.control->SetCloseDisc(FALSE);
    ASSERT_TRUE(burn.control->AddLayoutFile("\\a.bin", dir.write("a.bin", a).c_str()));
    ASSERT_TRUE(burn.control->AddLayoutFile("\\docs\\b.txt", dir.write("b.txt", b).c_str()));
    ASSERT_TRUE(burnLayout(burn));

    // A control made later finds the session on the disc.
    burn.control = std::make_unique<CdWriterControl>();
    burn.control->setEventSink(&burn.sink);
    ASSERT_EQ(burn.control->SelectDrive(0), TRUE);
    ASSERT_TRUE(burn.control->AddLayoutFile("\\dropped.txt", dir.write("d.txt", "x").c_str()));
    ASSERT_EQ(burn.control->ImportLastSession(TRUE), TRUE);
    EXPECT_EQ(listing(*burn.control, "\\"), (std::vector<std::string> { "\\docs/", "\\a.bin 307200" }));
    EXPECT_EQ(listing(*burn.control, "\\docs"), std::vector<std::string> { "\\docs\\b.txt 5000" });
    EXPECT_EQ(burn.control->GetLayoutFileCount(), 2);
    EXPECT_EQ(burn.control->GetLayoutFolderCount(), 1);
    EXPECT_EQ(burn.control->CreateIsoImage(dir.file("x.iso").c_str()), FALSE); // the data is on the disc

    // Renamed, moved away, removed and added: the new session holds the old data where the layout says.
    ASSERT_TRUE(burn.control->RenameLayoutFile("\\a.bin", "renamed.bin"));
    ASSERT_TRUE(burn.control->RemoveLayoutItem("\\docs"));
    ASSERT_TRUE(burn.control->AddLayoutFile("\\new\\c.bin", dir.write("c.bin", c).c_str()));
    const LONG size = burn.control->GetLayoutSize();
    EXPECT_GT(size, 0);
    EXPECT_LT(size, 300 + 150); // the old data is not written again
    burn.control->SetCloseDisc(TRUE);
    ASSERT_TRUE(burnLayout(burn));
    EXPECT_EQ(burn.sink.events[1], WriterEvent(WriterEventId::TrackWriteStart, 1, size));

    const aspi::sim::Disc disc = burn.drive().disc();
    ASSERT_EQ(disc.sessions.size(), 2u);
    const std::string flat = burn.exportFlat(dir);
    EXPECT_EQ(extractSession(flat, uint32_t(disc.tracks[1].start), dir),
        (std::map<std::string, std::string> { { "renamed.bin", a }, { "new/c.bin", c } }));
    EXPECT_EQ(extractSession(flat, 0, dir),
        (std::map<std::string, std::string> { { "a.bin", a }, { "docs/b.txt", b } }));
}

TEST(SessionImport, RefusedWithoutAnAppendableDataSessionOrWhenTheDiscChanged)
{
    TempDir dir;
    // Blank and closed discs have no session to follow: the layout stays.
    WriterBurn burn("cdrw");
    ASSERT_TRUE(burn.control->AddLayoutFile("\\keep.txt", dir.write("k.txt", "k").c_str()));
    EXPECT_EQ(burn.control->ImportLastSession(TRUE), FALSE);
    ASSERT_TRUE(burnLayout(burn)); // closed
    EXPECT_EQ(burn.control->ImportLastSession(TRUE), FALSE);
    EXPECT_TRUE(burn.control->LayoutPathExists("\\keep.txt"));

    // Erased after the import (as an erase before a burn does): the old data is gone, the
    // write is refused.
    burn.sink.events.clear();
    ASSERT_EQ(burn.control->EraseDisc(TRUE), TRUE);
    ASSERT_TRUE(burn.waitEnd());
    burn.control->SetCloseDisc(FALSE);
    ASSERT_TRUE(burnLayout(burn));
    ASSERT_EQ(burn.control->ImportLastSession(TRUE), TRUE);
    burn.sink.events.clear();
    ASSERT_EQ(burn.control->EraseDisc(TRUE), TRUE);
    ASSERT_TRUE(burn.waitEnd());
    burn.sink.events.clear();
    EXPECT_EQ(burn.control->StartWrite(), FALSE);
    EXPECT_EQ(burn.drive().disc().sessions.size(), 0u);
}
