#pragma once
// Minimal IPv4 TCP client sockets in the shape of Windows Sockets: SOCKET handles, SOCKET_ERROR
// results and WSA error codes read with WSAGetLastError. Sockets are non-blocking; every wait
// takes a time-out in milliseconds. Sending never raises SIGPIPE. No start-up call is needed.
#include "platform/win/wintypes.h"

typedef UINT_PTR SOCKET;
#define INVALID_SOCKET ((SOCKET)(~(SOCKET)0))
#define SOCKET_ERROR (-1)

#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEPFNOSUPPORT 10046
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSASYSCALLFAILURE 10107
#define WSANOTINITIALISED 10093
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004

// The calling thread's last socket error.
int WSAGetLastError();
void WSASetLastError(int error);

// An IPv4 address in network byte order, as Windows Sockets keeps it in `in_addr`.
typedef DWORD IPV4ADDR;

// Resolves a dotted address or a host name to its first IPv4 address. The resolver is given at
// most `timeoutMs`. Returns 0, or SOCKET_ERROR with the error set (WSAHOST_NOT_FOUND, WSATRY_AGAIN,
// WSANO_RECOVERY, WSAETIMEDOUT).
int ResolveHostIPv4(const char* host, DWORD timeoutMs, IPV4ADDR* address);
// Dotted text of an address, into a buffer of at least 16 bytes.
void FormatIPv4(IPV4ADDR address, char* text);

// A new non-blocking stream socket, or INVALID_SOCKET with the error set.
SOCKET CreateStreamSocket();
// Connects and waits at most `timeoutMs` for the connection. Returns 0, or SOCKET_ERROR with the
// error set (WSAETIMEDOUT when the time ran out).
int ConnectSocket(SOCKET s, IPV4ADDR address, WORD port, DWORD timeoutMs);
// Waits until the socket can be written (`forWrite`) or read: 1 ready, 0 timed out, SOCKET_ERROR.
// A closed or failed connection counts as ready; the next send or receive reports it.
int WaitSocket(SOCKET s, bool forWrite, DWORD timeoutMs);
// Sends what the socket takes now: bytes sent, or SOCKET_ERROR (WSAEWOULDBLOCK when it takes
// nothing). A connection closed by the peer gives an error, never a signal.
int SendSocket(SOCKET s, const void* data, int length);
// Receives what has arrived: bytes, 0 at the end of the stream, or SOCKET_ERROR (WSAEWOULDBLOCK
// when nothing is waiting).
int RecvSocket(SOCKET s, void* buffer, int length);
// Closes the socket: 0 or SOCKET_ERROR.
int CloseSocket(SOCKET s);
