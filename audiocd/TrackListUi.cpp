// The main dialog's track list: drives and speeds, adding, dropping, deleting and moving tracks,
// the list's menu and the status line with the used-time ruler.
#include "audiocd/AddReport.h"
#include "audiocd/CantrelDlg.h"
#include "audiocd/Playlist.h"
#include "controls/PopupMenus.h"
#include "controls/ProgramFolder.h"
#include "controls/WriterErrors.h"
#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/ShellApi.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/controls/ComboBox.h"
#include "platform/mfc/controls/ListView.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/mfc/dialogs/FileDialog.h"
#include "platform/mfc/menus/Menu.h"
#include "platform/mfc/wnd/CmdTarget.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/Files.h"
#include "platform/win/MessageBox.h"
#include "platform/win/wintypes.h"
#include "resources/cantrel/resource.h"

#include <memory>
#include <vector>

namespace
{

// The most tracks an audio disc holds.
constexpr short kMaxTracks = 99;
const char kEmptyListStatus[] = "Drag && drop .mp3 or .wav to the list.";
const char kTooManyFiles[] = "Too many files were chosen at once: choose fewer files.";
const char kMusicFilter[]
    = "mp3 files (*.mp3)|*.mp3|wav files (*.wav)|*.wav|pls files (*.pls)|*.pls|m3u files "
      "(*.m3u)|*.m3u|All support files(*.mp3;*.wav;*.m3u;*.pls)|*.mp3;*.wav;*.m3u;*.pls||";

void notice(CWnd* owner, const CString& text)
{
    owner->MessageBox(text, AfxGetAppName(), MB_OK | MB_ICONINFORMATION);
}

// The selected row, or -1.
int selectedRow(CListCtrl& list)
{
    POSITION pos = list.GetFirstSelectedItemPosition();
    return pos ? list.GetNextSelectedItem(pos) : -1;
}

} // namespace

void CCantrelDlg::FillDriveList()
{
    m_nSelectedDrive = -1;
    for (short i = 0; i < m_writer.GetDriveCount(); ++i)
        m_driveBox.AddString(
            m_writer.GetDriveName(i) + ": " + m_writer.GetDriveVendor(i) + " " + m_writer.GetDriveProduct(i));
    if (m_driveBox.GetCount() == 0) {
        notice(this,
            WithReason("There are no compatible CDR drives reported.\nSome older CDR drives are not "
                       "currently supported.",
                m_writer.GetDriveScanReport()));
        return;
    }
    m_driveBox.SetCurSel(0);
    OnSelchangeDrive();
}

void CCantrelDlg::OnSelchangeDrive()
{
    // The drive stays fixed from an accepted burn or erase to its end.
    if (g_burnState != kBurnIdle) {
        m_driveBox.SetCurSel(m_nSelectedDrive);
        return;
    }
    m_nSelectedDrive = m_driveBox.GetCurSel();
    if (!m_writer.SelectDrive((short)m_nSelectedDrive))
        m_nSelectedDrive = -1;
    FillSpeedList();
}

void CCantrelDlg::FillSpeedList()
{
    int n = m_writer.GetMaxWriteSpeed();
    m_speedBox.ResetContent();
    if (n <= 0) {
        m_speedBox.SetItemData(m_speedBox.AddString("Default"), 0);
    } else {
        while (n > 0) {
            CString text;
            text.Format("%dx", n);
            m_speedBox.SetItemData(m_speedBox.AddString(text), (DWORD_PTR)n);
            n = n > 4 ? n - 4 : n / 2;
        }
    }
    m_speedBox.SetCurSel(0);
    OnSelchangeSpeed();
}

void CCantrelDlg::OnSelchangeSpeed()
{
    if (m_speedBox.GetItemData(0) == 0)
        return;
    const int item = m_speedBox.GetCurSel();
    if (item >= 0)
        m_writer.SetWriteSpeed((short)m_speedBox.GetItemData(item));
}

void CCantrelDlg::SetupImageList()
{
    // The platform's shell image lists are the program's own (there is no 9x family copy).
    HIMAGELIST small = nullptr, large = nullptr;
    SHFILEINFO info {};
    small = (HIMAGELIST)::SHGetFileInfo("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    large = (HIMAGELIST)::SHGetFileInfo("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_LARGEICON);
    if (!small || !large)
        return;
    m_list.SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, (LPARAM)small);
    m_list.SendMessage(LVM_SETIMAGELIST, LVSIL_NORMAL, (LPARAM)large);
}

void CCantrelDlg::RefreshTrackList()
{
    m_list.DeleteAllItems();
    m_writer.ListTracks();
    const long free = m_nSelectedDrive != -1 ? m_writer.GetFreeSpace(0) : 0;
    const long total = m_writer.GetTotalTime();
    if (total <= 0)
        m_strStatus = kEmptyListStatus;
    else
        m_strStatus = m_writer.FormatTime(total) + " of " + m_writer.FormatTime(free) + " Used";
    m_burnProgress.SetTrackCount(m_writer.GetTrackCount());
    m_ruler.SetValue((int)total);
    UpdateData(FALSE);
    Invalidate(TRUE);
}

void CCantrelDlg::OnTrackListed(LPCTSTR path, LONG, LONG length, LONG, short index)
{
    CString number;
    number.Format("%d", index);
    const int row = m_list.InsertItem(index, number, GetShellIconIndex(path, FALSE, FALSE));
    m_list.SetItemText(row, 1, path);
    CString extension = GetFileExtension(path);
    extension.MakeLower();
    m_list.SetItemText(row, 2, extension == "mp3" || extension == "wav" ? extension : CString(path));
    m_list.SetItemText(row, 3, m_writer.FormatTime(length));
}

namespace
{

bool fileExists(const CString& path)
{
    return ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

// " (why)", or nothing.
CString Because(const std::string& why)
{
    return why.empty() ? CString() : CString(" (") + why.c_str() + ")";
}

// One track at `pos` + 1 of the list being edited, unless the list is full or the file is missing
// or refused (`refused` starts that line of the report).
void AddTrack(
    writer::TrackInsertion& tracks, const CString& path, int& pos, CAddReport& report, const char* refused)
{
    std::string why;
    switch (tracks.insert((LPCTSTR)path, pos + 1, &why)) {
    case writer::TrackInsertion::Result::Inserted:
        ++pos;
        break;
    case writer::TrackInsertion::Result::Full:
        report.LeftOut();
        break;
    case writer::TrackInsertion::Result::Missing:
        report.Refused("File not found : " + path + Because(why));
        break;
    case writer::TrackInsertion::Result::Refused:
        report.Refused(refused + path + Because(why));
        break;
    }
}

// A file or a playlist's entries at `pos` + 1 onwards (`pos` moves past each accepted track);
// what cannot be added goes into `report`, shown once when the command ends. A name of another
// kind, a folder among them, is said.
void AddMusicPath(writer::TrackInsertion& tracks, const CString& path, int& pos, CAddReport& report)
{
    CString extension = GetFileExtension(path);
    extension.MakeLower();
    if (extension == "mp3" || extension == "wav") {
        AddTrack(tracks, path, pos, report, "Unsupport file : ");
        return;
    }
    if (extension == "m3u" || extension == "pls") {
        if (!fileExists(path)) {
            report.Refused("File not found : " + path + Because(writer::localPathTrouble((LPCTSTR)path)));
            return;
        }
        int skipped = 0;
        std::unique_ptr<CStringArray> entries(ReadPlaylist(path, &skipped));
        if (!entries) {
            report.Refused(
                "Cannot read playlist : " + path + Because(writer::localPathTrouble((LPCTSTR)path)));
            return;
        }
        if (entries->GetSize() == 0 && skipped == 0)
            report.Refused("Empty playlist (no MP3 or WAV entries) : " + path);
        report.Skipped(skipped);
        for (int i = 0; i < entries->GetSize(); ++i)
            AddTrack(tracks, (*entries)[i], pos, report, "Unsupport file :");
        return;
    }
    // A folder is no file of another kind: it is said as what it is.
    const std::string trouble = writer::localPathTrouble((LPCTSTR)path);
    report.Refused(
        "Unsupport file : " + path + Because(trouble == "it is a folder" ? trouble : std::string()));
}

} // namespace

void CCantrelDlg::ShowAddReport(const CAddReport& report)
{
    if (!report.IsEmpty())
        notice(this, report.Text(kMaxTracks));
}

void CCantrelDlg::AddPathList(const std::vector<CString>& paths)
{
    m_longWork.RunInTurn([this, paths] { AddPathsNow(paths); });
}

void CCantrelDlg::AddPathsNow(const std::vector<CString>& paths)
{
    BeginWaitCursor();
    CAddReport report;
    int pos = m_list.GetItemCount();
    // The files are opened (an MP3 read whole for its length) away from the window's thread, in a
    // copy of the list that then takes its place.
    m_writer.InsertTracks([&](writer::TrackInsertion& tracks) {
        for (const CString& path : paths)
            AddMusicPath(tracks, path, pos, report);
    });
    RefreshTrackList();
    EndWaitCursor();
    ShowAddReport(report);
}

LRESULT CCantrelDlg::OnRunQueuedAdds(WPARAM, LPARAM)
{
    m_longWork.RunQueued();
    return 0;
}

void CCantrelDlg::OnAddMusic()
{
    if (g_burnState != kBurnIdle)
        return;
    CFileDialog dialog(TRUE, "*.mp3", nullptr, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY, kMusicFilter, this);
    dialog.m_ofn.lpstrTitle = "Import music files";
    dialog.m_ofn.nFilterIndex = 1;
    if (dialog.DoModal() != IDOK) {
        if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL)
            notice(this, kTooManyFiles);
        return;
    }
    // A name typed in the dialog may be of any kind: one the list cannot take is said.
    std::vector<CString> paths;
    for (POSITION p = dialog.GetStartPosition(); p;)
        paths.push_back(dialog.GetNextPathName(p));
    AddPathList(paths);
}

void CCantrelDlg::OnDropFiles(HDROP drop)
{
    const UINT count = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    std::vector<CString> paths;
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFile(drop, i, nullptr, 0);
        std::vector<char> name(length + 1);
        DragQueryFile(drop, i, name.data(), length + 1);
        paths.emplace_back(name.data());
    }
    DragFinish(drop);
    AddPathList(paths);
}

void CCantrelDlg::OnDeleteTracks()
{
    const int row = selectedRow(m_list);
    if (g_burnState != kBurnIdle || row < 0)
        return;
    if (m_bConfirmDelete) {
        const CString text = "Are you sure you want to delete '" + m_list.GetItemText(row, 1) + "'?";
        if (MessageBox(text, "Confirm File Delete", MB_YESNO | MB_ICONQUESTION) == IDNO)
            return;
    }
    m_writer.RemoveTrack((short)(row + 1));
    RefreshTrackList();
}

namespace
{

// Moves row `row` one place down or up. The copy goes in before the original goes, so a track
// the control no longer takes (its file changed) stays where it was; a full list has no room for
// the copy, and the track moves through a removal and is put back when it is not taken again.
// Whether the track moved.
bool moveTrack(CCDWriterXP& writer, const CString& path, int row, bool down)
{
    const short from = (short)(row + 1);
    if (writer.InsertTrack(path, (short)(down ? row + 3 : row))) {
        writer.RemoveTrack(down ? from : (short)(from + 1));
        return true;
    }
    if (writer.GetTrackCount() < kMaxTracks)
        return false;
    writer.RemoveTrack(from);
    if (writer.InsertTrack(path, (short)(down ? row + 2 : row)))
        return true;
    writer.InsertTrack(path, from);
    return false;
}

} // namespace

void CCantrelDlg::OnMoveDown()
{
    const int row = selectedRow(m_list);
    if (g_burnState != kBurnIdle || m_list.GetSelectedCount() != 1)
        return;
    m_list.SetRedraw(FALSE);
    if (row < m_list.GetItemCount() - 1) {
        const int target = moveTrack(m_writer, m_list.GetItemText(row, 1), row, true) ? row + 1 : row;
        RefreshTrackList();
        m_list.SetItemState(target, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list.EnsureVisible(target, FALSE);
    }
    m_list.SetRedraw(TRUE);
    m_list.SetFocus();
}

void CCantrelDlg::OnMoveUp()
{
    const int row = selectedRow(m_list);
    if (g_burnState != kBurnIdle || m_list.GetSelectedCount() != 1)
        return;
    m_list.SetRedraw(FALSE);
    if (row > 0) {
        const int target = moveTrack(m_writer, m_list.GetItemText(row, 1), row, false) ? row - 1 : row;
        RefreshTrackList();
        m_list.SetItemState(target, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list.EnsureVisible(target, FALSE);
    }
    m_list.SetRedraw(TRUE);
    m_list.SetFocus();
}

void CCantrelDlg::OnListRClick(NMHDR*, LRESULT* result)
{
    // Always the skin kit's menu, skinned or not.
    ShowDialogPopupMenu(this, IDR_LIST_MENU, true);
    *result = 0;
}

void CCantrelDlg::OnInitMenuPopup(CMenu* popup, UINT index, BOOL systemMenu)
{
    CDialog::OnInitMenuPopup(popup, index, systemMenu);
    if (systemMenu || !popup)
        return;
    UpdateMenuItems(this, popup);
}

void CCantrelDlg::OnUpdateTrackCommand(CCmdUI* ui)
{
    ui->Enable(m_list.GetSelectedCount() > 0);
}
