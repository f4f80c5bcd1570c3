/*
 * Splits, joins and compares paths as plain text, without looking at the layout or the disk. A
 * leading backslash decides whether a path follows the disc rules or the local '/' rules. The root
 * needs care throughout: it is written "\", but stripping components off a disc path ends at the
 * empty text.
 */
#include "datadisc/DiscPaths.h"

#include "writer/layout/DiscPath.h"

void AppendPathSeparator(CString& path)
{
    if (path != "\\")
        path += "\\";
}

CString JoinDiscPath(const CString& folder, const CString& name)
{
    CString path = folder;
    AppendPathSeparator(path);
    return path + name;
}

CString GetFileNamePart(const CString& path)
{
    if (IsDiscPath(path))
        return path.Mid(path.ReverseFind('\\') + 1);
    CString local = path;
    // Trailing slashes are dropped so that "/home/x/" gives "x". The loop stops at one character,
    // so "/" alone gives an empty name.
    while (local.GetLength() > 1 && local[local.GetLength() - 1] == '/')
        local = local.Left(local.GetLength() - 1);
    return local.Mid(local.ReverseFind('/') + 1);
}

BOOL StripLastComponent(CString& path)
{
    const int cut = path.ReverseFind('\\');
    if (cut < 0)
        return FALSE;
    path = path.Left(cut);
    return TRUE;
}

// Climbs from the target to the root and refuses if it meets the source on the way. Target "\A\B"
// with source "\A" is refused after one step, while "\AB" is accepted because whole components are
// compared. The target is a copy, so the caller's path is not shortened.
BOOL CanCopyInto(CString target, const CString& source)
{
    if (target == source)
        return FALSE;
    while (StripLastComponent(target)) {
        if (target == source)
            return FALSE;
    }
    return TRUE;
}

CString AddTarget(const CString& discFolder, const CString& source)
{
    // The root becomes empty text so that the backslash added below is not doubled: "/home/a.txt"
    // added at the root becomes "\a.txt".
    const CString folder = discFolder == "\\" ? CString() : discFolder;
    if (IsDiscPath(source))
        return folder + "\\" + GetFileNamePart(source);
    // A local name becomes a disc name as it does inside an added folder: a backslash in it
    // stays part of the name, bytes that are not UTF-8 become "_".
    const CString local = GetFileNamePart(source);
    return folder + "\\"
        + CString(writer::sanitizedName(std::string_view(local, size_t(local.GetLength()))).c_str());
}

CString LocalFolderPattern(const CString& folder)
{
    CString pattern = folder;
    if (pattern.IsEmpty() || pattern[pattern.GetLength() - 1] != '/')
        pattern += "/";
    return pattern + "*.*";
}
