// Rows of the CD Tracks Information dialog from MP3 files and playlists.
#include "labelapp/tracks/Mp3Info.h"
#include "labelapp/tracks/Playlist.h"
#include "labelapp/tracksdlg/TrackInfoDlg.h"
#include "platform/mfc/afxdlgs.h"

#include <vector>

namespace
{

// The text after the last ".", "" when there is none.
CString GetFileExtension(const CString& path)
{
    const int dot = path.ReverseFind('.');
    return dot < 0 ? CString() : path.Mid(dot + 1);
}

// The file name without its folder (either separator) and without its last four characters.
CString TitleFromPath(const CString& path)
{
    const int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    const CString name = path.Mid(slash + 1);
    return name.Left(std::max(0, name.GetLength() - 4));
}

} // namespace

BOOL CTrackInfoDlg::AddMp3File(const CString& path)
{
    CMp3Info info;
    // A file with neither frames nor a tag is no MP3 file (a playlist's own row stands then).
    if (!info.Open(path) || info.m_nFlags == 0)
        return FALSE;
    CTrackInfo track;
    track.m_strArtist = info.GetArtist();
    track.m_strArtist.TrimRight(' ');
    track.m_strTitle = info.GetTitle();
    track.m_strTitle.TrimRight(' ');
    // A tag title of blanks only is no title either.
    if (track.m_strTitle.IsEmpty()) {
        track.m_strTitle = TitleFromPath(path);
        track.m_strTitle.TrimRight(' ');
    }
    track.m_strPlayTime = CMp3Info::FormatDuration(info.m_nDuration);
    AddTrackRow(track);
    return TRUE;
}

void CTrackInfoDlg::ImportPlaylist(const CString& path, PlaylistKind kind)
{
    CPlaylist playlist;
    if (kind == playlistPls)
        playlist.ReadPls(path);
    else
        playlist.ReadM3u(path);
    for (int i = 0; i < playlist.GetCount(); ++i) {
        const CPlaylistEntry& entry = playlist.GetEntry(i);
        if (AddMp3File(entry.m_strPath))
            continue;
        CTrackInfo track;
        track.m_strTitle = entry.m_strTitle;
        track.m_strPlayTime = entry.m_strTime;
        AddTrackRow(track);
    }
}

void CTrackInfoDlg::OnImport()
{
    CFileDialog dialog(TRUE, "*.mp3", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ALLOWMULTISELECT,
        "mp3 files (*.mp3)|*.mp3|pls files (*.pls)|*.pls|m3u files (*.m3u)|*.m3u|All files (*.*)|*.*||",
        this);
    dialog.m_ofn.lpstrTitle = "Get Track Information";
    // The dialog's own buffer holds any number of chosen names.
    if (dialog.DoModal() != IDOK) {
        if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL)
            AfxMessageBox(
                "Too many files were chosen at once: choose fewer files.", MB_OK | MB_ICONINFORMATION);
        return;
    }
    for (POSITION pos = dialog.GetStartPosition(); pos;) {
        const CString path = dialog.GetNextPathName(pos);
        const CString extension = GetFileExtension(path);
        if (extension.CompareNoCase("pls") == 0)
            ImportPlaylist(path, playlistPls);
        else if (extension.CompareNoCase("m3u") == 0)
            ImportPlaylist(path, playlistM3u);
        else if (extension.CompareNoCase("mp3") == 0)
            AddMp3File(path);
    }
}
