#include "labelapp/tracks/CddbClient.h"

#include "platform/win/Clock.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace
{

// Waits of a connection are cut into slices this long, to see a cancel.
constexpr DWORD kSliceMs = 100;

// A name lookup on a thread of its own, so that its waiter can give up; a lookup given up
// ends by itself (within the time-out it was given) and only its own state remains.
struct NameLookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int result = SOCKET_ERROR;
    IPV4ADDR address = 0;
};

} // namespace

CCddbSocket::~CCddbSocket()
{
    CCddbSocket::Close();
}

BOOL CCddbSocket::Create()
{
    Close();
    m_hSocket = CreateStreamSocket();
    return m_hSocket != INVALID_SOCKET;
}

BOOL CCddbSocket::Connect(const CString& host, int port, DWORD timeoutMs)
{
    if (port <= 0 || port > 0xFFFF) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    const DWORD start = GetTickCount();
    auto timeLeft = [&] {
        const DWORD spent = GetTickCount() - start;
        return spent < timeoutMs ? timeoutMs - spent : 0;
    };
    // The name (or dotted address) through the resolver, waited for in slices.
    auto lookup = std::make_shared<NameLookup>();
    try {
        std::thread([lookup, name = std::string(host.str()), timeoutMs] {
            IPV4ADDR found = 0;
            const int result = ResolveHostIPv4(name.c_str(), timeoutMs, &found);
            std::lock_guard<std::mutex> lock(lookup->mutex);
            lookup->result = result;
            lookup->address = found;
            lookup->finished = true;
            lookup->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    IPV4ADDR address = 0;
    {
        std::unique_lock<std::mutex> lock(lookup->mutex);
        while (!lookup->finished) {
            if (Cancelled()) {
                WSASetLastError(WSAEINTR);
                return FALSE;
            }
            if (timeLeft() == 0)
                break;
            lookup->done.wait_for(lock, std::chrono::milliseconds(std::min(kSliceMs, timeLeft())));
        }
        if (!lookup->finished || lookup->result != 0) {
            WSASetLastError(WSAEINVAL);
            return FALSE;
        }
        address = lookup->address;
    }
    // The connection, started without waiting, then waited for in slices.
    if (ConnectSocket(m_hSocket, address, WORD(port), 0) == 0)
        return TRUE;
    if (WSAGetLastError() != WSAETIMEDOUT)
        return FALSE;
    for (;;) {
        if (Cancelled()) {
            WSASetLastError(WSAEINTR);
            return FALSE;
        }
        const DWORD left = timeLeft();
        if (left == 0) {
            WSASetLastError(WSAETIMEDOUT);
            return FALSE;
        }
        const int ready = WaitSocket(m_hSocket, true, std::min(kSliceMs, left));
        if (ready == SOCKET_ERROR)
            return FALSE;
        if (ready == 1)
            return TRUE; // made, or refused: the first send tells
    }
}

BOOL CCddbSocket::Send(const CString& data, DWORD timeoutMs)
{
    const char* p = data;
    int left = data.GetLength();
    while (left > 0) {
        int sent = SendSocket(m_hSocket, p, left);
        if (sent == SOCKET_ERROR) {
            if (WSAGetLastError() != WSAEWOULDBLOCK)
                return FALSE;
            int ready = WaitSocket(m_hSocket, true, timeoutMs);
            if (ready == 0)
                WSASetLastError(WSAETIMEDOUT);
            if (ready != 1)
                return FALSE;
            continue;
        }
        p += sent;
        left -= sent;
    }
    return TRUE;
}

int CCddbSocket::Receive(char* buffer, int length)
{
    return RecvSocket(m_hSocket, buffer, length);
}

int CCddbSocket::IsReadable(DWORD waitMs)
{
    return WaitSocket(m_hSocket, false, waitMs);
}

void CCddbSocket::Close()
{
    if (m_hSocket != INVALID_SOCKET) {
        CloseSocket(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
}
