/*
 * Exercises the local file helpers on real entries in a temporary folder: examining and listing
 * paths, private folders that vanish with their object, and output files that have to be new.
 * Besides the return values, the tests look at what is on the disc afterwards, such as a file that
 * must keep its text or a link target that must not appear.
 */
#include "platform/outside/LocalFiles.h"

#include "OutsideTestSupport.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace outside;
namespace fs = std::filesystem;

TEST(LocalFiles, PathsAreExaminedThroughLinksWithTheirIdentity)
{
    testing_support::TempDir dir;
    std::string file = dir.write("a.txt", "hello");
    fs::create_directory(dir.file("sub"));
    fs::create_symlink(file, dir.file("link"));
    fs::create_symlink(dir.file("gone"), dir.file("dangling"));
    fs::create_hard_link(file, dir.file("hard"));
    // Opening a FIFO for reading normally waits for a writer, so an examination that simply opened
    // the path would hang here.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);

    LocalFileFacts facts = ExamineLocalPath(file);
    EXPECT_EQ(facts.kind, LocalKind::Regular);
    EXPECT_EQ(facts.size, 5u);
    // A plausibility bound in seconds since 1970 (September 2020); a time in the wrong unit or
    // left at zero would miss it.
    EXPECT_GT(facts.modified, 1600000000);
    EXPECT_EQ(ExamineLocalPath(dir.file("sub")).kind, LocalKind::Folder);
    EXPECT_EQ(ExamineLocalPath(dir.file("fifo")).kind, LocalKind::Other);
    EXPECT_EQ(ExamineLocalPath("/dev/zero").kind, LocalKind::Other);
    EXPECT_EQ(ExamineLocalPath(dir.file("link")).kind, LocalKind::Regular);
    LocalFileFacts dangling = ExamineLocalPath(dir.file("dangling"));
    EXPECT_EQ(dangling.kind, LocalKind::Missing);
    EXPECT_FALSE(dangling.error.empty());
    EXPECT_EQ(ExamineLocalPath("").kind, LocalKind::Missing);
    // Device and inode together identify a file, so both the symbolic and the hard link must
    // report those of a.txt.
    for (const char* same : { "link", "hard" }) {
        LocalFileFacts other = ExamineLocalPath(dir.file(same));
        EXPECT_EQ(other.device, facts.device);
        EXPECT_EQ(other.inode, facts.inode);
    }

    std::vector<std::string> names;
    ASSERT_TRUE(ListLocalFolder(dir.path().string(), &names));
    // A folder is read in no fixed order, hence the sort. The dangling link and the FIFO have to
    // be listed like the rest.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "a.txt", "dangling", "fifo", "hard", "link", "sub" }));
    std::string error;
    EXPECT_FALSE(ListLocalFolder(file, &names, &error));
    EXPECT_FALSE(error.empty());
}

TEST(LocalFiles, PrivateFoldersAreTheOwnersAloneAndGoWithTheirContents)
{
    testing_support::TempDir dir;
    std::string path;
    {
        std::string error;
        auto a = PrivateFolder::create("cdw-", &error, dir.path().string());
        auto b = PrivateFolder::create("cdw-", &error, dir.path().string());
        ASSERT_TRUE(a && b) << error;
        // Copied out because both folder objects end with this block, and the check after it needs
        // the path.
        path = a->path();
        EXPECT_NE(a->path(), b->path());
        EXPECT_EQ(path.back(), '/');
        struct stat st {
        };
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // Nested content, so that removing the folder has to be recursive; a plain rmdir would
        // fail on it.
        fs::create_directories(path + "x/y");
        std::ofstream(path + "x/y/f") << "data";
    }
    EXPECT_FALSE(fs::exists(path));
    std::string error;
    EXPECT_FALSE(PrivateFolder::create("cdw-", &error, dir.file("missing")));
    EXPECT_FALSE(error.empty());
}

TEST(LocalFiles, NewFilesNeverOpenAnExistingFileOrALink)
{
    testing_support::TempDir dir;
    std::string existing = dir.write("keep", "precious");
    // The link leads to a file that does not exist. An open that followed it would create
    // "elsewhere", which is checked below.
    fs::create_symlink(dir.file("elsewhere"), dir.file("link"));
    std::string error;
    EXPECT_FALSE(LocalFileOutput::createNew(existing, 0600, &error));
    EXPECT_FALSE(LocalFileOutput::createNew(dir.file("link"), 0600, &error));
    EXPECT_FALSE(fs::exists(dir.file("elsewhere")));
    EXPECT_EQ(testing_support::TempDir::read(existing), "precious");

    auto out = LocalFileOutput::createNew(dir.file("new"), 0600, &error);
    ASSERT_TRUE(out) << error;
    EXPECT_TRUE(out->write("abc", 3));
    EXPECT_TRUE(out->finish());
    EXPECT_EQ(testing_support::TempDir::read(dir.file("new")), "abc");
}

TEST(LocalFiles, AFullDiscIsToldApartFromOtherWriteErrors)
{
    testing_support::TempDir dir;
    std::string error;
    auto out = LocalFileOutput::createNew(dir.file("big"), 0600, &error);
    ASSERT_TRUE(out) << error;
    std::string block(65536, 'x');
    bool wrote;
    {
        // The 65536-byte block cannot fit under the 4096-byte limit. The limit covers only the
        // write, and the outcome is examined after it is lifted.
        outside_test::FileSizeLimit limit(4096);
        wrote = out->write(block.data(), block.size());
    }
    EXPECT_FALSE(wrote);
    EXPECT_TRUE(out->noSpace());
    EXPECT_NE(out->error().find(dir.file("big")), std::string::npos);
    // A failed write must stick: finish may not report success for a file that is cut short.
    EXPECT_FALSE(out->finish());
}
