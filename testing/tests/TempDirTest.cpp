/*
 * Checks that a temporary folder keeps file contents exactly and disappears with its object, and
 * that source paths lead to existing files.
 */
#include "testing/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

using testing_support::TempDir;

TEST(TempDir, WritesReadsAndCleansUp)
{
    std::filesystem::path where;
    {
        TempDir dir;
        where = dir.path();
        // The explicit length keeps the byte after the zero.
        std::string p = dir.write("sub/a.bin", std::string("a\0b", 3));
        EXPECT_EQ(TempDir::read(p), std::string("a\0b", 3));
        EXPECT_TRUE(std::filesystem::exists(where));
    }
    EXPECT_FALSE(std::filesystem::exists(where));
}

TEST(TempDir, SourcePathFindsTheTree)
{
    EXPECT_TRUE(std::filesystem::exists(testing_support::sourcePath("CMakeLists.txt")));
}
