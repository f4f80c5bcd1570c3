#pragma once
// CCddbClient: the table of contents of the audio CD in the drive, its CDDB disc id, and the
// CDDB query and read commands over HTTP (directly or through a proxy with Basic
// authentication). Everything blocks the calling thread; replies are bounded in time and size,
// and a caller on another thread may cancel a command (m_pCancel), which then ends at its next
// wait (a name lookup, a connection, a reply: a quarter of a second at most).
#include "labelapp/tracks/CddbTypes.h"
#include "platform/win/Sockets.h"

#include <atomic>
#include <memory>

// A TCP connection to a server; closed when the object goes.
class CCddbSocket
{
public:
    CCddbSocket() = default;
    virtual ~CCddbSocket();
    CCddbSocket(const CCddbSocket&) = delete;
    CCddbSocket& operator=(const CCddbSocket&) = delete;

    virtual BOOL Create();
    // A dotted address as it is, a name through the resolver (first address). An unknown
    // name fails with WSAEINVAL. Name lookup and connection take at most `timeoutMs` each, and
    // end (WSAEINTR) soon after the cancel flag is set. A connection the server refuses may
    // show as made: the first Send then fails.
    virtual BOOL Connect(const CString& host, int port, DWORD timeoutMs);
    // Sends all of `data`, waiting at most `timeoutMs` for room each time the socket is full.
    virtual BOOL Send(const CString& data, DWORD timeoutMs);
    // What has arrived, into `buffer`: bytes, 0 when the peer closed, SOCKET_ERROR.
    virtual int Receive(char* buffer, int length);
    // Waits at most `waitMs` for data or the end of the connection: 1, 0 (nothing), SOCKET_ERROR.
    virtual int IsReadable(DWORD waitMs);
    virtual void Close();

    // The flag that cancels the waits of Connect (null: none).
    void SetCancel(const std::atomic<bool>* cancel) { m_pCancel = cancel; }

protected:
    bool Cancelled() const { return m_pCancel && m_pCancel->load(); }

private:
    SOCKET m_hSocket = INVALID_SOCKET;
    const std::atomic<bool>* m_pCancel = nullptr;
};

class CCddbClient
{
public:
    CCddbClient() = default;
    virtual ~CCddbClient() = default;

    // Table of contents and disc id (the MCI "cdaudio" device; no drive: the default one).
    BOOL ReadTOC(CCddbToc& toc, LPCTSTR drive = nullptr);
    static DWORD ComputeDiscId(const CCddbToc& toc);
    BOOL GetDiscId(DWORD& discId, LPCTSTR drive = nullptr);
    // The CD-ROM drives, by the names ReadTOC takes.
    static void ListCdromDrives(CStringArray& drives);

    // The query: TRUE when at least one match was stored.
    BOOL Query(const CCddbSite& site, DWORD discId, const CCddbToc& toc, CCddbMatchArray& matches);
    // The read of one record: TRUE when it was read.
    BOOL Read(const CCddbSite& site, const CString& category, DWORD discId, CCddbDiscInfo& info);

    virtual CString BuildHello();
    virtual CString GetClientUser();
    virtual CString GetClientHost();
    // Reads a reply into `reply` until `terminator`, or (reply type 1, a query) until a
    // single-line CDDB answer is complete. FALSE on time-out, a reply grown past
    // kMaxReplyBytes, the peer closing first, or a socket error; what arrived is then in
    // m_strLastReply.
    virtual BOOL ReadReply(
        CCddbSocket& socket, LPCTSTR terminator, CString& reply, int growBy, int replyType);

    CString BuildProxyHeader(const CCddbSite& site);
    static CString Base64Encode(const CString& text);
    static int Base64Size(int length);

    BOOL ParseQueryReply(const CString& body, CCddbMatchArray& matches);
    BOOL ParseReadReply(const CString& body, CCddbDiscInfo& info);
    BOOL ParseXmcd(const CString& text, CCddbDiscInfo& info);
    // "key=value" with the escapes \n, \t and \\ of the value resolved, one after the other.
    static BOOL ParseKeyValue(const CString& line, CString& key, CString& value);
    static void ReplaceAll(CString& text, LPCTSTR from, LPCTSTR to);

    // The text after the HTTP header ("" and FALSE without one).
    static BOOL FindBody(const CString& reply, CString& body);
    // The text after the first line ("" and FALSE when there is no second line).
    static BOOL SkipFirstLine(const CString& text, CString& rest);
    // The line starting at `pos` (without its "\r\n" or "\n"); `pos` moves to the next one.
    // FALSE when nothing is left.
    static BOOL SplitLine(const CString& text, int& pos, CString& line);
    // The CDDB code: the first three characters as a number, -1 when the text is shorter.
    static int ParseCode(const CString& text);
    // The text of a comment line: after "#", trimmed of blanks; "" when that is shorter than
    // two characters.
    static CString ParseComment(const CString& line);

    CString m_strLastReply;
    int m_nLastError = 0; // the last MCI command's code; 0 after network failures
    int m_nTimeout = 2000; // ms without data before a reply is given up
    CString m_strClientName = "MfcCDDB";
    CString m_strClientVersion = "1.24";
    int m_nProtocol = 5;
    CString m_strProxyHost;
    int m_nProxyPort = 80;
    CString m_strProxyUser;
    CString m_strProxyPassword;

    // Bounds of one command: a reply ends after this many ms in all, and fails past this
    // many bytes; name lookup and connection take at most the connect time-out each.
    int m_nReplyDeadline = 30000;
    int m_nConnectTimeout = 10000;
    static constexpr int kMaxReplyBytes = 1024 * 1024;
    // Set by another thread to end the running command (FALSE, WSAEINTR); null: none.
    const std::atomic<bool>* m_pCancel = nullptr;

protected:
    // The connection of one command (tests put scripted ones here).
    virtual std::unique_ptr<CCddbSocket> CreateSocket();

private:
    // Connects, sends, reads the reply; FALSE with the errors set as the commands want them.
    BOOL Exchange(const CCddbSite& site, const CString& request, int replyType, CString& reply);
    CString RequestLine(const CCddbSite& site, const CString& command);
};
