// Rows of the CD Tracks Information dialog from MP3 files and playlists.
#include "labelapp/tracks/Mp3Info.h"
#include "labelapp/tracks/Playlist.h"
#include "labelapp/tracksdlg/TrackInfoDlg.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxdlgs.h"
#include "platform/mfc/afxfile.h"
#include "platform/mfc/afxobj.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/dialogs/FileDialog.h"
#include "platform/win/MessageBox.h"
#include "platform/win/wintypes.h"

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

CString fileErrorText(CFileException& error, const CString& path)
{
    if (error.m_strFileName.IsEmpty())
        error.m_strFileName = path;
    char text[1024];
    error.GetErrorMessage(text, sizeof text);
    return CString(text);
}

// Files named in the box after an import, at most this many.
constexpr int kNamedFiles = 10;

} // namespace

BOOL CTrackInfoDlg::AddMp3File(const CString& path, CString* why)
{
    CMp3Info info;
    CFileException error;
    const BOOL opened = info.Open(path, &error);
    if (error.m_cause != CFileException::none) {
        if (why)
            *why = fileErrorText(error, path);
        return FALSE;
    }
    // A file with neither frames nor a tag is no MP3 file (a playlist's own row stands then).
    if (!opened || info.m_nFlags == 0) {
        if (why)
            why->Format("%s holds no MPEG audio.", (LPCTSTR)path);
        return FALSE;
    }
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

void CTrackInfoDlg::ImportPlaylist(const CString& path, PlaylistKind kind, CString* why)
{
    CPlaylist playlist;
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
        if (why)
            *why = fileErrorText(error, path);
        return;
    }
    if (kind == playlistPls)
        playlist.ReadPls(file, path);
    else
        playlist.ReadM3u(file, path);
    if (playlist.GetCount() == 0 && why)
        why->Format("%s lists no tracks.", (LPCTSTR)path);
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
    // Every chosen file that gave no row is named afterwards, with the reason.
    std::vector<CString> refused;
    for (POSITION pos = dialog.GetStartPosition(); pos;) {
        const CString path = dialog.GetNextPathName(pos);
        const CString extension = GetFileExtension(path);
        CString why;
        if (extension.CompareNoCase("pls") == 0)
            ImportPlaylist(path, playlistPls, &why);
        else if (extension.CompareNoCase("m3u") == 0)
            ImportPlaylist(path, playlistM3u, &why);
        else if (extension.CompareNoCase("mp3") == 0)
            AddMp3File(path, &why);
        if (!why.IsEmpty())
            refused.push_back(why);
    }
    if (refused.empty())
        return;
    CString text = "Some of the chosen files could not be imported:\r\n";
    for (size_t i = 0; i < refused.size() && i < size_t(kNamedFiles); ++i)
        text += "\r\n" + refused[i];
    if (refused.size() > size_t(kNamedFiles))
        text.AppendFormat("\r\n\r\nand %d more.", int(refused.size()) - kNamedFiles);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}
