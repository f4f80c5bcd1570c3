#pragma once
// The writer-control burners' settings written back at exit. When the file cannot be written
// (the program's folder and the configuration folder it moves to both read-only), the user is
// told so with the folder, instead of the changed settings being lost without a word.
#include "platform/mfc/afx.h"
#include "platform/win/Profile.h"

namespace controls
{

// Commits `batch`, the changes to the settings file `file`; on failure a box says that the
// settings cannot be saved and in which folder. False when they were not saved.
bool CommitSettings(platform::ProfileBatch& batch, const CString& file);

} // namespace controls
