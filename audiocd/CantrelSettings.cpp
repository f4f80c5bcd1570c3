/*
 * Keeps three settings in memory and moves them to and from an ini file. A scope object owns them
 * and publishes their address, which CantrelSettings() returns; outside the scope's life that is
 * null, and callers must test for it.
 */
#include "audiocd/CantrelSettings.h"

#include "controls/ProgramFolder.h"
#include "controls/SettingsSave.h"
#include "platform/win/Profile.h"

#include <string>

namespace
{

CCantrelSettings* g_pSettings = nullptr;

const char kSection[] = "settings";
CString s_testPath;

void writeInt(platform::ProfileBatch& file, const char* key, int value)
{
    file.write(kSection, key, std::to_string(value));
}

} // namespace

CString CCantrelSettings::FilePath()
{
    // The ini file lies in the program's folder unless a test has set another path.
    return s_testPath.IsEmpty() ? GetProgramDir() + "cantrel.ini" : s_testPath;
}

void CCantrelSettings::SetFilePathForTests(const CString& path)
{
    s_testPath = path;
}

void CCantrelSettings::Load()
{
    const CString file = FilePath();
    // A missing file or key gives 1, so a first start has both options on and skin 1.
    m_bBurnProof = (int)GetPrivateProfileInt(kSection, "burnproof", 1, file);
    m_bCacheImageFile = (int)GetPrivateProfileInt(kSection, "cacheimagefile", 1, file);
    m_nSkin = (int)GetPrivateProfileInt(kSection, "skin", 1, file);
}

void CCantrelSettings::Save()
{
    // One replace of the file: a failed save leaves the old settings, never a mixture.
    platform::ProfileBatch file((LPCTSTR)FilePath());
    writeInt(file, "burnproof", m_bBurnProof);
    writeInt(file, "cacheimagefile", m_bCacheImageFile);
    writeInt(file, "skin", m_nSkin);
    controls::CommitSettings(file, FilePath());
}

CCantrelSettings* CantrelSettings()
{
    return g_pSettings;
}

CCantrelSettingsScope::CCantrelSettingsScope()
{
    g_pSettings = &m_settings;
}

CCantrelSettingsScope::~CCantrelSettingsScope()
{
    // Clears only its own address, so a scope made later keeps its settings published.
    if (g_pSettings == &m_settings)
        g_pSettings = nullptr;
}
