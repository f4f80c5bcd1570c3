#pragma once
// CTrackInfoDlg, "CD Tracks Information": edits the document's track list and album strings.
// Rows are typed into the list's cells, imported from MP3 files and M3U or PLS playlists, or
// filled from a CDDB lookup of the audio CD in the drive; OK writes them back.
#include "labelapp/tracks/CddbTypes.h"
#include "labelapp/tracksdlg/EditListCtrl.h"
#include "labeldoc/document/TrackInfo.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

#include <memory>

class CZelvaneDoc;
class CCddbLookup;

class CTrackInfoDlg : public CDialog
{
public:
    enum PlaylistKind { playlistPls, playlistM3u };

    CTrackInfoDlg(CZelvaneDoc* doc, CWnd* parent = nullptr);
    ~CTrackInfoDlg() override;

    void AddTrackRow(const CTrackInfo& track);
    // TRUE when a row was added from the MP3 file; otherwise `why`, when given, says why not.
    BOOL AddMp3File(const CString& path, CString* why = nullptr);
    // A playlist's entries as rows; `why`, when given, says why it gave none.
    void ImportPlaylist(const CString& path, PlaylistKind kind, CString* why = nullptr);
    void SwapRows(int a, int b);
    // Column 1 to 3 of a row as OK and moves carry it (at most 255 bytes).
    CString CellText(int row, int column) const;

    CFont m_font;
    CEditListCtrl m_list;
    CString m_strAlbumTitle;
    CString m_strArtist;
    CString m_strYear;

    // The server of the CDDB lookup (the public one unless a caller names another).
    CCddbSite m_cddbSite;
    // Set by OK when the tracks or album strings differ from the document's.
    BOOL m_bChanged = FALSE;

    // A CDDB lookup is running (on its worker; Cancel ends it).
    BOOL IsLookingUp() const;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnDestroy();
    afx_msg LRESULT OnCddbLookupDone(WPARAM, LPARAM);
    afx_msg void OnUp();
    afx_msg void OnDown();
    afx_msg void OnAdd();
    afx_msg void OnDelete();
    afx_msg void OnImport();
    afx_msg void OnQueryCddb();
    DECLARE_MESSAGE_MAP()

private:
    // Disables what the lookup's outcome would overwrite, under the wait cursor; and back.
    void ShowLookingUp(BOOL busy);
    // Cancels a running lookup and waits for its worker.
    void EndLookup();

    CZelvaneDoc* m_pDoc;
    std::unique_ptr<CCddbLookup> m_pLookup;
    std::unique_ptr<CWaitCursor> m_pWaitCursor;
};

// Shows the dialog over the document (the view's "Edit Tracks Information..." command). TRUE
// when OK changed the tracks or album strings: the document is then marked modified, and the
// caller takes its undo checkpoint and renders the page again.
BOOL DoTracksDialog(CZelvaneDoc* doc, CWnd* parent);
