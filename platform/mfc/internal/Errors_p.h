#pragma once
// Inside the window layer: error numbers of the C library as the platform's error codes.
#include "platform/win/wintypes.h"

namespace mfc_internal
{

// ERROR_FILE_NOT_FOUND for ENOENT, and so on (CFileException's m_lOsError).
LONG windowsErrorFromErrno(int err);

} // namespace mfc_internal
