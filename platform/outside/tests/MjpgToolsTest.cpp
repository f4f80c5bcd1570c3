/*
 * Checks that both NT questions are answered with yes when no mjpgTools module file exists.
 */
#include "platform/outside/MjpgTools.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(MjpgTools, WithoutTheLibraryTheProgramsOwnTestAnswersNt)
{
    ASSERT_FALSE(std::filesystem::exists(platform::resolveModulePath("mjpgTools")));
    EXPECT_TRUE(IsWindowsNT());
    EXPECT_TRUE(IsPlatformNT());
}
