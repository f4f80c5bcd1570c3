#pragma once
// Texts read from files and servers that may come from Windows programs: UTF-8 stays as it
// is, anything else is taken as Latin-1 (ID3v1 tags, playlists and CDDB level 5 replies).
#include "platform/mfc/afxstr.h"

CString DisplayText(const CString& bytes);
