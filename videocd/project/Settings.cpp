/*
 * Moves the program's settings between a MorvellSettings record and an INI file in the program
 * folder, and asks the system for its registered owner and its ASPI version. The overloads without
 * a parameter work on the shared g_settings. Loading reads key by key with a default for each and
 * repairs some values out of range; saving collects the keys in one batch and commits it at the
 * end. SetExeFolder redirects later loads and saves, since both build the path anew through
 * SettingsPath.
 */
#include "videocd/project/Settings.h"

#include "platform/outside/MjpgTools.h"
#include "platform/win/windows.h"

#include <cstdio>
#include <cstring>
#include <vector>

MorvellSettings g_settings;

int batchMode = 0;
std::string batchMovie;
long batchSvcd = 0;

namespace
{

const char kGeneral[] = "General";
const char kMenu[] = "S/VCD menu";
const char kSkin[] = "Skin";

// The buffer has room for `limit` characters and the terminator, so a longer value is cut to
// `limit`. The call returns the length without the terminator.
std::string readText(
    const char* section, const char* key, const char* def, size_t limit, const std::string& ini)
{
    std::vector<char> buffer(limit + 1);
    DWORD n = GetPrivateProfileString(section, key, def, buffer.data(), (DWORD)buffer.size(), ini.c_str());
    return std::string(buffer.data(), n);
}

int readInt(const char* section, const char* key, int def, const std::string& ini)
{
    return (int)GetPrivateProfileInt(section, key, def, ini.c_str());
}

void writeInt(platform::ProfileBatch& ini, const char* section, const char* key, int value)
{
    ini.write(section, key, std::to_string(value));
}

// "bus:target:lun" of a packed address, empty for none.
std::string addressText(int address)
{
    if (address < 0)
        return {};
    // Each part takes one byte: 0x010203 gives "1:2:3", which readAddress turns back into
    // 0x010203.
    return std::to_string((address >> 16) & 0xFF) + ":" + std::to_string((address >> 8) & 0xFF) + ":"
        + std::to_string(address & 0xFF);
}

// Returns -1 unless the text is exactly three numbers from 0 to 255. The extra %c catches anything
// after the third: "1:2:3" converts three items and passes, "1:2:3x" converts four and fails. An
// empty text gives -1 too, so "no address" survives a save and a load.
int readAddress(const std::string& text)
{
    int bus = 0, target = 0, lun = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d:%d:%d%c", &bus, &target, &lun, &tail) != 3 || bus < 0 || bus > 255
        || target < 0 || target > 255 || lun < 0 || lun > 255)
        return -1;
    return bus << 16 | target << 8 | lun;
}

// Tests by opening, on the file that SettingsFileToRead names for this path, which need not be the
// path itself.
bool canRead(const std::string& path)
{
    FILE* f = std::fopen(platform::SettingsFileToRead(path).c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

} // namespace

namespace
{
std::string g_exeFolder;
}

std::string GetExeFolder()
{
    return g_exeFolder.empty() ? platform::ProgramFolder() : g_exeFolder;
}

void SetExeFolder(const std::string& folder)
{
    g_exeFolder = folder;
    // The trailing separator is needed because SettingsPath appends the file name directly.
    if (!g_exeFolder.empty() && g_exeFolder.back() != platform::kPathSeparator)
        g_exeFolder += platform::kPathSeparator;
}

std::string SettingsPath()
{
    return GetExeFolder() + "Morvell.ini";
}

bool ReadRegisteredOwner(std::string* owner, const char* fallback, size_t limit)
{
    const char* subKey = IsWindowsNT() ? "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"
                                       : "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    HKEY key = nullptr;
    // When the key does not open, *owner keeps what it held and the fallback is not used.
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    // The whole value, then cut to the field: a long name is not a failure.
    DWORD type = 0;
    DWORD size = 0;
    // The first query, without a buffer, asks only for the size; the second fetches the data into
    // a buffer of that size.
    LONG status = RegQueryValueEx(key, "RegisteredOwner", nullptr, &type, nullptr, &size);
    std::vector<char> buffer(size + 1);
    if (status == ERROR_SUCCESS)
        status = RegQueryValueEx(key, "RegisteredOwner", nullptr, &type, (LPBYTE)buffer.data(), &size);
    // A registry string may be stored without its terminator, so strnlen stops at `size`. Values
    // of another type count as unreadable and give the fallback.
    if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ))
        *owner = std::string(buffer.data(), strnlen(buffer.data(), size)).substr(0, limit);
    else
        *owner = fallback;
    RegCloseKey(key);
    return true;
}

void LoadSettings()
{
    LoadSettings(g_settings);
}

void DefaultSettings()
{
    DefaultSettings(g_settings);
}

bool SaveSettings()
{
    return SaveSettings(g_settings);
}

void LoadSettings(MorvellSettings& s)
{
    const std::string ini = SettingsPath();
    // Without a readable file the defaults are set as a whole, not key by key.
    if (!canRead(ini)) {
        DefaultSettings(s);
        return;
    }
    s.version = readText(kGeneral, "Version", "1.00", kVersionMax, ini);
    s.useDefaultVolumeLabel = readInt(kGeneral, "Use default volume label", 0, ini);
    s.volumeLabel = readText(kGeneral, "Volume label", "NEW", kVolumeLabelMax, ini);
    s.useDefaultPublisher = readInt(kGeneral, "Use default publisher ID", 1, ini);
    // With the value 1 the publisher stored in the file is ignored; any other value reads it.
    if (s.useDefaultPublisher == 1)
        ReadRegisteredOwner(&s.publisher, "Brovak Software", kPublisherMax);
    else
        s.publisher = readText(kGeneral, "Publisher ID", "Brovak Software", kPublisherReadMax, ini);
    // The key is read twice with different defaults. Missing, it gives position 1 but 0 in the
    // second read, so deviceChosen stays false; a stored 2 gives position 2 and true. A stored 0
    // is raised to 1 below, after deviceChosen has been set to false.
    s.selectedDevice = readInt(kGeneral, "Selected device", 1, ini);
    s.deviceChosen = s.selectedDevice >= 1 && readInt(kGeneral, "Selected device", 0, ini) >= 1;
    if (s.selectedDevice < 1)
        s.selectedDevice = 1;
    s.deviceVendor = readText(kGeneral, "Selected device vendor", "", 8, ini);
    s.deviceProduct = readText(kGeneral, "Selected device product", "", 16, ini);
    s.deviceAddress = readAddress(readText(kGeneral, "Selected device address", "", 32, ini));
    s.videoType = readInt(kGeneral, "Vcd type", 2, ini);
    if (s.videoType != 2 && s.videoType != 3)
        s.videoType = 2; // only VCD and SVCD discs are made
    s.generateMenu = readInt(kMenu, "Generate menu", 1, ini);
    s.ntscMenu = readInt(kMenu, "Is NTSC menu", 1, ini);
    s.useDefaultMenuBackground = readInt(kMenu, "Use default menu background", 1, ini);
    s.menuBackgroundPath = readText(kMenu, "Menu background path", "", kMenuBackgroundMax, ini);
    s.skinIndex = readInt(kSkin, "Index", 5, ini);
    s.applySkinWithClick = readInt(kSkin, "Apply with click", 1, ini);
}

void DefaultSettings(MorvellSettings& s)
{
    s.version = "1.00";
    s.useDefaultVolumeLabel = 0;
    s.volumeLabel = "NEW";
    s.useDefaultPublisher = 1;
    ReadRegisteredOwner(&s.publisher, "Kavora Software", kPublisherMax);
    s.selectedDevice = 1;
    s.deviceChosen = false;
    s.deviceVendor.clear();
    s.deviceProduct.clear();
    s.deviceAddress = -1;
    s.videoType = 2;
    s.generateMenu = 0;
    s.ntscMenu = 1;
    s.useDefaultMenuBackground = 1;
    s.menuBackgroundPath.clear();
    s.skinIndex = 5;
    s.applySkinWithClick = 1;
}

// Takes the record by reference and may change it: the menu background path is cleared when the
// default background is in use.
bool SaveSettings(MorvellSettings& s)
{
    // One replace of the file: a failed save leaves the old settings, never a mixture.
    platform::ProfileBatch ini(SettingsPath());
    ini.write(kGeneral, "Version", s.version);
    writeInt(ini, kGeneral, "Use default volume label", s.useDefaultVolumeLabel);
    ini.write(kGeneral, "Volume label", s.volumeLabel.substr(0, kVolumeLabelMax));
    writeInt(ini, kGeneral, "Use default publisher ID", s.useDefaultPublisher);
    ini.write(kGeneral, "Publisher ID", s.publisher.substr(0, kPublisherMax));
    writeInt(ini, kGeneral, "Selected device", s.selectedDevice);
    ini.write(kGeneral, "Selected device vendor", s.deviceVendor);
    ini.write(kGeneral, "Selected device product", s.deviceProduct);
    ini.write(kGeneral, "Selected device address", addressText(s.deviceAddress));
    writeInt(ini, kGeneral, "Vcd type", s.videoType);
    writeInt(ini, kMenu, "Generate menu", s.generateMenu);
    writeInt(ini, kMenu, "Is NTSC menu", s.ntscMenu);
    writeInt(ini, kMenu, "Use default menu background", s.useDefaultMenuBackground);
    // Clears the path in the caller's record as well as in the file, so switching back to an own
    // background later starts without a path.
    if (s.useDefaultMenuBackground == 1)
        s.menuBackgroundPath.clear();
    ini.write(kMenu, "Menu background path", s.menuBackgroundPath.substr(0, kMenuBackgroundMax));
    writeInt(ini, kSkin, "Index", s.skinIndex);
    writeInt(ini, kSkin, "Apply with click", s.applySkinWithClick);
    // The result of the whole save; the calls above only fill the batch.
    return ini.commit();
}

// Reads the FileVersion text of wnaspi32.dll in the system folder. Each step that fails returns 0
// with the text left empty, as it is cleared first.
int GetAspiVersion(std::string* versionText)
{
    versionText->clear();
    char system[MAX_PATH] = {};
    GetSystemDirectory(system, sizeof system);
    const std::string path = std::string(system) + "/wnaspi32.dll";

    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSize(path.c_str(), &handle);
    if (size == 0)
        return 0;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfo(path.c_str(), handle, size, block.data()))
        return 0;
    LPVOID value = nullptr;
    UINT length = 0;
    // The version strings are filed under language and code page, so the first such pair, two
    // 16-bit words or 4 bytes, has to be found before the text can be asked for.
    if (!VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4)
        return 0;
    const WORD* pair = static_cast<const WORD*>(value);
    char query[64];
    // Both words are written as four hex digits: 0x0409 and 0x04E4 give the block name "040904e4".
    std::snprintf(query, sizeof query, "\\StringFileInfo\\%04x%04x\\FileVersion", pair[0], pair[1]);
    // `value` points into `block`, so the text is copied out before the block goes away.
    if (!VerQueryValue(block.data(), query, &value, &length) || !value)
        return 0;
    *versionText = std::string(static_cast<const char*>(value)).substr(0, 31);
    // "4.60" is 46: the first digit and the one after the point.
    auto digit = [&](size_t i) { return i < versionText->size() ? (*versionText)[i] - '0' : 0; };
    // "4.60" gives 4 * 10 + 6. A position past the end counts as 0, so "4" gives 40.
    return digit(0) * 10 + digit(2);
}
