/*
 * Locates, reads and writes a burner's integer settings; the reader and the writer are given the
 * file's path, which BurnerSettingsPath builds.
 */
#include "controls/BurnerSettings.h"

#include "controls/ProgramFolder.h"
#include "controls/SettingsSave.h"
#include "platform/win/Profile.h"
#include "platform/win/wintypes.h"

#include <string>

namespace
{

constexpr const char* kSection = "settings";

} // namespace

CString controls::BurnerSettingsPath(const char* name, const CString& testPath)
{
    return testPath.IsEmpty() ? GetProgramDir() + name : testPath;
}

int controls::ReadBurnerSetting(const CString& file, const char* key)
{
    return (int)::GetPrivateProfileInt(kSection, key, 1, file);
}

bool controls::SaveBurnerSettings(
    const CString& file, std::initializer_list<std::pair<const char*, int>> keys)
{
    // The batch gathers the keys in list order and CommitSettings then saves them together.
    platform::ProfileBatch batch((LPCTSTR)file);
    for (const auto& [key, value] : keys)
        batch.write(kSection, key, std::to_string(value));
    return CommitSettings(batch, file);
}
