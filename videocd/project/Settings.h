#pragma once
// The S/VCD burner's settings ("Morvell.ini" beside the program), its start-up state and
// the ASPI version check.
#include <string>

struct MorvellSettings {
    std::string version; // at most 6 characters
    int useDefaultVolumeLabel = 0; // kept and written back only
    std::string volumeLabel; // at most 1023 characters
    int useDefaultPublisher = 1; // 1: the publisher comes from the registry
    std::string publisher; // at most 35 characters (31 from the file)
    int selectedDevice = 1; // 1-based
    bool deviceChosen = false; // the file named a drive: the one chosen last time
    // The chosen drive by what it is (empty without one), which wins over its position.
    std::string deviceVendor;
    std::string deviceProduct;
    int deviceAddress = -1; // packed bus << 16 | target << 8 | lun
    int videoType = 2; // 2 VCD, 3 SVCD
    int generateMenu = 0; // the menu-still step; the main window turns it off
    int ntscMenu = 1;
    int useDefaultMenuBackground = 1;
    std::string menuBackgroundPath; // at most 255 characters
    int skinIndex = 5; // kept and written back only
    int applySkinWithClick = 1; // kept and written back only
};

// Limits of the settings' text fields (characters, without the terminator).
constexpr size_t kVersionMax = 6;
constexpr size_t kVolumeLabelMax = 1023;
constexpr size_t kPublisherMax = 35;
constexpr size_t kPublisherReadMax = 31;
constexpr size_t kMenuBackgroundMax = 255;

extern MorvellSettings g_settings;

// Start-up state, set before the main window exists.
extern int batchMode; // the command line named a movie and a disc type
extern std::string batchMovie; // the movie to add
extern long batchSvcd; // non-zero: SVCD

// The program's folder with a trailing separator, where its INI files, images and help
// live. Tests point it elsewhere with SetExeFolder (empty: the program's folder again).
std::string GetExeFolder();
void SetExeFolder(const std::string& folder);
// Program folder + "Morvell.ini".
std::string SettingsPath();

// Reads "Morvell.ini", or the defaults when the file cannot be opened.
void LoadSettings();
void DefaultSettings();
bool SaveSettings(); // false when the file could not be replaced; the old one stays

// The registered owner of the system from the registry; false when the key does not open.
// `fallback` is the publisher when the key opens but the value cannot be read.
bool ReadRegisteredOwner(std::string* owner, const char* fallback, size_t limit);

// Version number of the installed ASPI layer (46 for 4.60), 0 when it has no version
// resource; `versionText` gets the FileVersion text (at most 31 characters).
int GetAspiVersion(std::string* versionText);
