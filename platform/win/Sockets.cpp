/*
 * Offers Winsock-style calls for IPv4 stream sockets on top of POSIX. Sockets are created
 * non-blocking and time limits come from poll: ConnectSocket waits by itself, while SendSocket and
 * RecvSocket return at once and are paired with WaitSocket. Failures go through failWith, which
 * leaves a Winsock code for WSAGetLastError on the same thread. Host names are looked up on a
 * separate thread that shares a Lookup with the waiting caller.
 */
#include "platform/win/Sockets.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace
{

// One per thread, as in Winsock. Successful calls do not reset it, so it is meaningful only right
// after a failure.
thread_local int t_lastError = 0;

int wsaFromErrno(int e)
{
    switch (e) {
    case EINTR:
        return WSAEINTR;
    case EBADF:
        return WSAEBADF;
    case EACCES:
    case EPERM:
        return WSAEACCES;
    case EFAULT:
        return WSAEFAULT;
    case EINVAL:
        return WSAEINVAL;
    case EMFILE:
    case ENFILE:
        return WSAEMFILE;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where both names have the same number, as on Linux, a second case label would not compile.
    case EWOULDBLOCK:
#endif
        return WSAEWOULDBLOCK;
    case EINPROGRESS:
        return WSAEINPROGRESS;
    case EALREADY:
        return WSAEALREADY;
    case ENOTSOCK:
        return WSAENOTSOCK;
    case EDESTADDRREQ:
        return WSAEDESTADDRREQ;
    case EMSGSIZE:
        return WSAEMSGSIZE;
    case EPROTOTYPE:
        return WSAEPROTOTYPE;
    case ENOPROTOOPT:
        return WSAENOPROTOOPT;
    case EPROTONOSUPPORT:
        return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT:
        return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP:
        return WSAEOPNOTSUPP;
    case EPFNOSUPPORT:
        return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT:
        return WSAEAFNOSUPPORT;
    case EADDRINUSE:
        return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
        return WSAEADDRNOTAVAIL;
    case ENETDOWN:
        return WSAENETDOWN;
    case ENETUNREACH:
        return WSAENETUNREACH;
    case ENETRESET:
        return WSAENETRESET;
    case ECONNABORTED:
        return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE: // the peer has gone: what Windows reports as a reset
        return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM:
        return WSAENOBUFS;
    case EISCONN:
        return WSAEISCONN;
    case ENOTCONN:
        return WSAENOTCONN;
    case ESHUTDOWN:
        return WSAESHUTDOWN;
    case ETIMEDOUT:
        return WSAETIMEDOUT;
    case ECONNREFUSED:
        return WSAECONNREFUSED;
    case EHOSTDOWN:
        return WSAEHOSTDOWN;
    case EHOSTUNREACH:
        return WSAEHOSTUNREACH;
    default:
        return WSASYSCALLFAILURE;
    }
}

// Returns SOCKET_ERROR so that a caller can record the code and fail in one statement.
int failWith(int wsaError)
{
    t_lastError = wsaError;
    return SOCKET_ERROR;
}

// Must directly follow the failed system call, before anything else can change errno.
int failFromErrno()
{
    return failWith(wsaFromErrno(errno));
}

// Gives -1 for INVALID_SOCKET and for values beyond the int range, which a plain cast could turn
// into some other descriptor.
int fdOf(SOCKET s)
{
    return s == INVALID_SOCKET || s > SOCKET(INT32_MAX) ? -1 : int(s);
}

// 0xFFFFFFFF means wait for ever, which poll writes as -1. Longer finite times are capped:
// 3000000000 ms becomes 2147483647, about 24.8 days.
int pollTimeout(DWORD timeoutMs)
{
    if (timeoutMs == 0xFFFFFFFFu)
        return -1;
    return timeoutMs > DWORD(INT32_MAX) ? INT32_MAX : int(timeoutMs);
}

// poll() on one descriptor, restarted after signals with the remaining time.
int pollOne(int fd, short events, DWORD timeoutMs, short* revents)
{
    using Clock = std::chrono::steady_clock;
    const bool forever = timeoutMs == 0xFFFFFFFFu;
    // The deadline is fixed once, so signals cannot stretch the wait: with 1000 ms, a signal after
    // 400 ms leaves at most 600 for the next round. A time of 0 still polls once.
    const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    for (;;) {
        int wait = pollTimeout(timeoutMs);
        if (!forever) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            wait = left.count() > 0 ? int(std::min<long long>(left.count(), INT32_MAX)) : 0;
        }
        pollfd p { fd, events, 0 };
        int r = ::poll(&p, 1, wait);
        if (r < 0 && errno == EINTR)
            continue;
        // Left untouched on a time-out or an error, so callers set it to 0 first.
        if (r > 0)
            *revents = p.revents;
        return r;
    }
}

// One name lookup, shared between the caller and the resolver thread so that a caller that
// stops waiting leaves the thread nothing to clean up for it.
struct Lookup {
    // Guards the fields below; the resolver thread writes them once, and the caller reads them
    // only after seeing `finished`.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int result = 0; // getaddrinfo's
    IPV4ADDR address = 0;
};

// Takes both arguments by value, because the caller may have returned while getaddrinfo is still
// running.
void runLookup(std::shared_ptr<Lookup> lookup, std::string host)
{
    addrinfo hints {};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    int r = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
    IPV4ADDR address = 0;
    if (r == 0) {
        // Assumes failure until an IPv4 entry turns up, so a list without one is reported as a
        // name not found. The first match is used.
        r = EAI_NONAME;
        for (addrinfo* a = list; a; a = a->ai_next) {
            if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
                address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
                r = 0;
                break;
            }
        }
        ::freeaddrinfo(list);
    }
    // The lock is taken only to publish the result, not during the lookup, so a waiting caller can
    // still time out.
    std::lock_guard<std::mutex> lock(lookup->mutex);
    lookup->result = r;
    lookup->address = address;
    lookup->finished = true;
    lookup->done.notify_all();
}

} // namespace

int WSAGetLastError()
{
    return t_lastError;
}

void WSASetLastError(int error)
{
    t_lastError = error;
}

int ResolveHostIPv4(const char* host, DWORD timeoutMs, IPV4ADDR* address)
{
    if (!host || !*host || !address)
        return failWith(WSAHOST_NOT_FOUND);
    in_addr dotted {};
    if (::inet_pton(AF_INET, host, &dotted) == 1) {
        *address = dotted.s_addr;
        return 0;
    }
    // getaddrinfo has no time-out of its own: it runs on a thread of its own that the caller
    // abandons when the time is up.
    auto lookup = std::make_shared<Lookup>();
    try {
        // The detached thread holds its own reference to the Lookup and its own copy of the name,
        // so it can finish after this function has timed out.
        std::thread(runLookup, lookup, std::string(host)).detach();
    } catch (const std::system_error&) {
        return failWith(WSATRY_AGAIN);
    }
    std::unique_lock<std::mutex> lock(lookup->mutex);
    // Checked before and after each wait, which covers a lookup that finished before the wait
    // began as well as spurious wake-ups.
    auto finished = [&] { return lookup->finished; };
    if (timeoutMs == 0xFFFFFFFFu)
        lookup->done.wait(lock, finished);
    else if (!lookup->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), finished))
        return failWith(WSAETIMEDOUT);
    // The lock is still held here, and it is released before this function's reference to the
    // Lookup goes.
    switch (lookup->result) {
    case 0:
        *address = lookup->address;
        return 0;
    case EAI_AGAIN:
        return failWith(WSATRY_AGAIN);
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
    case EAI_FAMILY:
    case EAI_ADDRFAMILY:
        return failWith(WSAHOST_NOT_FOUND);
    default:
        return failWith(WSANO_RECOVERY);
    }
}

void FormatIPv4(IPV4ADDR address, char* text)
{
    in_addr a {};
    a.s_addr = address;
    if (!::inet_ntop(AF_INET, &a, text, 16))
        std::strcpy(text, "0.0.0.0");
}

SOCKET CreateStreamSocket()
{
    // Non-blocking mode lets connect return at once, so ConnectSocket can apply its own time
    // limit; close-on-exec keeps the descriptor out of programs started later.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        failFromErrno();
        return INVALID_SOCKET;
    }
    return SOCKET(fd);
}

// Takes the port in host order and the address in network order. On failure or time-out the socket
// stays open and the caller still has to close it.
int ConnectSocket(SOCKET s, IPV4ADDR address, WORD port, DWORD timeoutMs)
{
    int fd = fdOf(s);
    if (fd < 0)
        return failWith(WSAENOTSOCK);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = address;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
        return 0;
    // After EINTR the connection goes on in the background just as after EINPROGRESS, so both are
    // waited for rather than tried again.
    if (errno != EINPROGRESS && errno != EINTR)
        return failFromErrno();
    short revents = 0;
    int r = pollOne(fd, POLLOUT, timeoutMs, &revents);
    if (r < 0)
        return failFromErrno();
    if (r == 0)
        return failWith(WSAETIMEDOUT);
    // A socket becomes writable when the connection fails as well as when it succeeds; SO_ERROR
    // tells which, with 0 for connected.
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) < 0)
        return failFromErrno();
    if (error != 0)
        return failWith(wsaFromErrno(error));
    return 0;
}

// Returns 1 when ready, 0 on time-out without setting the last error, and SOCKET_ERROR on failure.
// A hang-up or socket error also counts as ready, and the next send or receive then reports it.
int WaitSocket(SOCKET s, bool forWrite, DWORD timeoutMs)
{
    int fd = fdOf(s);
    if (fd < 0)
        return failWith(WSAENOTSOCK);
    short revents = 0;
    int r = pollOne(fd, forWrite ? POLLOUT : POLLIN, timeoutMs, &revents);
    if (r < 0)
        return failFromErrno();
    // poll reports a closed descriptor through this flag, not through a negative result.
    if (r > 0 && (revents & POLLNVAL))
        return failWith(WSAENOTSOCK);
    return r > 0 ? 1 : 0;
}

// May accept fewer bytes than `length`, so the caller sends the rest. A full send buffer gives
// WSAEWOULDBLOCK, the cue to call WaitSocket for writing.
int SendSocket(SOCKET s, const void* data, int length)
{
    int fd = fdOf(s);
    if (fd < 0)
        return failWith(WSAENOTSOCK);
    if (length < 0 || (length > 0 && !data))
        return failWith(WSAEFAULT);
    ssize_t n;
    // MSG_NOSIGNAL turns a write to a closed connection into EPIPE, reported as WSAECONNRESET,
    // where SIGPIPE would by default end the process.
    do
        n = ::send(fd, data, size_t(length), MSG_NOSIGNAL | MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    return n < 0 ? failFromErrno() : int(n);
}

// For a non-zero `length`, 0 means the peer has finished sending; no data yet is a failure with
// WSAEWOULDBLOCK instead.
int RecvSocket(SOCKET s, void* buffer, int length)
{
    int fd = fdOf(s);
    if (fd < 0)
        return failWith(WSAENOTSOCK);
    if (length < 0 || (length > 0 && !buffer))
        return failWith(WSAEFAULT);
    ssize_t n;
    do
        n = ::recv(fd, buffer, size_t(length), MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    return n < 0 ? failFromErrno() : int(n);
}

int CloseSocket(SOCKET s)
{
    int fd = fdOf(s);
    if (fd < 0)
        return failWith(WSAENOTSOCK);
    // close() is not retried after EINTR on Linux: the descriptor is gone either way.
    if (::close(fd) < 0 && errno != EINTR)
        return failFromErrno();
    return 0;
}
