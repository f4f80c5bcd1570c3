/*
 * Builds layouts, turns them into ISO 9660 images and has outside tools (xorriso, isoinfo,
 * iso-info, 7z) read them back, so the writer is not judged by its own code. An image is made
 * whole by writeIsoFile or taken in pieces from an IsoImageStream, which is started from the
 * layout's root and then read until it returns 0 at the end or -1 on failure. Many tests share
 * IsoFixture, which keeps each file's contents beside the layout for the comparison. The failure
 * tests change the source files before or after the start and check the kind of failure, the file
 * it names and what is left on disk.
 */
#include "writer/iso/IsoImage.h"
#include "writer/iso/IsoFile.h"
#include "writer/write/IsoBlockSource.h"

#include "WriterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

using namespace writer;
using namespace writer_test;
namespace fs = std::filesystem;

namespace
{

// 94 characters in all.
const std::string kLongName = std::string(90, 'L') + ".txt"; // beyond Joliet's 64 characters

// A layout with nested folders, long, mixed-case and non-ASCII names, an empty file, an empty
// folder made in the layout and a file of several megabytes.
struct IsoFixture {
    // Declared first and so destroyed last: the folder with the local files outlives the layout
    // that refers to them.
    testing_support::TempDir dir;
    LayoutModel model;
    LayoutFixture files;

    // The sizes and names aim at edges: 2049 bytes is one byte more than a block, and two names
    // differ only in case. "Empty Folder" is added with an empty local path, which makes a folder,
    // and is not recorded in `files`, so tests have to look for it separately.
    IsoFixture()
    {
        files.add(model, dir, "\\readme.txt", "hello disc\n");
        files.add(model, dir, "\\Music\\Rock\\Track One.mp3", content(300000, 1));
        files.add(model, dir, "\\Music\\Rock\\track one.mp3", content(5000, 2));
        files.add(model, dir, "\\Music\\Müsik ★.wav", content(70000, 3));
        files.add(model, dir, "\\" + kLongName, content(2049, 4));
        files.add(model, dir, "\\empty.bin", "");
        files.add(model, dir, "\\big\\data.bin", content(3 * 1024 * 1024 + 17, 5));
        model.addFile("\\Empty Folder", "");
    }

    // Each call writes the same out.iso, replacing an earlier image. A failure is recorded but the
    // path is still returned.
    std::string image(const IsoSettings& settings = {})
    {
        std::string path = dir.file("out.iso");
        IsoFailure failure;
        EXPECT_TRUE(writeIsoFile(model.root(), settings, path, &failure)) << failure.message;
        return path;
    }
};

// Keeps the leading separator, so "\\big\\data.bin" becomes "/big/data.bin", the form of the keys
// readTree makes.
std::string toLocal(const std::string& discPath)
{
    std::string p = discPath;
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

// Every file below `root`, relative path -> contents.
std::map<std::string, std::string> readTree(const fs::path& root)
{
    // Folders get no entry, so an empty one cannot be noticed by comparing these maps.
    std::map<std::string, std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            tree["/" + fs::relative(e.path(), root).string()]
                = testing_support::TempDir::read(e.path().string());
    return tree;
}

// The bytes go through uint8_t first because a plain char may be negative and would spread its
// sign bit over the higher bytes. The caller makes sure that four bytes exist from `at` on.
uint32_t le32(const std::string& s, size_t at)
{
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16
        | uint32_t(uint8_t(s[at + 3])) << 24;
}

} // namespace

TEST(IsoImage, XorrisoExtractsEveryFileWithItsRockRidgeNameAndContents)
{
    IsoFixture f;
    std::string iso = f.image();
    std::string image = testing_support::TempDir::read(iso);
    uint32_t blocks = 0;
    IsoFailure failure;
    // Measuring and writing must agree to the block, since the length is announced before the data
    // is made.
    ASSERT_TRUE(IsoImageStream::measure(f.model.root(), {}, &blocks, &failure)) << failure.message;
    EXPECT_EQ(image.size(), size_t(blocks) * kIsoBlockSize);
    // The first 16 blocks are the system area; the primary volume descriptor follows, with its
    // identifier after one type byte.
    EXPECT_EQ(image.substr(16 * 2048 + 1, 5), "CD001");

    fs::path out = f.dir.path() / "extracted";
    bool ok = false;
    std::string log
        = capture({ "xorriso", "-osirrox", "on", "-indev", iso, "-extract", "/", out.string() }, &ok);
    ASSERT_TRUE(ok) << log;
    std::map<std::string, std::string> expected;
    for (const auto& [path, bytes] : f.files.files)
        expected[toLocal(path)] = bytes;
    // Comparing whole maps also catches files that should not be on the disc.
    EXPECT_EQ(readTree(out), expected);
    EXPECT_TRUE(fs::is_directory(out / "Empty Folder"));
}

// The image read in pieces of any size, as the ISO file and the burn take it (a block, a few,
// more than one piece of the fifo; through the data track's source also in byte counts that
// end inside a block), is the whole image: every file extracts as it was.
TEST(IsoImage, ReadsOfAnySizeMakeTheWholeImage)
{
    IsoFixture f;
    f.files.add(f.model, f.dir, "\\large\\more.bin", content(9 * 1024 * 1024 + 5, 11)); // beyond the fifo
    uint32_t blocks = 0;
    IsoFailure failure;
    ASSERT_TRUE(IsoImageStream::measure(f.model.root(), {}, &blocks, &failure)) << failure.message;
    std::map<std::string, std::string> expected;
    for (const auto& [path, bytes] : f.files.files)
        expected[toLocal(path)] = bytes;

    // One pass reads the stream directly, in blocks; the other reads through IsoBlockSource, in
    // bytes.
    for (bool asTrack : { false, true }) {
        SCOPED_TRACE(asTrack ? "the data track's source" : "the stream");
        auto stream = IsoImageStream::start(f.model.root(), {}, &failure);
        ASSERT_TRUE(stream) << failure.message;
        std::string image;
        // Large enough for the biggest request of either pass, 1100 blocks and 5 bytes.
        std::vector<uint8_t> buffer(1200 * kIsoBlockSize);
        if (asTrack) {
            // The source takes over the stream, so `stream` is null from here on and failures are
            // asked of the source.
            IsoBlockSource source(std::move(stream));
            // Byte counts: after 2048 and 1 the third read starts one byte into a block, so the
            // source has to keep the rest of a block between calls.
            const uint64_t sizes[] = { 2048, 1, 5000, 65539, 2047, 300000, 4096, 1100 * kIsoBlockSize + 5 };
            int64_t got;
            for (size_t i = 0; (got = source.read(buffer.data(), sizes[i % 8])) > 0; ++i)
                image.append(reinterpret_cast<const char*>(buffer.data()), size_t(got));
            // The loop stops on the end and on a failure alike; only 0 means that the image is
            // complete.
            ASSERT_EQ(got, 0) << source.failure().message;
        } else {
            // These are block counts, so the result is multiplied by the block size before it is
            // appended.
            const uint32_t sizes[] = { 1, 3, 511, 512, 513, 100, 7, 1100 };
            int64_t got;
            for (size_t i = 0; (got = stream->read(buffer.data(), sizes[i % 8])) > 0; ++i)
                image.append(reinterpret_cast<const char*>(buffer.data()), size_t(got) * kIsoBlockSize);
            ASSERT_EQ(got, 0) << stream->failure().message;
        }
        ASSERT_EQ(image.size(), size_t(blocks) * kIsoBlockSize);
        const std::string iso = f.dir.write(asTrack ? "track.iso" : "stream.iso", image);
        const fs::path out = f.dir.path() / (asTrack ? "track" : "stream");
        bool ok = false;
        std::string log
            = capture({ "xorriso", "-osirrox", "on", "-indev", iso, "-extract", "/", out.string() }, &ok);
        ASSERT_TRUE(ok) << log;
        EXPECT_EQ(readTree(out), expected);
    }
}

TEST(IsoImage, JolietAndIso9660NamesReadBackWithIsoinfoIsoInfoAnd7z)
{
    IsoFixture f;
    IsoSettings settings;
    settings.volumeLabel = "My Photos 2024";
    std::string iso = f.image(settings);

    bool ok = false;
    std::string pvd = capture({ "isoinfo", "-d", "-i", iso }, &ok);
    ASSERT_TRUE(ok);
    // The ISO 9660 label allows only capitals, digits and underscores, so the given label is
    // converted there, while the Joliet label checked below keeps it as typed.
    EXPECT_NE(pvd.find("Volume id: MY_PHOTOS_2024"), std::string::npos) << pvd;
    EXPECT_NE(pvd.find("Joliet"), std::string::npos) << pvd;
    EXPECT_NE(pvd.find("Rock Ridge"), std::string::npos) << pvd;

    std::string joliet = capture({ "isoinfo", "-J", "-f", "-i", iso }, &ok);
    ASSERT_TRUE(ok);
    // Shows that the 94-character name is kept whole in the Joliet tree, not cut at 64.
    EXPECT_NE(joliet.find("/" + kLongName), std::string::npos) << joliet;
    EXPECT_NE(joliet.find("/Music/Rock/Track One.mp3"), std::string::npos) << joliet;
    EXPECT_NE(joliet.find("/Empty Folder"), std::string::npos) << joliet;

    std::string top = capture({ "iso-info", "--no-header", "-f", "-i", iso }, &ok);
    ASSERT_TRUE(ok) << top;
    EXPECT_NE(top.find("Volume      : My Photos 2024"), std::string::npos) << top; // the Joliet label
    EXPECT_NE(top.find("/Empty Folder"), std::string::npos) << top;
    // Without -J or -R isoinfo shows the plain ISO 9660 names, in capitals and with the version
    // ";1".
    std::string plain = capture({ "isoinfo", "-f", "-i", iso }, &ok);
    ASSERT_TRUE(ok) << plain;
    EXPECT_NE(plain.find("/BIG/DATA.BIN;1"), std::string::npos) << plain;
    EXPECT_NE(plain.find("/MUSIC/ROCK/"), std::string::npos) << plain;

    std::string sevenZip = capture({ "7z", "l", "-slt", iso }, &ok);
    ASSERT_TRUE(ok) << sevenZip;
    for (const auto& [path, bytes] : f.files.files) {
        // 7z lists paths without a leading slash. The line end in the pattern keeps a longer name
        // from matching.
        std::string expected = "Path = " + toLocal(path).substr(1) + "\n";
        EXPECT_NE(sevenZip.find(expected), std::string::npos) << path;
        if (path.find("data.bin") != std::string::npos) {
            EXPECT_NE(sevenZip.find("Size = " + std::to_string(bytes.size())), std::string::npos);
        }
    }
}

TEST(IsoImage, SmallLayoutsArePaddedToAWholeDataTrack)
{
    testing_support::TempDir dir;
    LayoutModel model;
    model.addFile("\\a.txt", dir.write("a", "a"));
    uint32_t blocks = 0;
    // A null failure pointer is accepted by both measure and writeIsoFile.
    ASSERT_TRUE(IsoImageStream::measure(model.root(), {}, &blocks, nullptr));
    // A file of one byte still gives the least length of a data track, and the written image must
    // have that length too.
    EXPECT_EQ(blocks, kMinDataTrackBlocks);
    ASSERT_TRUE(writeIsoFile(model.root(), {}, dir.file("a.iso"), nullptr));
    EXPECT_EQ(fs::file_size(dir.file("a.iso")), size_t(kMinDataTrackBlocks) * kIsoBlockSize);
    bool ok = false;
    EXPECT_EQ(capture({ "isoinfo", "-x", "/A.TXT;1", "-i", dir.file("a.iso") }, &ok), "a\n");
}

TEST(IsoImage, ASessionBuiltForALaterBlockPointsThere)
{
    IsoFixture f;
    IsoSettings settings;
    // The image is meant to lie at block 20000 of the disc, so the addresses inside it count from
    // the start of the disc, not of the file.
    settings.startBlock = 20000;
    std::string iso = f.image(settings);
    std::string image = testing_support::TempDir::read(iso);
    // The root folder's record is at byte 156 of the volume descriptor in block 16, and its block
    // address starts 2 bytes into the record, low byte first.
    uint32_t rootExtent = le32(image, 16 * 2048 + 156 + 2);
    EXPECT_GE(rootExtent, 20000u + 16u);
    // Together with the lower bound this places the root folder inside the image once 20000 is
    // taken off.
    EXPECT_LT(rootExtent, 20000u + image.size() / 2048);
    bool ok = false;
    // -N tells isoinfo at which block the image begins, so it can take 20000 off each address.
    std::string listed = capture({ "isoinfo", "-R", "-f", "-N", "20000", "-i", iso }, &ok);
    ASSERT_TRUE(ok);
    EXPECT_NE(listed.find("/Music/Rock/Track One.mp3"), std::string::npos) << listed;
    std::string readme = capture({ "isoinfo", "-N", "20000", "-x", "/README.TXT;1", "-i", iso }, &ok);
    EXPECT_EQ(readme, "hello disc\n");
}

TEST(IsoImage, AFileGoneOrChangedAfterTheStartFailsTheImage)
{
    // A path that no longer names a file is SourceMissing, and a folder in its place counts as
    // that. A file that is there with another size is SourceRead, whether it shrank or grew.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;
        IsoFailure::Kind kind;
    } cases[] = {
        { "removed", [](const std::string& p) { fs::remove(p); }, IsoFailure::Kind::SourceMissing },
        { "cut short", [](const std::string& p) { fs::resize_file(p, 1000); }, IsoFailure::Kind::SourceRead },
        { "grown", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) + 5000); },
            IsoFailure::Kind::SourceRead },
        { "replaced by a folder",
            [](const std::string& p) {
                fs::remove(p);
                fs::create_directory(p);
            },
            IsoFailure::Kind::SourceMissing },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The victim comes after more data than libisofs's fifo holds, so it is still unopened
        // when it changes.
        IsoFixture f;
        f.files.add(f.model, f.dir, "\\aaa\\filler.bin", content(6 * 1024 * 1024, 9));
        f.files.add(f.model, f.dir, "\\zzz\\victim.bin", content(100000, 10));
        IsoFailure failure;
        auto stream = IsoImageStream::start(f.model.root(), {}, &failure);
        ASSERT_TRUE(stream) << failure.message;
        // Copied before the change, as the path the failure has to name.
        std::string victim = f.model.find("\\zzz\\victim.bin")->localPath;
        c.change(victim);
        std::vector<uint8_t> buffer(64 * kIsoBlockSize);
        int64_t n;
        uint64_t total = 0;
        while ((n = stream->read(buffer.data(), 64)) > 0)
            total += uint64_t(n);
        EXPECT_EQ(n, -1);
        // The reader gets fewer blocks than announced, so a failed image cannot pass for a
        // complete one by its length.
        EXPECT_LT(total, stream->blockCount());
        EXPECT_EQ(stream->failure().kind, c.kind) << stream->failure().message;
        EXPECT_EQ(stream->failure().file, victim);
    }
}

// A file that changes while libisofs reads it: the image fails naming it, and no block made
// after the change is delivered (before, a cut file was padded with zeros and the image ended
// well; a grown or replaced one was taken as it then was).
TEST(IsoImage, AFileChangedWhileItIsReadFailsTheImage)
{
    // The first two changes alter the size. The later ones keep it at 24 MiB, so a check of the
    // size alone would miss them.
    struct Case {
        const char* what;
        std::function<void(const std::string&, const testing_support::TempDir&)> change;
    } cases[] = {
        { "cut short", [](const std::string& p, const auto&) { fs::resize_file(p, 1 << 20); } },
        { "grown",
            [](const std::string& p, const auto&) {
                std::ofstream(p, std::ios::app | std::ios::binary) << "more";
            } },
        { "replaced",
            [](const std::string& p, const testing_support::TempDir& dir) {
                // The rename puts another file of the same length under the old path, while a
                // reader that has the old one open still sees the old data.
                fs::rename(dir.write("new.bin", content(24 << 20, 8)), p);
            } },
        { "rewritten in place",
            [](const std::string& p, const auto&) {
                // Opening for both reading and writing does not cut the file, so one byte changes
                // and the size stays. Moving the time on by an hour makes it differ whatever the
                // resolution of the file system's clock.
                std::fstream(p, std::ios::in | std::ios::out | std::ios::binary).write("X", 1);
                fs::last_write_time(p, fs::last_write_time(p) + std::chrono::hours(1));
            } },
        // The user's tools, the old modification time put back: size and time read as before.
        { "cp over it, its time put back",
            [](const std::string& p, const testing_support::TempDir& dir) {
                const std::string other = dir.write("other.bin", content(24 << 20, 8));
                // An empty file keeps the old time while cp runs, and the last touch copies it
                // back. The inode's change time still moves, as touch cannot set that one.
                capture({ "touch", "-r", p, dir.file("ref") });
                capture({ "cp", other, p });
                capture({ "touch", "-r", dir.file("ref"), p });
            } },
        { "dd over it, not shortened, its time put back",
            [](const std::string& p, const testing_support::TempDir& dir) {
                const std::string other = dir.write("other.bin", content(24 << 20, 8));
                capture({ "touch", "-r", p, dir.file("ref") });
                // notrunc writes over the old data without first cutting the file to nothing, as
                // cp does, so at no moment is its size different.
                capture({ "dd", "if=" + other, "of=" + p, "bs=4M", "conv=notrunc", "status=none" });
                capture({ "touch", "-r", dir.file("ref"), p });
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        LayoutModel model;
        const std::string big = dir.write("big.bin", content(24 << 20, 7));
        ASSERT_TRUE(model.addFile("\\big.bin", big));
        IsoFailure failure;
        auto stream = IsoImageStream::start(model.root(), {}, &failure);
        ASSERT_TRUE(stream) << failure.message;
        // The generator is now inside the file, a fifo's length ahead of the reader.
        std::vector<uint8_t> buffer(64 * kIsoBlockSize);
        ASSERT_EQ(stream->read(buffer.data(), 64), 64);
        c.change(big, dir);
        int64_t n;
        // Starts at the 64 blocks read before the change, so that the sum compares with the whole
        // image's length.
        uint64_t total = 64;
        while ((n = stream->read(buffer.data(), 64)) > 0)
            total += uint64_t(n);
        EXPECT_EQ(n, -1);
        EXPECT_LT(total, stream->blockCount());
        EXPECT_EQ(stream->failure().kind, IsoFailure::Kind::SourceRead) << stream->failure().message;
        EXPECT_EQ(stream->failure().file, big);
    }
}

TEST(IsoImage, AFailedIsoFileLeavesTheTargetAsItWas)
{
    IsoFixture f;
    std::string target = f.dir.write("keep.iso", "the user's old image");
    // The source goes before the write begins, so this failure comes without any change during
    // reading.
    fs::remove(f.model.find("\\big\\data.bin")->localPath);
    IsoFailure failure;
    EXPECT_FALSE(writeIsoFile(f.model.root(), {}, target, &failure));
    EXPECT_EQ(failure.kind, IsoFailure::Kind::SourceMissing);
    EXPECT_EQ(testing_support::TempDir::read(target), "the user's old image");
    // A target in a folder that does not exist fails too, and must not create anything.
    EXPECT_FALSE(writeIsoFile(f.model.root(), {}, f.dir.file("no/folder/x.iso"), &failure));
    // Only keep.iso may have an extension, so a partial image left behind under a name with one is
    // noticed.
    for (const auto& e : fs::directory_iterator(f.dir.path()))
        EXPECT_EQ(e.path().extension(), e.path().filename() == "keep.iso" ? ".iso" : "") << e.path();
}

// The target is also a source: were it cut or overwritten while the new image is made, the old
// data would be lost before it was read.
TEST(IsoImage, WritingOverAnIsoThatIsInTheLayoutReadsTheOldOneFirst)
{
    IsoFixture f;
    std::string iso = f.image();
    std::string old = testing_support::TempDir::read(iso);
    f.model.addFile("\\previous.iso", iso);
    IsoFailure failure;
    ASSERT_TRUE(writeIsoFile(f.model.root(), {}, iso, &failure)) << failure.message;
    fs::path out = f.dir.path() / "x";
    bool ok = false;
    capture(
        { "xorriso", "-osirrox", "on", "-indev", iso, "-extract", "/previous.iso", (out / "p.iso").string() },
        &ok);
    ASSERT_TRUE(ok);
    // Compared inside EXPECT_TRUE so that a mismatch does not print several megabytes of binary
    // data.
    EXPECT_TRUE(testing_support::TempDir::read((out / "p.iso").string()) == old);
}

TEST(IsoImage, AFullDiscFailsTheIsoFileAndRemovesThePart)
{
    IsoFixture f;
    std::string target = f.dir.file("full.iso");
    IsoFailure failure;
    bool written;
    {
        // The limit of 1 MiB is below the fixture's 3 MiB file, so the write stops partway. The
        // inner scope ends the limit before the checks, which is why `written` is declared outside
        // it.
        outside_test::FileSizeLimit limit(1024 * 1024);
        written = writeIsoFile(f.model.root(), {}, target, &failure);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(failure.kind, IsoFailure::Kind::NoSpace) << failure.message;
    EXPECT_FALSE(fs::exists(target));
    // Searches for the target's name anywhere in each entry, so a temporary name built from it is
    // found as well.
    for (const auto& e : fs::directory_iterator(f.dir.path()))
        EXPECT_EQ(e.path().filename().string().find("full.iso"), std::string::npos) << "left behind";
}

TEST(IsoImage, MeasuringLeavesMissingFilesAndImportedDataOut)
{
    IsoFixture f;
    // 2 MiB is 1024 blocks of data that stay in each measurement; the check of `gone` against 1024
    // relies on it.
    f.files.add(f.model, f.dir, "\\more.bin", content(2 * 1024 * 1024, 7));
    uint32_t gone = 0, without = 0, imported = 0;
    // An imported file's data is on the disc already: only its entry counts.
    auto root = f.model.root().clone();
    // Marked in the clone only; the layout's own tree keeps data.bin as an ordinary local file for
    // the later measurements.
    root->child("big")->child("data.bin")->importedFrom = "/big/data.bin";
    IsoFailure failure;
    ASSERT_TRUE(IsoImageStream::measure(*root, {}, &imported, &failure)) << failure.message;

    // Three states of the same file must measure alike: imported, gone from the local disk but
    // still in the layout, and removed from the layout.
    fs::remove(f.model.find("\\big\\data.bin")->localPath);
    ASSERT_TRUE(IsoImageStream::measure(f.model.root(), {}, &gone, nullptr));
    f.model.remove("\\big\\data.bin");
    ASSERT_TRUE(IsoImageStream::measure(f.model.root(), {}, &without, nullptr));
    EXPECT_EQ(gone, without);
    EXPECT_EQ(imported, without);
    EXPECT_GT(gone, 1024u);

    // Without the session they came from, imported entries cannot be written.
    EXPECT_FALSE(IsoImageStream::start(*root, {}, &failure));
    // Measuring such a tree works, but starting a stream or writing a file from it is refused, and
    // the refused write leaves no file.
    EXPECT_EQ(failure.kind, IsoFailure::Kind::Imported);
    EXPECT_FALSE(writeIsoFile(*root, {}, f.dir.file("i.iso"), &failure));
    EXPECT_FALSE(fs::exists(f.dir.file("i.iso")));
}

TEST(IsoImage, CancellingFromAnotherThreadEndsTheReader)
{
    IsoFixture f;
    IsoFailure failure;
    auto stream = IsoImageStream::start(f.model.root(), {}, &failure);
    ASSERT_TRUE(stream);
    std::vector<uint8_t> buffer(kIsoBlockSize);
    ASSERT_EQ(stream->read(buffer.data(), 1), 1);
    std::thread other([&] { stream->cancel(); });
    // Joined before the next read, so the cancel has surely happened by then and the result does
    // not depend on timing.
    other.join();
    // The image has many more blocks, so -1 here comes from the cancel and not from the end.
    EXPECT_EQ(stream->read(buffer.data(), 1), -1);
    EXPECT_EQ(stream->failure().kind, IsoFailure::Kind::Cancelled);
    // An unread stream is freed without reading it.
    auto unread = IsoImageStream::start(f.model.root(), {}, &failure);
    EXPECT_TRUE(unread);
}

// Rock Ridge modes as Linux tools burn a tree (`mkisofs -r`): read for everyone, write for
// nobody, execute for everyone where the file has any execute bit; folders r-x. A link is
// burned as the file it names, with that file's modes. Read back with isoinfo's listing.
TEST(IsoImage, RockRidgeModesKeepExecuteBitsAsLinuxToolsDo)
{
    testing_support::TempDir dir;
    // 0610 has an execute bit for the group alone and still becomes executable for everyone; 0600
    // gains read for everyone. The set-user-ID bit of 04751 is dropped, as an "s" would show in
    // the listing.
    const struct {
        const char* name;
        fs::perms mode;
        const char* onDisc;
    } files[] = {
        { "run.sh", fs::perms(0755), "-r-xr-xr-x" },
        { "mine.sh", fs::perms(0700), "-r-xr-xr-x" },
        { "group.sh", fs::perms(0610), "-r-xr-xr-x" },
        { "notes.txt", fs::perms(0644), "-r--r--r--" },
        { "secret.txt", fs::perms(0600), "-r--r--r--" },
        { "odd.bin", fs::perms(04751), "-r-xr-xr-x" },
    };
    for (const auto& f : files) {
        dir.write("tree/" + std::string(f.name), "#!/bin/sh\necho hi\n");
        fs::permissions(dir.file("tree/" + std::string(f.name)), f.mode);
    }
    fs::create_directory(dir.file("tree/private"));
    dir.write("tree/private/x.txt", "x");
    fs::permissions(dir.file("tree/private"), fs::perms(0700));
    // The target is relative to the folder holding the link, so it names tree/run.sh.
    fs::create_symlink("run.sh", dir.file("tree/link.sh"));
    LayoutModel model;
    // The mask takes names without a dot too: "private" is expected on the disc below.
    ASSERT_TRUE(model.addTree("\\tree", dir.file("tree") + "/*.*"));
    const std::string iso = dir.file("modes.iso");
    IsoFailure failure;
    ASSERT_TRUE(writeIsoFile(model.root(), {}, iso, &failure)) << failure.message;
    bool ok = false;
    const std::string listing = capture({ "isoinfo", "-R", "-l", "-i", iso }, &ok);
    ASSERT_TRUE(ok);
    // "-r-xr-xr-x   1    0    0   18 Jan  1 2024 [ 30 00]  run.sh" -> mode by name.
    std::map<std::string, std::string> modes;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        // Trailing spaces would otherwise become part of the name used as the key.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        const size_t bracket = line.find("]  ");
        // Keeps lines that start like a mode and have the bracketed block address; headings and
        // blank lines fall out. The mode is the first 10 characters and the name starts 3 after
        // the bracket. Names are keyed without their folder, so they must differ across the whole
        // tree.
        if (line.size() > 10 && (line[0] == '-' || line[0] == 'd' || line[0] == 'l')
            && bracket != std::string::npos)
            modes[line.substr(bracket + 3)] = line.substr(0, 10);
    }
    // A name that was not listed gives an empty mode from operator[], which fails the comparison.
    for (const auto& f : files)
        EXPECT_EQ(modes[f.name], f.onDisc) << f.name << "\n" << listing;
    // A leading "l" would mean that the link itself was burned instead of the file it names.
    EXPECT_EQ(modes["link.sh"], "-r-xr-xr-x") << listing;
    EXPECT_EQ(modes["private"], "dr-xr-xr-x") << listing;
    EXPECT_EQ(modes["x.txt"], "-r--r--r--") << listing;
}
