#pragma once
// The data-disc burner's settings: "tessaly.ini" in the program folder, section "settings".
#include "platform/mfc/afx.h"

class CTessalySettings
{
public:
    virtual ~CTessalySettings() = default;

    void Load();
    // Writes the file; when it cannot be written, a box says so with the folder.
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

// The program's one settings object while a CTessalySettingsScope holds it (the application
// from its start-up to its exit, or a test); null otherwise.
CTessalySettings* TessalySettings();

// Owns the program's settings object and makes it the one TessalySettings() returns while it
// lives. One at a time.
class CTessalySettingsScope
{
public:
    CTessalySettingsScope();
    ~CTessalySettingsScope();
    CTessalySettingsScope(const CTessalySettingsScope&) = delete;
    CTessalySettingsScope& operator=(const CTessalySettingsScope&) = delete;

    CTessalySettings& Settings() { return m_settings; }

private:
    CTessalySettings m_settings;
};
