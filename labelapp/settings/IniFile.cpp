#include "labelapp/settings/IniFile.h"

#include "platform/win/Profile.h"

#include <cstdlib>
#include <vector>

BOOL CIniFile::WriteString(LPCTSTR section, LPCTSTR key, LPCTSTR value) const
{
    return WritePrivateProfileString(section, key, value, m_strPath);
}

BOOL CIniFile::WriteInt(LPCTSTR section, LPCTSTR key, int value) const
{
    CString text;
    text.Format("%d", value);
    return WriteString(section, key, text);
}

BOOL CIniFile::WriteInt(LPCTSTR section, LPCTSTR key, COLORREF value) const
{
    return WriteInt(section, key, (int)value);
}

CString CIniFile::ReadString(LPCTSTR section, LPCTSTR key, const CString& defaultValue) const
{
    // A stored value never holds a line break, so "\n" marks a missing key. The buffer grows
    // until the value fits: no length limit on the paths stored here.
    std::vector<char> buffer(1024);
    for (;;) {
        DWORD n = GetPrivateProfileString(section, key, "\n", buffer.data(), (DWORD)buffer.size(), m_strPath);
        if (n + 1 < buffer.size()) {
            std::string value(buffer.data(), n);
            if (value == "\n")
                return defaultValue;
            return CString(value);
        }
        buffer.resize(buffer.size() * 2);
    }
}

int CIniFile::ReadInt(LPCTSTR section, LPCTSTR key, int defaultValue) const
{
    CString text = ReadString(section, key, CString());
    if (text.IsEmpty())
        return defaultValue;
    return std::atoi(text);
}

COLORREF CIniFile::ReadInt(LPCTSTR section, LPCTSTR key, COLORREF defaultValue) const
{
    return (COLORREF)ReadInt(section, key, (int)defaultValue);
}
