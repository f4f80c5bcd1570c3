// The CDDB lookup of the CD Tracks Information dialog: the disc in the drive, its record from
// the server, one row per track title.
#include "labelapp/settings/AppSettings.h"
#include "labelapp/tracks/CddbClient.h"
#include "labelapp/tracksdlg/TrackInfoDlg.h"

namespace
{

// "mm:ss" of the time from entry i to entry i + 1 of the table; "" when the table has no
// such entries (a record with more titles than the disc has tracks) or they run backwards.
CString PlayTimeOf(const CCddbToc& toc, int i)
{
    if (i < 0 || i + 1 >= toc.GetSize())
        return CString();
    const CCddbMsf& start = toc[i];
    const CCddbMsf& end = toc[i + 1];
    const int seconds = (end.m_nMinutes - start.m_nMinutes) * 60 + end.m_nSeconds - start.m_nSeconds;
    if (seconds < 0)
        return CString();
    CString text;
    text.Format("%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

} // namespace

void CTrackInfoDlg::OnQueryCddb()
{
    m_list.DeleteAllItems();

    CCddbClient client;
    CCddbDiscInfo info;
    DWORD discId = 0;
    if (!client.GetDiscId(discId)) {
        AfxMessageBox("error retrieving the DISC ID,make sure there is a CD in your CD-ROM drive");
        return;
    }
    if (theSettings.m_bUseProxy) {
        client.m_strProxyHost = theSettings.GetProxyAddress();
        client.m_nProxyPort = theSettings.m_nProxyPort;
        if (theSettings.m_bUseAuthentication) {
            client.m_strProxyUser = theSettings.GetProxyUserName();
            client.m_strProxyPassword = theSettings.GetProxyPassword();
        }
    }
    CCddbToc toc;
    if (!client.ReadTOC(toc))
        return;

    CCddbMatchArray matches;
    BOOL found = FALSE;
    {
        CWaitCursor wait;
        found = client.Query(m_cddbSite, discId, toc, matches);
    }
    // "202 No match" is an answer, not a failure.
    if (!found && CCddbClient::ParseCode(client.m_strLastReply) == 202) {
        AfxMessageBox("No match found!");
        return;
    }
    if (!found) {
        CString text;
        text.Format("Failed to Query,error:%s", (LPCTSTR)client.m_strLastReply);
        AfxMessageBox(text);
        return;
    }
    if (matches.GetSize() == 0) {
        AfxMessageBox("No match found!");
        return;
    }
    BOOL read = FALSE;
    {
        CWaitCursor wait;
        read = client.Read(m_cddbSite, matches[0].m_strCategory, matches[0].m_dwDiscId, info);
    }
    if (!read) {
        CString text;
        text.Format("Failed to read,error:%s", (LPCTSTR)client.m_strLastReply);
        AfxMessageBox(text);
        return;
    }

    for (int i = 0; i < info.m_titles.GetSize(); ++i) {
        CTrackInfo track;
        track.m_strArtist = info.m_strArtist;
        track.m_strTitle = info.m_titles[i];
        track.m_strPlayTime = PlayTimeOf(toc, i);
        AddTrackRow(track);
    }
    m_strArtist = info.m_strArtist;
    m_strAlbumTitle = info.m_strTitle;
    m_strYear.Format("%d", info.m_nYear);
    UpdateData(FALSE);
}
