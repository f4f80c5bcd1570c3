#pragma once
// The shell's file information: the system image lists of file and folder icons, filled
// from the desktop's icon theme by file type (the file need not exist).
#include "platform/mfc/WinUser.h"
#include "platform/win/DropFiles.h"
#include "platform/win/Files.h"

struct SHFILEINFO {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    char szDisplayName[MAX_PATH];
    char szTypeName[80];
};

#define SHGFI_LARGEICON 0x000000000
#define SHGFI_SMALLICON 0x000000001
#define SHGFI_OPENICON 0x000000002
#define SHGFI_SHELLICONSIZE 0x000000004
#define SHGFI_PIDL 0x000000008
#define SHGFI_USEFILEATTRIBUTES 0x000000010
#define SHGFI_ICON 0x000000100
#define SHGFI_DISPLAYNAME 0x000000200
#define SHGFI_TYPENAME 0x000000400
#define SHGFI_ATTRIBUTES 0x000000800
#define SHGFI_SYSICONINDEX 0x000004000

// With SHGFI_SYSICONINDEX: the system image list (small 16 x 16 or large 32 x 32) with
// the path's icon at info->iIcon. With SHGFI_USEFILEATTRIBUTES the type comes from the
// name and `attributes` alone (FILE_ATTRIBUTE_DIRECTORY: a folder); otherwise the path
// must exist; a drive root (C:\) is the file system's root. With SHGFI_PIDL `path` is an
// absolute item list (shell/ShellNamespace.h). SHGFI_ICON hands over a new icon (the caller
// destroys it), SHGFI_DISPLAYNAME the file's name, SHGFI_TYPENAME the type's description.
// 0 on failure. GUI thread only. The system image lists belong to the shell: callers never
// destroy them.
DWORD_PTR SHGetFileInfo(LPCSTR path, DWORD attributes, SHFILEINFO* info, UINT infoSize, UINT flags);
