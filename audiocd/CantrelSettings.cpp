#include "audiocd/CantrelSettings.h"

namespace
{

// The file tests put in place of the program folder's (empty: none).
CString s_testPath;

} // namespace

CString CCantrelSettings::FilePath()
{
    return controls::BurnerSettingsPath("cantrel.ini", s_testPath);
}

void CCantrelSettings::SetFilePathForTests(const CString& path)
{
    s_testPath = path;
}

void CCantrelSettings::Load()
{
    const CString file = FilePath();
    m_bBurnProof = controls::ReadBurnerSetting(file, "burnproof");
    m_bCacheImageFile = controls::ReadBurnerSetting(file, "cacheimagefile");
    m_nSkin = controls::ReadBurnerSetting(file, "skin");
}

void CCantrelSettings::Save()
{
    controls::SaveBurnerSettings(FilePath(),
        { { "burnproof", m_bBurnProof }, { "cacheimagefile", m_bCacheImageFile }, { "skin", m_nSkin } });
}

CCantrelSettings* CantrelSettings()
{
    return CCantrelSettingsScope::Active();
}
