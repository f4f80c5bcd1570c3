// The main dialog: folder navigation and the editing commands on the disc layout.
#include "controls/PopupMenus.h"
#include "datadisc/DiscPaths.h"
#include "datadisc/TessalyApp.h"
#include "datadisc/TessalyDlg.h"
#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/controls/Edit.h"
#include "platform/mfc/wnd/CmdTarget.h"
#include "platform/win/MessageBox.h"
#include "platform/win/wintypes.h"
#include "resources/tessaly/resource.h"
#include "writer/layout/DiscPath.h"

// Does nothing during a burn or for a negative row, which is what a double click on the empty part
// of the list gives. A folder becomes the current one, and the list, Up button and path combo
// follow it; a file row only leads to the sort.
void CTessalyDlg::OpenRow(int row)
{
    if (g_burnState != kBurnIdle || row < 0)
        return;
    const DiscListRow* record = m_list.RowRecord(row);
    if (record && record->m_bFolder) {
        m_strDiscFolder = JoinDiscPath(m_strDiscFolder, record->m_strName);
        ShowDiscFolder(m_strDiscFolder);
        UpdateUpButton();
        m_pathCombo.ShowFolderLevels(m_strDiscFolder, m_strVolumeLabel);
    }
    m_list.SortByCurrentColumn();
}

void CTessalyDlg::OnListDoubleClick(NMHDR* header, LRESULT* result)
{
    OpenRow(reinterpret_cast<NMITEMACTIVATE*>(header)->iItem);
    *result = 0;
}

void CTessalyDlg::OnUpFolder()
{
    if (g_burnState != kBurnIdle || m_strDiscFolder == "\\")
        return;
    // Cuts the last component: "\A\B" becomes "\A". For "\A" the cut is at 0 and leaves empty
    // text, which is turned back into the root "\" below.
    m_strDiscFolder = m_strDiscFolder.Left(std::max(0, m_strDiscFolder.ReverseFind('\\')));
    if (m_strDiscFolder.IsEmpty())
        m_strDiscFolder = "\\";
    UpdateUpButton();
    m_pathCombo.ShowFolderLevels(m_strDiscFolder, m_strVolumeLabel);
    ShowDiscFolder(m_strDiscFolder);
    m_list.SortByCurrentColumn();
}

void CTessalyDlg::UpdateUpButton()
{
    m_btnUp.EnableWindow(m_strDiscFolder != "\\");
}

// The path combo is not refilled here, so after a jump upwards the deeper levels stay in it and
// can be chosen again.
void CTessalyDlg::OnSelchangePath()
{
    const DiscPathLevel* level = m_pathCombo.Level(m_pathCombo.GetCurSel());
    if (!level)
        return;
    m_strDiscFolder = level->m_strPath;
    ShowDiscFolder(m_strDiscFolder);
    m_list.SortByCurrentColumn();
    UpdateUpButton();
}

void CTessalyDlg::OnVolumeLabelChange()
{
    // The label alone: this runs also while the controls are being filled, before the check
    // boxes hold their values.
    GetDlgItemText(IDC_VOLUME_LABEL, m_strVolumeLabel);
    // The root's row shows the label, so the levels are built again with the new text.
    m_pathCombo.ShowFolderLevels(m_strDiscFolder, m_strVolumeLabel);
}

// Tries NEW, NEW1, NEW2 and so on in the current folder and returns the first path not in the
// layout. The name is not reserved; the caller has to add it.
CString CTessalyDlg::MakeNewFolderPath()
{
    for (int i = 0;; ++i) {
        CString name = "NEW";
        if (i > 0)
            name.Format("NEW%d", i);
        const CString path = JoinDiscPath(m_strDiscFolder, name);
        if (!m_writer.LayoutPathExists(path))
            return path;
    }
}

void CTessalyDlg::StartLabelEdit(int row, const CString& name)
{
    // The edit state is set before the edit starts: the list's editor may not be a window of
    // its own, and the end of the edit needs the old name all the same.
    m_labelEdit.SetOldName(name);
    m_list.EnsureVisible(row, FALSE);
    // A list view edits a label only while it has the focus.
    m_list.SetFocus();
    // With no edit control returned, the preset text is skipped, but the edit state stays set.
    // Otherwise the whole name is selected, so typing replaces it.
    if (CEdit* edit = m_list.EditLabel(row)) {
        edit->SetWindowText(name);
        edit->SetSel(0, -1);
    }
}

void CTessalyDlg::OnNewFolder()
{
    if (g_burnState != kBurnIdle)
        return;
    m_labelEdit.BeginNewFolder();
    const CString path = MakeNewFolderPath();
    // The folder enters the layout before its name is edited, so cancelling the edit leaves it
    // there under its NEW name.
    m_writer.AddLayoutFile(path, nullptr);
    ShowDiscFolder(m_strDiscFolder);
    UpdateDiscInfo(); // the folder count below the list
    // The edit opens on row 0, so the new folder has to be there at this moment. A sort between
    // the refill and this call could put another entry under the editor.
    StartLabelEdit(0, GetFileNamePart(path));
}

void CTessalyDlg::OnRename()
{
    // A single name can be edited only for exactly one row; OnUpdateRename enables the command by
    // the same test.
    if (m_list.GetSelectedCount() != 1)
        return;
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    const DiscListRow* record = m_list.RowRecord(row);
    if (!record)
        return;
    m_labelEdit.BeginRename(record->m_bFolder != 0);
    StartLabelEdit(row, record->m_strName);
}

void CTessalyDlg::OnUpdateRename(CCmdUI* ui)
{
    ui->Enable(m_list.GetSelectedCount() == 1);
}

// Ends both kinds of edit, rename and new folder. The old path is built from the name saved by
// StartLabelEdit, and the list is then filled again from the layout, so it shows the names the
// layout really holds.
void CTessalyDlg::OnEndLabelEdit(NMHDR* header, LRESULT* result)
{
    const auto* info = reinterpret_cast<NMLVDISPINFO*>(header);
    CString refusal;
    // The text is null when the edit was cancelled, and then nothing is renamed.
    if (info->item.pszText && m_labelEdit.Active()) {
        const CString oldPath = JoinDiscPath(m_strDiscFolder, m_labelEdit.OldName());
        const CString newName = info->item.pszText;
        BOOL renamed = FALSE;
        if (m_labelEdit.OfFolder())
            renamed = m_writer.RenameLayoutFolder(oldPath, newName);
        else
            renamed = m_writer.RenameLayoutFile(oldPath, newName);
        // Leaving the name as it was is no error, so a failed rename to the same name gives no
        // message.
        if (!renamed && newName != m_labelEdit.OldName())
            refusal = RenameRefusal(newName);
    }
    m_labelEdit.End();
    ShowDiscFolder(m_strDiscFolder);
    m_list.SortByCurrentColumn();
    *result = 0;
    // The message waits until the edit state is cleared and the list rebuilt, because the box
    // handles further window messages while it is open.
    if (!refusal.IsEmpty())
        AfxMessageBox(refusal, MB_ICONINFORMATION);
}

// Called only after a rename has failed, to find the reason to show. A valid name that already
// exists in the current folder is reported as taken; otherwise the text gives the rules for names.
CString CTessalyDlg::RenameRefusal(const CString& newName)
{
    CString text;
    if (writer::isValidName(std::string_view(newName, size_t(newName.GetLength())))
        && m_writer.LayoutPathExists(JoinDiscPath(m_strDiscFolder, newName)))
        text.Format("Can not rename: '%s' is already in this folder.", (LPCTSTR)newName);
    else
        text.Format("Can not rename: '%s' is not a valid name (1 to 255 bytes, without \\, /, control "
                    "characters, '.' or '..').",
            (LPCTSTR)newName);
    return text;
}

// Walks the selection from before the first row (-1) until no further row is found, passing over
// rows without a record. The pointers still belong to the list and become invalid when it is
// refreshed.
std::vector<DiscListRow*> CTessalyDlg::SelectedRows() const
{
    std::vector<DiscListRow*> rows;
    for (int row = m_list.GetNextItem(-1, LVNI_SELECTED); row >= 0;
         row = m_list.GetNextItem(row, LVNI_SELECTED)) {
        if (DiscListRow* record = m_list.RowRecord(row))
            rows.push_back(record);
    }
    return rows;
}

void CTessalyDlg::OnDeleteItems()
{
    if (g_burnState != kBurnIdle)
        return;
    const std::vector<DiscListRow*> rows = SelectedRows();
    if (rows.empty())
        return;
    // With confirmation off, the items are removed without a question. Otherwise the wording
    // depends on whether several items, one folder or one file is selected, and any answer but Yes
    // leaves the layout unchanged.
    if (m_bConfirmDelete) {
        CString text;
        const char* caption;
        if (rows.size() > 1) {
            text.Format("Are you sure you want to delete these %d items?", (int)rows.size());
            caption = "Confirm Multiple File Delete";
        } else if (rows[0]->m_bFolder) {
            text = "Are you sure you want to remove the folder '" + rows[0]->m_strName
                + "' and all its contents?";
            caption = "Confirm Folder Delete";
        } else {
            text = "Are you sure you want to delete '" + rows[0]->m_strName + "'?";
            caption = "Confirm File Delete";
        }
        if (MessageBox(text, caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    // The names first: the refresh below frees the records.
    std::vector<CString> paths;
    for (const DiscListRow* row : rows)
        paths.push_back(JoinDiscPath(m_strDiscFolder, row->m_strName));
    for (const CString& path : paths)
        m_writer.RemoveLayoutItem(path);
    Refresh();
}

void CTessalyDlg::OnSelectAll()
{
    // The second LVIS_SELECTED is the mask: only the selection bit changes, and the focused row
    // stays as it is.
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

void CTessalyDlg::OnReverseSelect()
{
}

void CTessalyDlg::OnListRClick(NMHDR*, LRESULT* result)
{
    // The menu depends on whether any row is selected. The last argument is true only when the
    // application object exists and its skin is loaded.
    ShowDialogPopupMenu(this, m_list.GetSelectedCount() == 0 ? IDR_LIST_MENU : IDR_ROW_MENU,
        TessalyApp() && TessalyApp()->m_bSkinLoaded == 1);
    *result = 0;
}

void CTessalyDlg::OnListKeyDown(NMHDR*, LRESULT* result)
{
    *result = 0;
}
