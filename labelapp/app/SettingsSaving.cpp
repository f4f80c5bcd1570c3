/*
 * Wraps theSettings.Save and turns a failure into a message with the INI path and errno.
 */
#include "labelapp/app/SettingsSaving.h"

#include "controls/SettingsSave.h"
#include "labelapp/settings/AppSettings.h"
#include "platform/win/MessageBox.h"

#include <cerrno>

bool SaveSettingsOrSay()
{
    if (theSettings.Save())
        return true;
    controls::ReportSettingsNotSaved(theSettings.GetIniPath(), errno, MB_OK);
    return false;
}
