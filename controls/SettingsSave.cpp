#include "controls/SettingsSave.h"

#include "platform/win/Files.h"

bool controls::CommitSettings(platform::ProfileBatch& batch, const CString& file)
{
    if (batch.commit())
        return true;
    // Where the file would have gone: beside the program, or the configuration folder.
    const std::string where = platform::SettingsFilePath((LPCTSTR)file);
    const size_t slash = where.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string("./") : where.substr(0, slash + 1);
    CString text;
    text.Format("The settings cannot be saved: the folder %s cannot be written.", folder.c_str());
    AfxMessageBox(text, MB_ICONINFORMATION);
    return false;
}
