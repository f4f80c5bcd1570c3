#include "audiocd/CantrelSettings.h"

#include "controls/ProgramFolder.h"

CCantrelSettings* g_pSettings = nullptr;

namespace
{

const char kSection[] = "settings";
CString s_testPath;

void writeInt(const char* key, int value, const CString& file)
{
    CString text;
    text.Format("%d", value);
    WritePrivateProfileString(kSection, key, text, file);
}

} // namespace

CString CCantrelSettings::FilePath()
{
    return s_testPath.IsEmpty() ? GetProgramDir() + "cantrel.ini" : s_testPath;
}

void CCantrelSettings::SetFilePathForTests(const CString& path)
{
    s_testPath = path;
}

void CCantrelSettings::Load()
{
    const CString file = FilePath();
    m_bBurnProof = (int)GetPrivateProfileInt(kSection, "burnproof", 1, file);
    m_bCacheImageFile = (int)GetPrivateProfileInt(kSection, "cacheimagefile", 1, file);
    m_nSkin = (int)GetPrivateProfileInt(kSection, "skin", 1, file);
}

void CCantrelSettings::Save()
{
    const CString file = FilePath();
    writeInt("burnproof", m_bBurnProof, file);
    writeInt("cacheimagefile", m_bCacheImageFile, file);
    writeInt("skin", m_nSkin, file);
}
