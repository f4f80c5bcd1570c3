// A simulated drive whose image file goes away or is changed by another program while it
// records: the disc is taken out (NOT READY, MEDIUM NOT PRESENT), nothing reaches the file
// from then on, and an image at the path is the next disc (UNIT ATTENTION, then that disc).
#include "platform/aspi/tests/SimSupport.h"
#include "testing/ShellCommands.h"
#include "testing/TempDir.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace simtest;
using morvell_test::quote;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace
{

// Builds a session of one data track. The test records it with length 300 on the other disc and
// 600 on the drive under test, so the two images hold different recordings.
TestSession dataSession(int length)
{
    TestSession s;
    TestTrack data;
    data.control = 4;
    data.form = 0x10;
    data.length = length;
    s.tracks = { data };
    return s;
}

const std::vector<uint8_t> kTestUnitReady = { 0, 0, 0, 0, 0, 0 };

} // namespace

TEST(SimImageGone, TheDiscIsTakenOutAndTheNextOneAnnounced)
{
    // Each act runs from the command hook while a recording is under way. An ASSERT that fails
    // inside a lambda leaves only that lambda, so the loop below still goes on to its own checks.
    struct Way {
        const char* what;
        // Acts on the image at `path`; `other` is a closed disc's image of another drive.
        std::function<void(const std::string& path, const std::string& other)> act;
        bool discAtPath; // an image stands at the path afterwards
    } ways[] = {
        { "deleted", [](const std::string& path, const std::string&) { fs::remove(path); }, false },
        { "another image moved over it",
            [](const std::string& path, const std::string& other) {
                const std::string moved = other + ".moved";
                // Copying first keeps `other` in place. The rename then puts a different file at
                // the path in one step, while a descriptor already open still refers to the old
                // file.
                fs::copy_file(other, moved);
                fs::rename(moved, path);
            },
            true },
        { "another image copied over it in place",
            [](const std::string& path, const std::string& other) {
                // Unlike the rename, cp rewrites the existing file, so the path keeps the same
                // inode and only its contents and times change.
                ASSERT_EQ(std::system(("cp " + quote(other) + " " + quote(path)).c_str()), 0);
            },
            true },
        { "a byte changed in place, its time put back",
            [](const std::string& path, const std::string&) {
                // The times are saved before the write and restored after it, so a comparison of
                // modification times alone would not notice this change.
                struct stat before;
                ASSERT_EQ(::stat(path.c_str(), &before), 0);
                const int fd = ::open(path.c_str(), O_WRONLY);
                ASSERT_GE(fd, 0);
                const char byte = 0x55;
                ASSERT_EQ(::pwrite(fd, &byte, 1, ImageFile::kDataOffset + 7), 1);
                ::close(fd);
                const timespec times[2] = { before.st_atim, before.st_mtim };
                ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
            },
            true },
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        TempDir dir;
        std::string error;
        auto clock = std::make_shared<ManualClock>();
        const std::string other = dir.file("other.simcd");
        {
            // The inner scope destroys this drive before its image is copied.
            auto closed = makeDrive(other, {}, "cdr", clock, error);
            ASSERT_TRUE(closed) << error;
            ASSERT_EQ(recordSession(*closed, dataSession(300)).sk(), "GOOD");
        }
        // A reference copy taken before any change, compared later with what stands at the path.
        const std::string kept = dir.file("kept.simcd");
        fs::copy_file(other, kept);

        const std::string path = dir.file("disc.simcd");
        auto drive = makeDrive(path, {}, "cdr", clock, error);
        ASSERT_TRUE(drive) << error;
        int writes = 0;
        // Counts WRITE(10) commands only, since ++writes is not evaluated for other opcodes. The
        // fifth one triggers the change, when part of the track has already been sent.
        drive->setCommandHook([&](const ScsiCommand& c) {
            if (c.cdb[0] == 0x2A && ++writes == 5)
                way.act(path, other);
        });
        EXPECT_EQ(recordSession(*drive, dataSession(600)).sk(), "2/3A/01") << "the write after the change";
        drive->setCommandHook({});
        // Still 5 means the write that triggered the change was itself refused and the recording
        // stopped there, with no sixth attempt.
        EXPECT_EQ(writes, 5);
        // True for the two ways whose text starts with "another"; only there should the path match
        // `kept` byte for byte.
        if (way.discAtPath && std::string(way.what).rfind("another", 0) == 0) {
            EXPECT_EQ(std::system(("cmp -s " + quote(path) + " " + quote(kept)).c_str()), 0)
                << "the drive wrote into the other disc";
        }

        // After a deletion the drive stays empty until a new image is created. In the other ways a
        // disc is already there, so the next command gets the unit attention directly.
        if (!way.discAtPath) {
            EXPECT_EQ(run(*drive, kTestUnitReady).sk(), "2/3A/01");
            ASSERT_TRUE(createImage(path, "cdrw", error)) << error;
        }
        EXPECT_EQ(run(*drive, kTestUnitReady).sk(), "6/28/00") << "the next disc is announced";
        EXPECT_TRUE(run(*drive, kTestUnitReady).good());
        // Reads the file afresh, independently of the drive, to show that the drive dropped its
        // old disc state.
        auto atPath = ImageFile::openForReading(path, error);
        ASSERT_TRUE(atPath) << error;
        EXPECT_EQ(drive->disc().serialize(), atPath->disc().serialize())
            << "the drive holds the disc at the path";
        Answer info = run(*drive, cdb10(0x51, 0, 34), {}, 34);
        ASSERT_TRUE(info.good());
        // The low two bits of byte 2 in the READ DISC INFORMATION answer are the disc status.
        EXPECT_EQ(info.data[2] & 0x03, atPath->disc().status());
    }
}

// A file at the path that is no disc image leaves the drive empty; the drive says why once.
TEST(SimImageGone, AFileThatIsNoImageIsNoDisc)
{
    TempDir dir;
    std::string error;
    const std::string path = dir.file("disc.simcd");
    auto drive = makeDrive(path, {}, "cdr", std::make_shared<ManualClock>(), error);
    ASSERT_TRUE(drive) << error;
    // Static so that the sink lambda can use it without a capture; it therefore outlives the test
    // and is cleared before use.
    static std::vector<std::string> said;
    said.clear();
    DiagnosticSink previous = setDiagnosticSink([](const std::string& text) { said.push_back(text); });
    fs::remove(path);
    dir.write("disc.simcd", "not a disc\n");
    // Three polls must all find no medium, yet add only one message between them.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(run(*drive, kTestUnitReady).sk(), "2/3A/01");
    setDiagnosticSink(previous);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("is not a simulated disc image"), std::string::npos) << said[0];
    // The drive must leave a foreign file untouched.
    EXPECT_EQ(TempDir::read(path), "not a disc\n");
}
