/*
 * Works out the names of output files by plain string work. Only ConfirmReplace looks at the disk,
 * and it changes nothing there.
 */
#include "videocd/dialogs/SaveNames.h"

#include "platform/win/windows.h"

#include <cctype>
#include <cstring>

std::string WithExtension(const std::string& path, const char* extension)
{
    const size_t n = std::strlen(extension);
    // A path shorter than the extension cannot end in it, and testing this first keeps path.size()
    // - n + i from wrapping below zero.
    bool has = path.size() >= n;
    for (size_t i = 0; has && i < n; ++i)
        has = std::tolower((unsigned char)path[path.size() - n + i])
            == std::tolower((unsigned char)extension[i]);
    return has ? path : path + extension;
}

std::string PartnerPath(const std::string& path, const char* tail)
{
    // The dot stays, so `tail` carries none. A path under three characters gives `tail` alone.
    return (path.size() >= 3 ? path.substr(0, path.size() - 3) : std::string()) + tail;
}

bool ConfirmReplace(
    HWND owner, const char* caption, const std::vector<std::string>& files, const std::string& asked)
{
    for (const std::string& file : files) {
        if (file == asked || GetFileAttributes(file.c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        const std::string text = file + " already exists.\nDo you want to replace it?";
        if (::MessageBox(owner, text.c_str(), caption, MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
    }
    return true;
}
