#pragma once
// A private-profile (INI) file read and written key by key; nothing is cached.
#include "platform/mfc/afxstr.h"
#include "platform/win/wintypes.h"

class CIniFile
{
public:
    CIniFile() = default;
    explicit CIniFile(const CString& path)
        : m_strPath(path)
    {
    }
    virtual ~CIniFile() = default;

    BOOL WriteString(LPCTSTR section, LPCTSTR key, LPCTSTR value) const;
    BOOL WriteInt(LPCTSTR section, LPCTSTR key, int value) const;
    BOOL WriteInt(LPCTSTR section, LPCTSTR key, COLORREF value) const;
    // The whole value, however long; the default when the key is missing.
    CString ReadString(LPCTSTR section, LPCTSTR key, const CString& defaultValue) const;
    // Leading decimal digits of the value ("12x" is 12, "x" is 0; beyond an int, the nearest
    // int); the default when the value is missing or empty.
    int ReadInt(LPCTSTR section, LPCTSTR key, int defaultValue) const;
    // The same as a 32-bit colour, written signed or unsigned.
    COLORREF ReadInt(LPCTSTR section, LPCTSTR key, COLORREF defaultValue) const;

    CString m_strPath;
};
