#include "labelapp/settings/IniFile.h"

#include "platform/win/Profile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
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

namespace
{
// The value's leading decimal number ("12x" is 12, "x" is 0), in 64 bits.
bool leadingNumber(const CIniFile& ini, LPCTSTR section, LPCTSTR key, long long* value)
{
    const CString text = ini.ReadString(section, key, CString());
    if (text.IsEmpty())
        return false;
    *value = std::strtoll(text, nullptr, 10);
    return true;
}
} // namespace

int CIniFile::ReadInt(LPCTSTR section, LPCTSTR key, int defaultValue) const
{
    long long value = 0;
    if (!leadingNumber(*this, section, key, &value))
        return defaultValue;
    // A number beyond an int reads as the nearest one, never as a wrapped one.
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

COLORREF CIniFile::ReadInt(LPCTSTR section, LPCTSTR key, COLORREF defaultValue) const
{
    // Colours are 32-bit patterns, written signed or unsigned.
    long long value = 0;
    if (!leadingNumber(*this, section, key, &value))
        return defaultValue;
    return COLORREF(uint32_t(value));
}
