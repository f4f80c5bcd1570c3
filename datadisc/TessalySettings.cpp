#include "datadisc/TessalySettings.h"

#include "controls/BurnerSettings.h"

namespace
{

// The file tests put in place of the program folder's (empty: none).
CString s_testPath;

} // namespace

CString CTessalySettings::FilePath()
{
    return controls::BurnerSettingsPath("tessaly.ini", s_testPath);
}

void CTessalySettings::SetFilePathForTests(const CString& path)
{
    s_testPath = path;
}

void CTessalySettings::Load()
{
    const CString file = FilePath();
    m_bBurnProof = controls::ReadBurnerSetting(file, "burnproof");
    m_bCloseDisk = controls::ReadBurnerSetting(file, "closedisk");
    m_bCacheImageFile = controls::ReadBurnerSetting(file, "cacheimagefile");
    m_bLongName = controls::ReadBurnerSetting(file, "longname");
    m_nSkin = controls::ReadBurnerSetting(file, "skin");
}

void CTessalySettings::Save()
{
    controls::SaveBurnerSettings(FilePath(),
        { { "burnproof", m_bBurnProof }, { "closedisk", m_bCloseDisk },
            { "cacheimagefile", m_bCacheImageFile }, { "longname", m_bLongName }, { "skin", m_nSkin } });
}

CTessalySettings* TessalySettings()
{
    return CTessalySettingsScope::Active();
}
