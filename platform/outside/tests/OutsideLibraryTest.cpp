/*
 * Loads a small test library from the program's folder, calls one of its exports and frees it,
 * then checks which names are refused. The second test covers the NT questions when mjpgTools is
 * absent.
 */
#include "platform/outside/MjpgTools.h"
#include "platform/outside/OutsideLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(OutsideLibrary, LoadsByFullPathFromTheProgramFolder)
{
    std::string path = OutsideLibraryPath("OutsideTestModule");
    EXPECT_EQ(path, OutsideProgramFolder() + "libOutsideTestModule.so");
    // The folder is compared with that of the running executable, so the current directory has no
    // say in it.
    EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::canonical("/proc/self/exe").parent_path());

    HMODULE library = LoadOutsideLibrary("OutsideTestModule");
    ASSERT_TRUE(library);
    auto answer = reinterpret_cast<int (*)()>(GetOutsideProcAddress(library, "OutsideTestAnswer"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer(), 42);
    // An unknown export must give null, not a pointer that crashes when called.
    EXPECT_FALSE(GetOutsideProcAddress(library, "NoSuchExport"));
    EXPECT_TRUE(FreeOutsideLibrary(library));

    // No search: a library only on the system's path (libm), a name with a folder in it.
    EXPECT_FALSE(LoadOutsideLibrary("m"));
    EXPECT_FALSE(LoadOutsideLibrary("../outside/OutsideTestModule"));
    EXPECT_FALSE(LoadOutsideLibrary("NoSuchLibrary"));
    EXPECT_FALSE(LoadOutsideLibrary(""));
}

TEST(OutsideLibrary, WithoutMjpgToolsTheProgramsOwnTestAnswersNt)
{
    ASSERT_FALSE(std::filesystem::exists(OutsideLibraryPath("mjpgTools")));
    EXPECT_TRUE(IsWindowsNT());
    EXPECT_TRUE(IsPlatformNT());
}
