#pragma once
// The data-disc burner's settings: "tessaly.ini" in the program folder, section "settings".
#include "controls/BurnerSettings.h"
#include "platform/mfc/afxstr.h"

class CTessalySettings
{
public:
    virtual ~CTessalySettings() = default;

    void Load();
    // Writes the file; when it cannot be written, a box says which file and why.
    void Save();
    // The settings file beside the program, or the one tests set (empty: the default).
    static CString FilePath();
    static void SetFilePathForTests(const CString& path);

    int m_bBurnProof = 1;
    int m_bCacheImageFile = 1;
    int m_bLongName = 1;
    int m_bCloseDisk = 1;
    // 0 none, 1 "devior.smf", 2 "x-plus.smf", 3 "kromo.smf"; any other value loads no skin.
    int m_nSkin = 1;
};

// The program's settings object from start-up to exit (or in a test).
using CTessalySettingsScope = controls::SettingsScope<CTessalySettings>;

// The program's one settings object while a CTessalySettingsScope holds it; null otherwise.
CTessalySettings* TessalySettings();
