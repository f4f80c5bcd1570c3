/*
 * Commits settings and turns a failure into one message box per resolved file path, remembered for
 * the whole run.
 */
#include "controls/SettingsSave.h"

#include "platform/mfc/app/WinApp.h"
#include "platform/win/Files.h"
#include "platform/win/MessageBox.h"

#include <cerrno>
#include <cstring>
#include <set>

std::string controls::SettingsNotSavedText(const CString& file, int err)
{
    const std::string where = platform::SettingsFilePath((LPCTSTR)file);
    // An errno of 0 would read as success, so it is reported as a general I/O error.
    return "The settings cannot be saved to " + where + ": " + std::strerror(err ? err : EIO) + ".";
}

void controls::ReportSettingsNotSaved(const CString& file, int err, UINT type, LPCTSTR caption)
{
    // Every save of the run fails alike (start-up and exit, two stores of one file): one box.
    static std::set<std::string> told;
    // The path is noted before the box appears, so a later failure with another reason stays
    // silent too.
    if (!told.insert(platform::SettingsFilePath((LPCTSTR)file)).second)
        return;
    const std::string text = SettingsNotSavedText(file, err);
    if (caption)
        ::MessageBox(nullptr, text.c_str(), caption, type);
    else
        AfxMessageBox(text.c_str(), type);
}

bool controls::CommitSettings(platform::ProfileBatch& batch, const CString& file)
{
    if (batch.commit())
        return true;
    // errno is read straight after the commit, before another call can overwrite it.
    ReportSettingsNotSaved(file, errno, MB_ICONINFORMATION);
    return false;
}
