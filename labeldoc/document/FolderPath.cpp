/*
 * Creates a folder path one component at a time and names the per-page folder for exported
 * layouts.
 */
#include "labeldoc/document/FolderPath.h"

#include "platform/win/Files.h"

#include <string>

int CreateDirectoryPath(const CString& path)
{
    std::string p = platform::LocalPath(std::string((LPCTSTR)path, size_t(path.GetLength())));
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (p.empty())
        return -1;
    bool created = false;
    // The search starts at 1 so that a leading '/' does not give an empty part; for "a/b" the
    // passes test "a", then "a/b".
    for (size_t end = p.find('/', 1);; end = p.find('/', end + 1)) {
        const std::string part = p.substr(0, end);
        const DWORD attributes = GetFileAttributes(part.c_str());
        // Reset on each pass, so the result tells only about the last folder.
        created = false;
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            if (!CreateDirectory(part.c_str(), nullptr))
                return -1;
            created = true;
        } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return -1;
        }
        if (end == std::string::npos)
            break;
    }
    return created ? 0 : -1;
}

CString UserLayoutFolder(int page)
{
    static const char* const names[4] = { "disk", "front", "inside", "back" };
    // The mask keeps the index inside the table: 5 gives 1, "front".
    return CString(platform::ConfigFolder() + "layouts/" + names[page & 3] + "/");
}
