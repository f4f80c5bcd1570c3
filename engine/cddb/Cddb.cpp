/*
 * Looks a disc up on a CDDB server and turns the chosen record into CD-TEXT. readCddb drives one
 * Cddb object through connectDb, queryDb, readDb and addAsCdText, in that order, since each step
 * needs what the one before left behind. Commands go out through sendCommand, which also starts
 * the clock and byte count for the reply; readLine then hands the reply out line by line from
 * received_. A cddbp session keeps one socket for all commands, while HTTP opens and closes one
 * for each. A failed send or read closes the socket, so later calls fail at once instead of
 * reading leftovers.
 */
#include "engine/cddb/Cddb.h"

#include "engine/core/EngineUtil.h"
#include "engine/core/Log.h"
#include "engine/disc/Toc.h"
#include "platform/win/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

// The separator goes only between words: "cddb" and "read" with "+" give "cddb+read", and an empty
// list gives an empty string.
std::string join(const std::vector<std::string>& words, const char* separator)
{
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i)
            out += separator;
        out += words[i];
    }
    return out;
}

// The first line of a command text, for messages.
std::string firstLine(const std::string& text)
{
    // Without a line break find_first_of returns npos, and substr then keeps the whole text.
    return text.substr(0, text.find_first_of("\r\n"));
}

std::string formatIp(IPV4ADDR address)
{
    char text[16];
    FormatIPv4(address, text);
    return text;
}

} // namespace

// Call this once per failure and before any other socket call. The code is reset to 0 on the way,
// so a second call for the same failure yields only "Unspecified error.". The texts are literals,
// so the returned pointer stays valid.
const char* cddbSocketErrorText()
{
    int error = WSAGetLastError();
    WSASetLastError(0);
    switch (error) {
    case WSAEINTR:
        return "Interrupted function call.";
    case WSAEBADF:
        return "The shared serial port is busy.";
    case WSAEACCES:
        return "Permission denied.";
    case WSAEFAULT:
        return "Bad address: The Windows Sockets implementation was unable to allocate needed resources for "
               "its internal operations.";
    case WSAEMFILE:
        return "No more socket descriptors are available.";
    case WSAEWOULDBLOCK:
        return "Resource temporarily unavailable.";
    case WSAEINPROGRESS:
        return "A blocking operation or the service provider is currently in progress.";
    case WSAEALREADY:
        return "Operation already in progress.";
    case WSAENOTSOCK:
        return "Program error: Socket operation on non-socket.";
    case WSAEMSGSIZE:
        return "Message too long.";
    case WSAEPROTOTYPE:
        return "The specified protocol is the wrong type for this socket.";
    case WSAEPROTONOSUPPORT:
        return "The specified protocol is not supported.";
    case WSAESOCKTNOSUPPORT:
        return "The specified socket type is not supported in this address family";
    case WSAEOPNOTSUPP:
        return "Operation not supported.";
    case WSAEAFNOSUPPORT:
        return "Address family not supported by protocol family.";
    case WSAEADDRINUSE:
        return "Address already in use.";
    case WSAEADDRNOTAVAIL:
        return "Cannot assign requested address.";
    case WSAENETDOWN:
        return "Network is down: The network subsystem or the associated service provider has failed.";
    case WSAENETUNREACH:
        return "Network is unreachable from this host at this time.";
    case WSAENETRESET:
        return "Network dropped connection on reset.";
    case WSAECONNABORTED:
        return "Connection abort: Data transmission time-out or protocol error.";
    case WSAECONNRESET:
        return "Connection reset by peer.";
    case WSAENOBUFS:
        return "No buffer space available.";
    case WSAEISCONN:
        return "Socket is already connected.";
    case WSAENOTCONN:
        return "Socket is not connected.";
    case WSAESHUTDOWN:
        return "Cannot send after socket shutdown.";
    case WSAETIMEDOUT:
        return "Connection timed out.";
    case WSAECONNREFUSED:
        return "Connection refused.";
    case WSAEHOSTUNREACH:
        return "No route to host: A socket operation was attempted to an unreachable host.";
    case WSANOTINITIALISED:
        return "Winsock has not been initialized.";
    default:
        return "Unspecified error.";
    }
}

// A record file being received. It is written beside its final name and moved there only when
// the whole record arrived, so a broken transfer leaves no partial record behind.
struct Cddb::LocalRecord {
    // Null means that no local copy is kept. write and commit then do nothing, so the reading code
    // need not know whether a file could be opened.
    std::unique_ptr<platform::StagedFile> file;

    void write(const std::string& line)
    {
        if (!file)
            return;
        const std::string text = line + "\n";
        if (!file->write(text.data(), text.size())) {
            logMessage(logERR, "Cddb::readDbEntry", "Cannot write CDDB record file \"%s\": %s",
                file->target().c_str(), std::strerror(file->error()));
            // Dropping the file gives up only the local copy. Later lines are ignored here, but
            // the record is still parsed and can still reach the toc.
            file.reset();
        }
    }

    // A record that appeared in the meantime is never replaced.
    void commit()
    {
        // EEXIST is the expected outcome when another copy got there first, so it is not logged as
        // an error.
        if (file && !file->commit(platform::StagedFile::KeepExisting) && file->error() != EEXIST)
            logMessage(logERR, "Cddb::readDb", "Cannot create CDDB record file \"%s\": %s",
                file->target().c_str(), std::strerror(file->error()));
        file.reset();
    }
};

Cddb::Cddb(Toc* toc)
    : toc_(toc)
{
}

Cddb::~Cddb()
{
    // On a cddbp connection this sends "quit" and waits for the answer, so destroying the object
    // can block for as long as the time-outs allow.
    shutdown();
}

void Cddb::setLocalDir(const char* dir)
{
    // An empty string is what createLocalCddbFile takes as "keep no files".
    localDir_ = dir ? dir : "";
}

void Cddb::setTimeout(int seconds)
{
    // The cap of one day keeps timeoutMs within an int: 86400 s become 86400000 ms, whereas about
    // 2.1 million seconds would overflow it. Zero and negative values leave the current setting
    // alone.
    if (seconds > 0)
        timeout_ = std::min(seconds, 24 * 3600);
}

bool Cddb::addServer(const char* entry)
{
    CddbServer server;
    if (!entry || !parseCddbServer(entry, &server)) {
        logMessage(
            logWARN, "Cddb::addServer", "Invalid CDDB server entry '%s' - ignored.", entry ? entry : "");
        return false;
    }
    // Only the host is compared, so a second entry for the same host with another port or protocol
    // is dropped too. The first entry wins, and list order is the order in which servers are
    // tried.
    for (const CddbServer& s : servers_)
        if (s.host == server.host)
            return false;
    servers_.push_back(server);
    return true;
}

const CddbServer* Cddb::connectedServer() const
{
    // The server is kept as an index because servers_ may move its elements when it grows. For the
    // same reason the returned pointer must not be held across addServer.
    return connectedServer_ >= 0 ? &servers_[size_t(connectedServer_)] : nullptr;
}

int Cddb::openConnection()
{
    static const char* where = "Cddb::openConnection";
    // An open socket is reused. This lets the first HTTP command use the connection that connectDb
    // made.
    if (socket_ != INVALID_SOCKET)
        return 0;
    // A reconnect starts at the server used last and goes on down the list, never back up. With
    // servers A, B and C and a last connection to B, it tries B and then C.
    for (size_t i = connectedServer_ >= 0 ? size_t(connectedServer_) : 0; i < servers_.size(); ++i) {
        const CddbServer& s = servers_[i];
        // An HTTP lookup goes on over HTTP.
        if (httpMode_ && !s.http())
            continue;
        if (s.http() && !s.proxyHost.empty())
            logMessage(logDEBUG, where, "Connecting to http://%s:%u%s via proxy %s:%u ...", s.host.c_str(),
                unsigned(s.port), s.path.c_str(), s.proxyHost.c_str(), unsigned(s.proxyPort));
        else if (s.http())
            logMessage(logDEBUG, where, "Connecting to http://%s:%u%s ...", s.host.c_str(), unsigned(s.port),
                s.path.c_str());
        else
            logMessage(logDEBUG, where, "Connecting to cddbp://%s:%u ...", s.host.c_str(), unsigned(s.port));

        // With a proxy the socket leads to the proxy; the real host and port then travel in the
        // request line that sendCommand builds.
        const std::string& host = s.proxyHost.empty() ? s.host : s.proxyHost;
        WORD port = s.proxyHost.empty() ? s.port : s.proxyPort;
        IPV4ADDR address = 0;
        if (ResolveHostIPv4(host.c_str(), DWORD(timeoutMs()), &address) != 0) {
            // The failure is reported by host name alone, so the pending code is cleared to keep
            // it out of a later message.
            WSASetLastError(0);
            logMessage(logWARN, where, "Cannot resolve hostname '%s' - skipping.", host.c_str());
            continue;
        }
        logMessage(logDEBUG, where, "Hostname: %s -> IP: %s", host.c_str(), formatIp(address).c_str());

        socket_ = CreateStreamSocket();
        if (socket_ == INVALID_SOCKET) {
            logMessage(logERR, where, "Cannot create socket: %s", cddbSocketErrorText());
            // Failing to create a socket has nothing to do with the server at hand, so the
            // remaining entries are not tried.
            break;
        }
        if (ConnectSocket(socket_, address, port, DWORD(timeoutMs())) == 0) {
            logMessage(logDEBUG, where, "Ok.");
            // The index is set only on success and outlives the socket. sendCommand takes host,
            // path and proxy from it, and the next HTTP connection starts from it.
            connectedServer_ = int(i);
            connected_ = true;
            received_.clear();
            endOfStream_ = false;
            return 0;
        }
        logMessage(logWARN, where, "Failed to connect to '%s:%u: %s", host.c_str(), unsigned(port),
            cddbSocketErrorText());
        closeSocket();
    }
    return 1;
}

// Forgets everything tied to the socket, including bytes received but not yet read.
// connectedServer_, httpMode_ and the hello texts stay, because the next HTTP command needs them
// to reconnect. Calling it with no open socket is harmless, and several error paths do so.
void Cddb::closeSocket()
{
    if (socket_ != INVALID_SOCKET)
        CloseSocket(socket_);
    socket_ = INVALID_SOCKET;
    connected_ = false;
    received_.clear();
    endOfStream_ = false;
}

int Cddb::sendCommand(const std::vector<std::string>& words)
{
    static const char* where = "Cddb::sendCommand";
    std::string text;
    if (httpMode_) {
        const CddbServer* s = connectedServer();
        if (!s)
            return 1;
        text = "GET ";
        if (!s->proxyHost.empty())
            text += "http://" + s->host + ":" + std::to_string(s->port);
        text += s->path + "?cmd=" + join(words, "+") + helloArgs_ + " HTTP/1.0\r\n";
        // httpHeaders_ already ends with a line break, so the last one here forms the blank line
        // that ends the request head.
        text += "Host: " + s->host + "\r\n" + httpHeaders_ + "\r\n";
    } else {
        text = join(words, " ") + "\n";
    }
    std::string shown = firstLine(text);
    logMessage(logDEBUG, where, "Sending command '%s'...", shown.c_str());
    if (socket_ == INVALID_SOCKET) {
        // No socket call has failed at this point, so the code is set by hand to give the message
        // below a cause.
        WSASetLastError(WSAENOTCONN);
        logMessage(logERR, where, "Failed to send command '%s': %s", shown.c_str(), cddbSocketErrorText());
        return 1;
    }

    size_t sent = 0;
    // One send may take only part of the text, so `sent` marks where to go on. Each round waits
    // with a full time-out: the limit applies to a stall, not to the whole command.
    while (sent < text.size()) {
        int ready = WaitSocket(socket_, true, DWORD(timeoutMs()));
        if (ready == 0) {
            logMessage(logERR, where, "Timeout while sending data.");
        } else if (ready < 0) {
            logMessage(logERR, where, "Error while waiting for send: %s", cddbSocketErrorText());
        } else {
            int n = SendSocket(socket_, text.data() + sent, int(text.size() - sent));
            if (n > 0) {
                sent += size_t(n);
                continue;
            }
            if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK)
                continue;
            if (n < 0)
                logMessage(
                    logERR, where, "Failed to send command '%s': %s", shown.c_str(), cddbSocketErrorText());
            else
                logMessage(logERR, where, "Failed to send command '%s'.", shown.c_str());
        }
        // Part of the command may already be out, and the server would take the next command as
        // its continuation, so the connection is given up.
        closeSocket();
        return 1;
    }
    logMessage(logDEBUG, where, "Ok.");
    // The reply budget starts only after the last byte is sent, so a slow send does not use it up.
    beginReply();
    return 0;
}

void Cddb::beginReply()
{
    replyBytes_ = 0;
    // With the default of 20 seconds the whole reply has 60 seconds. connectDb calls this directly
    // for the greeting, which no command precedes.
    replyDeadline_ = Clock::now() + std::chrono::seconds(timeout_) * kReplyTimeouts;
}

bool Cddb::readLine(std::string* line)
{
    static const char* where = "Cddb::readLine";
    // Two limits apply: this one for the single line and replyDeadline_ for the whole reply. The
    // second stops a server that sends each line just in time but never finishes.
    const Clock::time_point lineDeadline = Clock::now() + std::chrono::seconds(timeout_);
    for (;;) {
        size_t before = received_.size();
        if (takeCddbLine(&received_, endOfStream_, line)) {
            // The drop in buffer size is what the line took up, including any line end removed
            // with it. The total runs over all lines since beginReply.
            replyBytes_ += before - received_.size();
            if (replyBytes_ > kMaxReplyBytes) {
                logMessage(logERR, where, "Reply of CDDB server exceeds %zu bytes.", kMaxReplyBytes);
                closeSocket();
                return false;
            }
            break;
        }
        // Nothing more can arrive. After an earlier failure the socket is already invalid, so
        // further calls end here without waiting.
        if (endOfStream_ || socket_ == INVALID_SOCKET) {
            closeSocket();
            return false;
        }
        // The nearer deadline counts: with 20 s left for the line but 5 s for the reply, the wait
        // is at most 5 s. Less than a millisecond rounds down to 0 and is a time-out.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::min(lineDeadline, replyDeadline_) - Clock::now());
        if (left.count() <= 0) {
            logMessage(logERR, where, "Timeout while reading data.");
            closeSocket();
            return false;
        }
        int ready = WaitSocket(socket_, false, DWORD(left.count()));
        if (ready == 0)
            continue; // the deadline check above reports it
        if (ready < 0) {
            logMessage(logERR, where, "Error while waiting for data: %s", cddbSocketErrorText());
            closeSocket();
            return false;
        }
        char buffer[4096];
        int n = RecvSocket(socket_, buffer, int(sizeof buffer));
        if (n < 0) {
            if (WSAGetLastError() == WSAEWOULDBLOCK) {
                WSASetLastError(0);
                continue;
            }
            logMessage(logERR, where, "Error while reading data: %s", cddbSocketErrorText());
            closeSocket();
            return false;
        }
        // The peer has closed its side. The loop goes round once more so that takeCddbLine can
        // look at the remaining bytes, now knowing that no more will follow.
        if (n == 0)
            endOfStream_ = true;
        else
            received_.append(buffer, size_t(n));
    }
    logMessage(logDEBUG, where, "Data read: %s", line->c_str());
    return true;
}

bool Cddb::readResponse(std::string* line)
{
    // Callers index the line at 0 and 2 and cut it at 3, so they depend on isCddbResponseLine
    // accepting only lines that start with a three-digit code.
    while (readLine(line))
        if (isCddbResponseLine(*line))
            return true;
    return false;
}

int Cddb::connectDb(const char* user, const char* host, const char* client, const char* version)
{
    static const char* where = "Cddb::connectDb";
    if (connected_)
        return 0;
    if (openConnection() != 0)
        return 1;
    std::string u = user ? user : "", h = host ? host : "", c = client ? client : "",
                v = version ? version : "";
    // HTTP has no greeting or handshake. The hello data is attached to each request instead, and
    // the socket stays open for the first command. Blank and plus separate words on the wire, so
    // each of the four values has to be a single word.
    if (connectedServer()->http()) {
        httpMode_ = true;
        helloArgs_ = "&hello=" + u + "+" + h + "+" + c + "+" + v + "&proto=1";
        httpHeaders_ = "User-Agent: " + c + "/" + v + "\r\nAccept: text/plain\r\n";
        return 0;
    }
    httpMode_ = false;
    std::string line;
    beginReply();
    // A time-out or read error ends up here as well as a real end of stream; readLine has then
    // already logged the cause.
    if (!readResponse(&line)) {
        logMessage(logERR, where, "EOF while waiting for server greeting.");
        closeSocket();
        return 2;
    }
    // The first digit tells the outcome, and 2 stands for success.
    if (line[0] != '2') {
        logMessage(logERR, where, "Connection to server denied: %s", line.c_str());
        closeSocket();
        return 2;
    }
    logMessage(logDEBUG, where, "CDDB-Server greeting: %s", line.c_str());
    if (sendCommand({ "cddb", "hello", u, h, c, v }) != 0) {
        logMessage(logERR, where, "Failed to send handshake command.");
        closeSocket();
        return 2;
    }
    if (!readResponse(&line)) {
        logMessage(logERR, where, "EOF while waiting for server handshake response.");
        closeSocket();
        return 2;
    }
    if (line[0] != '2') {
        logMessage(logERR, where, "Server handshake failed: %s", line.c_str());
        // The greeting was accepted, so the server gets a "quit" here; the earlier failures just
        // close the socket.
        shutdown();
        return 2;
    }
    logMessage(logDEBUG, where, "CDDB-Handshake response: %s", line.c_str());
    return 0;
}

int Cddb::queryDb()
{
    static const char* where = "Cddb::queryDb";
    matches_.clear();
    if (!toc_)
        return 1;
    // Only HTTP reconnects by itself. A lost cddbp connection makes sendCommand fail until
    // connectDb has greeted the server again.
    if (httpMode_ && openConnection() != 0)
        return 1;
    int result = 1;
    std::string line;
    if (sendCommand(cddbQueryWords(*toc_)) != 0) {
        logMessage(logERR, where, "Failed to send QUERY command.");
    } else if (!readResponse(&line)) {
        logMessage(logERR, where, "EOF while waiting for QUERY response.");
    } else {
        logMessage(logDEBUG, where, "CDDB-QUERY response: %s", line.c_str());
        if (line[0] != '2') {
            logMessage(logERR, where, "QUERY failed: %s", line.c_str());
        } else if (line[2] == '0') {
            CddbMatch match;
            if (parseCddbMatch(line.substr(3), true, &match)) {
                matches_.push_back(match);
                result = 0;
            } else {
                logMessage(logERR, where, "Received invalid QUERY response: %s", line.c_str());
            }
        } else if (line[2] == '1') {
            // Holds the first bad line and also serves as the failure flag, which is why an empty
            // bad line is stored as a blank.
            std::string invalid;
            bool ended = false;
            while (readLine(&line)) {
                if (line == ".") {
                    ended = true;
                    break;
                }
                logMessage(logDEBUG, where, "CDDB-Query data: %s", line.c_str());
                CddbMatch match;
                // Stopping early on a cddbp connection would leave list lines in the stream, to be
                // read as the reply to the next command.
                if (!invalid.empty())
                    continue; // read on to the end of the list
                if (parseCddbMatch(line, false, &match))
                    matches_.push_back(match);
                else
                    invalid = line.empty() ? " " : line;
            }
            if (!ended)
                logMessage(logERR, where, "EOF while reading QUERY data.");
            else if (!invalid.empty())
                logMessage(logERR, where, "Received invalid QUERY data: %s", invalid.c_str());
            else
                result = 0;
            // A failed query leaves no partial list for matches() to show.
            if (result != 0)
                matches_.clear();
        } else {
            result = 0;
        }
    }
    if (httpMode_)
        closeSocket();
    return result;
}

// Prepares the file <localDir>/<category>/<discId>. Trouble here is logged and costs only the
// local copy; the caller reads the record in any case. `file` holds an open file only when
// LOCAL_OPEN is returned.
Cddb::LocalFile Cddb::createLocalCddbFile(
    const std::string& category, const std::string& discId, LocalRecord* file)
{
    static const char* where = "Cddb::createLocalCddbFile";
    if (localDir_.empty())
        return LOCAL_NONE;
    std::string dirText = localDir_ + "/";
    unifySeparators(dirText.data());
    dirText.pop_back();
    fs::path dir(dirText);

    std::error_code ec;
    fs::file_status status = fs::status(dir, ec);
    // The type is tested before `ec`, because a missing path may set `ec` too. The base directory
    // has to exist already; only the category directory below it is created.
    if (status.type() == fs::file_type::not_found) {
        logMessage(logERR, where, "Local CDDB directory \"%s\" does not exist.", dirText.c_str());
        return LOCAL_NONE;
    }
    if (ec) {
        logMessage(logERR, where, "stat of \"%s\" failed: %s", dirText.c_str(), ec.message().c_str());
        return LOCAL_NONE;
    }
    if (!fs::is_directory(status)) {
        logMessage(logERR, where, "\"%s\" is not a directory.", dirText.c_str());
        return LOCAL_NONE;
    }
    fs::path categoryDir = dir / category;
    status = fs::status(categoryDir, ec);
    if (status.type() == fs::file_type::not_found) {
        // create_directory also returns false, without an error, when the directory has appeared
        // since the check. Only false together with an error is a failure.
        if (!fs::create_directory(categoryDir, ec) && ec) {
            logMessage(logERR, where, "Cannot create directory \"%s\": %s", categoryDir.c_str(),
                ec.message().c_str());
            return LOCAL_NONE;
        }
    } else if (ec) {
        logMessage(logERR, where, "stat of \"%s\" failed: %s", categoryDir.c_str(), ec.message().c_str());
        return LOCAL_NONE;
    } else if (!fs::is_directory(status)) {
        logMessage(logERR, where, "\"%s\" is not a directory.", categoryDir.c_str());
        return LOCAL_NONE;
    }

    fs::path path = categoryDir / discId;
    // symlink_status looks at the link itself, so a link with a missing target counts as existing.
    // So does a path whose state cannot be determined.
    if (fs::symlink_status(path, ec).type() != fs::file_type::not_found)
        return LOCAL_EXISTS;
    file->file = std::make_unique<platform::StagedFile>(path.string());
    if (!file->file->open()) {
        logMessage(logERR, where, "Cannot create CDDB record file \"%s\": %s", path.c_str(),
            std::strerror(file->file->error()));
        file->file.reset();
        return LOCAL_NONE;
    }
    return LOCAL_OPEN;
}

// Feeds each line to the parser and the local file until the parser reports the end. Only a record
// that is complete and free of invalid lines returns 0. The end line itself is not written,
// because the function returns before the write.
int Cddb::readDbEntry(LocalRecord* file, CddbRecordParser* parser)
{
    static const char* where = "Cddb::readDbEntry";
    std::string line;
    bool invalid = false;
    while (readLine(&line)) {
        CddbRecordParser::Result r = parser->addLine(line);
        if (r == CddbRecordParser::END) {
            if (invalid) {
                logMessage(logERR, where, "Received invalid database entry.");
                return 1;
            }
            return 0;
        }
        logMessage(logDEBUG, where, "READ data: %s", line.c_str());
        file->write(line);
        // An invalid line fails the record; the rest is read so the connection stays in step.
        invalid = invalid || r == CddbRecordParser::INVALID;
    }
    logMessage(logERR, where, "EOF while reading database entry.");
    return 1;
}

int Cddb::readDb(const char* category, const char* discId)
{
    static const char* where = "Cddb::readDb";
    // The old entry goes first, so after any failure entry() is null rather than a record from an
    // earlier call.
    entry_.reset();
    std::string cat = category ? category : "";
    std::string id = discId ? discId : "";
    // Both name the local record file: nothing but a plain word and a hexadecimal number.
    if (!isCddbCategory(cat) || !isCddbDiscId(id)) {
        logMessage(logERR, where, "Invalid CDDB category or disc id: '%s' '%s'.", cat.c_str(), id.c_str());
        return 1;
    }
    if (!toc_)
        return 1;
    if (httpMode_ && openConnection() != 0)
        return 1;
    int result = 1;
    std::string line;
    if (sendCommand({ "cddb", "read", cat, id }) != 0) {
        logMessage(logERR, where, "Failed to send READ command.");
    } else if (!readResponse(&line)) {
        logMessage(logERR, where, "EOF while waiting for READ response.");
    } else {
        logMessage(logDEBUG, where, "CDDB-READ response: %s", line.c_str());
        if (line[0] != '2') {
            logMessage(logERR, where, "READ failed: %s", line.c_str());
        } else {
            LocalRecord file;
            // The result matters only for the warning. Unless a file was opened, `file` stays
            // empty and the record is read without a copy.
            if (createLocalCddbFile(cat, id, &file) == LOCAL_EXISTS)
                logMessage(logWARN, where, "Existing local CDDB record for %s/%s will not be overwritten.",
                    cat.c_str(), id.c_str());
            CddbRecordParser parser(toc_->trackCount());
            if (readDbEntry(&file, &parser) == 0) {
                entry_ = std::make_unique<CddbEntry>(parser.entry(cat));
                // The commit comes only after a complete, valid record. On failure `file` goes out
                // of scope uncommitted. A failed commit is logged but does not change the result.
                file.commit();
                result = 0;
            }
        }
    }
    if (httpMode_)
        closeSocket();
    return result;
}

bool Cddb::addAsCdText()
{
    // False without a preceding successful readDb. An entry exists only if toc_ was not null, so
    // toc_ needs no check here.
    return entry_ && addCddbEntryToToc(toc_, *entry_);
}

void Cddb::shutdown()
{
    static const char* where = "Cddb::shutdown";
    if (connected_ && !httpMode_) {
        std::string line;
        if (sendCommand({ "quit" }) != 0)
            logMessage(logWARN, where, "Failed to send QUIT command.");
        else if (readResponse(&line))
            logMessage(logDEBUG, where, "QUIT response: %s", line.c_str());
        else
            logMessage(logWARN, where, "EOF while waiting for QUIT response.");
    }
    // Runs after a failed "quit" too, when the socket is already closed, and for HTTP, where there
    // is nothing to say goodbye to.
    closeSocket();
}

int readCddb(Toc* toc, const char* servers, const char* localDir, int timeout, const CddbPrompter& prompter)
{
    static const char* where = "cdrEngine::readCddb";
    if (!toc || !servers)
        return 1;
    // Being local, the object closes its connection on every return below.
    Cddb cddb(toc);
    cddb.setTimeout(timeout);
    cddb.setLocalDir(localDir);
    // Malformed and repeated entries are skipped. If none is left, connectDb fails and the result
    // is 2.
    for (const std::string& item : splitCddbServerList(servers))
        cddb.addServer(item.c_str());

    if (cddb.connectDb("unknown", "unknown", "vqCDRtools", "1.0.0.0") != 0) {
        logMessage(logERR, where, "Cannot connect to any CDDB server.");
        return 2;
    }
    if (cddb.queryDb() != 0) {
        logMessage(logERR, where, "Querying of CDDB server failed.");
        return 2;
    }
    const std::vector<CddbMatch>& matches = cddb.matches();
    if (matches.empty()) {
        logMessage(logWARN, where, "No CDDB record found for this toc-file.");
        return 1;
    }
    CddbMatch chosen;
    // Only a single exact match is taken without asking; a single inexact one still goes to the
    // prompter.
    if (matches.size() == 1 && matches[0].exact) {
        chosen = matches[0];
    } else {
        int count = int(matches.size());
        std::string message;
        try {
            message = "Found following inexact match";
            message += count > 1 ? "es:" : ":";
            message += "\r\n    DISKID   CATEGORY     TITLE";
            for (int i = 0; i < count; ++i) {
                const CddbMatch& m = matches[size_t(i)];
                char head[64];
                std::snprintf(head, sizeof head, "\r\n%2d. ", i + 1);
                char columns[128];
                // snprintf cuts overlong columns to the buffer size. The title is appended
                // separately and so keeps its full length.
                std::snprintf(columns, sizeof columns, "%-8s %-12s ", m.discId.c_str(), m.category.c_str());
                message += head;
                message += columns;
                message += m.title;
            }
        } catch (const std::bad_alloc&) {
            logMessage(logERR, where, "Allocation error.");
            return 1;
        }
        char prompt[64];
        std::snprintf(prompt, sizeof prompt, "Select match, 0 for none [0-%d]?", count);
        int value = 0;
        // Without a prompter the choice counts as cancelled.
        int answer = prompter ? prompter(message.c_str(), prompt, 0, count, &value) : 2;
        // 0 means "none". The range is checked here as well, because the value becomes an index:
        // answer 1 picks element 0.
        if (answer != 1 || value < 1 || value > count) {
            logMessage(logERR, where, "No match selected.");
            return 1;
        }
        chosen = matches[size_t(value - 1)];
    }
    logMessage(logINFO, where, "Reading CDDB record for: %s-%s-%s", chosen.discId.c_str(),
        chosen.category.c_str(), chosen.title.c_str());
    if (cddb.readDb(chosen.category.c_str(), chosen.discId.c_str()) != 0) {
        logMessage(logERR, where, "Reading of CDDB record failed.");
        return 2;
    }
    return cddb.addAsCdText() ? 0 : 1;
}
