/*
 * Edits a document's tracks and album strings in a modal dialog, with the list control itself as
 * the working copy. Opening copies the document's tracks into rows, and adding, deleting, moving
 * and cell editing then touch only the list, so Cancel has nothing to undo. OK builds new tracks
 * from the cells, compares them with the document's and then replaces the document's. While
 * m_pLookup is set, OK does nothing and Cancel ends the lookup instead of the dialog.
 */
#include "labelapp/tracksdlg/TrackInfoDlg.h"

#include "labelapp/settings/AppSettings.h"
#include "labelapp/tracksdlg/CddbLookup.h"

#include "labeldoc/docclass/ZelvaneDoc.h"
#include "platform/mfc/CommCtrlDefs.h"
#include "platform/win/MessageBox.h"
#include "resources/zelvane/resource.h"

BEGIN_MESSAGE_MAP(CTrackInfoDlg, CDialog)
ON_BN_CLICKED(IDC_TRACK_UP, OnUp)
ON_BN_CLICKED(IDC_TRACK_DOWN, OnDown)
ON_BN_CLICKED(IDC_TRACK_ADD, OnAdd)
ON_BN_CLICKED(IDC_TRACK_DELETE, OnDelete)
ON_BN_CLICKED(IDC_TRACK_IMPORT, OnImport)
ON_BN_CLICKED(IDC_QUERY_CDDB, OnQueryCddb)
ON_MESSAGE(WM_CDDB_LOOKUP_DONE, OnCddbLookupDone)
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace
{

// Counts the terminating null, so a cell yields at most 255 bytes of text.
constexpr int kCellBytes = 256;

struct Column {
    const char* text;
    int width;
    int format;
};
constexpr Column kColumns[] = {
    { "#", 30, LVCFMT_CENTER },
    { "Artist", 110, LVCFMT_LEFT },
    { "Title", 200, LVCFMT_LEFT },
    { "Play Time", 80, LVCFMT_CENTER },
};

bool SameTrack(const CTrackInfo& a, const CTrackInfo& b)
{
    return a.m_strArtist == b.m_strArtist && a.m_strTitle == b.m_strTitle
        && a.m_strPlayTime == b.m_strPlayTime;
}

} // namespace

CTrackInfoDlg::CTrackInfoDlg(CZelvaneDoc* doc, CWnd* parent)
    : CDialog(IDD_TRACKINFO, parent)
    , m_pDoc(doc)
{
    m_cddbSite.m_strHost = theSettings.m_strCddbServer;
}

// Defined here, where CddbLookup.h is included: the unique_ptr member needs the complete
// CCddbLookup to delete it, and the header only declares that class.
CTrackInfoDlg::~CTrackInfoDlg() = default;

void CTrackInfoDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_TRACK_LIST, m_list);
    DDX_Text(dx, IDC_ALBUM_TITLE, m_strAlbumTitle);
    DDX_Text(dx, IDC_ALBUM_ARTIST, m_strArtist);
    DDX_Text(dx, IDC_ALBUM_YEAR, m_strYear);
}

BOOL CTrackInfoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_font.CreatePointFont(90, "Arial"))
        return FALSE;
    SetFont(&m_font);
    m_list.SetFont(&m_font, TRUE);

    // The column index doubles as the subitem number that CellText, SwapRows and OnOK use, so the
    // order of kColumns must agree with them, and its last index with kLastColumn of the cell
    // editor.
    for (int c = 0; c < 4; ++c)
        m_list.InsertColumn(c, kColumns[c].text, kColumns[c].format, kColumns[c].width, c);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);

    for (const CTrackInfo* track : m_pDoc->m_tracks)
        AddTrackRow(*track);
    m_strAlbumTitle = m_pDoc->m_strAlbumTitle;
    m_strArtist = m_pDoc->m_strAlbumArtist;
    m_strYear = m_pDoc->m_strAlbumYear;
    UpdateData(FALSE);
    return TRUE;
}

void CTrackInfoDlg::AddTrackRow(const CTrackInfo& track)
{
    const int row = m_list.GetItemCount();
    CString number;
    number.Format("%d", row + 1);
    m_list.InsertItem(row, number);
    m_list.SetItemText(row, 1, track.m_strArtist);
    m_list.SetItemText(row, 2, track.m_strTitle);
    m_list.SetItemText(row, 3, track.m_strPlayTime);
}

CString CTrackInfoDlg::CellText(int row, int column) const
{
    char buffer[kCellBytes] = {};
    int length = m_list.GetItemText(row, column, buffer, kCellBytes);
    length = std::max(0, std::min(length, kCellBytes - 1));
    // A cut through a UTF-8 character drops the rest of that character.
    if (length == kCellBytes - 1) {
        // Example: at length 255 with a lone 0xC3 in byte 254, the lead needs 2 bytes but only 1
        // is there, so the length becomes 254. Had 0xC3 been in byte 253 with its second byte in
        // 254, both would stay.
        int start = length;
        while (start > 0 && ((unsigned char)buffer[start - 1] & 0xC0) == 0x80)
            --start;
        if (start > 0 && ((unsigned char)buffer[start - 1] & 0x80)) {
            const unsigned char lead = (unsigned char)buffer[start - 1];
            const int need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (length - (start - 1) < need)
                length = start - 1;
        }
    }
    return CString(buffer, length);
}

void CTrackInfoDlg::OnAdd()
{
    CTrackInfo track;
    track.m_strPlayTime = "0:00";
    AddTrackRow(track);
}

void CTrackInfoDlg::OnDelete()
{
    if (m_list.GetSelectedCount() == 0)
        return;
    if (MessageBox("Delete the item(s) you have selected?", "Warning", MB_YESNO | MB_ICONQUESTION) == IDNO)
        return;
    // Each search starts again from the top, because deleting a row shifts the indices of those
    // below it.
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row != -1;
         row = m_list.GetNextItem(-1, LVNI_SELECTED))
        m_list.DeleteItem(row);
}

void CTrackInfoDlg::OnUp()
{
    // The first selected row moves; for row 0 the upper index becomes -1, which SwapRows refuses.
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row != -1)
        SwapRows(row - 1, row);
}

void CTrackInfoDlg::OnDown()
{
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row != -1)
        SwapRows(row, row + 1);
}

void CTrackInfoDlg::SwapRows(int a, int b)
{
    // Focus on the list ends a cell editor that still holds it, and the editor sends its text as
    // it closes, before the cells are read below. This happens even when the move is then refused.
    m_list.SetFocus();
    if (a < 0 || b >= m_list.GetItemCount())
        return;
    // Column 0 is left out, so the row numbers stay in place while the tracks move.
    for (int c = 1; c <= 3; ++c) {
        const CString textA = CellText(a, c);
        const CString textB = CellText(b, c);
        m_list.SetItemText(a, c, textB);
        m_list.SetItemText(b, c, textA);
    }
    // The selection travels with the text, so pressing Up or Down again moves the same track on.
    const UINT stateA = m_list.GetItemState(a, LVIS_SELECTED);
    const UINT stateB = m_list.GetItemState(b, LVIS_SELECTED);
    m_list.SetItemState(a, stateB, LVIS_SELECTED);
    m_list.SetItemState(b, stateA, LVIS_SELECTED);
}

void CTrackInfoDlg::OnOK()
{
    if (m_pLookup)
        return; // the lookup's rows are not there yet
    UpdateData(TRUE);
    std::vector<CTrackInfo*> tracks;
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        auto* track = new CTrackInfo;
        track->m_strArtist = CellText(row, 1);
        track->m_strTitle = CellText(row, 2);
        track->m_strPlayTime = CellText(row, 3);
        tracks.push_back(track);
    }

    CZelvaneDoc& doc = *m_pDoc;
    // The comparison must precede DeleteTracks, as it reads the old tracks. Differing counts
    // already set m_bChanged, which keeps the loop below from indexing past the shorter list.
    m_bChanged = tracks.size() != doc.m_tracks.size() || doc.m_strAlbumTitle != m_strAlbumTitle
        || doc.m_strAlbumArtist != m_strArtist || doc.m_strAlbumYear != m_strYear;
    for (size_t i = 0; !m_bChanged && i < tracks.size(); ++i)
        m_bChanged = !SameTrack(*tracks[i], *doc.m_tracks[i]);

    doc.DeleteTracks();
    // The document takes over the pointers allocated above.
    doc.m_tracks = std::move(tracks);
    doc.m_strAlbumTitle = m_strAlbumTitle;
    doc.m_strAlbumArtist = m_strArtist;
    doc.m_strAlbumYear = m_strYear;
    // Without the mark the new tracks would be dropped at close without a question.
    if (m_bChanged)
        doc.SetModifiedFlag(TRUE);
    CDialog::OnOK();
}

void CTrackInfoDlg::OnCancel()
{
    // During a lookup Cancel ends the lookup; the dialog stays.
    if (m_pLookup) {
        // m_pLookup stays set here; OnCddbLookupDone later takes it, enables the controls again
        // and adds no rows.
        m_pLookup->Cancel();
        return;
    }
    CDialog::OnCancel();
}

void CTrackInfoDlg::OnDestroy()
{
    // Runs before the base handler, while the controls it enables still exist; without a lookup
    // the reset does nothing.
    EndLookup();
    CDialog::OnDestroy();
}

BOOL DoTracksDialog(CZelvaneDoc* doc, CWnd* parent)
{
    CTrackInfoDlg dlg(doc, parent);
    return dlg.DoModal() == IDOK && dlg.m_bChanged;
}
