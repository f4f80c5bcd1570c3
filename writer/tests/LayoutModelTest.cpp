#include "writer/layout/LayoutModel.h"
#include "writer/layout/DiscPath.h"

#include "testing/FileOverride.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sys/stat.h>

using namespace writer;
namespace fs = std::filesystem;

namespace
{

// "name/" for folders, in listing order.
std::vector<std::string> listing(const LayoutModel& model, const std::string& folder)
{
    std::vector<LayoutEntry> entries;
    EXPECT_TRUE(model.list(folder, &entries)) << folder;
    std::vector<std::string> names;
    for (const LayoutEntry& e : entries)
        names.push_back(e.name + (e.folder ? "/" : ""));
    return names;
}

using Names = std::vector<std::string>;

} // namespace

TEST(DiscPath, PathsAndNamesFollowTheDiscRules)
{
    struct Case {
        const char* path;
        bool valid;
        Names names;
    } cases[] = {
        { "\\", true, {} },
        { "\\A", true, { "A" } },
        { "\\A\\B c.txt", true, { "A", "B c.txt" } },
        { "\\Müsik\\★", true, { "Müsik", "★" } },
        { "", false, {} },
        { "A", false, {} },
        { "/A", false, {} },
        { "\\A\\", false, {} },
        { "\\\\A", false, {} },
        { "\\A\\.", false, {} },
        { "\\..", false, {} },
        { "\\a/b", false, {} },
        { "\\tab\there", false, {} },
        { "\\bad\xff", false, {} },
        { "\\over\xc0\xaf", false, {} },
    };
    for (const Case& c : cases) {
        Names names;
        EXPECT_EQ(splitDiscPath(c.path, &names), c.valid) << c.path;
        if (c.valid) {
            EXPECT_EQ(names, c.names) << c.path;
        }
    }
    EXPECT_TRUE(isValidName(std::string(255, 'x')));
    EXPECT_FALSE(isValidName(std::string(256, 'x')));
    EXPECT_EQ(childDiscPath("\\", "A"), "\\A");
    EXPECT_EQ(childDiscPath("\\A", "B"), "\\A\\B");
    EXPECT_EQ(sanitizedName("a\\b\xff.txt"), "a_b_.txt");
    EXPECT_EQ(sanitizedName(".."), "");
    EXPECT_EQ(sanitizedName(std::string(300, 'y')).size(), 255u);
}

TEST(DiscPath, ATakenNameGetsTheFirstFreeNumber)
{
    std::set<std::string> taken { "caf_.txt", "caf_~1.txt", "README", std::string(255, 'x') };
    auto isTaken = [&](const std::string& n) { return taken.count(n) > 0; };
    EXPECT_EQ(uniqueName("new.txt", isTaken), "new.txt");
    EXPECT_EQ(uniqueName("caf_.txt", isTaken), "caf_~2.txt");
    EXPECT_EQ(uniqueName("README", isTaken), "README~1");
    // Still a valid name when the original had the longest length.
    const std::string longer = uniqueName(std::string(255, 'x'), isTaken);
    EXPECT_EQ(longer, std::string(253, 'x') + "~1");
    EXPECT_TRUE(isValidName(longer));
}

// Long names cut to the longest length end on a whole character: the cut never splits the
// two, three or four bytes of one, whichever byte the limit falls on.
TEST(DiscPath, NamesCutToTheLimitEndOnAWholeCharacter)
{
    for (const std::string character : { "\xc3\xa9", "\xe6\x97\xa5", "\xf0\x9f\x8e\xb5" }) {
        for (size_t lead = 0; lead < character.size(); ++lead) {
            std::string name(lead, 'a');
            while (name.size() < 300)
                name += character;
            const std::string cut = sanitizedName(name);
            EXPECT_TRUE(isValidName(cut)) << lead << " " << character.size();
            EXPECT_GT(cut.size(), 255 - character.size());
            EXPECT_EQ(name.compare(0, cut.size(), cut), 0);

            std::string stem(lead, 'a');
            while (stem.size() < 255 - 4)
                stem += character;
            const std::string full = stem.substr(0, 255 - 4) + ".txt";
            const std::string fullValid = sanitizedName(full);
            const std::string numbered
                = uniqueName(fullValid, [&](const std::string& n) { return n == fullValid; });
            EXPECT_TRUE(isValidName(numbered)) << numbered.size();
            EXPECT_EQ(numbered.substr(numbered.size() - 6), "~1.txt");
        }
    }
}

TEST(LayoutModel, AddingFilesAndFoldersMakesParentsAndKeepsOneEntryPerPath)
{
    testing_support::TempDir dir;
    std::string a = dir.write("a.txt", "12345");
    std::string b = dir.write("b.txt", "1234567890");
    LayoutModel model;
    model.setClock([] { return int64_t(1700000000); });
    EXPECT_TRUE(model.empty());
    EXPECT_TRUE(model.addFile("\\", ""));
    EXPECT_TRUE(model.empty());
    EXPECT_TRUE(model.addFile("\\Music\\Rock\\a.txt", a));
    EXPECT_EQ(model.folderCount(), 2u);
    EXPECT_EQ(model.fileCount(), 1u);
    const LayoutNode* file = model.find("\\Music\\Rock\\a.txt");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->size, 5u);
    EXPECT_EQ(file->localPath, a);
    EXPECT_EQ(model.find("\\Music")->modified, 1700000000);

    // The same file again refreshes its entry in place; another file under a name in use (a
    // file or a folder) leaves that entry alone and gets a name of its own (before, it took the
    // file's place without a word, or was refused where a folder was).
    EXPECT_TRUE(model.addFile("\\Music\\Rock\\z.txt", a));
    EXPECT_TRUE(model.addFile("\\Music\\Rock\\a.txt", a));
    EXPECT_TRUE(model.addFile("\\Music\\Rock\\a.txt", b));
    EXPECT_EQ(model.find("\\Music\\Rock\\a.txt")->localPath, a);
    EXPECT_EQ(model.find("\\Music\\Rock\\a~1.txt")->localPath, b);
    EXPECT_EQ(listing(model, "\\Music\\Rock"), (Names { "a.txt", "z.txt", "a~1.txt" }));
    EXPECT_TRUE(model.addFile("\\Music\\Rock", a));
    EXPECT_EQ(listing(model, "\\Music"), (Names { "Rock/", "Rock~1" }));
    EXPECT_TRUE(model.addFile("\\Music", ""));
    EXPECT_EQ(model.fileCount(), 4u);
    EXPECT_EQ(model.folderCount(), 2u);

    // Folders are never made over files, and only regular local files are taken.
    uint64_t generation = model.generation();
    EXPECT_FALSE(model.addFile("\\Music\\Rock\\a.txt", ""));
    EXPECT_FALSE(model.addFile("\\Music\\Rock\\a.txt\\x", ""));
    EXPECT_FALSE(model.addFile("\\Music\\Rock\\a.txt\\x", a));
    EXPECT_FALSE(model.addFile("\\", a));
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    for (std::string bad :
        { dir.file("missing"), dir.path().string(), dir.file("fifo"), std::string("/dev/zero") })
        EXPECT_FALSE(model.addFile("\\x", bad)) << bad;
    EXPECT_FALSE(model.addFile("\\bad\\.", ""));
    EXPECT_FALSE(model.addFile("no backslash", ""));
    EXPECT_EQ(model.generation(), generation);
    EXPECT_FALSE(model.exists("\\x"));
    EXPECT_EQ(model.fileCount(), 4u);

    std::string deep;
    for (int i = 0; i < kMaxLayoutDepth; ++i)
        deep += "\\d";
    EXPECT_TRUE(model.addFile(deep, ""));
    EXPECT_FALSE(model.addFile(deep + "\\d", ""));
    EXPECT_TRUE(model.addFile(deep + "\\f", a)); // files nest no further
}

TEST(LayoutModel, ListingShowsFoldersInCreationOrderThenFilesInAddOrder)
{
    testing_support::TempDir dir;
    std::string f = dir.write("f", "x");
    LayoutModel model;
    model.addFile("\\zeta.txt", f);
    model.addFile("\\NEW", "");
    model.addFile("\\alpha.txt", f);
    model.addFile("\\NEW1", "");
    model.addFile("\\NEW2", "");
    EXPECT_EQ(listing(model, "\\"), (Names { "NEW/", "NEW1/", "NEW2/", "zeta.txt", "alpha.txt" }));
    // A renamed folder keeps its place.
    EXPECT_TRUE(model.renameFolder("\\NEW1", "Music"));
    EXPECT_EQ(listing(model, "\\"), (Names { "NEW/", "Music/", "NEW2/", "zeta.txt", "alpha.txt" }));

    std::vector<LayoutEntry> entries;
    ASSERT_TRUE(model.list("\\", &entries));
    EXPECT_EQ(entries[1].path, "\\Music");
    EXPECT_EQ(entries[1].localPath, "");
    EXPECT_EQ(entries[3].path, "\\zeta.txt");
    EXPECT_EQ(entries[3].localPath, f);
    EXPECT_EQ(entries[3].size, 1u);
    EXPECT_FALSE(model.list("\\zeta.txt", &entries));
    EXPECT_FALSE(model.list("\\missing", &entries));
    EXPECT_FALSE(model.list("bad", &entries));
}

TEST(LayoutModel, RenamesTakeANameAloneAndNeverMergeEntries)
{
    testing_support::TempDir dir;
    std::string f = dir.write("f", "x");
    LayoutModel model;
    model.addFile("\\A\\one.txt", f);
    model.addFile("\\A\\two.txt", f);
    model.addFile("\\B", "");
    for (const char* bad : { "", ".", "..", "x\\y", "x/y", "two.txt" })
        EXPECT_FALSE(model.renameFile("\\A\\one.txt", bad)) << bad;
    EXPECT_FALSE(model.renameFolder("\\A\\one.txt", "x"));
    EXPECT_FALSE(model.renameFile("\\A", "x"));
    EXPECT_FALSE(model.renameFolder("\\", "x"));
    EXPECT_FALSE(model.renameFolder("\\A", "B"));
    EXPECT_FALSE(model.renameFile("\\A\\missing", "x"));
    EXPECT_TRUE(model.renameFile("\\A\\one.txt", "one.txt"));
    EXPECT_TRUE(model.renameFile("\\A\\one.txt", "ONE.txt"));
    EXPECT_TRUE(model.renameFolder("\\A", "a"));
    EXPECT_EQ(listing(model, "\\a"), (Names { "ONE.txt", "two.txt" }));
    EXPECT_TRUE(model.exists("\\B"));
    EXPECT_FALSE(model.exists("\\A"));
}

TEST(LayoutModel, RemovingAFolderTakesItsSubtree)
{
    testing_support::TempDir dir;
    std::string f = dir.write("f", "x");
    LayoutModel model;
    model.addFile("\\A\\B\\x", f);
    model.addFile("\\A\\y", f);
    model.addFile("\\C", "");
    EXPECT_FALSE(model.remove("\\"));
    EXPECT_FALSE(model.remove("\\missing"));
    EXPECT_TRUE(model.remove("\\A\\y"));
    EXPECT_EQ(model.fileCount(), 1u);
    EXPECT_TRUE(model.remove("\\A"));
    EXPECT_EQ(model.fileCount(), 0u);
    EXPECT_EQ(model.folderCount(), 1u);
    EXPECT_EQ(listing(model, "\\"), (Names { "C/" }));
}

TEST(LayoutModel, CopyingAFolderFromInsideItsOwnListingEnds)
{
    // The data-disc burner copies a layout folder by listing it and adding each entry under
    // the target, listing subfolders again from inside the handler.
    testing_support::TempDir dir;
    std::string x = dir.write("x", "xx");
    std::string y = dir.write("y", "yyy");
    LayoutModel model;
    model.addFile("\\A\\B\\x", x);
    model.addFile("\\A\\y", y);
    model.addFile("\\C", "");
    std::function<void(const std::string&, const std::string&)> copy
        = [&](const std::string& from, const std::string& to) {
              model.addFile(to, "");
              std::vector<LayoutEntry> entries;
              ASSERT_TRUE(model.list(from, &entries));
              for (const LayoutEntry& e : entries) {
                  if (e.folder)
                      copy(e.path, childDiscPath(to, e.name));
                  else
                      model.addFile(childDiscPath(to, e.name), e.localPath);
              }
          };
    copy("\\A", "\\C\\A");
    EXPECT_EQ(listing(model, "\\C\\A"), (Names { "B/", "y" }));
    EXPECT_EQ(listing(model, "\\C\\A\\B"), (Names { "x" }));
    // Onto itself at the root: the entries are added at their own paths, nothing doubles.
    uint64_t files = model.fileCount(), folders = model.folderCount();
    copy("\\A", "\\A");
    EXPECT_EQ(model.fileCount(), files);
    EXPECT_EQ(model.folderCount(), folders);
}

TEST(LayoutModel, LocalTreesAreWalkedOnceWithFoldersAndRegularFilesOnly)
{
    testing_support::TempDir dir;
    fs::path src = dir.path() / "Photos";
    fs::create_directories(src / "2023" / "summer");
    std::ofstream(src / "b.jpg") << "bbbb";
    std::ofstream(src / "a.jpg") << "aa";
    std::ofstream(src / "2023" / "summer" / "s.jpg") << "s";
    std::ofstream(src / "odd\\name.txt") << "o";
    ASSERT_EQ(mkfifo((src / "pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", src / "zero");
    fs::create_symlink(src / "a.jpg", src / "link.jpg");
    fs::create_symlink(src, src / "2023" / "loop"); // back to an ancestor
    fs::create_symlink(src / "gone", src / "dangling");

    LayoutModel model;
    LeftOutList leftOut;
    ASSERT_TRUE(model.addTree("\\Photos", src.string() + "\\*.*", {}, &leftOut));
    EXPECT_EQ(listing(model, "\\Photos"), (Names { "2023/", "a.jpg", "b.jpg", "link.jpg", "odd_name.txt" }));
    // What is left out is told, by reason and path (before, only counted, and read by nobody).
    EXPECT_EQ(leftOut.total(), 4u);
    EXPECT_EQ(leftOut.named(LeftOutReason::SpecialFile),
        (Names { (src / "pipe").string(), (src / "zero").string() }));
    EXPECT_EQ(leftOut.named(LeftOutReason::BrokenLink), Names { (src / "dangling").string() });
    EXPECT_EQ(leftOut.named(LeftOutReason::LoopingLink), Names { (src / "2023" / "loop").string() });
    EXPECT_EQ(listing(model, "\\Photos\\2023"), (Names { "summer/" }));
    EXPECT_EQ(listing(model, "\\Photos\\2023\\summer"), (Names { "s.jpg" }));
    EXPECT_EQ(model.find("\\Photos\\b.jpg")->size, 4u);
    EXPECT_EQ(model.find("\\Photos\\link.jpg")->localPath, (src / "link.jpg").string());
    EXPECT_EQ(model.find("\\Photos")->localPath, src.string());
    EXPECT_EQ(model.fileCount(), 5u);
    EXPECT_EQ(model.folderCount(), 3u);
    // Listed folders never name their local source; files do.
    std::vector<LayoutEntry> entries;
    model.list("\\", &entries);
    EXPECT_EQ(entries[0].localPath, "");

    // Added again, with "/*.*" and into an edited folder: merged, nothing doubled, the edit kept.
    model.remove("\\Photos\\a.jpg");
    model.addFile("\\Photos\\extra", "");
    ASSERT_TRUE(model.addTree("\\Photos", src.string() + "/*.*"));
    EXPECT_EQ(listing(model, "\\Photos"),
        (Names { "2023/", "extra/", "b.jpg", "link.jpg", "odd_name.txt", "a.jpg" }));
    EXPECT_EQ(model.fileCount(), 5u);

    // The plain folder name works too; a file in the way of a folder stays, and the folder gets
    // a name of its own (before, it was left out).
    std::ofstream(src / "summer_file") << "x";
    model.addFile("\\Other\\2023", src.string() + "/b.jpg");
    ASSERT_TRUE(model.addTree("\\Other", src.string()));
    EXPECT_FALSE(model.find("\\Other\\2023")->folder);
    EXPECT_EQ(listing(model, "\\Other\\2023~1"), (Names { "summer/" }));
    EXPECT_TRUE(model.addTree("\\Other\\2023", (src / "2023" / "summer").string()));
    EXPECT_EQ(listing(model, "\\Other\\2023~2"), (Names { "s.jpg" }));
    EXPECT_FALSE(model.addTree("\\F", (src / "b.jpg").string()));
    EXPECT_FALSE(model.addTree("\\F", dir.file("missing")));
}

// Local names that clean up to one disc name all stay, the later ones numbered (before, all
// but the first were dropped without a word).
TEST(LayoutModel, LocalNamesThatCleanUpAlikeAllStay)
{
    testing_support::TempDir dir;
    fs::path src = dir.path() / "names";
    fs::create_directories(src);
    std::ofstream(src / "caf\xe9.txt") << "latin-1 e acute";
    std::ofstream(src / "caf\xe8.txt") << "latin-1 e grave";
    std::ofstream(src / "caf_.txt") << "plain";
    LayoutModel model;
    ASSERT_TRUE(model.addTree("\\names", src.string()));
    EXPECT_EQ(listing(model, "\\names"), (Names { "caf_.txt", "caf_~1.txt", "caf_~2.txt" }));
    EXPECT_EQ(model.fileCount(), 3u);
}

// Folders past the deepest level are left out and named, what fits is kept (before, a tree
// 120 levels deep was dropped whole without a word); a tree of too many entries is refused whole.
TEST(LayoutModel, FoldersPastTheDeepestLevelAreLeftOutAndTooManyEntriesRefuseTheFolder)
{
    testing_support::TempDir dir;
    fs::path src = dir.path() / "deep";
    fs::path p = src;
    std::string discPath = "\\T";
    for (int i = 0; i < 120; ++i) {
        p /= "d";
        if (i < kMaxLayoutDepth - 1)
            discPath += "\\d";
    }
    fs::create_directories(p);
    std::ofstream(p / "bottom.txt") << "far down";
    for (int i = 0; i < 10; ++i)
        std::ofstream(src / ("f" + std::to_string(i))) << i;
    LayoutModel model;
    LeftOutList leftOut;
    ASSERT_TRUE(model.addTree("\\T", src.string(), {}, &leftOut));
    EXPECT_EQ(model.find(discPath)->folder, true); // the 100th level
    EXPECT_EQ(listing(model, discPath), Names {});
    EXPECT_EQ(model.fileCount(), 10u);
    EXPECT_EQ(leftOut.total(), 1u);
    fs::path first = src;
    for (int i = 0; i < kMaxLayoutDepth; ++i)
        first /= "d";
    EXPECT_EQ(leftOut.named(LeftOutReason::DepthLimit), Names { first.string() });

    // A shallower limit cuts the same way; too many entries leave the folder out whole.
    LayoutModel shallow;
    TreeLimits four;
    four.maxDepth = 4;
    ASSERT_TRUE(shallow.addTree("\\T", src.string(), four));
    EXPECT_EQ(shallow.folderCount(), 5u);
    LayoutModel few;
    TreeLimits twelve;
    twelve.maxEntries = 12;
    leftOut.clear();
    const uint64_t generation = few.generation();
    EXPECT_FALSE(few.addTree("\\T", src.string(), twelve, &leftOut));
    EXPECT_TRUE(few.empty());
    EXPECT_EQ(few.generation(), generation);
    EXPECT_EQ(leftOut.named(LeftOutReason::TooManyEntries), Names { src.string() });
}

// A folder that cannot be listed, or listed but not searched, is left out with its reason, never
// put in the layout empty (before, "locked" was burned as an empty folder); so is such a folder
// added by itself.
TEST(LayoutModel, UnreadableFoldersAreLeftOutNeverMadeEmpty)
{
    testing_support::TempDir dir;
    const fs::path ur = dir.path() / "ur";
    fs::create_directories(ur / "open");
    fs::create_directories(ur / "locked");
    fs::create_directories(ur / "blind");
    std::ofstream(ur / "open" / "a.txt") << "a";
    std::ofstream(ur / "locked" / "b.txt") << "b";
    std::ofstream(ur / "blind" / "c.txt") << "c";
    fs::permissions(ur / "locked", fs::perms::none);
    fs::permissions(ur / "blind", fs::perms::owner_read | fs::perms::owner_write); // names, no entries
    testing_support::WithoutFileOverride asUser;

    LayoutModel model;
    LeftOutList leftOut;
    ASSERT_TRUE(model.addTree("\\ur", ur.string(), {}, &leftOut));
    EXPECT_EQ(listing(model, "\\ur"), Names { "open/" });
    EXPECT_EQ(model.fileCount(), 1u);
    EXPECT_EQ(leftOut.named(LeftOutReason::UnreadableFolder),
        (Names { (ur / "blind").string(), (ur / "locked").string() }));
    EXPECT_EQ(leftOut.total(), 2u);

    for (const char* name : { "locked", "blind" }) {
        leftOut.clear();
        EXPECT_FALSE(model.addTree(std::string("\\") + name, (ur / name).string(), {}, &leftOut)) << name;
        EXPECT_FALSE(model.exists(std::string("\\") + name)) << name;
        EXPECT_EQ(leftOut.named(LeftOutReason::UnreadableFolder), Names { (ur / name).string() }) << name;
    }
    fs::permissions(ur / "locked", fs::perms::owner_all);
    fs::permissions(ur / "blind", fs::perms::owner_all);
}

// A single path that cannot be added says why (before: refused without a reason).
TEST(LayoutModel, SinglePathsThatCannotBeAddedSayWhy)
{
    testing_support::TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    fs::create_symlink(dir.file("nothing"), dir.file("dangling"));
    fs::create_symlink(dir.file("loop2"), dir.file("loop1"));
    fs::create_symlink(dir.file("loop1"), dir.file("loop2"));
    fs::create_symlink("/dev/null", dir.file("null"));
    const std::string file = dir.write("file.txt", "x");
    std::string deep;
    for (int i = 0; i < kMaxLayoutDepth + 1; ++i)
        deep += "\\d";
    struct Case {
        std::string path;
        std::string discPath;
        LeftOutReason reason;
    } cases[] = {
        { dir.file("missing"), "\\x", LeftOutReason::NotFound },
        { dir.file("fifo"), "\\x", LeftOutReason::SpecialFile },
        { dir.file("null"), "\\x", LeftOutReason::SpecialFile },
        { dir.file("dangling"), "\\x", LeftOutReason::BrokenLink },
        { dir.file("loop1"), "\\x", LeftOutReason::LoopingLink },
        { file, deep + "\\file.txt", LeftOutReason::DepthLimit },
        { dir.path().string(), deep, LeftOutReason::DepthLimit },
    };
    LayoutModel model;
    for (const Case& c : cases) {
        LeftOutList leftOut;
        EXPECT_FALSE(
            model.place(c.discPath, readLocalPath(c.path, c.discPath), ImportedClash::KeepBoth, &leftOut))
            << c.path;
        EXPECT_EQ(leftOut.total(), 1u) << c.path;
        EXPECT_EQ(leftOut.named(c.reason), Names { c.path }) << c.path;
    }
    EXPECT_TRUE(model.empty());
}

namespace
{

// A layout as an imported session leaves it: \fold with one.txt, two.txt and old.txt.
std::unique_ptr<LayoutNode> importedFold()
{
    auto root = std::make_unique<LayoutNode>();
    root->folder = true;
    auto fold = std::make_unique<LayoutNode>();
    fold->name = "fold";
    fold->folder = true;
    fold->importedFrom = "/fold";
    for (const char* name : { "one.txt", "two.txt", "old.txt" }) {
        auto file = std::make_unique<LayoutNode>();
        file->name = name;
        file->size = 3;
        file->importedFrom = std::string("/fold/") + name;
        fold->adopt(std::move(file));
    }
    root->adopt(std::move(fold));
    return root;
}

} // namespace

// A local file placed where a file imported from the disc stands takes its place when asked
// (before, the new session kept the old file and added "one~1.txt"); told not to, the disc's file
// stays and no copy is made; the plain adds keep both, as before.
TEST(LayoutModel, ImportedFilesGiveTheirPlaceOnlyWhenAsked)
{
    testing_support::TempDir dir;
    const fs::path fold = dir.path() / "fold";
    fs::create_directories(fold);
    std::ofstream(fold / "one.txt") << "one, edited";
    std::ofstream(fold / "two.txt") << "two";
    std::ofstream(fold / "new.txt") << "new";
    struct Case {
        ImportedClash clash;
        Names names;
        Names imported;
    } cases[] = {
        { ImportedClash::Replace, { "one.txt", "two.txt", "old.txt", "new.txt" }, { "old.txt" } },
        { ImportedClash::KeepImported, { "one.txt", "two.txt", "old.txt", "new.txt" },
            { "one.txt", "two.txt", "old.txt" } },
        { ImportedClash::KeepBoth, { "one.txt", "two.txt", "old.txt", "new.txt", "one~1.txt", "two~1.txt" },
            { "one.txt", "two.txt", "old.txt" } },
    };
    for (const Case& c : cases) {
        LayoutModel model;
        model.replace(importedFold());
        LocalRead read = readLocalPath(fold.string(), "\\fold");
        EXPECT_EQ(model.importedMetBy("\\fold", read), 2u);
        ASSERT_TRUE(model.place("\\fold", std::move(read), c.clash));
        EXPECT_EQ(listing(model, "\\fold"), c.names) << int(c.clash);
        Names imported;
        for (const auto& node : model.find("\\fold")->children)
            if (node->imported())
                imported.push_back(node->name);
        EXPECT_EQ(imported, c.imported) << int(c.clash);
        EXPECT_EQ(model.fileCount(), c.names.size()) << int(c.clash);
    }

    // A single file the same way; nothing imported under its name: nothing met.
    LayoutModel model;
    model.replace(importedFold());
    const std::string one = (fold / "one.txt").string();
    LocalRead read = readLocalPath(one, "\\fold\\one.txt");
    EXPECT_EQ(model.importedMetBy("\\fold\\one.txt", read), 1u);
    EXPECT_EQ(model.importedMetBy("\\fold\\three.txt", read), 0u);
    ASSERT_TRUE(model.place("\\fold\\one.txt", std::move(read), ImportedClash::Replace));
    EXPECT_EQ(model.find("\\fold\\one.txt")->localPath, one);
    EXPECT_EQ(model.find("\\fold\\one.txt")->size, 11u);
    EXPECT_FALSE(model.find("\\fold\\one.txt")->imported());
    EXPECT_EQ(listing(model, "\\fold"), (Names { "one.txt", "two.txt", "old.txt" }));
}
