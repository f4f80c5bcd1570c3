/*
 * Runs the lookup as a chain on its own thread, each step needing the one before: disc id, table
 * of contents, query, read. The first step that fails sets the outcome and ends the chain. The
 * results are plain members written by the worker, so m_done is stored after them and must be seen
 * set before they are read.
 */
#include "labelapp/tracksdlg/CddbLookup.h"

#include "platform/win/Thread.h"

CCddbLookup::CCddbLookup(const CddbLookupRequest& request, HWND window)
    : m_request(request)
    , m_hWnd(window)
{
}

CCddbLookup::~CCddbLookup()
{
    if (!m_hThread)
        return;
    // The worker uses this object's members, so they must outlive it. Cancelling first keeps the
    // endless wait from lasting a whole lookup.
    Cancel();
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
}

BOOL CCddbLookup::Start()
{
    m_hThread = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    return m_hThread != nullptr;
}

DWORD WINAPI CCddbLookup::Run(LPVOID self)
{
    auto* lookup = static_cast<CCddbLookup*>(self);
    lookup->Work();
    const HWND window = lookup->m_hWnd;
    // After this the dialog may read the outcome, and end the object.
    lookup->m_done.store(true);
    ::PostMessage(window, WM_CDDB_LOOKUP_DONE, 0, 0);
    return 0;
}

void CCddbLookup::Work()
{
    CCddbClient client;
    client.m_pCancel = &m_cancel;
    client.m_strProxyHost = m_request.proxyHost;
    client.m_nProxyPort = m_request.proxyPort;
    client.m_strProxyUser = m_request.proxyUser;
    client.m_strProxyPassword = m_request.proxyPassword;
    // A cancel wins over the step's own result: a query that fails after one ends as cancelled,
    // not queryFailed.
    auto outcome = [&](Outcome o) {
        m_outcome = m_cancel.load() ? cancelled : o;
        m_strLastReply = client.m_strLastReply;
    };

    DWORD discId = 0;
    if (!client.GetDiscId(discId))
        return outcome(noDiscId);
    if (m_cancel.load())
        return outcome(cancelled);
    if (!client.ReadTOC(m_toc))
        return outcome(noToc);
    CCddbMatchArray matches;
    if (!client.Query(m_request.site, discId, m_toc, matches)) {
        // "202 No match" is an answer, not a failure.
        return outcome(CCddbClient::ParseCode(client.m_strLastReply) == 202 ? noMatch : queryFailed);
    }
    if (matches.GetSize() == 0)
        return outcome(noMatch);
    if (!client.Read(m_request.site, matches[0].m_strCategory, matches[0].m_dwDiscId, m_info))
        return outcome(readFailed);
    outcome(found);
}
