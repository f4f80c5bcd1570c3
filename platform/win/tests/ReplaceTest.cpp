// Files replaced as a whole, and the settings stores under several writing processes.
#include "platform/win/AtomicFile.h"
#include "platform/win/crtio.h"
#include "platform/win/windows.h"
#include "testing/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

using testing_support::TempDir;

// Runs `work(child)` in `children` processes at once and waits for all of them.
void inProcesses(int children, const std::function<bool(int)>& work)
{
    // Pids are collected first and waited for afterwards, so the children run side by side.
    // Waiting inside the fork loop would run them one after another, and their writes would never
    // overlap.
    std::vector<pid_t> pids;
    for (int c = 0; c < children; ++c) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // _exit ends the child here, without running destructors or exit handlers it inherited
        // from the parent and without going on into the rest of the tests. A failed expectation
        // inside a child does not reach the parent, so the bool from `work` travels back as exit
        // status 0 or 1.
        if (pid == 0)
            _exit(work(c) ? 0 : 1);
        pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A child killed by a signal has no exit status, so WIFEXITED comes first; a crash then
        // counts as a failure just like a `work` that returned false.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

// Lists the entries directly in the folder, in no fixed order. Names that begin with a dot and
// links count too, so a leftover staged file shows up in the size of the result; the contents of
// sub-folders do not.
std::vector<std::string> filesIn(const TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    return names;
}

// The same three write steps run twice, first dropped without a commit and then committed, so the
// commit is the one difference between the old contents staying and the new ones appearing.
TEST(StagedFile, ReplacesOnlyWhenCommittedAndNeverThroughAPlantedName)
{
    TempDir dir;
    const std::string target = dir.write("data.bin", "old");
    chmod(target.c_str(), 0640);
    // Names a guessing program might plant as links to a victim.
    const std::string victim = dir.write("victim", "keep");
    // Each link leads to `victim`, so a write that went through one of these names would change
    // "keep", which is checked after the commit.
    for (const char* planted : { "data.bin.tmp", "data.bin.part", ".data.bin.tmp" })
        ASSERT_EQ(symlink(victim.c_str(), dir.file(planted).c_str()), 0);

    {
        platform::StagedFile out(target);
        ASSERT_TRUE(out.open());
        ASSERT_TRUE(out.write("new contents", 12));
        // Patches one byte at offset 0 after the plain write: "new contents" becomes "New
        // contents" and the length stays 12.
        ASSERT_TRUE(out.writeAt(0, "N", 1));
        EXPECT_EQ(TempDir::read(target), "old"); // nothing visible before the commit
    } // dropped: the old file stays, no staged file is left
    EXPECT_EQ(TempDir::read(target), "old");
    // Five entries: data.bin, victim and the three planted links. The inner block has ended, so
    // the destructor has had its chance to remove the staged file.
    EXPECT_EQ(filesIn(dir).size(), 5u);

    platform::StagedFile out(target);
    ASSERT_TRUE(out.open());
    ASSERT_TRUE(out.write("new contents", 12));
    ASSERT_TRUE(out.writeAt(0, "N", 1));
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(TempDir::read(target), "New contents");
    EXPECT_EQ(TempDir::read(victim), "keep");
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // the replaced file's permissions
    // `out` is still in scope here, so the commit itself has to leave no staged name behind,
    // without waiting for the destructor.
    EXPECT_EQ(filesIn(dir).size(), 5u);

    // An existing target wins over KeepExisting; a new one is made.
    platform::StagedFile keep(target);
    // Opening and writing succeed although the target exists. The clash is reported by the commit,
    // through error().
    ASSERT_TRUE(keep.open() && keep.write("x", 1));
    EXPECT_FALSE(keep.commit(platform::StagedFile::KeepExisting));
    EXPECT_EQ(keep.error(), EEXIST);
    EXPECT_EQ(TempDir::read(target), "New contents");
    platform::StagedFile fresh(dir.file("fresh"));
    ASSERT_TRUE(fresh.open() && fresh.write("f", 1));
    EXPECT_TRUE(fresh.commit(platform::StagedFile::KeepExisting));
    EXPECT_EQ(TempDir::read(dir.file("fresh")), "f");
    // The five entries from before plus "fresh". `keep` is still alive, so its refused commit must
    // already have removed its staged file.
    EXPECT_EQ(filesIn(dir).size(), 6u);

    // The staged file is made at open(), so a missing folder shows up there as ENOENT. A commit
    // after a failed open must return false and do nothing else.
    platform::StagedFile nowhere(dir.file("no/such/file"));
    EXPECT_FALSE(nowhere.open());
    EXPECT_EQ(nowhere.error(), ENOENT);
    EXPECT_FALSE(nowhere.commit());
}

// A file without write permission (chmod a-w, also as root, whose override would let it
// write; or read-only for its owner) is refused as Windows refuses a read-only file: every way
// of replacing it fails with "access denied" and the file stays as it was, mode included.
// Writes past the page cache hold the same bytes as plain ones, whatever their sizes and
// alignment and whether the file system takes them (the disc here, memory under /dev/shm).
TEST(StagedFile, UncachedWritesKeepEveryByteInOrder)
{
    TempDir dir;
    std::vector<std::string> folders { dir.path().string() };
    if (access("/dev/shm", W_OK) == 0)
        folders.push_back("/dev/shm");
    constexpr size_t kAlign = platform::StagedFile::kUncachedAlignment;
    // The length is the sum of the pieces written below: 4 units, then 1 unit + 2048, then 1 unit,
    // then 7 bytes, which gives 6 units + 2055.
    std::vector<char> bytes(6 * kAlign + 2048 + 7);
    // i * 131 alone repeats after 256 bytes, so a block written at the wrong place could look
    // right. Adding i / 4096 shifts the pattern by one for each 4096 bytes: byte 0 is 0 and byte
    // 4096 is 1.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 131 + i / 4096);
    // aligned_alloc wants a size that is a multiple of the alignment. Eight units hold the longest
    // piece, 4 units, and also the piece that starts one byte in. The memory goes back through
    // std::free.
    char* aligned = static_cast<char*>(std::aligned_alloc(kAlign, 8 * kAlign));
    ASSERT_TRUE(aligned);
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        // The process id keeps two test runs apart in /dev/shm, which they share. That folder is
        // not removed with the TempDir, so the file is deleted by hand at the end of the round.
        const std::string target = folder + "/uncached-" + std::to_string(getpid()) + ".bin";
        platform::StagedFile out(target);
        ASSERT_TRUE(out.open());
        // Whole aligned pieces, a piece that ends inside a unit, one from an unaligned address,
        // and a plain write after them.
        std::copy(bytes.begin(), bytes.begin() + 4 * kAlign, aligned);
        ASSERT_TRUE(out.writeUncached(aligned, 4 * kAlign));
        std::copy(bytes.begin() + 4 * kAlign, bytes.begin() + 5 * kAlign + 2048, aligned);
        ASSERT_TRUE(out.writeUncached(aligned, kAlign + 2048));
        // The file already holds 5 units + 2048 bytes at this point, so for this piece both the
        // memory address and the file offset may be off the alignment, although its length is
        // exactly one unit.
        std::copy(bytes.begin() + 5 * kAlign + 2048, bytes.begin() + 6 * kAlign + 2048, aligned + 1);
        ASSERT_TRUE(out.writeUncached(aligned + 1, kAlign));
        ASSERT_TRUE(out.write(bytes.data() + 6 * kAlign + 2048, 7));
        ASSERT_TRUE(out.commit());
        std::string back;
        ASSERT_EQ(platform::ReadWholeFile(target, back), 0);
        // Compared as a bool, so a mismatch does not print the whole binary contents.
        EXPECT_TRUE(back == std::string(bytes.begin(), bytes.end()));
        std::remove(target.c_str());
    }
    std::free(aligned);
}

// Tries 6 ways of writing against 3 modes, each through the file's own name and through a link, so
// 36 attempts must all be refused and leave the same bytes.
TEST(StagedFile, ReadOnlyFilesAreRefusedAndStay)
{
    TempDir dir;
    const std::string copySource = dir.write("source", "copied");
    // Wraps each way of writing in one shape: it takes a path and returns true if the write claims
    // to have succeeded. Checks on the particular error code stay inside the lambda that knows it.
    const struct {
        const char* what;
        std::function<bool(const std::string&)> write;
    } writers[] = {
        { "replace", [](const std::string& p) { return platform::ReplaceFileContents(p, "new"); } },
        { "staged file",
            [](const std::string& p) {
                platform::StagedFile out(p);
                const bool ok = out.open() && out.write("new", 3) && out.commit();
                // The chain stops at the first step that refuses. The test leaves open which of
                // the three that is, but error() must say EACCES afterwards.
                EXPECT_EQ(out.error(), ok ? 0 : EACCES);
                return ok;
            } },
        { "copy", [&](const std::string& p) { return CopyFile(copySource.c_str(), p.c_str(), FALSE) != 0; } },
        { "profile",
            [](const std::string& p) { return WritePrivateProfileString("S", "k", "new", p.c_str()) != 0; } },
        { "crt open",
            [](const std::string& p) {
                // _O_TRUNC makes a wrongly allowed open visible, because it would empty the file
                // before the contents are compared. The mode argument has no effect without
                // _O_CREAT.
                const int fd = _open(p.c_str(), _O_WRONLY | _O_TRUNC, 0);
                EXPECT_EQ(fd < 0 ? errno : 0, EACCES);
                if (fd >= 0)
                    _close(fd);
                return fd >= 0;
            } },
        { "profile batch",
            [](const std::string& p) {
                platform::ProfileBatch batch(p);
                batch.write("S", "k", "new");
                return batch.commit();
            } },
    };
    // 0466 lets group and others write but not the owner. It must be refused like 0444, so the
    // owner's write bit decides and not just any write bit.
    for (mode_t mode : { 0444, 0400, 0466 }) {
        for (const auto& w : writers) {
            // The mode is printed in decimal: 0444 appears as 292, 0400 as 256 and 0466 as 310.
            SCOPED_TRACE(std::string(w.what) + " mode " + std::to_string(mode));
            const std::string file = dir.write("protected.ini", "[S]\nk=old\n");
            // The mode is set after the contents are written, since an ordinary user could not
            // write into the file afterwards.
            ASSERT_EQ(chmod(file.c_str(), mode), 0);
            // Through a link too: the file it leads to is the one protected.
            const std::string link = dir.file("link.ini");
            // symlink() fails with EEXIST when the name is taken, so the link of the round before
            // goes first. In the first round there is none, and remove() just returns false.
            std::filesystem::remove(link);
            ASSERT_EQ(symlink("protected.ini", link.c_str()), 0);
            for (const std::string& target : { file, link }) {
                SetLastError(0);
                EXPECT_FALSE(w.write(target));
                EXPECT_EQ(TempDir::read(file), "[S]\nk=old\n");
                // Renaming a new file over the link would leave the protected file untouched and
                // still be wrong. This check catches that case, which the comparison of contents
                // cannot.
                EXPECT_TRUE(std::filesystem::is_symlink(link));
                EXPECT_FALSE(TempDir::stagedCopyLeft(file));
            }
            EXPECT_NE(GetFileAttributes(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
            struct stat st;
            ASSERT_EQ(stat(file.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, mode);
            ASSERT_EQ(chmod(file.c_str(), 0644), 0);
            // Removed so that the next round's dir.write makes a new file with default
            // permissions.
            std::filesystem::remove(file);
        }
    }
    // Writable ones are still replaced; a new file is made as before.
    const std::string writable = dir.write("writable", "old");
    EXPECT_TRUE(platform::ReplaceFileContents(writable, "new"));
    EXPECT_EQ(TempDir::read(writable), "new");
    EXPECT_EQ(GetFileAttributes(writable.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    // A name that does not exist has nothing to protect, so the answer is 0, no refusal. Otherwise
    // the first save of a new file would fail.
    EXPECT_EQ(platform::WriteRefusal(dir.file("not yet")), 0);
}

TEST(StagedFile, SavingThroughALinkReplacesTheFileItLeadsTo)
{
    TempDir dir;
    // The real file lives in a sub-folder, so a staged file made beside a link can be told from
    // one made beside the file itself.
    std::filesystem::create_directory(dir.file("real"));
    const std::string real = dir.write("real/data.ini", "old");
    chmod(real.c_str(), 0640);
    struct Case {
        const char* link;
        std::string to;
    } cases[] = {
        { "absolute.ini", real }, { "relative.ini", "real/data.ini" },
        { "chained.ini", "absolute.ini" }, // a link to a link
    };
    ASSERT_EQ(symlink(real.c_str(), dir.file("absolute.ini").c_str()), 0);
    // The text of a relative link counts from the folder holding the link, not from the current
    // directory, so code that resolves links itself must join the two.
    ASSERT_EQ(symlink("real/data.ini", dir.file("relative.ini").c_str()), 0);
    ASSERT_EQ(symlink("absolute.ini", dir.file("chained.ini").c_str()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // The text differs in each round; otherwise a save that did nothing could pass on what the
        // round before had left.
        const std::string text = std::string("saved through ") + c.link;
        ASSERT_TRUE(platform::ReplaceFileContents(dir.file(c.link), text));
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file(c.link)));
        // read_symlink gives the stored text one step deep, so chained.ini must still say
        // "absolute.ini" and not the final path.
        EXPECT_EQ(std::filesystem::read_symlink(dir.file(c.link)).string(), c.to);
        EXPECT_EQ(TempDir::read(real), text);
        struct stat st;
        ASSERT_EQ(stat(real.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
    }
    // The folder `real` and the three links make four.
    EXPECT_EQ(filesIn(dir).size(), 4u); // no staged file beside the links
    // Settings written through a link keep it a link.
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", dir.file("relative.ini").c_str()));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("relative.ini")));
    EXPECT_NE(TempDir::read(real).find("k=v"), std::string::npos);
    // A link to a file not made yet: the file is made where it leads.
    ASSERT_EQ(symlink("real/new.ini", dir.file("dangling.ini").c_str()), 0);
    ASSERT_TRUE(platform::ReplaceFileContents(dir.file("dangling.ini"), "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("dangling.ini")));
    EXPECT_EQ(TempDir::read(dir.file("real/new.ini")), "new");
}

TEST(StagedFile, StagedFilesOfInterruptedSavesGoWithTheNextSave)
{
    TempDir dir;
    const std::string target = dir.write("doc.zvd", "old");
    // Makes a file and sets its access and modification times one hour back, so the age rule can
    // be tested without waiting.
    const auto aged = [&](const char* name, const std::string& bytes) {
        const std::string path = dir.write(name, bytes);
        const timespec times[2] = { { time(nullptr) - 3600, 0 }, { time(nullptr) - 3600, 0 } };
        utimensat(AT_FDCWD, path.c_str(), times, 0);
        return path;
    };
    aged(".doc.zvd.a1B2c3", std::string(100000, 'x')); // a crashed save
    aged(".doc.zvd.Q9w8E7", "y"); // another
    const std::string held = aged(".doc.zvd.Held01", "z"); // a save going on elsewhere
    // A flock belongs to the open file description, not to the process. A lock taken here
    // therefore blocks a flock through another open() in this same process, and no second process
    // is needed.
    const int holder = open(held.c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    // This name has the staged shape and no lock, so its age alone must spare it.
    dir.write(".doc.zvd.Fresh1", "f"); // made a moment ago
    aged(".doc.zvd.tmp", "t"); // not a staged name
    aged(".other.zvd.a1B2c3", "o"); // another file's
    // Nothing called "victim" is ever made, so this link leads nowhere. Its name has the staged
    // shape, yet it must stay in place.
    ASSERT_EQ(symlink(dir.file("victim").c_str(), dir.file(".doc.zvd.Link01").c_str()), 0);

    ASSERT_TRUE(platform::ReplaceFileContents(target, "new"));
    EXPECT_EQ(TempDir::read(target), "new");
    std::vector<std::string> left = filesIn(dir);
    // directory_iterator promises no order, so the names are sorted before the comparison. Of
    // eight entries, the two old unlocked leftovers are gone and six remain.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
        std::vector<std::string>({ ".doc.zvd.Fresh1", ".doc.zvd.Held01", ".doc.zvd.Link01", ".doc.zvd.tmp",
            ".other.zvd.a1B2c3", "doc.zvd" }));
    close(holder);
}

TEST(StagedFile, CopyFileReplacesAsAWholeOrNotAtAll)
{
    TempDir dir;
    const std::string source = dir.write("source", std::string(200000, 's'));
    const std::string target = dir.write("target", "old");
    // TRUE as the last argument means fail if the target exists.
    EXPECT_FALSE(CopyFile(source.c_str(), target.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_EQ(TempDir::read(target), "old");
    EXPECT_FALSE(CopyFile(dir.file("none").c_str(), target.c_str(), FALSE));
    // Linux lets a folder be opened for reading and fails at the first read. The target must
    // therefore still be whole when the copy finds out that its source is no file.
    EXPECT_FALSE(CopyFile(dir.path().c_str(), target.c_str(), FALSE));
    EXPECT_EQ(TempDir::read(target), "old");
    EXPECT_TRUE(CopyFile(source.c_str(), target.c_str(), FALSE));
    EXPECT_EQ(TempDir::read(target), TempDir::read(source));
    EXPECT_TRUE(CopyFile(source.c_str(), dir.file("new").c_str(), TRUE));
    EXPECT_EQ(filesIn(dir).size(), 3u);
}

TEST(StagedFile, ReadErrorsAreErrors)
{
    TempDir dir;
    // Starts with leftover text to show that a failed read empties the output, so a caller cannot
    // mistake old bytes for the file's contents.
    std::string bytes = "stale";
    EXPECT_EQ(platform::ReadWholeFile(dir.file("missing"), bytes), ENOENT);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(platform::ReadWholeFile(dir.path().string(), bytes), EISDIR);
    EXPECT_EQ(platform::ReadWholeFile(dir.write("f", "abc"), bytes), 0);
    EXPECT_EQ(bytes, "abc");

    // A settings file that cannot be read is not rewritten from nothing.
    std::filesystem::create_directory(dir.file("folder.ini"));
    // Changing one key means reading the file, editing it and replacing it. If a failed read
    // passed for an empty file, the replacement would lose all other settings.
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", dir.file("folder.ini").c_str()));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_READ_FAULT);
}

TEST(Profile, LineBreaksCannotBeStored)
{
    TempDir dir;
    const std::string ini = dir.write("list.vcd", "[Movie 1]\nPath=/a.mpg\n");
    // Section, key and value of each call. The break sits in the value twice, then in the key,
    // then in the section. Stored as it is, the first row would add a whole [Movie 2] section.
    const char* injected[][3] = {
        { "Movie 1", "Path", "/b.mpg\r\n[Movie 2]\r\nPath=/etc/passwd" },
        { "Movie 1", "Path", "/b.mpg\nx=1" },
        { "Movie 1", "Path\nx", "1" },
        { "Movie 1\n[x]", "Path", "1" },
    };
    for (const auto& w : injected) {
        // Cleared so that the code left by the round before cannot pass for this one's.
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileString(w[0], w[1], w[2], ini.c_str())) << w[2];
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(TempDir::read(ini), "[Movie 1]\nPath=/a.mpg\n");
}

TEST(Profile, NamesWithBlanksAroundThemReadBackAsWritten)
{
    TempDir dir;
    const std::string ini = dir.file("blanks.ini");
    ASSERT_TRUE(WritePrivateProfileString(" Section ", " Key ", "value", ini.c_str()));
    char buffer[32] = {};
    EXPECT_EQ(GetPrivateProfileString(" Section ", " Key ", "", buffer, sizeof buffer, ini.c_str()), 5u);
    EXPECT_STREQ(buffer, "value");
    // The entry exists, so text without a leading number reads as 0 and the default 3 is not used.
    EXPECT_EQ(GetPrivateProfileInt("Section", "Key", 3, ini.c_str()), 0u); // "value" is no number
    ASSERT_TRUE(WritePrivateProfileString("Section", "Key", "7", ini.c_str()));
    EXPECT_EQ(GetPrivateProfileInt(" Section", "Key ", 3, ini.c_str()), 7u);
    // One section and one key remain, so the second write found the entry of the first in spite of
    // the blanks. The section line keeps the blanks it was made with.
    EXPECT_EQ(TempDir::read(ini), "[ Section ]\nKey=7\n");
}

TEST(Profile, ProcessesWritingAtOnceLoseNothing)
{
    TempDir dir;
    const std::string ini = dir.file("shared.ini");
    // 4 children with 60 keys make 240 separate updates of one file. If reading and replacing were
    // not one step under a lock, two children could start from the same contents and the later one
    // would drop the other's key.
    constexpr int kChildren = 4, kWrites = 60;
    inProcesses(kChildren, [&](int child) {
        for (int i = 0; i < kWrites; ++i) {
            const std::string key = "k" + std::to_string(child) + "_" + std::to_string(i);
            if (!WritePrivateProfileString("S", key.c_str(), "1", ini.c_str()))
                return false;
        }
        return true;
    });
    for (int c = 0; c < kChildren; ++c)
        for (int i = 0; i < kWrites; ++i) {
            const std::string key = "k" + std::to_string(c) + "_" + std::to_string(i);
            EXPECT_EQ(GetPrivateProfileInt("S", key.c_str(), 0, ini.c_str()), 1u) << key;
        }
    // The one entry is shared.ini itself, so no lock file may stay in this folder either.
    EXPECT_EQ(filesIn(dir).size(), 1u); // no staged files left behind
}

TEST(RegistryStore, ProcessesWritingAtOnceLoseNothing)
{
    TempDir config;
    // Set before the fork, so the children inherit it and all of them use the store in the
    // temporary folder.
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    constexpr int kChildren = 4, kWrites = 40;
    inProcesses(kChildren, [&](int child) {
        HKEY key = nullptr;
        // Whichever child comes first creates the key and the others open it; the call succeeds
        // both ways. Each child gets its handle after the fork, so no handle is shared.
        if (RegCreateKeyEx(
                HKEY_CURRENT_USER, "Software\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
            != ERROR_SUCCESS)
            return false;
        // `i` is a DWORD because its own four bytes are passed as the value's data. The stored
        // number equals the index, so a mixed-up value shows as well as a missing one.
        for (DWORD i = 0; i < kWrites; ++i) {
            const std::string name = "v" + std::to_string(child) + "_" + std::to_string(i);
            if (RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4)
                != ERROR_SUCCESS)
                return false;
        }
        RegCloseKey(key);
        return true;
    });
    HKEY key = nullptr;
    // The values were written by other processes, so the parent can get them only from the stored
    // file.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Test", 0, KEY_READ, &key), ERROR_SUCCESS);
    for (int c = 0; c < kChildren; ++c)
        for (DWORD i = 0; i < kWrites; ++i) {
            const std::string name = "v" + std::to_string(c) + "_" + std::to_string(i);
            // 99 lies outside the written range 0 to 39, so an untouched output is noticed. `size`
            // is both input and output and has to be set again for each query.
            DWORD got = 99, size = 4;
            EXPECT_EQ(
                RegQueryValueEx(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&got), &size),
                ERROR_SUCCESS)
                << name;
            EXPECT_EQ(got, i);
        }
    RegCloseKey(key);
    // A key name cannot break the store's lines.
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\A\n[HKEY_LOCAL_MACHINE\\X]", 0, nullptr, 0,
                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_INVALID_PARAMETER);
    unsetenv("XDG_CONFIG_HOME");
}

} // namespace
