// The window directory: a socket left by a program that ended is cleaned up by the next
// question; a socket still being set up (under its temporary name) is left alone.
#include "testing/TempDir.h"
#include "testing/gui/GuiSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

// A socket file with nobody listening on it, as a program leaves it between bind and listen or
// when it ends without cleaning up.
int boundSocket(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a {};
    a.sun_family = AF_UNIX;
    memcpy(a.sun_path, path.c_str(), path.size() + 1);
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

TEST(WindowDirectory, StaleSocketsGoAndSocketsBeingSetUpStay)
{
    testing_support::TempDir runtime;
    const char* old = getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    const std::string dir = runtime.path().string() + "/cdsuite-windows-" + std::to_string(getuid());
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    const std::string stale = dir + "/99998", starting = dir + "/99999.new";
    int a = boundSocket(stale), b = boundSocket(starting);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);

    EXPECT_EQ(::FindWindow(nullptr, "No window of that name"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(starting));

    close(a);
    close(b);
    if (old)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
