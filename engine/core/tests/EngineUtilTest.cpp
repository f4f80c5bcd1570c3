/*
 * Checks the small helpers for strings, paths, descriptors and little-endian files against real
 * files, a pipe and plain buffers. Files are created inside a TempDir, and strings returned by the
 * joiners go straight into an owner that frees them. The cases concentrate on the edges: null and
 * empty arguments, short reads, a missing directory, an invalid or read-only descriptor and a file
 * that ends within a number.
 */
#include "engine/core/EngineUtil.h"
#include "platform/win/crtio.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

using testing_support::TempDir;

namespace
{

// The joiners return arrays the caller has to free, so the default `delete` of unique_ptr would
// not match.
struct Deleter {
    void operator()(char* p) const { delete[] p; }
};
using Owned = std::unique_ptr<char, Deleter>;

std::string str(const Owned& p)
{
    // Null is made visible as "<null>", which keeps it apart from an empty string.
    return p ? std::string(p.get()) : std::string("<null>");
}

} // namespace

TEST(EngineUtil, SwapSampleBytesSwapsBothChannelsOfEverySample)
{
    unsigned char data[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    // The count is in stereo samples of four bytes: 2 covers eight bytes, and the ninth must stay
    // as it is.
    swapSampleBytes(data, 2);
    const unsigned char want[] = { 2, 1, 4, 3, 6, 5, 8, 7, 9 };
    EXPECT_EQ(0, std::memcmp(data, want, sizeof data));
    swapSampleBytes(data, 0);
    EXPECT_EQ(0, std::memcmp(data, want, sizeof data));
}

TEST(EngineUtil, Joiners)
{
    EXPECT_EQ(str(Owned(copyString("abc"))), "abc");
    EXPECT_EQ(str(Owned(copyString(""))), "");
    EXPECT_EQ(str(Owned(copyString(nullptr))), "<null>");

    struct Case {
        const char *a, *b, *c, *want;
    } cases[] = {
        { "a", "b", "c", "abc" },
        { "left", nullptr, "right", "leftright" },
        { nullptr, nullptr, "c", "c" },
        { "", "", "", "" },
        { nullptr, nullptr, nullptr, "<null>" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(str(Owned(concat3(c.a, c.b, c.c))), c.want) << c.want;

    // The closing null ends the argument list and may not be left out. Unlike concat3, which skips
    // null parts, concatList stops at the first null, so a leading one gives a null result.
    EXPECT_EQ(str(Owned(concatList("http://", "host", ":", "80", "/cddb", nullptr))), "http://host:80/cddb");
    EXPECT_EQ(str(Owned(concatList("only", nullptr))), "only");
    EXPECT_EQ(str(Owned(concatList(nullptr, "x", nullptr))), "<null>");
}

TEST(EngineUtil, FileExistsLooksOnlyInThePathsOwnDirectory)
{
    TempDir dir;
    std::string file = dir.write("image.bin", "x");
    std::filesystem::create_directory(dir.path() / "sub");
    std::string base = dir.path().string();
    std::string backslashed = base + "\\sub\\..\\image.bin";

    struct Case {
        std::string path;
        bool want;
    } cases[] = {
        { file, true },
        { base + "/missing.bin", false },
        { base + "/sub/image.bin", false }, // not searched elsewhere
        { base + "/", true }, // "." of the directory
        { base + "/sub/", true },
        { base + "/nosuchdir/", false },
        { base + "\\image.bin", true }, // Windows separator from a cue sheet
        { backslashed, true },
        { "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileExists(c.path.c_str()), c.want) << c.path;
    EXPECT_FALSE(fileExists(nullptr));
}

TEST(EngineUtil, UnifySeparatorsRewritesOnlyWhenTheDirectoryExists)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "sub");
    std::string base = dir.path().string();

    std::string found = base + "\\sub\\track.bin";
    // The text is rewritten in place and needs a writable buffer. The result is the length of the
    // directory part without its last separator.
    int length = unifySeparators(found.data());
    EXPECT_EQ(found, base + "/sub/track.bin");
    EXPECT_EQ(length, static_cast<int>((base + "/sub").size()));

    std::string missing = base + "\\nothere\\track.bin";
    std::string before = missing;
    // When the directory is missing the result is 0 and the backslashes stay.
    EXPECT_EQ(unifySeparators(missing.data()), 0);
    EXPECT_EQ(missing, before);

    char empty[] = "";
    EXPECT_EQ(unifySeparators(empty), 0);
    EXPECT_EQ(unifySeparators(nullptr), 0);
}

TEST(EngineUtil, ReadFullyStopsAtTheEndOfAShortFile)
{
    TempDir dir;
    std::string path = dir.write("short.bin", "0123456789");
    int fd = _open(path.c_str(), _O_RDONLY | _O_BINARY);
    ASSERT_GE(fd, 0);
    char buffer[64] = {};
    EXPECT_EQ(readFully(fd, buffer, sizeof buffer), 10);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    // At the end of the file the result is 0, which differs from the -1 of a failed read.
    EXPECT_EQ(readFully(fd, buffer, sizeof buffer), 0);
    _close(fd);

    EXPECT_EQ(readFully(-1, buffer, 4), -1);
    EXPECT_EQ(writeFully(-1, buffer, 4), -1);
}

TEST(EngineUtil, ReadFullyJoinsShortReadsFromAPipe)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::thread writer([w = fds[1]] {
        // Pieces of 3, 4 and 1 bytes make up the 8 requested, so one read may return less and the
        // helper has to go on until the buffer is full.
        for (const char* piece : { "abc", "defg", "h" }) {
            ASSERT_EQ(write(w, piece, std::strlen(piece)), static_cast<ssize_t>(std::strlen(piece)));
            std::this_thread::yield();
        }
        close(w);
    });
    char buffer[8] = {};
    EXPECT_EQ(readFully(fds[0], buffer, 8), 8);
    writer.join();
    close(fds[0]);
    EXPECT_EQ(std::string(buffer, 8), "abcdefgh");
}

TEST(EngineUtil, WriteFullyWritesEverythingAndRefusesAReadOnlyDescriptor)
{
    TempDir dir;
    std::string path = dir.file("out.bin");
    int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY);
    ASSERT_GE(fd, 0);
    std::string data(100000, 'z');
    EXPECT_EQ(writeFully(fd, data.data(), static_cast<long>(data.size())), static_cast<long>(data.size()));
    _close(fd);
    EXPECT_EQ(TempDir::read(path), data);

    fd = _open(path.c_str(), _O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(writeFully(fd, "x", 1), -1);
    _close(fd);
}

TEST(EngineUtil, LittleEndianReaders)
{
    TempDir dir;
    // The length 7 is given because the data contains zero bytes; without it the string would end
    // after the second byte.
    std::string path = dir.write("le.bin", std::string("\x44\xAC\x00\x00\x02\x00\x10", 7));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    // 0x44 + 0xAC * 256 = 68 + 44032 = 44100.
    EXPECT_EQ(readLE32(f), 44100u);
    EXPECT_EQ(readLE16(f), 2u);
    EXPECT_EQ(readLE16(f), 0x10u); // the missing byte counts as 0
    std::fclose(f);
}
