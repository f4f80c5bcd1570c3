/*
 * Moves the burner's options between integer members and an INI file, and publishes the current
 * object through a global pointer. Load and Save each ask for the path anew, so a test path must
 * be set before either runs. The scope object sets the pointer when built and clears it when
 * destroyed.
 */
#include "datadisc/TessalySettings.h"

#include "controls/ProgramFolder.h"
#include "controls/SettingsSave.h"
#include "platform/win/Profile.h"

#include <string>

namespace
{

CTessalySettings* g_pSettings = nullptr;

constexpr const char* kSection = "settings";

void WriteInt(platform::ProfileBatch& file, const char* key, int value)
{
    file.write(kSection, key, std::to_string(value));
}

// The file tests put in place of the program folder's (empty: none).
CString s_testPath;

} // namespace

CString CTessalySettings::FilePath()
{
    return s_testPath.IsEmpty() ? GetProgramDir() + "tessaly.ini" : s_testPath;
}

void CTessalySettings::SetFilePathForTests(const CString& path)
{
    s_testPath = path;
}

void CTessalySettings::Load()
{
    const CString file = FilePath();
    // A missing file or key yields 1, matching the member initialisers.
    m_bBurnProof = (int)::GetPrivateProfileInt(kSection, "burnproof", 1, file);
    m_bCloseDisk = (int)::GetPrivateProfileInt(kSection, "closedisk", 1, file);
    m_bCacheImageFile = (int)::GetPrivateProfileInt(kSection, "cacheimagefile", 1, file);
    m_bLongName = (int)::GetPrivateProfileInt(kSection, "longname", 1, file);
    m_nSkin = (int)::GetPrivateProfileInt(kSection, "skin", 1, file);
}

void CTessalySettings::Save()
{
    // One replace of the file: a failed save leaves the old settings, never a mixture.
    platform::ProfileBatch file((LPCTSTR)FilePath());
    // Key names must match those in Load, or a saved 0 would read back as 1.
    WriteInt(file, "burnproof", m_bBurnProof);
    WriteInt(file, "closedisk", m_bCloseDisk);
    WriteInt(file, "cacheimagefile", m_bCacheImageFile);
    WriteInt(file, "longname", m_bLongName);
    WriteInt(file, "skin", m_nSkin);
    controls::CommitSettings(file, FilePath());
}

CTessalySettings* TessalySettings()
{
    return g_pSettings;
}

CTessalySettingsScope::CTessalySettingsScope()
{
    g_pSettings = &m_settings;
}

CTessalySettingsScope::~CTessalySettingsScope()
{
    // A scope made later has replaced the pointer, so an earlier one ending must not clear it.
    if (g_pSettings == &m_settings)
        g_pSettings = nullptr;
}
