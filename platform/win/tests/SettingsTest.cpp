// INI files, the registry stand-in, files and paths, message boxes.
#include "platform/win/windows.h"
#include "testing/FileOverride.h"
#include "testing/ProgramCopy.h"
#include "testing/TempDir.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace
{

using testing_support::TempDir;

// Makes a list of zero-terminated names printable, for example "General\0S/VCD menu\0" as
// "General|S/VCD menu|". The length is passed in, because a string built from the pointer alone
// would end at the first zero.
std::string list(const char* buffer, DWORD n)
{
    std::string s(buffer, n);
    for (char& c : s)
        if (c == '\0')
            c = '|';
    return s;
}

TEST(Profile, ReadsFollowTheWindowsRules)
{
    TempDir dir;
    // Mixes CRLF and LF lines, blanks around names and values, and a key that appears twice in
    // different case, so one file serves all the reads below.
    std::string ini = dir.write("a.ini",
        "; comment\r\n"
        "[General]\r\n"
        "  Volume label =  NEW DISC  \r\n"
        "Quoted=\"  padded  \"\r\n"
        "Number= -42abc\r\n"
        "Letters=abc\r\n"
        "Hex=0x10\r\n"
        "Upper hex=0XfF\r\n"
        "Negative hex=-0x10\r\n"
        "Empty=\r\n"
        "Selected device=12\r\n"
        "Dup=first\r\n"
        "dup=second\r\n"
        "[ S/VCD menu ]\n"
        "Generate menu=1\n"
        "Name=caf\xc3\xa9\n");
    const char* f = ini.c_str();
    // `size` is what the function is told about the buffer. The real one has 256 bytes, so a short
    // size tests the cutting without a real overrun.
    struct Read {
        const char *section, *key, *def;
        DWORD size;
        std::string want;
    };
    // Size 4 leaves room for "NEW" and its zero. Size 10 leaves 8 characters of the section list,
    // which is "General" and its zero, and then the closing zeros. "Dup" and "dup" both appear in
    // the key list, although a read by name finds the first.
    const Read reads[] = {
        { "general", "VOLUME LABEL", "x", 64, "NEW DISC" }, // case, trimming
        { "General", "Quoted", "x", 64, "  padded  " }, // quotes removed
        { "General", "Missing", "dflt  ", 64, "dflt" }, // default, trailing blanks cut
        { "General", "Missing", nullptr, 64, "" }, // null default
        { "Nowhere", "Key", "d", 64, "d" }, // missing section
        { "General", "Volume label", "x", 4, "NEW" }, // cut to the buffer
        { "General", "Dup", "x", 64, "first" }, // first one wins
        { "s/vcd menu", "name", "x", 64, "caf\xc3\xa9" }, // LF file, bytes as they are
        { nullptr, nullptr, nullptr, 64, "General|S/VCD menu|" }, // section names
        { "General", nullptr, nullptr, 256,
            "Volume label|Quoted|Number|Letters|Hex|Upper hex|Negative hex|Empty|Selected device|Dup|dup|" },
        { nullptr, nullptr, nullptr, 10, "General|" }, // list cut to size - 2, two zeros
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.want);
        char buf[256];
        // Filled with a visible character, so a zero that the function fails to write is not there
        // by chance.
        std::memset(buf, '#', sizeof buf);
        DWORD n = GetPrivateProfileString(r.section, r.key, r.def, buf, r.size, f);
        if (!r.key)
            EXPECT_EQ(list(buf, n), r.want);
        else
            EXPECT_EQ(std::string(buf, n), r.want);
        // For lists, n already counts the zero that ends the last name, so buf[n] must be the
        // extra zero that closes the list. With size 64 the section list has n = 19.
        if (!r.key && n + 1 < r.size) {
            EXPECT_EQ(buf[n], '\0');
        }
    }
    // A null buffer of size 0 has no room even for a zero, so nothing may be written.
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, nullptr, nullptr, 0, f), 0u);

    // The default is signed but the result is unsigned, so a negative number comes back wrapped:
    // -42 as 4294967254.
    struct Int {
        const char* key;
        INT def;
        UINT want;
    };
    // Reading stops at the first character that does not fit, so "-42abc" gives -42. A value
    // without digits gives 0, while an empty value or a missing key gives the default.
    const Int ints[] = {
        { "Selected device", 1, 12 },
        { "Number", 5, (UINT)-42 },
        { "Letters", 5, 0 },
        { "Empty", 5, 5 },
        { "Missing", 7, 7 },
        { "Volume label", 3, 0 },
        { "Hex", 0, 16 },
        { "Upper hex", 0, 255 },
        { "Negative hex", 0, (UINT)-16 },
    };
    for (const Int& i : ints)
        EXPECT_EQ(GetPrivateProfileInt("General", i.key, i.def, f), i.want) << i.key;
    EXPECT_EQ(GetPrivateProfileInt("General", "x", 9, dir.file("none.ini").c_str()), 9u);

    // A byte-order mark before the first section, as Windows editors save files.
    const std::string bom = dir.write("bom.ini", "\xEF\xBB\xBF[General]\r\nSelected device=3\r\n");
    // The mark's three bytes stand before the bracket, so a reader that did not skip them would
    // not see the first line as a section and would return the default 1.
    EXPECT_EQ(GetPrivateProfileInt("General", "Selected device", 1, bom.c_str()), 3u);
    EXPECT_TRUE(WritePrivateProfileString("General", "Selected device", "4", bom.c_str()));
    // The rewritten file has no mark any more but keeps its CRLF line ends.
    EXPECT_EQ(TempDir::read(bom), "[General]\r\nSelected device=4\r\n");
}

TEST(Profile, WritesCreateReplaceAndDelete)
{
    TempDir dir;
    std::string ini = dir.file("sub.ini");
    const char* f = ini.c_str();
    ASSERT_TRUE(WritePrivateProfileString("General", "Version", "1.00", f));
    ASSERT_TRUE(WritePrivateProfileString("General", "Vcd type", "2", f));
    ASSERT_TRUE(WritePrivateProfileString("Skin", "Index", "5", f));
    ASSERT_TRUE(WritePrivateProfileString("general", "VERSION", "2.00", f)); // replaced in place
    // The key keeps the spelling it was first written with, although the last call says "VERSION".
    // A blank line is put before the new section.
    EXPECT_EQ(TempDir::read(ini), "[General]\nVersion=2.00\nVcd type=2\n\n[Skin]\nIndex=5\n");

    ASSERT_TRUE(WritePrivateProfileString("General", "Vcd type", nullptr, f)); // deletes the key
    ASSERT_TRUE(WritePrivateProfileString("Skin", nullptr, nullptr, f)); // deletes the section
    // Deleting what is not there counts as success, and it must not create a [Nowhere] section on
    // the way.
    ASSERT_TRUE(WritePrivateProfileString("Nowhere", "x", nullptr, f)); // nothing to delete
    // The blank line that stood before [Skin] belongs to the section above it, so it survives the
    // deletion.
    EXPECT_EQ(TempDir::read(ini), "[General]\nVersion=2.00\n\n");

    // A CRLF file stays CRLF, comments stay, a new key goes after the section's last line.
    std::string crlf = dir.write("w.ini", "[A]\r\n; note\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
    // The new key goes after x=1 and before the blank line, so the gap between the sections stays
    // where it was.
    ASSERT_TRUE(WritePrivateProfileString("A", "z", "3", crlf.c_str()));
    EXPECT_EQ(TempDir::read(crlf), "[A]\r\n; note\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n");

    // A value is stored without its leading blanks.
    ASSERT_TRUE(WritePrivateProfileString("A", "padded", "  \t value ", crlf.c_str()));
    // Blanks and tabs in front are dropped, but the one at the end is stored; cutting it off is
    // left to the read.
    EXPECT_NE(TempDir::read(crlf).find("padded=value \r\n"), std::string::npos);

    // A write can make a missing file but not the missing folders above it. A null file name is
    // refused as well.
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", dir.file("no/such/folder.ini").c_str()));
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", nullptr));
}

TEST(Profile, BatchReplacesTheFileOnceAndDropsStaleSequenceKeys)
{
    TempDir dir;
    std::string ini = dir.write("batch.ini",
        "[Auth]\nUserName=old\nPasswordLength=5\nPassword000=1\nPassword001=2\nPassword002=3\n"
        "Password003=4\nPassword004=5\n\n[Keep]\nx=1\n");
    // Sets a known wide mode, so that the 0600 found after the commit must come from the commit
    // and not from the umask.
    chmod(ini.c_str(), 0644);
    platform::ProfileBatch batch(ini);
    batch.write("Auth", "UserName", "new");
    batch.write("Auth", "PasswordLength", "2");
    batch.write("Auth", "Password000", "9");
    batch.write("Auth", "Password001", "8");
    // Drops keys of the section that begin with "Password0" and that this batch did not write.
    // Password002 to 004 go, 000 and 001 stay, and PasswordLength does not match because an L
    // follows "Password".
    batch.removeOthers("Auth", "Password0");
    batch.write("Fresh", "k", "v");
    // The argument true asks for a private file, readable and writable by its owner alone.
    ASSERT_TRUE(batch.commit(true));
    // Changed keys keep their places and the untouched [Keep] section stays. The new section goes
    // to the end after a blank line.
    EXPECT_EQ(TempDir::read(ini),
        "[Auth]\nUserName=new\nPasswordLength=2\nPassword000=9\nPassword001=8\n\n[Keep]\nx=1\n\n"
        "[Fresh]\nk=v\n");
    struct stat st {
    };
    ASSERT_EQ(stat(ini.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u); // narrowed: the file holds a secret
    EXPECT_FALSE(TempDir::stagedCopyLeft(ini));

    // A new private file is made 0600; a failed batch leaves nothing behind.
    std::string fresh = dir.file("fresh.ini");
    platform::ProfileBatch first(fresh);
    first.write("A", "b", "c");
    ASSERT_TRUE(first.commit(true));
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    platform::ProfileBatch bad(fresh);
    // This entry is valid and comes before the refused one, which shows that a batch with one bad
    // name is dropped as a whole and not applied up to that point.
    bad.write("A", "b", "new");
    bad.write("A", "line\nbreak", "x");
    EXPECT_FALSE(bad.commit());
    EXPECT_EQ(TempDir::read(fresh), "[A]\nb=c\n");
}

TEST(Profile, FilesNamedByDocumentsAreReadSafely)
{
    // Label stocks name their files: a pipe, a folder or a huge file gives the defaults at
    // once and is never written over.
    TempDir dir;
    // A plain open of a pipe for reading waits until somebody opens it for writing. With no writer
    // here, such an open would hang the test and not just fail it.
    const std::string pipe = dir.file("pipe.ini");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = dir.file("folder.ini");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // The entry k=1 stands at the very start and 5 MiB of comment follow. Getting the default
    // therefore means that the file was refused for its size, not that the key was not found.
    const std::string huge = dir.write("huge.ini", "[A]\nk=1\n" + std::string(5u << 20, ';') + "\n");
    for (const std::string& path : { pipe, folder, huge }) {
        char buf[16];
        // The result 1 is the length of the default "d" without its zero.
        EXPECT_EQ(GetPrivateProfileString("A", "k", "d", buf, sizeof buf, path.c_str()), 1u) << path;
        EXPECT_STREQ(buf, "d");
        EXPECT_EQ(GetPrivateProfileInt("A", "k", 7, path.c_str()), 7u) << path;
        EXPECT_FALSE(WritePrivateProfileString("A", "k", "2", path.c_str())) << path;
    }

    // A file read once is read again when it changed, however it changed.
    const std::string ini = dir.write("stock.ini", "[A]\nk=1\n");
    EXPECT_EQ(GetPrivateProfileInt("A", "k", 0, ini.c_str()), 1u);
    // Asked twice before the change, so that contents kept from the first read, if any, have been
    // used once before they go stale.
    EXPECT_EQ(GetPrivateProfileInt("A", "k", 0, ini.c_str()), 1u);
    // The new text has the same length and may come within the same second, so neither the size
    // nor a time in whole seconds is enough to notice the change.
    dir.write("stock.ini", "[A]\nk=2\n"); // rewritten in place, same size
    EXPECT_EQ(GetPrivateProfileInt("A", "k", 0, ini.c_str()), 2u);
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "3", ini.c_str()));
    EXPECT_EQ(GetPrivateProfileInt("A", "k", 0, ini.c_str()), 3u);
}

// Gives each registry test its own empty store. gtest makes a new fixture object for each test and
// `config` is built before SetUp runs, so the variable points to a new folder before the first
// registry call.
class Registry : public ::testing::Test
{
protected:
    TempDir config;
    void SetUp() override { setenv("XDG_CONFIG_HOME", config.path().c_str(), 1); }
};

TEST_F(Registry, KeysNobodyWroteFailAndWrittenValuesComeBack)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyEx(
                  HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0, KEY_READ, &key),
        ERROR_FILE_NOT_FOUND);
    // The handle must still be null after a failed open, so a caller that tests it does not go on
    // with a stray value.
    EXPECT_EQ(key, nullptr);

    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Kavora\\Zelvane\\Settings", 0, nullptr, 0,
                  KEY_ALL_ACCESS, nullptr, &key, &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, (DWORD)REG_CREATED_NEW_KEY);
    // Quotes, a backslash and a line break would all upset a store kept as text lines unless they
    // are escaped. sizeof counts the closing zero, which is stored as part of the string.
    const char owner[] = "Ann \"Q\" \\ Lee\nline two";
    ASSERT_EQ(RegSetValueEx(key, "Owner", 0, REG_SZ, reinterpret_cast<const BYTE*>(owner), sizeof owner),
        ERROR_SUCCESS);
    DWORD count = 10;
    ASSERT_EQ(
        RegSetValueEx(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), 4), ERROR_SUCCESS);
    RegCloseKey(key);

    // Another look, as another program would: case does not matter.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\KAVORA\\zelvane\\settings", 0, KEY_READ, &key),
        ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // With a null data pointer the call reports just the type and the size, so a caller can make a
    // buffer that fits.
    EXPECT_EQ(RegQueryValueEx(key, "owner", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_SZ);
    EXPECT_EQ(size, sizeof owner);
    char small[4];
    size = sizeof small;
    EXPECT_EQ(RegQueryValueEx(key, "Owner", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
        ERROR_MORE_DATA);
    // After ERROR_MORE_DATA the size holds what is needed, no longer the 4 bytes passed in. That
    // is why it is set again before the next query.
    EXPECT_EQ(size, sizeof owner);
    char text[64];
    size = sizeof text;
    ASSERT_EQ(
        RegQueryValueEx(key, "Owner", nullptr, &type, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    EXPECT_STREQ(text, owner);
    DWORD got = 0;
    size = 4;
    ASSERT_EQ(
        RegQueryValueEx(key, "COUNT", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_DWORD);
    EXPECT_EQ(got, 10u);
    EXPECT_EQ(RegQueryValueEx(key, "Nothing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValue(key, "Count"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(key, "Count", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    // `key` still holds the old handle value after the first close, so the second close must
    // recognise it as no longer open.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

    // The order matters: a key with sub-keys is refused, and then the lowest one is deleted on its
    // own.
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Kavora"), ERROR_ACCESS_DENIED); // has sub-keys
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "Software\\Kavora\\Zelvane\\Settings"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kavora\\Zelvane\\Settings", 0, KEY_READ, &key),
        ERROR_FILE_NOT_FOUND);
    // This parent was never created by name. It came into being with the Settings key below it and
    // must outlive that key.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Kavora\\Zelvane", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    // The key has neither values nor sub-keys by now, so its own header line in the file is what
    // keeps it in existence.
    std::string stored = TempDir::read(config.file("compact-disc-suite/registry"));
    EXPECT_NE(stored.find("[HKEY_CURRENT_USER\\Software\\Kavora\\Zelvane]"), std::string::npos) << stored;
}

TEST(Files, ProgramPathTempFilesAndSeparators)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileName(nullptr, path, sizeof path);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::string(path, n), platform::ProgramPath());
    EXPECT_NE(platform::ProgramPath().find("platform_win_tests"), std::string::npos);
    // Joining the two without a separator shows that ProgramFolder() ends with one. The test
    // program has to be called platform_win_tests for this to hold.
    EXPECT_EQ(platform::ProgramFolder() + "platform_win_tests", platform::ProgramPath());
    char tiny[5];
    // A buffer that is too small gets 4 characters and a zero, and the result equals the buffer
    // size, 5. A result that is not below the size thus means a cut path.
    EXPECT_EQ(GetModuleFileName(nullptr, tiny, sizeof tiny), 5u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::strlen(tiny), 4u);

    TempDir dir;
    char a[MAX_PATH], b[MAX_PATH];
    ASSERT_NE(GetTempFileName(dir.path().c_str(), "Quorrel", 0, a), 0u);
    // The number 0 lets the function choose a free name and make the file. The first file already
    // exists, so the second call has to find another name.
    ASSERT_NE(GetTempFileName(dir.path().c_str(), "Quorrel", 0, b), 0u);
    EXPECT_STRNE(a, b);
    // The extra 1 skips the separator after the folder. Of the prefix "Quorrel" three letters are
    // used.
    std::string name = std::string(a).substr(dir.path().string().size() + 1);
    EXPECT_EQ(name.substr(0, 3), "Quo");
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    struct stat st;
    ASSERT_EQ(stat(a, &st), 0); // made, private
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(DeleteFile(a));
    EXPECT_FALSE(DeleteFile(a));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributes(a), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(
        GetFileAttributes(dir.path().c_str()) & FILE_ATTRIBUTE_DIRECTORY, (DWORD)FILE_ATTRIBUTE_DIRECTORY);
    // The target is an existing folder, so the move must fail and not put the file inside it.
    EXPECT_FALSE(MoveFile(b, dir.path().c_str()));
    char temp[MAX_PATH];
    EXPECT_GT(GetTempPath(sizeof temp, temp), 0u);
    // Callers append a file name directly, so the path has to end with a separator.
    EXPECT_EQ(temp[std::strlen(temp) - 1], '/');

    EXPECT_EQ(platform::LocalPath("movies\\a b\\clip.mpg"), "movies/a b/clip.mpg");
    // A path outside the program's folder comes back unchanged.
    EXPECT_EQ(platform::SettingsFilePath("/somewhere/else.ini"), "/somewhere/else.ini");
    EXPECT_EQ(platform::SettingsFilePath(platform::ProgramFolder() + "Morvell.ini"),
        platform::ProgramFolder() + "Morvell.ini"); // the build folder is writable
}

// A settings file beside the program that cannot be written there moves to the configuration
// folder, and the copy is the user's own: a new file's mode, whatever the original's (before,
// a read-only original left a read-only copy, and no save ever succeeded, root's neither).
TEST(SettingsFiles, TheMovedCopyIsTheUsersOwnFile)
{
    // Two reasons for moving the file, each on its own: the file is read-only in a writable
    // folder, or the file is writable but its folder takes no new files.
    const struct {
        mode_t mode;
        bool folderReadOnly;
    } cases[] = { { 0444, false }, { 0400, false }, { 0644, true }, { 0600, true } };
    testing_support::WithAndWithoutFileOverride([&](bool asUser) {
        for (const auto& c : cases) {
            // The mode is printed in decimal, so 0444 appears as 292.
            SCOPED_TRACE(std::to_string(c.mode) + (c.folderReadOnly ? " in a read-only folder" : "")
                + (asUser ? ", without root's override" : ""));
            // A new configuration folder for each case, so a copy moved in an earlier case cannot
            // be found in a later one.
            TempDir config;
            setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
            testing_support::ProgramCopy program;
            const std::string beside = program.write("Morvell.ini", "[General]\nVcd type=3\n", c.mode);
            if (c.folderReadOnly)
                ::chmod(program.folder().c_str(), 0555);
            // Root writes into a read-only folder; a read-only file refuses everybody.
            const bool moves = !(c.mode & 0200) || (c.folderReadOnly && (asUser || ::geteuid() != 0));
            const std::string moved = config.file("compact-disc-suite/" + program.name() + "/Morvell.ini");
            // 0444 and 0400 move for everybody, since the owner's write bit is missing. 0644 and
            // 0600 in the 0555 folder move for an ordinary user, but stay when root runs with its
            // override.
            EXPECT_EQ(platform::SettingsFilePath(beside), moves ? moved : beside);
            // Callers go on using the path beside the program for writing and reading; both calls
            // must find the moved copy by themselves.
            ASSERT_TRUE(WritePrivateProfileString("General", "Vcd type", "2", beside.c_str()));
            EXPECT_EQ(GetPrivateProfileInt("General", "Vcd type", 0, beside.c_str()), 2u);
            if (moves) {
                EXPECT_EQ(program.modeOf(moved), program.newFileMode());
                EXPECT_EQ(TempDir::read(moved), "[General]\nVcd type=2\n");
                // The original keeps its old value and mode, so the two files differ from here on
                // and reads must prefer the copy.
                EXPECT_EQ(TempDir::read(beside), "[General]\nVcd type=3\n");
                EXPECT_EQ(program.modeOf(beside), c.mode);
            }
            unsetenv("XDG_CONFIG_HOME");
        }
    });
}

// A file beside the program that is only read (a links file shipped read-only in a read-only
// folder) is read where it is: nothing is copied, so a newer one put there is what is read.
TEST(SettingsFiles, AFileThatIsOnlyReadIsReadBesideTheProgram)
{
    testing_support::WithAndWithoutFileOverride([&](bool asUser) {
        SCOPED_TRACE(asUser ? "without root's override" : "as root");
        TempDir config;
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        testing_support::ProgramCopy program;
        // The file is written first and the folder closed afterwards, because a 0555 folder takes
        // no new files from an ordinary user.
        const std::string beside = program.write("MorvellLink.ini", "[Link]\nHome=one\n", 0444);
        ::chmod(program.folder().c_str(), 0555);
        char text[64] = {};
        GetPrivateProfileString("Link", "Home", "", text, sizeof text, beside.c_str());
        EXPECT_STREQ(text, "one");
        // Not even the program's folder under the configuration may exist, so a read leaves no
        // trace there.
        EXPECT_FALSE(std::filesystem::exists(config.file("compact-disc-suite/" + program.name())));
        ::chmod(program.folder().c_str(), 0755);
        ::chmod(beside.c_str(), 0644);
        // The folder and the file were made writable just before this; without that, the pass
        // without root's override could not put the newer file in place.
        program.write("MorvellLink.ini", "[Link]\nHome=two\n", 0444);
        ::chmod(program.folder().c_str(), 0555);
        GetPrivateProfileString("Link", "Home", "", text, sizeof text, beside.c_str());
        EXPECT_STREQ(text, "two");
        ::chmod(program.folder().c_str(), 0755);
        unsetenv("XDG_CONFIG_HOME");
    });
}

TEST(MessageBox, ScriptedHandlerRecordsAndAnswers)
{
    {
        // The handler is in force as long as `boxes` lives. The block ends before the last check
        // of this test, which needs a message box without any handler.
        platform::ScriptedMessageBoxes boxes({ IDCANCEL });
        EXPECT_EQ(MessageBox(nullptr, "Burn S/VCD failured!\nTry again?", "error", MB_OKCANCEL), IDCANCEL);
        // The one scripted answer went to the first box, so this one gets its default button: the
        // second of Yes and No.
        EXPECT_EQ(MessageBox(nullptr, "Not empty disc!", nullptr, MB_YESNO | MB_DEFBUTTON2), IDNO);
        MessageBeep(MB_ICONEXCLAMATION);
        auto shown = boxes.boxes();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].text, "Burn S/VCD failured!\nTry again?");
        EXPECT_EQ(shown[0].caption, "error");
        EXPECT_EQ(shown[0].type, MB_OKCANCEL);
        // A null caption is recorded as "Error".
        EXPECT_EQ(shown[1].caption, "Error");
        EXPECT_EQ(boxes.beeps(), std::vector<UINT> { MB_ICONEXCLAMATION });
    }
    // The default-button bits count the buttons from left to right, so the second of Abort, Retry
    // and Ignore is Retry. Without such bits it is the first, and icon bits must not change the
    // answer.
    const struct {
        UINT type;
        int want;
    } defaults[] = {
        { MB_OK, IDOK },
        { MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL },
        { MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL },
        { MB_YESNO | MB_ICONQUESTION, IDYES },
        { MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY },
    };
    for (auto d : defaults)
        EXPECT_EQ(platform::DefaultMessageBoxButton(d.type), d.want) << d.type;
    // Without a handler the box goes to standard error and the default button answers.
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(nullptr, "text", "caption", MB_RETRYCANCEL), IDRETRY);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("caption"), std::string::npos);
}

} // namespace
