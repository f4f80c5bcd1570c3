// The main dialog: adding files and folders of the computer (File Explorer, drops, Paste),
// and copying rows through the clipboard as a shell file list, layout folders included.
#include "datadisc/DiscPaths.h"
#include "datadisc/LeftOutText.h"
#include "datadisc/TessalyDlg.h"
#include "platform/mfc/afxole.h"
#include "platform/win/DropFiles.h"
#include "platform/win/Utf16.h"
#include "resources/tessaly/resource.h"

namespace
{

// A path that may name a folder, whose reading may take long. A path whose attributes cannot
// be read counts as one; the writer says why it is left out.
bool MayBeLocalFolder(const CString& path)
{
    return (::GetFileAttributes(path) & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<CString> NamesOf(HGLOBAL block)
{
    platform::DropFileList list;
    std::vector<CString> names;
    if (block && platform::ReadDropFiles(block, list)) {
        for (const std::string& name : list.names)
            names.emplace_back(name.c_str());
    }
    return names;
}

// Local names whose bytes are not UTF-8 cannot pass through a list of 16-bit names.
bool AllUtf8(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        if (platform::Utf16ToUtf8(platform::Utf8ToUtf16(name)) != name)
            return false;
    return true;
}

void ReportUncopied(int count)
{
    if (count > 0)
        AfxMessageBox(
            "Files imported from the disk can not be copied; they were left out.", MB_ICONINFORMATION);
}

} // namespace

void CTessalyDlg::OnAddFiles()
{
    if (g_burnState != kBurnIdle)
        return;
    if (!m_pExplorerDlg) {
        m_pExplorerDlg = new CFileExplorerDlg(nullptr, m_hWnd, nullptr);
        m_pExplorerDlg->Create(CFileExplorerDlg::IDD, CWnd::GetDesktopWindow());
    }
    m_pExplorerDlg->CenterWindow();
    m_pExplorerDlg->ShowWindow(SW_SHOW);
}

LRESULT CTessalyDlg::OnAddLocalPath(WPARAM wParam, LPARAM)
{
    if (wParam)
        AddPathList({ CString(reinterpret_cast<LPCTSTR>(wParam)) });
    return 0;
}

void CTessalyDlg::CopyLayoutFolder(const CString& source)
{
    const CString into = m_strDiscFolder == "\\" ? CString() : m_strDiscFolder;
    if (!CanCopyInto(into, source)) {
        CString text;
        text.Format("Can not duplicate directory '%s' to its own", (LPCTSTR)source);
        AfxMessageBox(text, MB_ICONINFORMATION);
        return;
    }
    // A folder cut before the paste is gone: copying it would leave an empty folder.
    if (!m_writer.LayoutPathExists(source)) {
        CString text;
        text.Format("The folder '%s' is no longer on the disk layout.", (LPCTSTR)source);
        AfxMessageBox(text, MB_ICONINFORMATION);
        return;
    }
    const CString target = AddTarget(m_strDiscFolder, source);
    // The listing's events run on the window's thread, which answers meanwhile.
    CLongWork::OnWindowThread listing(m_longWork);
    m_layoutCopy.Begin(target);
    if (!m_writer.LayoutPathExists(target))
        m_writer.AddLayoutFile(target, nullptr);
    m_writer.ListLayoutFolder(source);
    writer::LayoutCopy entries = std::move(m_layoutCopy.Entries());
    const int uncopied = m_layoutCopy.End();
    // The files are read again away from the window's thread, then placed in one piece.
    writer::LocalRead read;
    if (!entries.empty())
        RunLongWork([&] { read = entries.read(); });
    else
        read = entries.read();
    m_writer.AddLayoutCopy(target, std::move(read));
    m_addLeftOut.merge(m_writer.GetLastLeftOut()); // local files gone, or no longer files
    ReportUncopied(uncopied);
}

void CTessalyDlg::CopyListedEntry(LPCTSTR entryPath, LPCTSTR name, LPCTSTR localPath, BOOL folder)
{
    const CString local = localPath ? localPath : "";
    CString target = m_layoutCopy.Target();
    AppendPathSeparator(target);
    target += name;
    m_longWork.Breathe();
    writer::LayoutCopy& entries = m_layoutCopy.Entries();
    if (folder && local.IsEmpty()) {
        // Past the deepest level nothing of it is copied; the box of what was left out says so.
        if (!entries.addFolder((LPCTSTR)target, entryPath ? entryPath : ""))
            return;
        m_layoutCopy.EnterFolder(target);
        m_writer.ListLayoutFolder(entryPath);
        m_layoutCopy.LeaveFolder();
    } else if (folder) {
        entries.addLocalFolder((LPCTSTR)target, (LPCTSTR)local);
    } else if (!local.IsEmpty()) {
        entries.addFile((LPCTSTR)target, (LPCTSTR)local);
    } else {
        m_layoutCopy.CountUncopied(); // imported from the disc: nothing to copy from
    }
}

void CTessalyDlg::AddPathList(const std::vector<CString>& paths)
{
    m_longWork.RunInTurn([this, paths] { AddPathsNow(paths); });
}

LRESULT CTessalyDlg::OnRunQueuedAdds(WPARAM, LPARAM)
{
    m_longWork.RunQueued();
    return 0;
}

void CTessalyDlg::AddPathsNow(const std::vector<CString>& paths)
{
    m_addLeftOut.clear();
    BeginWaitCursor();
    // The local paths are read first, away from the window's thread when one may be a folder.
    struct LocalAdd {
        CString target;
        writer::LocalRead read;
    };
    std::vector<LocalAdd> locals(paths.size());
    bool folders = false;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!IsDiscPath(paths[i])) {
            locals[i].target = AddTarget(m_strDiscFolder, paths[i]);
            folders = folders || MayBeLocalFolder(paths[i]);
        }
    }
    const auto readAll = [&] {
        for (size_t i = 0; i < paths.size(); ++i)
            if (!IsDiscPath(paths[i]))
                locals[i].read = CCDWriterXP::ReadLocalPath(locals[i].target, paths[i]);
    };
    if (folders)
        RunLongWork(readAll);
    else
        readAll();
    // A file pasted over one imported from the disc updates the disc: asked once for the add.
    long replaced = 0;
    for (size_t i = 0; i < paths.size(); ++i)
        if (!IsDiscPath(paths[i]))
            replaced += m_writer.CountImportedReplaced(locals[i].target, locals[i].read);
    BOOL replace = FALSE;
    if (replaced > 0) {
        CString question;
        if (replaced == 1)
            question = "1 file imported from the disk has the same name as a file being added.\r\n\r\nDo you "
                       "want to replace it with the file being added? (No keeps the file of the disk.)";
        else
            question.Format("%ld files imported from the disk have the same names as files being "
                            "added.\r\n\r\nDo you want to replace them with the files being added? (No keeps "
                            "the files of the disk.)",
                replaced);
        replace = AfxMessageBox(question, MB_YESNO) == IDYES;
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        if (IsDiscPath(paths[i])) {
            CopyLayoutFolder(paths[i]);
        } else {
            m_writer.AddLocalRead(locals[i].target, std::move(locals[i].read), replace);
            m_addLeftOut.merge(m_writer.GetLastLeftOut());
        }
    }
    m_list.SortByCurrentColumn();
    Refresh();
    EndWaitCursor();
    ReportLeftOut();
}

void CTessalyDlg::ReportLeftOut()
{
    const CString text = LeftOutText(m_addLeftOut);
    m_addLeftOut.clear();
    if (!text.IsEmpty())
        AfxMessageBox(text, MB_ICONINFORMATION);
}

void CTessalyDlg::OnDropFiles(HDROP drop)
{
    AddPathList(NamesOf((HGLOBAL)drop));
    ::DragFinish(drop);
}

void CTessalyDlg::OnCopy()
{
    std::vector<std::string> names;
    int uncopied = 0;
    for (const DiscListRow* row : SelectedRows()) {
        // Only folders of the layout are named by disc paths; a file without a local source
        // cannot be copied.
        if (!row->m_bFolder && IsDiscPath(row->m_strPath))
            ++uncopied;
        else
            names.emplace_back((LPCTSTR)row->m_strPath);
    }
    ReportUncopied(uncopied);
    if (names.empty())
        return;
    HGLOBAL block = platform::MakeDropFiles(names, POINT {}, AllUtf8(names));
    if (!block)
        return;
    if (!::OpenClipboard(m_hWnd)) {
        ::GlobalFree(block);
        return;
    }
    ::EmptyClipboard();
    if (!::SetClipboardData(CF_HDROP, block))
        ::GlobalFree(block);
    ::CloseClipboard();
}

void CTessalyDlg::OnCut()
{
    OnCopy();
    OnDeleteItems();
}

void CTessalyDlg::OnPaste()
{
    COleDataObject data;
    if (!data.AttachClipboard())
        return;
    HGLOBAL block = data.GetGlobalData(CF_HDROP);
    if (!block)
        return;
    const std::vector<CString> names = NamesOf(block);
    ::GlobalFree(block);
    AddPathList(names);
}

void CTessalyDlg::OnUpdateHasRows(CCmdUI* ui)
{
    ui->Enable(m_list.GetItemCount() > 0);
}

void CTessalyDlg::OnUpdatePaste(CCmdUI* ui)
{
    BOOL names = FALSE;
    COleDataObject data;
    if (data.AttachClipboard()) {
        if (HGLOBAL block = data.GetGlobalData(CF_HDROP)) {
            names = !NamesOf(block).empty();
            ::GlobalFree(block);
        }
    }
    ui->Enable(names);
}
