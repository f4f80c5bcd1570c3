#pragma once
// The audio-CD burner's settings: "cantrel.ini" beside the program, section "settings".
#include "platform/mfc/afx.h"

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

// The program's one settings object while a CCantrelSettingsScope holds it (the application
// from its start-up to its exit, or a test); null otherwise.
CCantrelSettings* CantrelSettings();

// Owns the program's settings object and makes it the one CantrelSettings() returns while it
// lives. One at a time.
class CCantrelSettingsScope
{
public:
    CCantrelSettingsScope();
    ~CCantrelSettingsScope();
    CCantrelSettingsScope(const CCantrelSettingsScope&) = delete;
    CCantrelSettingsScope& operator=(const CCantrelSettingsScope&) = delete;

    CCantrelSettings& Settings() { return m_settings; }

private:
    CCantrelSettings m_settings;
};
