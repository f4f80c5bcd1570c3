// The network side of the CDDB client: the query and read commands as HTTP/1.0 requests and
// the reading of their replies.
#include "labelapp/tracks/CddbClient.h"

#include "platform/win/Clock.h"
#include "platform/win/Identity.h"

#include <algorithm>
#include <string>

namespace
{

// The longest single wait in ReadReply, and so the longest time before the cancel flag and the
// limits are looked at again.
constexpr DWORD kPollMs = 250;
constexpr int kGrowBy = 4096;
// A line holding a single dot ends a multi-line CDDB answer.
const char* const kTerminator = "\r\n.\r\n";
const std::string kHeaderEnd = "\r\n\r\n";

// A word of the hello: letters and digits, anything else as "_"; "Unknown" for nothing.
CString helloWord(const CString& name)
{
    if (name.IsEmpty())
        return "Unknown";
    std::string word = name.str();
    for (char& c : word) {
        // Plain ASCII ranges, independent of the locale. The hello goes into a request line where
        // a blank would end the URL, so "My PC" becomes "My_PC".
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum)
            c = '_';
    }
    return CString(word);
}

bool isMultiLine(int code)
{
    return code >= 210 && code <= 219;
}

// Where the next search for `what` in a text that grew from `oldSize` must start.
size_t searchFrom(size_t oldSize, const std::string& what)
{
    // The end of the old text may hold the start of `what`. With 100 bytes searched and a
    // terminator of 5, the next search starts at 96, so the last 4 bytes are looked at again and
    // the rest is not.
    return oldSize >= what.size() ? oldSize - what.size() + 1 : 0;
}

DWORD nonNegative(int ms)
{
    // A negative setting cast straight to DWORD would become a wait of weeks; it counts as 0.
    return ms > 0 ? DWORD(ms) : 0;
}

} // namespace

std::unique_ptr<CCddbSocket> CCddbClient::CreateSocket()
{
    return std::make_unique<CCddbSocket>();
}

CString CCddbClient::GetClientUser()
{
    char name[UNLEN + 1];
    DWORD size = sizeof name;
    return helloWord(GetUserName(name, &size) ? CString(name) : CString());
}

CString CCddbClient::GetClientHost()
{
    char name[256];
    DWORD size = sizeof name;
    return helloWord(GetComputerName(name, &size) ? CString(name) : CString());
}

CString CCddbClient::BuildHello()
{
    CString hello;
    // The getters are virtual and an override may return any text, so their results are cleaned
    // again. Text already cleaned passes through unchanged.
    hello.Format("hello=%s+%s+%s+%s&proto=%d", helloWord(GetClientUser()), helloWord(GetClientHost()),
        m_strClientName, m_strClientVersion, m_nProtocol);
    return hello;
}

CString CCddbClient::BuildProxyHeader(const CCddbSite& site)
{
    // Carries no line end after its last header; RequestLine adds that and the empty line that
    // closes the request.
    CString header;
    if (!m_strProxyUser.IsEmpty())
        header.Format("Proxy-Authorization: Basic %s\r\nHost: %s",
            Base64Encode(m_strProxyUser + ":" + m_strProxyPassword), site.m_strHost);
    else
        header.Format("Host: %s", site.m_strHost);
    return header;
}

int CCddbClient::Base64Size(int length)
{
    // Four characters for each started group of three bytes, plus one for a terminating null: 4
    // bytes give 2 groups and a size of 9.
    return (length + 2) / 3 * 4 + 1;
}

CString CCddbClient::Base64Encode(const CString& text)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string& in = text.str();
    std::string out;
    out.reserve(size_t(Base64Size(int(in.size()))));
    for (size_t i = 0; i < in.size(); i += 3) {
        const size_t left = std::min<size_t>(3, in.size() - i);
        // Without the unsigned cast, a byte above 127 would be sign-extended and spoil the other
        // bits of the group.
        DWORD group = DWORD((unsigned char)in[i]) << 16;
        if (left > 1)
            group |= DWORD((unsigned char)in[i + 1]) << 8;
        if (left > 2)
            group |= DWORD((unsigned char)in[i + 2]);
        out += alphabet[(group >> 18) & 63];
        out += alphabet[(group >> 12) & 63];
        // Missing bytes show as "=". The single byte "A" (0x41) makes the group 0x410000, whose
        // first two six-bit values are both 16, so the result is "QQ==".
        out += left > 1 ? alphabet[(group >> 6) & 63] : '=';
        out += left > 2 ? alphabet[group & 63] : '=';
    }
    return CString(out);
}

CString CCddbClient::RequestLine(const CCddbSite& site, const CString& command)
{
    CString request;
    // A direct request names only the path; a proxy needs the full URL to know which server to
    // ask.
    if (m_strProxyHost.IsEmpty())
        request.Format("GET %s?cmd=%s&%s HTTP/1.0\r\n\r\n", site.m_strPath, command, BuildHello());
    else
        request.Format("GET http://%s%s?cmd=%s&%s HTTP/1.0\r\n%s\r\n\r\n", site.m_strHost, site.m_strPath,
            command, BuildHello(), BuildProxyHeader(site));
    return request;
}

BOOL CCddbClient::Exchange(const CCddbSite& site, const CString& request, int replyType, CString& reply)
{
    std::unique_ptr<CCddbSocket> socket = CreateSocket();
    // Must come before Connect, whose waits look at this flag.
    socket->SetCancel(m_pCancel);
    const bool proxy = !m_strProxyHost.IsEmpty();
    const DWORD connectTimeout = nonNegative(m_nConnectTimeout);
    if (!socket->Create()
        || !socket->Connect(
            proxy ? m_strProxyHost : site.m_strHost, proxy ? m_nProxyPort : site.m_nPort, connectTimeout)
        || !socket->Send(request, connectTimeout)) {
        m_nLastError = 0;
        return FALSE;
    }
    if (!ReadReply(*socket, kTerminator, reply, kGrowBy, replyType)) {
        m_nLastError = 0;
        WSASetLastError(WSAEPROTONOSUPPORT);
        return FALSE;
    }
    return TRUE;
}

BOOL CCddbClient::ReadReply(
    CCddbSocket& socket, LPCTSTR terminator, CString& reply, int growBy, int replyType)
{
    const std::string end = terminator;
    // At least one byte, since a read into an empty buffer could never make progress.
    const size_t chunk = size_t(std::max(growBy, 1));
    std::string text;
    text.reserve(chunk);
    std::string buffer(chunk, '\0');
    // Stays npos until the blank line after the HTTP header is found, and is then kept, so the
    // header is searched for only once.
    size_t headerEnd = std::string::npos;
    size_t terminatorFrom = 0;
    size_t headerFrom = 0;
    const DWORD idleLimit = nonNegative(m_nTimeout);
    const DWORD totalLimit = nonNegative(m_nReplyDeadline);
    const DWORD start = GetTickCount();
    DWORD lastData = start;

    auto fail = [&](int error) {
        // With nothing received, the text of the previous reply stays. An error of 0 leaves the
        // code the socket call has set.
        if (!text.empty())
            m_strLastReply = text;
        if (error)
            WSASetLastError(error);
        m_nLastError = 0;
        return FALSE;
    };
    // A query's answer without a terminator: a code outside 210-219 in a body whose first
    // line is complete (or ended by the server closing).
    auto singleLineDone = [&](bool closed) {
        if (replyType != 1)
            return false;
        if (headerEnd == std::string::npos) {
            headerEnd = text.find(kHeaderEnd, headerFrom);
            headerFrom = searchFrom(text.size(), kHeaderEnd);
            if (headerEnd == std::string::npos)
                return false;
        }
        const size_t body = headerEnd + kHeaderEnd.size();
        // A code cut short, such as "2", would parse as -1 and pass for a single-line answer, so
        // three characters of the body must be there first.
        if (text.size() < body + 3 || isMultiLine(ParseCode(CString(text.substr(body, 3)))))
            return false;
        return closed || text.find('\n', body) != std::string::npos;
    };

    for (;;) {
        if (m_pCancel && m_pCancel->load())
            return fail(WSAEINTR);
        const DWORD now = GetTickCount();
        // Unsigned subtraction, so the result stays right when the tick count wraps round to 0.
        const DWORD idle = now - lastData;
        const DWORD total = now - start;
        if (idle > idleLimit || total > totalLimit)
            return fail(WSAETIMEDOUT);
        // The limits are tested with ">", so the wait reaches 1 ms past the nearer one: idle for
        // 1900 of 2000 ms, it waits 101. This also keeps the wait from being 0, which would make
        // the loop spin.
        const DWORD wait = std::min({ kPollMs, idleLimit - idle + 1, totalLimit - total + 1 });
        const int ready = socket.IsReadable(wait);
        if (ready == SOCKET_ERROR)
            return fail(0);
        if (ready == 0)
            continue;
        const int received = socket.Receive(buffer.data(), int(chunk));
        if (received == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK)
            continue;
        if (received <= 0) {
            // The end of the connection completes only a single-line query answer. A list or a
            // record without its terminator counts as cut off.
            if (received == 0 && singleLineDone(true)) {
                reply = text;
                return TRUE;
            }
            m_strLastReply = text;
            m_nLastError = 0;
            return FALSE;
        }
        text.append(buffer.data(), size_t(received));
        lastData = GetTickCount();
        const size_t at = text.find(end, terminatorFrom);
        if (at != std::string::npos) {
            // Drops the terminator with the last line's own line end; SplitLine accepts a last
            // line without one.
            text.resize(at);
            reply = text;
            return TRUE;
        }
        terminatorFrom = searchFrom(text.size(), end);
        if (singleLineDone(false)) {
            reply = text;
            return TRUE;
        }
        // Tested after the checks for a complete reply, so one that passes the limit with its
        // final chunk is still accepted.
        if (text.size() >= size_t(kMaxReplyBytes))
            return fail(WSAEMSGSIZE);
    }
}

BOOL CCddbClient::Query(const CCddbSite& site, DWORD discId, const CCddbToc& toc, CCddbMatchArray& matches)
{
    matches.RemoveAll();
    const INT_PTR tracks = toc.GetSize() - 1;
    if (tracks < 1) {
        m_nLastError = 0;
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    CString offsets;
    for (INT_PTR i = 0; i < tracks; ++i)
        offsets.AppendFormat(i ? "+%d" : "%d", toc[i].Frames());
    CString command;
    // Start frames 150 and 13650, lead-out at second 302 and id 0x0d012c02 give
    // "cddb+query+0d012c02+2+150+13650+302". The id is padded to eight digits, and "+" stands for
    // a blank in the URL.
    command.Format("cddb+query+%08x+%d+%s+%d", discId, int(tracks), offsets, toc[tracks].Seconds());
    CString reply;
    if (!Exchange(site, RequestLine(site, command), 1, reply))
        return FALSE;
    CString body;
    if (!FindBody(reply, body)) {
        m_strLastReply = reply;
        m_nLastError = 0;
        WSASetLastError(WSAEPROTONOSUPPORT);
        return FALSE;
    }
    return ParseQueryReply(body, matches);
}

BOOL CCddbClient::Read(const CCddbSite& site, const CString& category, DWORD discId, CCddbDiscInfo& info)
{
    CString command;
    command.Format("cddb+read+%s+%08x", category, discId);
    CString reply;
    // Reply type 0: only the terminator ends this reply, so a single-line answer without one makes
    // the read fail.
    if (!Exchange(site, RequestLine(site, command), 0, reply))
        return FALSE;
    m_strLastReply = reply;
    CString body;
    if (!FindBody(reply, body)) {
        m_nLastError = 0;
        WSASetLastError(WSAEPROTONOSUPPORT);
        return FALSE;
    }
    BOOL read = ParseReadReply(body, info);
    // Set after the parse, which resets `info` and fills in the record's own DISCID. The id asked
    // for wins, and it is set even when the parse fails.
    info.m_dwDiscId = discId;
    return read;
}
