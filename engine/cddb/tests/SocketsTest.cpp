// The socket layer under the client: time-outs and a peer that has gone.
#include "platform/win/Sockets.h"

#include "engine/cddb/Cddb.h"
#include "testing/LoopbackServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using testing_support::Connection;
using testing_support::LoopbackServer;

namespace
{

IPV4ADDR loopback()
{
    IPV4ADDR a = 0;
    // EXPECT is used because a fatal ASSERT needs a function returning void.
    EXPECT_EQ(ResolveHostIPv4("127.0.0.1", 1000, &a), 0);
    return a;
}

TEST(Sockets, SendingToAClosedPeerFailsWithoutASignal)
{
    // SIGPIPE's default action would end the test binary.
    auto previous = std::signal(SIGPIPE, SIG_DFL);
    LoopbackServer server([](Connection&) {}); // closes every connection at once
    SOCKET s = CreateStreamSocket();
    ASSERT_NE(s, INVALID_SOCKET);
    ASSERT_EQ(ConnectSocket(s, loopback(), server.port(), 2000), 0);
    // Wait for the peer's close, then write until the reset comes back.
    ASSERT_EQ(WaitSocket(s, false, 2000), 1);
    char byte;
    EXPECT_EQ(RecvSocket(s, &byte, 1), 0);
    int result = 0;
    // The first write after the peer's close can still succeed locally; only the peer's reset
    // makes a later one fail. The short waits give it time to arrive, about one second in total at
    // most.
    for (int i = 0; i < 50 && result != SOCKET_ERROR; ++i) {
        result = SendSocket(s, "quit\n", 5);
        if (result != SOCKET_ERROR)
            WaitSocket(s, false, 20);
    }
    EXPECT_EQ(result, SOCKET_ERROR);
    // This check has to come before cddbSocketErrorText, which resets the stored error to 0.
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    EXPECT_STREQ(cddbSocketErrorText(), "Connection reset by peer.");
    EXPECT_EQ(WSAGetLastError(), 0); // reading the text cleared it
    EXPECT_EQ(CloseSocket(s), 0);
    std::signal(SIGPIPE, previous);
}

TEST(Sockets, ConnectTimesOutWhenNobodyAccepts)
{
    // A listener with a full backlog lets the handshake of a further connection hang.
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    // Port 0 lets the system choose a free port, which getsockname reads back below.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size), 0);
    WORD port = ntohs(a.sin_port);

    std::vector<SOCKET> sockets;
    int result = 0;
    auto start = std::chrono::steady_clock::now();
    double seconds = 0;
    // Nobody calls accept, so the first connections may succeed and fill the queue until one
    // hangs. Their sockets stay open to keep it full, and the clock restarts each time so that
    // seconds covers only the last attempt.
    for (int i = 0; i < 4 && result == 0; ++i) {
        SOCKET s = CreateStreamSocket();
        sockets.push_back(s);
        start = std::chrono::steady_clock::now();
        result = ConnectSocket(s, loopback(), port, 200);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    EXPECT_EQ(result, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    EXPECT_STREQ(cddbSocketErrorText(), "Connection timed out.");
    // The timeout is 200 ms; the bounds leave room for timer rounding below and a busy machine
    // above.
    EXPECT_GE(seconds, 0.15);
    EXPECT_LT(seconds, 1.5);
    for (SOCKET s : sockets)
        CloseSocket(s);
    ::close(listener);
}

TEST(Sockets, ReceiveWaitEndsAtItsTimeout)
{
    LoopbackServer server([](Connection& c) { c.stall(); });
    SOCKET s = CreateStreamSocket();
    ASSERT_EQ(ConnectSocket(s, loopback(), server.port(), 2000), 0);
    char buffer[8];
    // The socket does not block: with nothing received yet the call fails at once instead of
    // waiting.
    EXPECT_EQ(RecvSocket(s, buffer, sizeof buffer), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    auto start = std::chrono::steady_clock::now();
    // A timeout is reported as 0, not as an error. Waiting for writability with true succeeds
    // below, since nothing fills the send buffer.
    EXPECT_EQ(WaitSocket(s, false, 150), 0);
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.12);
    EXPECT_EQ(WaitSocket(s, true, 150), 1);
    CloseSocket(s);

    IPV4ADDR address = 0;
    EXPECT_EQ(ResolveHostIPv4("", 100, &address), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
    char text[16];
    FormatIPv4(loopback(), text);
    EXPECT_STREQ(text, "127.0.0.1");
}

} // namespace
