// The disc's last session imported into the layout and a session written over it, read back
// with xorriso; the refusals for discs without such a session or changed since the import.
#include "WriterBurn.h"
#include "WriterTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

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
    EXPECT_EQ(burn.control->lastImportFailure(), "the disc is blank");
    ASSERT_TRUE(burnLayout(burn)); // closed
    EXPECT_EQ(burn.control->ImportLastSession(TRUE), FALSE);
    EXPECT_EQ(burn.control->lastImportFailure(), "the disc is closed: no session can follow its last one");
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

namespace
{

std::string fixture(const char* name)
{
    return std::string(SUITE_SOURCE_DIR) + "/writer/tests/fixtures/" + name;
}

// A session-import fuzz input as the disc the target reads it from: the input from block 16
// on, zeros around it.
std::string fuzzSession(const char* name)
{
    std::string disc = std::string(16 * kIsoBlockSize, '\0')
        + TempDir::read(std::string(SUITE_SOURCE_DIR) + "/writer/iso/fuzz/sessions/" + name);
    disc.resize(disc.size() + 1000 * kIsoBlockSize, '\0');
    return disc;
}

// A reader over an image file's blocks, counting its reads.
struct FileReader {
    std::string bytes;
    uint64_t reads = 0;

    BlockReader reader()
    {
        return [this](uint32_t lba, uint8_t* block) {
            ++reads;
            if ((uint64_t(lba) + 1) * kIsoBlockSize > bytes.size())
                return false;
            std::memcpy(block, bytes.data() + size_t(lba) * kIsoBlockSize, kIsoBlockSize);
            return true;
        };
    }
};

} // namespace

// Folders that loop (in the ISO 9660 and the Joliet tree of session-loop.iso) or nest beyond
// the limits are refused before libisofs, which follows folders by recursion, reads them.
// parent-past-folder-end: a folder's "." record gives it more blocks than its record in the
// parent; the next block's ".." record, a child there for libisofs, leads back to the folder.
TEST(SessionImport, LoopingOrTooDeepFoldersAreRefusedBeforeTheImport)
{
    struct Case {
        const char* file;
        ImportLimits limits;
        const char* error; // empty: imported
    } cases[] = {
        { "session.iso", {}, "" },
        { "session-loop.iso", {}, "loop" },
        { "session.iso", { 2, 1000000 }, "nest too deep" },
        { "session.iso", { 100, 3 }, "too many entries" },
        { "parent-past-folder-end", {}, "loop" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.error);
        FileReader file { std::strchr(c.file, '.') ? TempDir::read(fixture(c.file)) : fuzzSession(c.file) };
        ASSERT_GT(file.bytes.size(), 17u * kIsoBlockSize);
        ImportedSession session;
        const bool imported = importSession(file.reader(), 0, c.limits, &session);
        EXPECT_EQ(imported, !*c.error) << session.error;
        EXPECT_NE(session.error.find(c.error), std::string::npos) << session.error;
        EXPECT_LT(file.reads, 1000u);
        if (imported) {
            ASSERT_TRUE(session.tree);
            const LayoutNode* a = session.tree->child("a");
            ASSERT_TRUE(a && a->child("b") && a->child("b")->child("deep.txt"));
            EXPECT_EQ(a->child("b")->child("deep.txt")->size, 5u);
            EXPECT_TRUE(session.tree->child("readme.txt"));
        }
    }
}

// The looping session burned onto a disc and left open: Import from disk refuses it at once and
// the layout being edited stays.
TEST(SessionImport, ALoopingSessionOnTheDiscLeavesTheLayoutAlone)
{
    TempDir dir;
    WriterBurn burn("cdrw");
    burn.control->SetCloseDisc(FALSE);
    ASSERT_EQ(burn.control->WriteIsoImage(fixture("session-loop.iso").c_str()), TRUE);
    ASSERT_TRUE(burn.waitEnd());
    ASSERT_EQ(burn.sink.events.back().id, WriterEventId::WriteComplete);
    ASSERT_EQ(burn.control->GetDiscStatus(), 1);
    // The disc holds the image as written: isoinfo reads its primary descriptor.
    const std::string flat = burn.exportFlat(dir);
    EXPECT_NE(capture({ "isoinfo", "-d", "-i", flat }).find("Volume id: SESSION"), std::string::npos);

    ASSERT_TRUE(burn.control->AddLayoutFile("\\keep.txt", dir.write("k.txt", "k").c_str()));
    EXPECT_EQ(burn.control->ImportLastSession(TRUE), FALSE);
    EXPECT_EQ(burn.control->lastImportFailure(), "the session's folders loop (a folder is reached twice)");
    EXPECT_EQ(listing(*burn.control, "\\"), (std::vector<std::string> { "\\keep.txt 1 local" }));
}

// Entries whose Rock Ridge and Joliet names are ".." (a file) and "." (a folder): imported
// under cleaned names like other names a disc path cannot hold, and so written again with
// the next session.
TEST(SessionImport, EntriesNamedWithDotsAreKeptUnderCleanedNames)
{
    TempDir dir;
    WriterBurn burn("cdrw");
    burn.control->SetCloseDisc(FALSE);
    ASSERT_EQ(burn.control->WriteIsoImage(fixture("session-dots.iso").c_str()), TRUE);
    ASSERT_TRUE(burn.waitEnd());
    ASSERT_EQ(burn.sink.events.back().id, WriterEventId::WriteComplete);

    ASSERT_EQ(burn.control->ImportLastSession(TRUE), TRUE);
    EXPECT_EQ(
        listing(*burn.control, "\\"), (std::vector<std::string> { "\\_/", "\\__ 9", "\\readme.txt 14" }));
    EXPECT_EQ(listing(*burn.control, "\\_"), std::vector<std::string> { "\\_\\inside.txt 28" });

    ASSERT_TRUE(burn.control->AddLayoutFile("\\new.txt", dir.write("new.txt", "new\n").c_str()));
    burn.control->SetCloseDisc(TRUE);
    ASSERT_TRUE(burnLayout(burn));
    const aspi::sim::Disc disc = burn.drive().disc();
    ASSERT_EQ(disc.sessions.size(), 2u);
    EXPECT_EQ(extractSession(burn.exportFlat(dir), uint32_t(disc.tracks[1].start), dir),
        (std::map<std::string, std::string> { { "readme.txt", "names of dots\n" }, { "__", "two dots\n" },
            { "_/inside.txt", "in the folder named one dot\n" }, { "new.txt", "new\n" } }));
}
