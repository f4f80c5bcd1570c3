#pragma once
// A file of the computer as the shell shows it: its path split into drive, folder, name and
// extension, its type, icon and display name, its time and size as texts.
#include "platform/mfc/OleDateTime.h"
#include "platform/mfc/afxstr.h"
#include "platform/win/FindFiles.h"
#include "platform/win/wintypes.h"

#include <cstdint>

class CShellFileItem
{
public:
    // The file at `path`; its size and time are read when it exists.
    explicit CShellFileItem(const CString& path);
    // A file found in `folder` (with its trailing separator): path, size and time from the find.
    CShellFileItem(const CString& folder, const WIN32_FIND_DATA& found);

    CString GetFileName() const; // name and extension
    CString GetFolder() const; // drive and folder
    const CString& GetName() const { return m_strName; }
    const CString& GetExtension() const { return m_strExtension; }
    const CString& GetPath() const { return m_strPath; }
    CString GetTypeName() const;
    // A trailing separator is left out unless the path is a root ("C:\", "/").
    BOOL Exists() const;
    int GetIconIndex() const; // in the small system image list
    CString GetDisplayName() const;
    CString GetModifiedText() const; // "%.2d/%.2d/%d %.2d:%.2d": month, day, year, hour, minute
    CString GetSizeText() const; // decimal, grouped by three with ","

private:
    void Split();

    CString m_strPath;
    CString m_strDrive;
    CString m_strFolder;
    CString m_strName;
    CString m_strExtension;
    uint64_t m_nSize = 0;
    COleDateTime m_modified;
};
