#pragma once
// Inside the class library: error numbers of the C library as the platform's error codes, and
// how exceptions report themselves.
#include "platform/win/wintypes.h"

namespace mfc_internal
{

// ERROR_FILE_NOT_FOUND for ENOENT, and so on (CFileException's m_lOsError).
LONG windowsErrorFromErrno(int err);

// The message box of CException::ReportError: the application's (AfxMessageBox) once the
// window layer set up its GUI thread, a plain box before.
typedef int (*ErrorBox)(LPCTSTR text, UINT type);
void setErrorBox(ErrorBox box);

} // namespace mfc_internal
