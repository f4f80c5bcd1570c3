#pragma once
// Settings written back that could not be: the user is told which file (where it really lives:
// beside the program, or in the configuration folder it moved to) and the system's reason,
// once per file and run, instead of the changed settings being lost without a word.
#include "platform/mfc/afxstr.h"
#include "platform/win/Profile.h"
#include "platform/win/wintypes.h"

#include <string>

namespace controls
{

// "The settings cannot be saved to <file>: <the system's reason>."
std::string SettingsNotSavedText(const CString& file, int err);

// Shows that text for the settings file `file` and errno `err` in a box of `type` captioned
// `caption` (null: the program's title), unless this run said it for that file already.
void ReportSettingsNotSaved(const CString& file, int err, UINT type, LPCTSTR caption = nullptr);

// Commits `batch`, the changes to the settings file `file`; on failure the writer-control
// burners' box (information icon, the program's title) says so. False when they were not saved.
bool CommitSettings(platform::ProfileBatch& batch, const CString& file);

} // namespace controls
