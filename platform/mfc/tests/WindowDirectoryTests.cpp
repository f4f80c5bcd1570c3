// The window directory: a socket left by a program that ended is cleaned up by the next
// question; a socket still being set up (under its temporary name) is left alone; peers that
// connect and send nothing never hold up the window or another peer's answer.
#include "testing/TempDir.h"
#include "testing/gui/GuiSupport.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// A runtime folder of the test's own while it lives, with the window directory's folder in it.
struct PrivateRuntime {
    PrivateRuntime()
        : saved(getenv("XDG_RUNTIME_DIR") ? getenv("XDG_RUNTIME_DIR") : "")
        , had(getenv("XDG_RUNTIME_DIR") != nullptr)
    {
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        dir = runtime.path().string() + "/cdsuite-windows-" + std::to_string(getuid());
        EXPECT_EQ(mkdir(dir.c_str(), 0700), 0);
    }
    ~PrivateRuntime()
    {
        if (had)
            setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    testing_support::TempDir runtime;
    std::string saved;
    bool had;
    std::string dir;
};

TEST(WindowDirectory, StaleSocketsGoAndSocketsBeingSetUpStay)
{
    PrivateRuntime runtime;
    const std::string& dir = runtime.dir;
    const std::string stale = dir + "/99998", starting = dir + "/99999.new";
    int a = boundSocket(stale), b = boundSocket(starting);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);

    EXPECT_EQ(::FindWindow(nullptr, "No window of that name"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(starting));

    close(a);
    close(b);
}

// A peer that listens but takes no connection (a stopped or hung program) and whose queue is
// full: asking it gives up instead of waiting for ever, and the stale-socket rule leaves it.
TEST(WindowDirectory, APeerThatTakesNoConnectionsHoldsUpNobody)
{
    PrivateRuntime runtime;
    const std::string& dir = runtime.dir;
    const std::string hung = dir + "/99997";
    int listening = boundSocket(hung);
    ASSERT_GE(listening, 0);
    ASSERT_EQ(listen(listening, 0), 0);
    // One connection waits in the queue of none: the queue is full.
    const int queued = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un a {};
    a.sun_family = AF_UNIX;
    memcpy(a.sun_path, hung.c_str(), hung.size() + 1);
    ASSERT_EQ(::connect(queued, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);

    // A watchdog ends the wait of a FindWindow that would never return.
    std::atomic<bool> done { false };
    std::thread watchdog([&] {
        for (int i = 0; i < 150 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done) {
            close(listening); // the waiting connect ends with the socket
            listening = -1;
        }
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(::FindWindow(nullptr, "No window of that name"), nullptr);
    const auto waited = std::chrono::steady_clock::now() - start;
    done = true;
    watchdog.join();
    EXPECT_LT(waited, std::chrono::seconds(10)) << "FindWindow waited for a peer that takes no connection";
    EXPECT_TRUE(std::filesystem::exists(hung));

    close(queued);
    if (listening >= 0)
        close(listening);
}

int connectTo(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a {};
    a.sun_family = AF_UNIX;
    memcpy(a.sun_path, path.c_str(), path.size() + 1);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Idle peers connect to this program's socket and send nothing; another peer's question is
// answered while they wait, and the window keeps handling its messages.
TEST(WindowDirectory, IdlePeersHoldUpNobody)
{
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "Directory test window",
        WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr));
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    const std::string socketPath = std::string(runtime && *runtime ? runtime : "/tmp") + "/cdsuite-windows-"
        + std::to_string(getuid()) + "/" + std::to_string(getpid());
    ASSERT_TRUE(std::filesystem::exists(socketPath));

    constexpr int kIdlePeers = 10; // each held the window for a second
    std::vector<int> idle;
    std::atomic<int> answer { 0 }; // 1 yes, 2 anything else
    std::thread peers([&] {
        for (int i = 0; i < kIdlePeers; ++i)
            idle.push_back(connectTo(socketPath));
        const int asking = connectTo(socketPath);
        timeval tv { 20, 0 };
        setsockopt(asking, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        const std::string request = "FIND\tDirectory test window\n";
        char reply[8] = {};
        const bool sent
            = send(asking, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size());
        answer
            = sent && recv(asking, reply, sizeof reply - 1, 0) >= 3 && strncmp(reply, "YES", 3) == 0 ? 1 : 2;
        close(asking);
    });
    const bool answered = gui_test::pumpUntil([&] { return answer != 0; }, 5000);
    EXPECT_TRUE(answered);
    // The peers that never asked are let go in their time.
    if (answered) {
        ASSERT_EQ(answer, 1);
        for (int fd : idle) {
            ASSERT_GE(fd, 0);
            char byte;
            EXPECT_TRUE(gui_test::pumpUntil([&] { return recv(fd, &byte, 1, MSG_DONTWAIT) == 0; }, 10000));
        }
    }
    peers.join();
    for (int fd : idle)
        close(fd);
    window.DestroyWindow();
}

} // namespace
