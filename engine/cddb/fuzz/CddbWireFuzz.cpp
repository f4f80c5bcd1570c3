// Fuzz target: the CDDB client on the wire. A server on a loopback port answers each
// connection with the next part of the input (parts are separated by form feeds) and then
// ends its side, so the client reads everything the part holds and then the end of the
// stream; the client runs a whole lookup over it (greeting, handshake, query, the choice
// among matches, read, record file, CD-TEXT). Byte 0: bit 0 HTTP, bit 1 HTTP through a proxy,
// bits 2-7 the match the user picks.
#include "engine/cddb/Cddb.h"
#include "engine/core/fuzz/QuietLog.h"
#include "engine/disc/Toc.h"

#include <arpa/inet.h>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

class WireServer
{
public:
    WireServer()
    {
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || listen(listen_, 8) != 0
            || getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        port_ = ntohs(address.sin_port);
        std::thread([this] { run(); }).detach(); // lives as long as the process
    }

    unsigned port() const { return port_; }

    void serve(std::vector<std::string> parts)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        parts_ = std::move(parts);
        next_ = 0;
    }

private:
    int listen_ = -1;
    unsigned port_ = 0;
    std::mutex mutex_;
    std::vector<std::string> parts_;
    size_t next_ = 0;

    void run()
    {
        for (;;) {
            const int c = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                continue;
            std::string part;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (next_ < parts_.size())
                    part = parts_[next_++];
            }
            for (size_t sent = 0; sent < part.size();) {
                const ssize_t n = send(c, part.data() + sent, part.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += size_t(n);
            }
            shutdown(c, SHUT_WR);
            char sink[4096];
            while (recv(c, sink, sizeof sink, 0) > 0) { }
            close(c);
        }
    }
};

std::unique_ptr<Toc> threeTracks()
{
    auto toc = std::make_unique<Toc>();
    for (int blocks : { 4500, 17000, 20000 }) {
        Track track(TrackData::AUDIO, TrackData::SUBCHAN_NONE);
        track.appendPiece(TrackData(uint64_t(blocks) * 588));
        toc->appendTrack(&track);
    }
    return toc;
}

// The record files' folder, emptied after each input and removed at exit.
const std::string& localFolder()
{
    static const std::string* folder = [] {
        auto* made = new std::string((std::filesystem::temp_directory_path() / "cddbwireXXXXXX").string());
        if (!mkdtemp(made->data()))
            std::abort();
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(localFolder(), error);
        });
        return made;
    }();
    return *folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static WireServer server;
    const std::string& local = localFolder();
    if (size < 1)
        return 0;
    QuietLog quiet;
    std::vector<std::string> parts(1);
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == '\f')
            parts.emplace_back();
        else
            parts.back().push_back(char(data[i]));
    }
    server.serve(std::move(parts));

    const std::string port = std::to_string(server.port());
    std::string servers = "127.0.0.1:" + port;
    if (data[0] & 2)
        servers = "cddb.invalid:80:/~cddb/cddb.cgi:127.0.0.1:" + port;
    else if (data[0] & 1)
        servers = "127.0.0.1:" + port + ":/~cddb/cddb.cgi";
    const int pick = data[0] >> 2;
    std::unique_ptr<Toc> toc = threeTracks();
    readCddb(
        toc.get(), servers.c_str(), local.c_str(), 1, [pick](const char*, const char*, int, int, int* value) {
            *value = pick;
            return 1;
        });
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(local, error))
        std::filesystem::remove_all(entry.path(), error);
    return 0;
}
