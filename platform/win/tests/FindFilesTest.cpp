// Folder listings by pattern.
#include "platform/win/windows.h"
#include "testing/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using testing_support::TempDir;

// Gathers the names a pattern yields and sorts them by byte value, so expected lists do not depend
// on the folder's own order. If given, `error` gets the last error of the failed first call or of
// the call that ended the listing.
std::vector<std::string> findAll(const std::string& pattern, DWORD* error = nullptr)
{
    std::vector<std::string> names;
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(pattern.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) {
        if (error)
            *error = GetLastError();
        return names;
    }
    // FindFirstFile has already filled `fd` with the first match, so that name is taken before
    // asking for the next.
    do
        names.push_back(fd.cFileName);
    while (FindNextFile(h, &fd));
    // Read before FindClose and the sort, since later calls may replace the thread's last error.
    if (error)
        *error = GetLastError();
    EXPECT_TRUE(FindClose(h));
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FindFiles, PatternsMatchNamesAnyCaseWithDotEntries)
{
    TempDir dir;
    dir.write("Cover.JPG", "12345");
    dir.write("back.jpg", "");
    dir.write("notes", "");
    dir.write(".hidden.jpg", "");
    std::filesystem::create_directory(dir.path() / "sub");
    const std::string d = dir.path().string();
    struct Case {
        std::string pattern;
        std::vector<std::string> names;
    };
    // Expected names stand in findAll's byte order: '.' (0x2E), then 'C' (0x43), then 'b' (0x62).
    // "*.*" has to list "notes" and "sub" too, although neither has a dot.
    const Case cases[] = {
        { d + "/*.jpg", { ".hidden.jpg", "Cover.JPG", "back.jpg" } },
        { d + "/*.*", { ".", "..", ".hidden.jpg", "Cover.JPG", "back.jpg", "notes", "sub" } },
        { d + "/?otes", { "notes" } },
        { d + "\\c*", { "Cover.JPG" } }, // a Windows separator
        { d + "/sub", { "sub" } },
    };
    for (const Case& c : cases) {
        DWORD error = 0;
        EXPECT_EQ(findAll(c.pattern, &error), c.names) << c.pattern;
        EXPECT_EQ(error, (DWORD)ERROR_NO_MORE_FILES) << c.pattern;
    }

    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile((d + "/cover.jpg").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(fd.nFileSizeLow, 5u);
    EXPECT_EQ(fd.dwFileAttributes, (DWORD)FILE_ATTRIBUTE_NORMAL);
    EXPECT_GT(fd.ftLastWriteTime.dwHighDateTime, 0x01D00000u); // after 2014
    FindClose(h);
    // Of the entries made above only "sub" begins with an s, so the first match must be the
    // folder.
    h = FindFirstFile((d + "/s*").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
    h = FindFirstFile((d + "/.h*").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN);
    FindClose(h);
}

TEST(FindFiles, NothingFoundAndMissingFolderAreErrors)
{
    TempDir dir;
    DWORD error = 0;
    // The folder exists here but holds no match. Below, the folder itself is missing, which has to
    // give a different error.
    EXPECT_TRUE(findAll(dir.path().string() + "/*.png", &error).empty());
    EXPECT_EQ(error, (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(findAll(dir.path().string() + "/missing/*", &error).empty());
    EXPECT_EQ(error, (DWORD)ERROR_PATH_NOT_FOUND);
    WIN32_FIND_DATA fd;
    EXPECT_FALSE(FindNextFile(INVALID_HANDLE_VALUE, &fd));
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

} // namespace
