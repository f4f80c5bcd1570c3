#include "datadisc/TessalySettings.h"

#include "controls/ProgramFolder.h"

CTessalySettings* g_pSettings = nullptr;

namespace
{

constexpr const char* kSection = "settings";

void WriteInt(const CString& file, const char* key, int value)
{
    CString text;
    text.Format("%d", value);
    ::WritePrivateProfileString(kSection, key, text, file);
}

} // namespace

CString CTessalySettings::FilePath()
{
    return GetProgramDir() + "tessaly.ini";
}

void CTessalySettings::Load()
{
    const CString file = FilePath();
    m_bBurnProof = (int)::GetPrivateProfileInt(kSection, "burnproof", 1, file);
    m_bCloseDisk = (int)::GetPrivateProfileInt(kSection, "closedisk", 1, file);
    m_bCacheImageFile = (int)::GetPrivateProfileInt(kSection, "cacheimagefile", 1, file);
    m_bLongName = (int)::GetPrivateProfileInt(kSection, "longname", 1, file);
    m_nSkin = (int)::GetPrivateProfileInt(kSection, "skin", 1, file);
}

void CTessalySettings::Save()
{
    const CString file = FilePath();
    WriteInt(file, "burnproof", m_bBurnProof);
    WriteInt(file, "closedisk", m_bCloseDisk);
    WriteInt(file, "cacheimagefile", m_bCacheImageFile);
    WriteInt(file, "longname", m_bLongName);
    WriteInt(file, "skin", m_nSkin);
}
