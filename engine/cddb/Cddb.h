#pragma once
// The CDDB client: looks a toc up over cddbp or HTTP (directly or through a proxy), reads the
// chosen record, keeps received records as files under a local directory and adds the record
// to the toc as CD-TEXT.
#include "engine/cddb/CddbProtocol.h"
#include "platform/win/Sockets.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Toc;

class Cddb
{
public:
    // Largest reply (response line and data) taken from a server.
    static constexpr size_t kMaxReplyBytes = 1 << 20;
    // A whole reply must arrive within this many time-outs.
    static constexpr int kReplyTimeouts = 3;

    explicit Cddb(Toc* toc);
    Cddb(const Cddb&) = delete;
    Cddb& operator=(const Cddb&) = delete;
    // Shuts the connection down.
    virtual ~Cddb();

    // Directory for local record files; null or empty: none.
    void setLocalDir(const char* dir);
    // Seconds for every connect, send and receive wait; positive values only (default 20).
    void setTimeout(int seconds);
    int timeout() const { return timeout_; }
    // One server entry (see parseCddbServer). False when it is malformed (logged) or names the
    // host of an earlier entry (ignored).
    bool addServer(const char* entry);
    const std::vector<CddbServer>& servers() const { return servers_; }
    // The server of the current or last connection, or null.
    const CddbServer* connectedServer() const;

    // 0 connected, 1 no server reachable, 2 refused.
    int connectDb(const char* user, const char* host, const char* client, const char* version);
    // 0 and the matches, or 1.
    int queryDb();
    const std::vector<CddbMatch>& matches() const { return matches_; }
    // 0 and the entry, or 1.
    int readDb(const char* category, const char* discId);
    const CddbEntry* entry() const { return entry_.get(); }
    // Adds the entry to the toc as CD-TEXT; true when anything was added.
    bool addAsCdText();

    // Says "quit" on a greeted cddbp connection and closes the socket.
    void shutdown();

private:
    using Clock = std::chrono::steady_clock;
    enum LocalFile { LOCAL_NONE, LOCAL_EXISTS, LOCAL_OPEN };
    struct LocalRecord;

    Toc* toc_;
    std::vector<CddbServer> servers_;
    int connectedServer_ = -1;
    std::string localDir_;
    SOCKET socket_ = INVALID_SOCKET;
    bool connected_ = false;
    int timeout_ = 20;
    bool httpMode_ = false;
    std::string helloArgs_;
    std::string httpHeaders_;
    std::vector<CddbMatch> matches_;
    std::unique_ptr<CddbEntry> entry_;

    // Received bytes not yet taken as lines, and the bounds of the reply being read.
    std::string received_;
    bool endOfStream_ = false;
    size_t replyBytes_ = 0;
    Clock::time_point replyDeadline_;

    int openConnection();
    void closeSocket();
    int sendCommand(const std::vector<std::string>& words);
    void beginReply();
    bool readLine(std::string* line);
    // Skips lines up to the next response line (HTTP status and headers, blank lines).
    bool readResponse(std::string* line);
    LocalFile createLocalCddbFile(const std::string& category, const std::string& discId, LocalRecord* file);
    int readDbEntry(LocalRecord* file, CddbRecordParser* parser);
    int timeoutMs() const { return timeout_ * 1000; }
};

// The text of the pending socket error; reading it clears the error.
const char* cddbSocketErrorText();

// Asks the user to pick one of the inexact matches: `message` lists them, `prompt` asks for a
// number from `minimum` to `maximum`. Returns 1 (OK) with *value set, or 2 (Cancel).
using CddbPrompter
    = std::function<int(const char* message, const char* prompt, int minimum, int maximum, int* value)>;

// Looks the toc up on the servers of the list (entries separated by blanks or commas), lets the
// prompter choose among inexact matches, reads the record and adds it to the toc as CD-TEXT.
// `localDir` may be null; a `timeout` below 1 keeps the default. Returns 0 CD-TEXT added,
// 1 nothing added or no usable match, 2 connection, query or read failure.
int readCddb(Toc* toc, const char* servers, const char* localDir, int timeout, const CddbPrompter& prompter);
