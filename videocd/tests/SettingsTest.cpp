// "Morvell.ini", the publisher from the registry and the ASPI version check.
#include "videocd/project/Settings.h"
#include "platform/win/windows.h"
#include "testing/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{

using testing_support::TempDir;

// A program folder and a configuration folder (registry) of their own for each test.
class SettingsTest : public ::testing::Test
{
protected:
    // The environment and g_settings belong to the whole process, so each test saves the one and
    // resets the other. The folders must be in place before a test touches the registry or the
    // settings file.
    void SetUp() override
    {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // A std::string cannot be built from a null pointer, so an unset variable is stored as an
        // empty text. The flag below keeps it apart from a variable that was set but empty, which
        // TearDown has to restore rather than remove.
        oldConfig_ = old ? old : "";
        hadConfig_ = old != nullptr;
        setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
        SetExeFolder(program_.path().string());
        g_settings = MorvellSettings();
    }
    void TearDown() override
    {
        SetExeFolder("");
        if (hadConfig_)
            setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    // A null owner creates the key but leaves out the value, which the publisher test needs as a
    // case of its own. ASSERT_EQ returns only from this helper, so the calling test runs on after
    // a failure here.
    static void setOwner(const char* owner)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                      nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        // The size counts the terminating zero, as REG_SZ data should.
        if (owner)
            RegSetValueEx(key, "RegisteredOwner", 0, REG_SZ, (const BYTE*)owner, (DWORD)strlen(owner) + 1);
        RegCloseKey(key);
    }

    std::string ini(const char* section, const char* key)
    {
        char buf[2048];
        DWORD n = GetPrivateProfileString(section, key, "<none>", buf, sizeof buf, SettingsPath().c_str());
        return std::string(buf, n);
    }

    TempDir config_;
    TempDir program_;
    std::string oldConfig_;
    bool hadConfig_ = false;
};

TEST_F(SettingsTest, WithoutAFileTheDefaultsAreUsedAndTheFirstSaveWritesEveryKey)
{
    setOwner("Ada Lovelace");
    LoadSettings();
    EXPECT_EQ(g_settings.version, "1.00");
    EXPECT_EQ(g_settings.volumeLabel, "NEW");
    EXPECT_EQ(g_settings.publisher, "Ada Lovelace");
    EXPECT_EQ(g_settings.selectedDevice, 1);
    EXPECT_EQ(g_settings.videoType, 2);
    EXPECT_EQ(g_settings.generateMenu, 0);

    g_settings.generateMenu = 0; // as the main window leaves it
    g_settings.menuBackgroundPath = "/x/back.bmp"; // dropped: the default background is on
    SaveSettings();
    const char* expected[][3] = {
        { "General", "Version", "1.00" },
        { "General", "Use default volume label", "0" },
        { "General", "Volume label", "NEW" },
        { "General", "Use default publisher ID", "1" },
        { "General", "Publisher ID", "Ada Lovelace" },
        { "General", "Selected device", "1" },
        { "General", "Selected device vendor", "" },
        { "General", "Selected device product", "" },
        { "General", "Selected device address", "" },
        { "General", "Vcd type", "2" },
        { "S/VCD menu", "Generate menu", "0" },
        { "S/VCD menu", "Is NTSC menu", "1" },
        { "S/VCD menu", "Use default menu background", "1" },
        { "S/VCD menu", "Menu background path", "" },
        { "Skin", "Index", "5" },
        { "Skin", "Apply with click", "1" },
    };
    for (auto& e : expected)
        EXPECT_EQ(ini(e[0], e[1]), e[2]) << e[1];
    // Lookup by key cannot show the order of the lines, so the raw text is searched. The loop
    // above has already shown that the keys exist, so a position of npos on the right cannot pass
    // unnoticed.
    std::string text = TempDir::read(SettingsPath());
    EXPECT_LT(text.find("Version"), text.find("Vcd type"));
    EXPECT_LT(text.find("[General]"), text.find("[S/VCD menu]"));
    EXPECT_LT(text.find("[S/VCD menu]"), text.find("[Skin]"));
}

TEST_F(SettingsTest, ValuesAreReadWithTheirLimitsAndCorrections)
{
    std::string longPublisher(40, 'p');
    std::string longLabel(1100, 'v');
    // "Selected device" and "Generate menu" are left out on purpose: the loop below supplies the
    // first, and the second has to come from the default.
    program_.write("Morvell.ini",
        "[General]\r\nVersion=2.345678\r\nVolume label=" + longLabel + "\r\nUse default publisher ID=0\r\n"
            + "Publisher ID=" + longPublisher
            + "\r\nVcd type=3\r\n[S/VCD menu]\r\nUse default menu background=0\r\n"
            + "Menu background path=/pics/menu.bmp\r\n[Skin]\r\nIndex=7\r\n");
    struct Device {
        const char* text;
        int want;
    };
    for (Device d :
        { Device { "0", 1 }, Device { "-3", 1 }, Device { "abc", 1 }, Device { "4", 4 }, Device { "", 1 } }) {
        // Only this one key is rewritten between loads; the checks after the loop rely on the
        // other lines still being there.
        WritePrivateProfileString("General", "Selected device", d.text, SettingsPath().c_str());
        LoadSettings();
        EXPECT_EQ(g_settings.selectedDevice, d.want) << d.text;
    }
    // The version keeps six characters, so 2.345678 is cut to 2.3456 and not rounded.
    EXPECT_EQ(g_settings.version, "2.3456");
    EXPECT_EQ(g_settings.volumeLabel, std::string(1023, 'v'));
    EXPECT_EQ(g_settings.publisher, std::string(31, 'p'));
    EXPECT_EQ(g_settings.videoType, 3);
    EXPECT_EQ(g_settings.generateMenu, 1); // the file's default; the main window turns it off
    EXPECT_EQ(g_settings.menuBackgroundPath, "/pics/menu.bmp");
    EXPECT_EQ(g_settings.skinIndex, 7);

    // The default background is off in this file, so the path survives the save, unlike in the
    // first test.
    SaveSettings();
    EXPECT_EQ(ini("S/VCD menu", "Menu background path"), "/pics/menu.bmp");
    EXPECT_EQ(ini("General", "Publisher ID"), std::string(31, 'p'));

    // Only the disc types the program makes are taken.
    for (Device d : { Device { "2", 2 }, Device { "3", 3 }, Device { "4", 2 }, Device { "1", 2 },
             Device { "-1", 2 }, Device { "99999999999", 2 } }) {
        // The "4" follows a load that gave 3, so the expected 2 shows that a refused type falls
        // back to 2 and does not keep the earlier value.
        WritePrivateProfileString("General", "Vcd type", d.text, SettingsPath().c_str());
        LoadSettings();
        EXPECT_EQ(g_settings.videoType, d.want) << d.text;
    }
}

// The chosen drive by what it is and where it answers, beside its place; a file without it
// keeps only the place.
TEST_F(SettingsTest, TheChosenDriveIsKeptByWhatItIs)
{
    program_.write("Morvell.ini", "[General]\r\nSelected device=2\r\n");
    LoadSettings();
    EXPECT_TRUE(g_settings.deviceChosen);
    EXPECT_EQ(g_settings.deviceProduct, "");
    EXPECT_EQ(g_settings.deviceAddress, -1);

    g_settings.deviceVendor = "PLEXTOR";
    g_settings.deviceProduct = "CD-R PX-W4012A";
    // The address packs three numbers, the lowest in the bottom byte: 1 << 16 | 3 << 8 is 0x10300,
    // which the file holds as 1:3:0.
    g_settings.deviceAddress = 1 << 16 | 3 << 8;
    ASSERT_TRUE(SaveSettings());
    EXPECT_EQ(ini("General", "Selected device address"), "1:3:0");
    // Clears the values in memory, so that what is checked next can only have come from the file.
    g_settings = MorvellSettings();
    LoadSettings();
    EXPECT_EQ(g_settings.selectedDevice, 2);
    EXPECT_EQ(g_settings.deviceVendor, "PLEXTOR");
    EXPECT_EQ(g_settings.deviceProduct, "CD-R PX-W4012A");
    EXPECT_EQ(g_settings.deviceAddress, 1 << 16 | 3 << 8);

    // Too few parts, too many, no digits, a part above 255, a negative part and an empty text. A
    // valid address was loaded just before, so -1 also shows that a bad one does not leave the old
    // address standing.
    for (const char* address : { "1:3", "1:3:0:9", "a:b:c", "1:300:0", "-1:0:0", "" }) {
        WritePrivateProfileString("General", "Selected device address", address, SettingsPath().c_str());
        LoadSettings();
        EXPECT_EQ(g_settings.deviceAddress, -1) << address;
    }
}

TEST_F(SettingsTest, PublisherFromTheRegistry)
{
    // With the default publisher switched on, the name in the file must not be used in any of the
    // steps below.
    program_.write(
        "Morvell.ini", "[General]\r\nUse default publisher ID=1\r\nPublisher ID=From the file\r\n");
    // No key: the publisher stays as it was.
    g_settings.publisher.clear();
    // This case has to come first, because setOwner creates the key and nothing in the test
    // removes it again.
    LoadSettings();
    EXPECT_EQ(g_settings.publisher, "");
    DefaultSettings();
    EXPECT_EQ(g_settings.publisher, "");

    // The key without the value: each reader's fallback.
    setOwner(nullptr);
    LoadSettings();
    EXPECT_EQ(g_settings.publisher, "Brovak Software");
    DefaultSettings();
    EXPECT_EQ(g_settings.publisher, "Kavora Software");

    // A registered owner longer than the publisher field is cut to it.
    setOwner("An owner name that is far longer than thirty-five characters");
    LoadSettings();
    // The registry name is cut at 35 characters, while a publisher read from the file is cut at
    // 31.
    EXPECT_EQ(g_settings.publisher, "An owner name that is far longer th");
    SaveSettings();
    EXPECT_EQ(ini("General", "Publisher ID"), "An owner name that is far longer th");
}

TEST(AspiVersion, ReadsTheFileVersionOfTheLibrary)
{
    struct Case {
        std::string folder;
        int number;
        const char* text;
    };
    const Case cases[] = {
        { ASPI_LIBRARY_DIR, 46, "4.60" }, { std::string(ASPI_LIBRARY_DIR) + "/aspi-4.57", 45, "4.57" },
        { testing_support::TempDir().path().string(), 0, "" }, // no library
    };
    // The number is the version times ten with the rest dropped: 4.60 gives 46 and 4.57 gives 45.
    for (const Case& c : cases) {
        platform::setModuleDirectory(c.folder);
        // Filled beforehand to show that the text is overwritten even without a library, when it
        // must come back empty.
        std::string text = "junk";
        EXPECT_EQ(GetAspiVersion(&text), c.number) << c.folder;
        EXPECT_EQ(text, c.text);
    }
    // The module directory is shared by the process and this test has no fixture to reset it.
    platform::setModuleDirectory("");
}

TEST_F(SettingsTest, AFailedSaveLeavesTheOldFile)
{
    program_.write("Morvell.ini", "[General]\nVersion=1.00\nVolume label=OLD\nSelected device=2\n");
    const std::string before = TempDir::read(SettingsPath());
    LoadSettings();
    EXPECT_TRUE(g_settings.deviceChosen);
    // A valid change beside the bad one: if the save wrote key by key, the new version could reach
    // the file before the label failed, and the comparison below would catch it.
    g_settings.version = "2.00";
    g_settings.volumeLabel = "two\nlines"; // a value the file cannot hold
    EXPECT_FALSE(SaveSettings());
    EXPECT_EQ(TempDir::read(SettingsPath()), before);
}

} // namespace
