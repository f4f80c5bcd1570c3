#include "labelapp/tracks/CddbClient.h"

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
    IPV4ADDR address = 0;
    if (ResolveHostIPv4(host, timeoutMs, &address) != 0) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    return ConnectSocket(m_hSocket, address, WORD(port), timeoutMs) == 0;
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
