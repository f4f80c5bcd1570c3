/*
 * Splits a path once, at construction, and answers later calls from the parts or by asking the
 * system again. Size and time come from a search of its own in one constructor and from the
 * caller's find result in the other. Type, icon and display name are not stored, so each of those
 * calls queries the shell with the full path.
 */
#include "datadisc/ShellFileItem.h"

#include "datadisc/GroupedDigits.h"

#include "platform/mfc/ShellApi.h"
#include "platform/win/Files.h"
#include "platform/win/Sync.h"

namespace
{

// The longest parts a split path keeps, terminator included.
constexpr int kMaxDrive = 3, kMaxDir = 256, kMaxName = 256, kMaxExtension = 256;

COleDateTime FromFileTime(const FILETIME& time)
{
    const uint64_t ticks = uint64_t(time.dwHighDateTime) << 32 | time.dwLowDateTime;
    // FILETIME counts 100-nanosecond ticks from 1601. The division gives seconds and the
    // subtraction moves the start to 1970, so 116444736000000000 ticks become 0.
    return COleDateTime(time_t(int64_t(ticks / 10000000) - 11644473600LL));
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

} // namespace

CShellFileItem::CShellFileItem(const CString& path)
    : m_strPath(path)
{
    Split();
    WIN32_FIND_DATA found {};
    HANDLE find = ::FindFirstFile(path, &found);
    // When nothing is found, the size stays 0 and the time keeps its default.
    if (find != INVALID_HANDLE_VALUE) {
        m_nSize = uint64_t(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
        m_modified = FromFileTime(found.ftLastWriteTime);
        ::FindClose(find);
    }
}

CShellFileItem::CShellFileItem(const CString& folder, const WIN32_FIND_DATA& found)
    : m_strPath(folder + found.cFileName)
    , m_nSize(uint64_t(found.nFileSizeHigh) << 32 | found.nFileSizeLow)
    , m_modified(FromFileTime(found.ftLastWriteTime))
{
    Split();
}

// C:\docs\a.tar.gz gives C:, \docs\, a.tar and .gz. Only the last dot counts, so .profile has an
// empty name and readme an empty extension.
void CShellFileItem::Split()
{
    CString rest = m_strPath;
    if (rest.GetLength() >= 2 && rest[1] == ':') {
        m_strDrive = rest.Left(2);
        rest = rest.Mid(2);
    }
    // Without a separator this stays -1, which makes the folder empty and leaves the whole rest as
    // the name.
    int cut = -1;
    for (int i = 0; i < rest.GetLength(); ++i)
        if (IsSeparator(rest[i]))
            cut = i;
    m_strFolder = rest.Left(cut + 1);
    rest = rest.Mid(cut + 1);
    const int dot = rest.ReverseFind('.');
    m_strName = dot < 0 ? rest : rest.Left(dot);
    m_strExtension = dot < 0 ? CString() : rest.Mid(dot);
    // The limits shorten only the parts; m_strPath stays whole for the shell and file calls.
    m_strDrive = m_strDrive.Left(kMaxDrive - 1);
    m_strFolder = m_strFolder.Left(kMaxDir - 1);
    m_strName = m_strName.Left(kMaxName - 1);
    m_strExtension = m_strExtension.Left(kMaxExtension - 1);
}

CString CShellFileItem::GetFileName() const
{
    CString text;
    text.Format("%s%s", (LPCTSTR)m_strName, (LPCTSTR)m_strExtension);
    return text;
}

CString CShellFileItem::GetFolder() const
{
    CString text;
    text.Format("%s%s", (LPCTSTR)m_strDrive, (LPCTSTR)m_strFolder);
    return text;
}

CString CShellFileItem::GetTypeName() const
{
    SHFILEINFO info {};
    if (!::SHGetFileInfo(m_strPath, 0, &info, sizeof info, SHGFI_TYPENAME))
        return CString();
    return info.szTypeName;
}

BOOL CShellFileItem::Exists() const
{
    CString path = m_strPath;
    const bool root = path == "/" || (path.GetLength() == 3 && path[1] == ':' && IsSeparator(path[2]));
    if (!root && path.GetLength() > 1 && IsSeparator(path[path.GetLength() - 1]))
        path = path.Left(path.GetLength() - 1);
    return ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

int CShellFileItem::GetIconIndex() const
{
    SHFILEINFO info {};
    // Failure is -1 because 0 is a valid icon index.
    if (!::SHGetFileInfo(m_strPath, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON))
        return -1;
    return info.iIcon;
}

CString CShellFileItem::GetDisplayName() const
{
    SHFILEINFO info {};
    if (!::SHGetFileInfo(m_strPath, 0, &info, sizeof info, SHGFI_DISPLAYNAME))
        return CString();
    return info.szDisplayName;
}

CString CShellFileItem::GetModifiedText() const
{
    CString text;
    text.Format("%.2d/%.2d/%d %.2d:%.2d", m_modified.GetMonth(), m_modified.GetDay(), m_modified.GetYear(),
        m_modified.GetHour(), m_modified.GetMinute());
    return text;
}

CString CShellFileItem::GetSizeText() const
{
    return GroupedDigits(m_nSize);
}
