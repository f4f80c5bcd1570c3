#pragma once
// Disc paths of the layout ("\" the root, "\A\B" below it) and the local paths of the computer
// ('/' separated, never beginning with a backslash), and the path rules of the main dialog.
#include "platform/mfc/afxstr.h"
#include "platform/win/wintypes.h"

// Appends "\" unless the text is exactly "\" (the root).
void AppendPathSeparator(CString& path);
// `folder` joined with `name` by the rule above.
CString JoinDiscPath(const CString& folder, const CString& name);
// The last component of a path: after the last backslash of a disc path, after the last '/'
// of a local one (trailing '/' left out); the whole text when it has no separator.
CString GetFileNamePart(const CString& path);
// Cuts `path` before its last backslash; FALSE (unchanged) when it has none.
BOOL StripLastComponent(CString& path);
// Whether the layout folder `source` may be copied into the folder `target` (the root as the
// empty text): not into itself nor into one of its own subfolders.
BOOL CanCopyInto(CString target, const CString& source);
// The disc path an added `source` gets in the current folder `discFolder`; a local name is
// cleaned up as names inside added folders are.
CString AddTarget(const CString& discFolder, const CString& source);
// A path of this layout (begins with a backslash), as opposed to a local path.
inline bool IsDiscPath(const CString& path)
{
    return !path.IsEmpty() && path[0] == '\\';
}
// The local folder pattern for the writer's tree add: the folder followed by "/*.*".
CString LocalFolderPattern(const CString& folder);
