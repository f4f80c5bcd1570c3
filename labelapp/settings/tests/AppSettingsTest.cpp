// The settings file: first save, round trip (read back by Python's configparser), the
// scrambled password and its damaged forms, the single replacement and the file's mode.
#include "labelapp/settings/AppSettings.h"
#include "labelapp/settings/PasswordScramble.h"
#include "platform/mfc/afxstr.h"
#include "platform/win/Clock.h"
#include "platform/win/Profile.h"
#include "platform/win/wintypes.h"
#include "testing/ShellCommands.h"
#include "testing/TempDir.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{

using testing_support::TempDir;

// Each test gets its own fixture and so its own folder. The program path and the INI path lie side
// by side in it, which is where the settings are expected to put their file.
class AppSettingsTest : public ::testing::Test
{
protected:
    std::string programPath() const { return folder_.file("zelvane"); }
    std::string iniPath() const { return folder_.file("zelvanesetup.ini"); }
    std::string read(const char* section, const char* key) const
    {
        char buf[4096];
        DWORD n = GetPrivateProfileString(section, key, "<none>", buf, sizeof buf, iniPath().c_str());
        return std::string(buf, n);
    }
    void write(const char* section, const char* key, const char* value) const
    {
        // A null value deletes the key. A failed ASSERT leaves only this helper, so the calling
        // test still runs on.
        ASSERT_TRUE(WritePrivateProfileString(section, key, value, iniPath().c_str()));
    }
    // The file as Python's configparser sees it: "section|key|value" lines.
    std::string pythonView() const
    {
        // RawConfigParser leaves "%" in values alone, and optionxform = str keeps the case of the
        // keys, which configparser would otherwise turn to lower case.
        return morvell_test::run("python3 -c " + morvell_test::quote(R"(
import configparser, sys
c = configparser.RawConfigParser(); c.optionxform = str; c.read(sys.argv[1])
for s in c.sections():
    for k, v in c.items(s): print(s + '|' + k + '|' + v)
)") + " " + morvell_test::quote(iniPath()));
    }

    TempDir folder_;
    // Advanced between two saves, because the tick count at a save seeds the password words.
    platform::FakeClock clock_;
};

TEST_F(AppSettingsTest, FirstSaveWritesEveryKeyWithItsDefaultReadableByConfigparser)
{
    CAppSettings settings(programPath());
    EXPECT_EQ(std::string(settings.GetIniPath()), iniPath());
    // There is no file yet, so this load has nothing but defaults to offer.
    settings.Load();
    ASSERT_TRUE(settings.Save());

    const std::string view = pythonView();
    // The line end in each expected text pins the end of the value: "Top|30" alone would also
    // match 300. The window's 30, 30, 750 and 500 are defaults other than the zeros the members
    // start with.
    for (const char* line : { "General|User|\n", "General|CDDDProxyAddress|\n", "General|CDBBUseProxy|0\n",
             "General|CDBBUseAuthentication|0\n", "General|CDBBProxyPort|80\n",
             "General|CDDBServer|gnudb.gnudb.org\n", "MainWindow|Left|30\n", "MainWindow|Top|30\n",
             "MainWindow|Width|750\n", "MainWindow|Height|500\n", "Print|Offset_X|0\n", "Print|Offset_Y|0\n",
             "Print|Expand Width|0\n", "Print|Expand Height|0\n", "ProxyAuthentication|UserName|\n",
             "default|borderlinecolor|0\n", "default|borderlinestyle|0\n", "default|printdisc|1\n",
             "default|printfrontinside|1\n", "default|printback|1\n", "default|printborder|0\n" })
        EXPECT_NE(view.find(line), std::string::npos) << line << " in\n" << view;
    EXPECT_NE(view.find("Label Stock|Disc|"), std::string::npos);
    // The stock paths are matched from "label stock" on, which leaves open what stands before it,
    // such as the test's own folder.
    EXPECT_NE(view.find("label stock/disc/plain paper(A4).ini"), std::string::npos);
    EXPECT_NE(view.find("label stock/front inside/Plain Paper (A4).ini"), std::string::npos);
    EXPECT_NE(view.find("label stock/back/Plain Paper(A4).ini"), std::string::npos);

    // An empty password: a seed, a length word and the fillers, no byte words.
    const int count = std::stoi(read("ProxyAuthentication", "PasswordLength"));
    // The seed is random, so only a range can be checked: two fixed words plus the 0 to 7 fillers
    // that FillerCount allows.
    EXPECT_GE(count, 2);
    EXPECT_LE(count, 2 + 7);
}

TEST_F(AppSettingsTest, EveryMemberRoundTripsThroughTheFile)
{
    CAppSettings saved(programPath());
    // Every value set from here on differs from the one a first save writes, so a key skipped by
    // either Save or Load shows up as a default below.
    saved.m_strUser = "someone";
    saved.m_strProxyUserName = "proxy user";
    // The two bytes of the umlaut are negative as signed chars and test the sign handling of the
    // scrambling. The blank, ";", "=" and "#" are characters an INI file could take for syntax.
    saved.m_strProxyPassword = "p\xc3\xa4ss word;=#";
    saved.m_bUseAuthentication = 1;
    saved.m_nProxyPort = 3128;
    saved.m_strProxyAddress = "proxy.example";
    saved.m_bUseProxy = 1;
    saved.m_nLeft = -5;
    saved.m_nTop = 7;
    saved.m_nWidth = 900;
    saved.m_nHeight = 640;
    saved.m_nOffsetX = -2;
    saved.m_nOffsetY = 3;
    saved.m_nExpandWidth = 1;
    saved.m_nExpandHeight = -1;
    saved.m_crBorderLine = 0x00FF8040;
    saved.m_nBorderLineStyle = 1;
    saved.m_bPrintDisc = 0;
    saved.m_bPrintFrontInside = 0;
    saved.m_bPrintBack = 0;
    saved.m_bPrintBorder = 1;
    // The path is 8 + 1500 + 4 = 1512 bytes long. CIniFile::ReadString starts with 1024 bytes and
    // must double its buffer once to return such a value whole.
    saved.m_strDiscStock = "/stocks/" + std::string(1500, 'd') + ".ini"; // longer than any fixed buffer
    saved.m_strFrontInsideStock = "/stocks/fi.ini";
    saved.m_strBackStock = "/stocks/back.ini";
    saved.m_strCddbServer = "cddb.example.net";
    ASSERT_TRUE(saved.Save());

    // A second object is used so that the values can only have come through the file.
    CAppSettings loaded(programPath());
    loaded.Load();
    EXPECT_EQ(loaded.m_strUser, saved.m_strUser);
    EXPECT_EQ(loaded.GetProxyUserName(), saved.m_strProxyUserName);
    EXPECT_EQ(loaded.GetProxyPassword(), saved.m_strProxyPassword);
    EXPECT_EQ(loaded.m_bUseAuthentication, 1);
    EXPECT_EQ(loaded.m_nProxyPort, 3128);
    EXPECT_EQ(loaded.GetProxyAddress(), saved.m_strProxyAddress);
    EXPECT_EQ(loaded.m_bUseProxy, 1);
    EXPECT_EQ(loaded.m_nLeft, -5);
    EXPECT_EQ(loaded.m_nTop, 7);
    EXPECT_EQ(loaded.m_nWidth, 900);
    EXPECT_EQ(loaded.m_nHeight, 640);
    EXPECT_EQ(loaded.m_nOffsetX, -2);
    EXPECT_EQ(loaded.m_nOffsetY, 3);
    EXPECT_EQ(loaded.m_nExpandWidth, 1);
    EXPECT_EQ(loaded.m_nExpandHeight, -1);
    EXPECT_EQ(loaded.m_crBorderLine, (COLORREF)0x00FF8040);
    EXPECT_EQ(loaded.m_nBorderLineStyle, 1);
    EXPECT_EQ(loaded.m_bPrintDisc, 0);
    EXPECT_EQ(loaded.m_bPrintFrontInside, 0);
    EXPECT_EQ(loaded.m_bPrintBack, 0);
    EXPECT_EQ(loaded.m_bPrintBorder, 1);
    EXPECT_EQ(loaded.m_strDiscStock, saved.m_strDiscStock);
    EXPECT_EQ(loaded.m_strFrontInsideStock, saved.m_strFrontInsideStock);
    EXPECT_EQ(loaded.m_strBackStock, saved.m_strBackStock);
    EXPECT_EQ(loaded.m_strCddbServer, saved.m_strCddbServer);
    // The password never stands in the file as text.
    EXPECT_EQ(TempDir::read(iniPath()).find("ss word"), std::string::npos);
}

TEST_F(AppSettingsTest, IntegersReadTheirLeadingDigitsWithinTheSheetsRanges)
{
    // The huge numbers are picked to expose a wrapped read. The low 32 bits of -4294967296 are 0,
    // which would pass as a valid alignment instead of -100, and -4294967297 would wrap to -1
    // instead of INT_MIN.
    struct Case {
        const char* section;
        const char* key;
        const char* value; // null: missing
        // A pointer to the member lets one loop check a different setting in each case.
        int CAppSettings::*member;
        int expected;
    } cases[] = {
        { "General", "CDBBProxyPort", "12x", &CAppSettings::m_nProxyPort, 12 },
        { "General", "CDBBProxyPort", "x", &CAppSettings::m_nProxyPort, 0 },
        { "General", "CDBBProxyPort", "", &CAppSettings::m_nProxyPort, 80 },
        { "General", "CDBBProxyPort", nullptr, &CAppSettings::m_nProxyPort, 80 },
        // Values the Settings sheet would refuse come in at the nearest end of its range.
        { "General", "CDBBProxyPort", "-3", &CAppSettings::m_nProxyPort, 0 },
        { "General", "CDBBProxyPort", "70000", &CAppSettings::m_nProxyPort, 65535 },
        { "Print", "Offset_X", "30000000", &CAppSettings::m_nOffsetX, 100 },
        { "Print", "Offset_Y", "-101", &CAppSettings::m_nOffsetY, -100 },
        { "Print", "Expand Width", "99999999999999999999", &CAppSettings::m_nExpandWidth, 100 },
        { "Print", "Expand Height", "-4294967296", &CAppSettings::m_nExpandHeight, -100 },
        { "Print", "Offset_X", "-100", &CAppSettings::m_nOffsetX, -100 },
        // Others keep any int; beyond one, the nearest.
        { "MainWindow", "Left", "-4294967297", &CAppSettings::m_nLeft, INT_MIN },
    };
    for (const Case& c : cases) {
        // An empty value counts as missing and gives the default 80, while "x" is a value without
        // digits and gives 0.
        write(c.section, c.key, c.value);
        CAppSettings settings(programPath());
        settings.Load();
        EXPECT_EQ(settings.*c.member, c.expected) << c.key << " " << (c.value ? c.value : "(missing)");
        // Takes the key out again, so that no case sees what an earlier one stored.
        write(c.section, c.key, nullptr);
    }
    // Colours keep their 32 bits, written signed or unsigned.
    for (const char* colour : { "-1", "4294967295" }) {
        // Both texts must give the same 32 bits. Read as a plain int, 4294967295 would stop at
        // INT_MAX and lose the top bit.
        write("default", "borderlinecolor", colour);
        CAppSettings settings(programPath());
        settings.Load();
        EXPECT_EQ(settings.m_crBorderLine, COLORREF(0xFFFFFFFF)) << colour;
    }
}

TEST_F(AppSettingsTest, ThePasswordWordsChangeAtEverySaveAndTheSaveReplacesTheFileOnce)
{
    CAppSettings settings(programPath());
    // The longest password that is kept whole: it makes 2 + 79 words and up to 7 fillers, so 81 to
    // 88 in all.
    settings.m_strProxyPassword = std::string(79, 'k');
    ASSERT_TRUE(settings.Save());
    const std::string first = TempDir::read(iniPath());
    struct stat before {
    };
    ASSERT_EQ(stat(iniPath().c_str(), &before), 0);
    // The mask leaves only the permission bits of the mode, without the file type: read and write
    // for the owner, nothing for others.
    EXPECT_EQ(before.st_mode & 0777, 0600u);

    // A shorter password after a longer one: the stale words go.
    clock_.advance(1234);
    settings.m_strProxyPassword = "ab";
    ASSERT_TRUE(settings.Save());
    const std::string second = TempDir::read(iniPath());
    EXPECT_NE(first, second);
    // Two bytes make 4 to 11 words, depending on the fillers.
    const int count = std::stoi(read("ProxyAuthentication", "PasswordLength"));
    char key[32];
    // The words are numbered from 000, so the key that carries the count itself is the first one
    // past the end.
    std::snprintf(key, sizeof key, "Password%03d", count);
    EXPECT_EQ(read("ProxyAuthentication", key), "<none>");
    // The first save had at least 81 words and so reached number 080, which the shorter sequence
    // must not leave behind.
    EXPECT_EQ(read("ProxyAuthentication", "Password080"), "<none>");
    EXPECT_FALSE(TempDir::stagedCopyLeft(iniPath()));

    // An existing file made readable by others is narrowed again.
    chmod(iniPath().c_str(), 0644);
    // The settings are the same as before; what counts here is that Save sets the mode even when
    // the file already exists with a wider one.
    ASSERT_TRUE(settings.Save());
    struct stat after {
    };
    ASSERT_EQ(stat(iniPath().c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 0777, 0600u);

    CAppSettings loaded(programPath());
    loaded.Load();
    // Words mixed from two saves would fail the count check or decode to something else, so this
    // also shows that the stored sequence is complete.
    EXPECT_EQ(loaded.m_strProxyPassword, "ab");
}

TEST_F(AppSettingsTest, AFailedSaveLeavesTheOldFile)
{
    CAppSettings settings(programPath());
    settings.m_strUser = "old";
    ASSERT_TRUE(settings.Save());
    const std::string old = TempDir::read(iniPath());
    // A line break would end the value's line in the file, and ReadString relies on stored values
    // having none, since "\n" is its mark for a missing key.
    settings.m_strUser = "line\nbreak"; // cannot be stored
    EXPECT_FALSE(settings.Save());
    // Comparing the whole text also catches a save that wrote some keys before it met the refused
    // one.
    EXPECT_EQ(TempDir::read(iniPath()), old);
}

TEST(SettingsFolderTest, OnlyAnExactDebugOrReleaseFolderIsCut)
{
    // At most one folder is cut, so "/opt/DEBUG/RELEASE" keeps its DEBUG. The name must match as a
    // whole folder and in case, which leaves "MYRELEASE" and "Release" alone.
    struct Case {
        const char* program;
        const char* folder;
    } cases[] = {
        { "/opt/zelvane/RELEASE/zelvane", "/opt/zelvane" },
        { "/opt/zelvane/DEBUG/zelvane", "/opt/zelvane" },
        { "/opt/zelvane/Release/zelvane", "/opt/zelvane/Release" },
        { "/opt/DEBUG/RELEASE/zelvane", "/opt/DEBUG" },
        { "/opt/MYRELEASE/zelvane", "/opt/MYRELEASE" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsFolderOf(c.program), c.folder) << c.program;
    // No length limit on the folder.
    const std::string deep = "/" + std::string(300, 'a') + "/" + std::string(300, 'b');
    EXPECT_EQ(SettingsFolderOf(deep + "/zelvane"), deep);
}

// A password longer than the 79 bytes kept loses whole characters only: 79 two-byte
// characters keep 39 of them (78 bytes), never a stray first byte.
TEST(PasswordScrambleTest, ALongPasswordIsCutBetweenCharacters)
{
    // 79 characters of two bytes each, 158 bytes in all.
    std::string e;
    for (int i = 0; i < 79; ++i)
        e += "\xc3\xa9";
    // The cut looks at byte 79. In the first case it is the second half of a character, so the cut
    // moves back to 78; the leading "a" of the second shifts the characters by one, and all 79
    // bytes are used. The euro sign after 77 letters would end at byte 80 and is dropped whole,
    // while after 76 it just fits.
    const struct {
        std::string password, kept;
    } cases[] = {
        { e, e.substr(0, 78) },
        { "a" + e, "a" + e.substr(0, 78) },
        { std::string(77, 'a') + "\xe2\x82\xac", std::string(77, 'a') }, // a 3-byte euro sign
        { std::string(76, 'a') + "\xe2\x82\xac", std::string(76, 'a') + "\xe2\x82\xac" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(zelvane::UnscramblePassword(zelvane::ScramblePassword(c.password, 5)), c.kept)
            << c.password.size();
}

// Damaged or edited words read as an empty password, never beyond the model's bounds.
TEST(PasswordScrambleTest, DamagedSequencesReadAsEmpty)
{
    const std::vector<int32_t> good = zelvane::ScramblePassword("secret", 42);
    // Asserted first, because the truncated and extended cases below mean something only if they
    // are one word away from a valid sequence.
    ASSERT_EQ(zelvane::UnscramblePassword(good), "secret");
    EXPECT_EQ(zelvane::UnscramblePassword(zelvane::ScramblePassword("", 7)), "");
    // 79 bytes is the longest length the reader accepts.
    EXPECT_EQ(zelvane::UnscramblePassword(zelvane::ScramblePassword(std::string(79, 'z'), 9)),
        std::string(79, 'z'));
    // Longer passwords are cut to what the reader keeps.
    EXPECT_EQ(zelvane::UnscramblePassword(zelvane::ScramblePassword(std::string(120, 'z'), 9)),
        std::string(79, 'z'));

    // Builds a sequence whose length word decodes to exactly the given number, whatever it is. The
    // fillers stay those of an empty password.
    auto withLength = [](int32_t seed, int32_t length) {
        std::vector<int32_t> w = zelvane::ScramblePassword("", 1);
        w[0] = seed;
        // Repeats RootOf and kLengthOffset, which are private to the scrambling source, and must
        // change with them. For seed 1000 the root is 114, so length 80 is stored as 80 ^ 114 =
        // 34. The 64-bit llabs matters for INT32_MIN, which has no positive int32_t.
        w[1] = length ^ (int32_t)std::sqrt((double)(std::llabs(seed) + 0x2F1B));
        return w;
    };
    // Seed and length stay intact in this and the extended sequence, so only the comparison with
    // the word count can reject them.
    std::vector<int32_t> truncated = good;
    truncated.pop_back();
    std::vector<int32_t> extended = good;
    extended.push_back(5);
    // Above kMaxPasswordWords, so it is refused before a word is decoded.
    std::vector<int32_t> huge(300, 1);
    struct Case {
        const char* what;
        std::vector<int32_t> words;
    } cases[] = {
        { "no words", {} },
        { "one word", { 5 } },
        { "more than 255 words", huge },
        { "a word missing", truncated },
        { "a word too many", extended },
        { "negative length", withLength(1000, -1) },
        { "length 80", withLength(1000, 80) },
        { "huge length", withLength(INT32_MIN, 0x7FFFFFFF) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(zelvane::UnscramblePassword(c.words), "") << c.what;
}

TEST_F(AppSettingsTest, ADamagedStoredCountReadsAsAnEmptyPassword)
{
    CAppSettings settings(programPath());
    settings.m_strProxyPassword = "secret";
    ASSERT_TRUE(settings.Save());
    // The stored words stay valid and only their count is changed: below the minimum of 2, one
    // above the maximum of 255, far beyond it, or without digits.
    for (const char* count : { "-1", "1", "256", "99999999", "x" }) {
        write("ProxyAuthentication", "PasswordLength", count);
        CAppSettings loaded(programPath());
        loaded.Load();
        // A count that does not fit must give an empty password rather than a part of the real
        // one.
        EXPECT_EQ(loaded.m_strProxyPassword, "") << count;
    }
}

} // namespace
