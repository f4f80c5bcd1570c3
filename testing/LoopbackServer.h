#pragma once
// A small TCP server on a loopback address for the tests of network clients. It serves one
// connection at a time on a thread of its own, through a handler the test gives; scripted
// cddbp and HTTP handlers are below. It records every line and every byte it receives.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support
{

class LoopbackServer;

// One accepted connection, as the handler sees it.
class Connection
{
public:
    Connection(LoopbackServer* server, int fd, size_t index);
    // The next line without its line end; false when the client closed or the server stops.
    bool readLine(std::string* line);
    // False once the client has gone.
    bool send(const std::string& bytes);
    // Sends bytes one at a time, `gapMs` apart, until done, the client leaves or the server stops.
    void trickle(const std::string& bytes, int gapMs);
    // Waits, sending nothing, until the client closes the connection or the server stops.
    void stall();

private:
    LoopbackServer* server_;
    int fd_;
    size_t index_; // of the connection, for the bytes received
    std::string pending_;
    // Waits for data or the end of the connection: false when the server stops first.
    bool waitReadable(int timeoutMs);
};

class LoopbackServer
{
public:
    using Handler = std::function<void(Connection&)>;

    // Listens on an ephemeral port of `address`.
    explicit LoopbackServer(Handler handler, const char* address = "127.0.0.1");
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    uint16_t port() const { return port_; }
    // Every line received so far, over all connections.
    std::vector<std::string> lines() const;
    // The bytes received on each connection so far, exactly as they came.
    std::vector<std::string> received() const;
    int connections() const { return connections_; }

private:
    friend class Connection;
    Handler handler_;
    int listenFd_ = -1;
    int stopPipe_[2] = { -1, -1 };
    uint16_t port_ = 0;
    std::atomic<int> connections_ { 0 };
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<std::string> received_;
    std::thread thread_;

    void run();
    void record(const std::string& line);
    void recordBytes(size_t connection, const char* bytes, size_t size);
    int stopFd() const { return stopPipe_[0]; }
};

// A port on 127.0.0.1 on which nothing listens (connections are refused).
uint16_t closedPort();

// A cddbp server: sends `greeting`, then answers each command line with reply(command) until
// "quit" (answered with "230 Bye."). A reply of "<stall>" stalls, "<trickle>" sends a response
// line a byte at a time, 100 ms apart; an empty reply closes, and so does one that ends in
// "<close>" after sending the rest. A "<stall>" greeting stalls at once.
LoopbackServer::Handler cddbpHandler(
    std::string greeting, std::function<std::string(const std::string& command)> reply);
// An HTTP/1.0 server (or proxy): reads a request and answers with a "200 OK" text/plain body
// of reply(request line), then closes.
LoopbackServer::Handler httpHandler(std::function<std::string(const std::string& requestLine)> reply);

} // namespace testing_support
