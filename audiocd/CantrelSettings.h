#pragma once
// The audio-CD burner's settings: "cantrel.ini" beside the program, section "settings".
#include "controls/BurnerSettings.h"
#include "platform/mfc/afxstr.h"

class CCantrelSettings
{
public:
    CCantrelSettings() = default;
    virtual ~CCantrelSettings() = default;

    // Reads the three keys (each 1 when missing); writes them back as "%d".
    void Load();
    void Save();

    // The file: the program folder's "cantrel.ini", or the one tests set (empty: the default).
    static CString FilePath();
    static void SetFilePathForTests(const CString& path);

    int m_bBurnProof = 1;
    int m_bCacheImageFile = 1;
    // 0 none, 1 Denvior, 2 X-Plus, 3 Kormo; any other value is kept as it is.
    int m_nSkin = 1;
};

// The program's settings object from start-up to exit (or in a test).
using CCantrelSettingsScope = controls::SettingsScope<CCantrelSettings>;

// The program's one settings object while a CCantrelSettingsScope holds it; null otherwise.
CCantrelSettings* CantrelSettings();
