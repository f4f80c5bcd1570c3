/*
 * Listens on a TCP socket and hands each accepted connection to a handler on one background
 * thread, so a second client waits in the backlog until the first handler returns. The waits for
 * input also poll a stop pipe, whose single byte is never read, so it stays readable and ends
 * whichever wait comes next. Received bytes and lines are stored under a mutex, so the test's
 * thread can fetch copies while the server runs. The handler factories at the end script whole
 * protocols out of the Connection calls.
 */
#include "testing/LoopbackServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support
{

Connection::Connection(LoopbackServer* server, int fd, size_t index)
    : server_(server)
    , fd_(fd)
    , index_(index)
{
}

bool Connection::waitReadable(int timeoutMs)
{
    pollfd p[2] = { { fd_, POLLIN, 0 }, { server_->stopFd(), POLLIN, 0 } };
    // A signal restarts the wait with the full timeout. Running out of time also counts as true
    // below, since only the stop pipe is tested, so callers must still expect an empty recv.
    while (::poll(p, 2, timeoutMs) < 0 && errno == EINTR) { }
    return !(p[1].revents & POLLIN);
}

bool Connection::readLine(std::string* line)
{
    // Bytes after the first newline stay in pending_ for the next call: "a\r\nb" yields "a" and
    // keeps "b". An unfinished last line is not returned when the client closes, though its bytes
    // are recorded.
    for (;;) {
        size_t nl = pending_.find('\n');
        if (nl != std::string::npos) {
            *line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            if (!line->empty() && line->back() == '\r')
                line->pop_back();
            // Recorded before the handler can answer, so a client that has the reply will find its
            // line in lines().
            server_->record(*line);
            return true;
        }
        if (!waitReadable(10000))
            return false;
        char buffer[4096];
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        // After a quiet 10 seconds recv gives EAGAIN and the wait starts over, so silence alone
        // never ends the read.
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return false;
        server_->recordBytes(index_, buffer, size_t(n));
        pending_.append(buffer, size_t(n));
    }
}

bool Connection::send(const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // One call may take only part of the bytes, hence the running offset. MSG_NOSIGNAL turns a
        // vanished client into an error instead of a SIGPIPE that would kill the test.
        ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

void Connection::trickle(const std::string& bytes, int gapMs)
{
    for (char c : bytes) {
        if (::send(fd_, &c, 1, MSG_NOSIGNAL) != 1)
            return;
        // This poll is the gap between bytes; a plain sleep would not notice the server stopping.
        pollfd p[2] = { { fd_, POLLIN, 0 }, { server_->stopFd(), POLLIN, 0 } };
        ::poll(p, 2, gapMs);
        if (p[1].revents & POLLIN)
            return;
        if (p[0].revents & POLLIN) {
            char b;
            // Peeking leaves real input in the socket for a later readLine; a result of 0 means
            // the client closed.
            if (::recv(fd_, &b, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
                return; // the client left
        }
    }
}

void Connection::stall()
{
    for (;;) {
        if (!waitReadable(-1))
            return;
        // Input is read and dropped, without being recorded, because unread bytes would keep poll
        // returning at once and hide the close behind them.
        char buffer[256];
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return;
    }
}

LoopbackServer::LoopbackServer(Handler handler, const char* address)
    : handler_(std::move(handler))
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // The port stays 0, so bind picks a free one and getsockname writes it back into this
    // structure.
    sockaddr_in a {};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &a.sin_addr);
    socklen_t size = sizeof a;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 8) != 0
        || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &size) != 0
        || ::pipe2(stopPipe_, O_CLOEXEC) != 0)
        throw std::runtime_error("loopback server cannot listen");
    port_ = ntohs(a.sin_port);
    // Started last, because run() uses the listening socket and the pipe at once.
    thread_ = std::thread([this] { run(); });
}

LoopbackServer::~LoopbackServer()
{
    // Wakes run() or a handler's wait; the join must come before the closes, as the thread still
    // polls these descriptors.
    char c = 1;
    (void)!::write(stopPipe_[1], &c, 1);
    thread_.join();
    ::close(listenFd_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

std::vector<std::string> LoopbackServer::lines() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

std::vector<std::string> LoopbackServer::received() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

void LoopbackServer::record(const std::string& line)
{
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
}

void LoopbackServer::recordBytes(size_t connection, const char* bytes, size_t size)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Connections that sent nothing get an empty entry only once a later one sends: first bytes on
    // index 2 make the size 3.
    if (received_.size() <= connection)
        received_.resize(connection + 1);
    received_[connection].append(bytes, size);
}

void LoopbackServer::run()
{
    for (;;) {
        pollfd p[2] = { { listenFd_, POLLIN, 0 }, { stopFd(), POLLIN, 0 } };
        if (::poll(p, 2, -1) < 0 && errno == EINTR)
            continue;
        // Checked before accepting, so a client still in the backlog is not served after the stop.
        if (p[1].revents & POLLIN)
            return;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // The index is the count before this connection, so the first is 0.
        Connection connection(this, fd, size_t(connections_++));
        handler_(connection);
        ::close(fd);
    }
}

uint16_t closedPort()
{
    // Bound but not listening: nothing accepts, and the port stays ours while the test runs.
    static int fd = [] {
        int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        return s;
    }();
    // The socket above is made once and stays open, so every call reports the same port.
    sockaddr_in a {};
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    return ntohs(a.sin_port);
}

LoopbackServer::Handler cddbpHandler(
    std::string greeting, std::function<std::string(const std::string& command)> reply)
{
    return [greeting, reply](Connection& c) {
        if (greeting == "<stall>") {
            c.stall();
            return;
        }
        // Returning lets run() close the socket, so the client sees the end without a greeting.
        if (greeting.empty())
            return;
        c.send(greeting + "\r\n");
        std::string line;
        while (c.readLine(&line)) {
            if (line == "quit") {
                c.send("230 Bye.\r\n");
                return;
            }
            // Unlike the greeting, the reply is sent as it stands and must bring its own line
            // ends.
            std::string answer = reply(line);
            if (answer == "<stall>") {
                c.stall();
                return;
            }
            if (answer == "<trickle>") {
                c.trickle("200 rock 12345678 A title that takes its time to arrive\r\n", 100);
                return;
            }
            if (answer.empty())
                return;
            const std::string close = "<close>";
            // For "200 ok\r\n<close>", 15 characters, the comparison starts at 8 and the first 8
            // are sent.
            bool closing = answer.size() >= close.size()
                && answer.compare(answer.size() - close.size(), close.size(), close) == 0;
            if (closing)
                answer.resize(answer.size() - close.size());
            c.send(answer);
            if (closing)
                return;
        }
    };
}

LoopbackServer::Handler httpHandler(std::function<std::string(const std::string& requestLine)> reply)
{
    return [reply](Connection& c) {
        std::string request;
        std::string line;
        if (!c.readLine(&request))
            return;
        // The headers are consumed up to the empty line; a request body is not read.
        while (c.readLine(&line) && !line.empty()) { }
        // No length is announced, so the close after the handler marks the end of the body.
        c.send("HTTP/1.0 200 OK\r\nServer: loopback\r\nContent-Type: text/plain\r\n\r\n" + reply(request));
    };
}

} // namespace testing_support
