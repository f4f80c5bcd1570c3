#pragma once
// The writer-control burners' settings files: integers in section "settings" of an INI file in
// the program folder, each 1 when missing, written back as "%d" at exit in one replace of the
// file. Each program lists its own keys in its own order.
#include "platform/mfc/afxstr.h"

#include <initializer_list>
#include <utility>

namespace controls
{

// The settings file `name` in the program folder, or `testPath` when a test set one.
CString BurnerSettingsPath(const char* name, const CString& testPath);

// Key `key` of section "settings" of `file`; 1 when the file or the key is missing.
int ReadBurnerSetting(const CString& file, const char* key);

// Writes the keys in the order given; a file that cannot be written is said in a box with its
// folder and the old file stays whole. False when nothing was saved.
bool SaveBurnerSettings(const CString& file, std::initializer_list<std::pair<const char*, int>> keys);

// Owns a program's settings object and makes it the one Current() returns while it lives (the
// application from its start-up to its exit, or a test). One at a time.
template <class T> class SettingsScope
{
public:
    SettingsScope() { s_current = &m_settings; }
    ~SettingsScope()
    {
        if (s_current == &m_settings)
            s_current = nullptr;
    }
    SettingsScope(const SettingsScope&) = delete;
    SettingsScope& operator=(const SettingsScope&) = delete;

    T& Settings() { return m_settings; }
    // The settings object of the scope that lives; null when none does.
    static T* Active() { return s_current; }

private:
    T m_settings;
    static inline T* s_current = nullptr;
};

} // namespace controls
