// The CDDB lookup of the CD Tracks Information dialog: the disc in the drive, its record from
// the server, one row per track title. The lookup runs on a worker under the wait cursor; the
// dialog keeps answering, its Cancel ends the lookup, and the rest of it waits meanwhile.
#include "labelapp/settings/AppSettings.h"
#include "labelapp/tracks/DisplayText.h"
#include "labelapp/tracksdlg/CddbLookup.h"
#include "labelapp/tracksdlg/TrackInfoDlg.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/MessageBox.h"
#include "platform/win/wintypes.h"
#include "resources/zelvane/resource.h"

#include <algorithm>
#include <string>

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

// What of a server's reply a failure box quotes: its first lines, up to a few hundred bytes
// (cut between characters), and "..." where the rest was left out.
constexpr int kQuotedLines = 8;
constexpr int kQuotedBytes = 400;

CString QuotedReply(const CString& reply)
{
    const std::string& text = reply.str();
    size_t cut = std::min(text.size(), size_t(kQuotedBytes));
    int lines = 0;
    for (size_t i = 0; i < cut; ++i)
        if (text[i] == '\n' && ++lines == kQuotedLines) {
            cut = i + 1;
            break;
        }
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    CString quoted = DisplayText(CString(text.substr(0, cut)));
    if (cut < text.size())
        quoted += "...";
    return quoted;
}

// The controls the lookup's outcome would overwrite or that start other work: disabled while
// it runs; Cancel stays.
const int kBusyControls[] = { IDC_TRACK_LIST, IDC_TRACK_UP, IDC_TRACK_DOWN, IDC_TRACK_ADD, IDC_TRACK_DELETE,
    IDC_TRACK_IMPORT, IDC_QUERY_CDDB, IDC_ALBUM_TITLE, IDC_ALBUM_ARTIST, IDC_ALBUM_YEAR, IDOK };

} // namespace

void CTrackInfoDlg::OnQueryCddb()
{
    if (m_pLookup)
        return;
    m_list.DeleteAllItems();

    CddbLookupRequest request;
    request.site = m_cddbSite;
    if (theSettings.m_bUseProxy) {
        request.proxyHost = theSettings.GetProxyAddress();
        request.proxyPort = theSettings.m_nProxyPort;
        if (theSettings.m_bUseAuthentication) {
            request.proxyUser = theSettings.GetProxyUserName();
            request.proxyPassword = theSettings.GetProxyPassword();
        }
    }
    auto lookup = std::make_unique<CCddbLookup>(request, m_hWnd);
    if (!lookup->Start()) {
        AfxMessageBox("Failed to Query,error:");
        return;
    }
    m_pLookup = std::move(lookup);
    ShowLookingUp(TRUE);
}

BOOL CTrackInfoDlg::IsLookingUp() const
{
    return m_pLookup != nullptr;
}

void CTrackInfoDlg::ShowLookingUp(BOOL busy)
{
    for (int id : kBusyControls)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(!busy);
    if (busy) {
        m_pWaitCursor = std::make_unique<CWaitCursor>();
        // The focus leaves the disabled controls for the one that ends the lookup.
        if (CWnd* cancel = GetDlgItem(IDCANCEL))
            cancel->SetFocus();
    } else {
        m_pWaitCursor.reset();
    }
}

void CTrackInfoDlg::EndLookup()
{
    m_pLookup.reset(); // waits for a cancelled worker
    ShowLookingUp(FALSE);
}

LRESULT CTrackInfoDlg::OnCddbLookupDone(WPARAM, LPARAM)
{
    if (!m_pLookup || !m_pLookup->Done())
        return 0;
    const std::unique_ptr<CCddbLookup> lookup = std::move(m_pLookup);
    ShowLookingUp(FALSE);
    // A Cancel pressed before this message came wins over what the worker found.
    if (lookup->Cancelled())
        return 0;

    CString text;
    switch (lookup->m_outcome) {
    case CCddbLookup::cancelled:
    case CCddbLookup::noToc:
        return 0;
    case CCddbLookup::noDiscId:
        AfxMessageBox("error retrieving the DISC ID,make sure there is a CD in your CD-ROM drive");
        return 0;
    case CCddbLookup::noMatch:
        AfxMessageBox("No match found!");
        return 0;
    case CCddbLookup::queryFailed:
        text.Format("Failed to Query,error:%s", (LPCTSTR)QuotedReply(lookup->m_strLastReply));
        AfxMessageBox(text);
        return 0;
    case CCddbLookup::readFailed:
        text.Format("Failed to read,error:%s", (LPCTSTR)QuotedReply(lookup->m_strLastReply));
        AfxMessageBox(text);
        return 0;
    case CCddbLookup::found:
        break;
    }

    const CCddbDiscInfo& info = lookup->m_info;
    for (int i = 0; i < info.m_titles.GetSize(); ++i) {
        CTrackInfo track;
        track.m_strArtist = info.m_strArtist;
        track.m_strTitle = info.m_titles[i];
        track.m_strPlayTime = PlayTimeOf(lookup->m_toc, i);
        AddTrackRow(track);
    }
    m_strArtist = info.m_strArtist;
    m_strAlbumTitle = info.m_strTitle;
    m_strYear.Format("%d", info.m_nYear);
    UpdateData(FALSE);
    return 0;
}
