// The login and host names against the system's own calls.
#include "platform/win/Identity.h"

#include "platform/win/Error.h"

#include <gtest/gtest.h>

#include <climits>
#include <pwd.h>
#include <string>
#include <unistd.h>

TEST(Identity, GivesTheLoginAndHostNamesWithWindowsSizes)
{
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    char host[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);

    char buffer[UNLEN + 1];
    DWORD size = sizeof buffer;
    ASSERT_TRUE(GetUserName(buffer, &size));
    EXPECT_EQ(std::string(buffer), user->pw_name);
    EXPECT_EQ(size, std::string(user->pw_name).size() + 1); // with the terminator

    size = sizeof buffer;
    ASSERT_TRUE(GetComputerName(buffer, &size));
    EXPECT_EQ(std::string(buffer), host);
    EXPECT_EQ(size, std::string(host).size()); // without it

    // Too small a buffer: nothing written, the size needed given back.
    char tiny[1] = { 'x' };
    size = 1;
    EXPECT_FALSE(GetUserName(tiny, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, std::string(user->pw_name).size() + 1);
    EXPECT_EQ(tiny[0], 'x');
    size = 1;
    EXPECT_FALSE(GetComputerName(tiny, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(size, std::string(host).size() + 1);
}
