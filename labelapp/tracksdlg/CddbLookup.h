#pragma once
// One CDDB lookup of the disc in the drive on a worker thread: the disc id and table of
// contents, the query and the read of the first match. It works on copies of what the dialog
// gives it and reaches the dialog only by posting WM_CDDB_LOOKUP_DONE to its window; the
// dialog reads the outcome after that. A cancel ends the lookup at its next wait.
#include "labelapp/tracks/CddbClient.h"
#include "platform/win/windows.h"

#include <atomic>

constexpr UINT WM_CDDB_LOOKUP_DONE = WM_APP + 0x320;

// What the lookup asks and through which proxy (no host: directly).
struct CddbLookupRequest {
    CCddbSite site;
    CString proxyHost;
    int proxyPort = 80;
    CString proxyUser;
    CString proxyPassword;
};

class CCddbLookup
{
public:
    enum Outcome { noDiscId, noToc, queryFailed, noMatch, readFailed, found, cancelled };

    CCddbLookup(const CddbLookupRequest& request, HWND window);
    // Cancels a running lookup and waits for its worker.
    ~CCddbLookup();
    CCddbLookup(const CCddbLookup&) = delete;
    CCddbLookup& operator=(const CCddbLookup&) = delete;

    // Starts the worker: FALSE when no thread could be started.
    BOOL Start();
    void Cancel() { m_cancel = true; }
    bool Cancelled() const { return m_cancel.load(); }
    // The worker has ended and the outcome below may be read.
    bool Done() const { return m_done.load(); }

    Outcome m_outcome = noDiscId;
    CString m_strLastReply; // the server's reply when a query or read failed
    CCddbToc m_toc;
    CCddbDiscInfo m_info;

private:
    static DWORD WINAPI Run(LPVOID self);
    void Work();

    CddbLookupRequest m_request;
    HWND m_hWnd;
    HANDLE m_hThread = nullptr;
    std::atomic<bool> m_cancel { false };
    std::atomic<bool> m_done { false };
};
