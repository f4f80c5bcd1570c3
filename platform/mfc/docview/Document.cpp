// CDocument: views, the modified flag, new, open and save through Serialize, and the question
// before unsaved changes are lost.
#include "platform/mfc/docview/Document.h"

#include "platform/mfc/afxres.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/dialogs/FileDialog.h"
#include "platform/mfc/docview/DocTemplate.h"
#include "platform/mfc/docview/View.h"
#include "platform/mfc/frame/FrameWnd.h"
#include "platform/win/AtomicFile.h"

#include <cerrno>
#include <string>

// Binds a program's data to a file on disk and to the views that show it. Saving runs from the
// command handlers through DoFileSave and DoSave to OnSaveDocument, and the virtual Serialize does
// the actual reading and writing for both directions. AddView and RemoveView keep two links in
// step: the entry in m_viewList and the view's m_pDocument. Closing and the loss of the last view
// both lead to OnCloseDocument, which may delete the object, so callers must not touch the
// document after either.
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
END_MESSAGE_MAP()

namespace
{

// The last part of a path, with either separator.
CString fileNameOf(const CString& path)
{
    // ReverseFind gives -1 when the character is absent, so the larger result is the last
    // separator of either kind. For "a/b\c.txt" the two finds give 1 and 3, and the part from 4 on
    // is "c.txt".
    int slash = std::max(path.ReverseFind('/'), path.ReverseFind('\\'));
    return slash < 0 ? path : path.Mid(slash + 1);
}

} // namespace

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // Views outliving their document forget it.
    for (POSITION p = m_viewList.GetHeadPosition(); p;)
        static_cast<CView*>(m_viewList.GetNext(p))->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

// A frame is reached through its views, so one that holds two views of this document refreshes its
// title twice.
void CDocument::SetTitle(LPCTSTR title)
{
    m_strTitle = title;
    for (POSITION p = GetFirstViewPosition(); p;) {
        CView* view = GetNextView(p);
        if (CFrameWnd* frame = view->GetParentFrame())
            frame->OnUpdateFrameTitle(TRUE);
    }
}

void CDocument::SetPathName(LPCTSTR path, BOOL addToMRU)
{
    m_strPathName = path;
    SetTitle(fileNameOf(m_strPathName));
    if (addToMRU && AfxGetApp())
        AfxGetApp()->AddToRecentFileList(m_strPathName);
}

void CDocument::AddView(CView* view)
{
    // A second entry for the same view would survive one RemoveView and leave a dangling pointer
    // in the list.
    if (!view || m_viewList.Find(view))
        return;
    m_viewList.AddTail(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

// Removing the last view can delete this document through OnChangedViewList when m_bAutoDelete is
// set.
void CDocument::RemoveView(CView* view)
{
    POSITION p = m_viewList.Find(view);
    if (!p)
        return;
    m_viewList.RemoveAt(p);
    // Cleared before the change is announced, because the destructor reaches only views still in
    // the list.
    view->m_pDocument = nullptr;
    OnChangedViewList();
}

POSITION CDocument::GetFirstViewPosition() const
{
    return m_viewList.GetHeadPosition();
}

CView* CDocument::GetNextView(POSITION& pos) const
{
    return static_cast<CView*>(m_viewList.GetNext(pos));
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    for (POSITION p = GetFirstViewPosition(); p;) {
        CView* view = GetNextView(p);
        if (view != sender)
            view->OnUpdate(sender, hint, hintObject);
    }
}

void CDocument::OnChangedViewList()
{
    // A document whose last view went away goes with it.
    if (m_viewList.IsEmpty() && m_bAutoDelete)
        OnCloseDocument();
}

// The flag is cleared after DeleteContents, so an override that marks the document modified has no
// lasting effect. With the path empty, the next save asks for a name.
BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR path)
{
    CFile file;
    CFileException fe;
    // Opening comes before DeleteContents, so this early return has not yet touched the contents.
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &fe)) {
        ReportSaveLoadException(path, &fe, FALSE, 0);
        return FALSE;
    }
    DeleteContents();
    SetModifiedFlag(TRUE); // what was there is gone until the file is read
    try {
        // With bNoFlushOnDelete the archive's destructor does not flush while an exception
        // unwinds; the explicit Close does that work on the normal path.
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = this;
        Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        file.Abort();
        // Drops whatever Serialize had read before it failed. The modified flag stays TRUE on this
        // path.
        DeleteContents();
        ReportSaveLoadException(path, e, FALSE, 0);
        e->Delete();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Serialize writes into memory first, so an exception thrown there comes before the target path is
// touched at all.
BOOL CDocument::OnSaveDocument(LPCTSTR path)
{
    std::string bytes;
    try {
        CMemFile mem;
        CArchive ar(&mem, CArchive::store | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = this;
        Serialize(ar);
        ar.Close();
        bytes.resize((size_t)mem.GetLength());
        // Storing leaves the position at the end, where a read would return nothing.
        mem.SeekToBegin();
        if (!bytes.empty())
            mem.Read(bytes.data(), (UINT)bytes.size());
    } catch (CException* e) {
        ReportSaveLoadException(path, e, TRUE, 0);
        e->Delete();
        return FALSE;
    }
    platform::StagedFile out(path);
    // The first step that fails ends the chain, and its error becomes the cause shown to the user.
    if (!out.open() || !out.write(bytes.data(), bytes.size()) || !out.commit()) {
        CFileException fe(CFileException::ErrnoToException(out.error()), -1, path);
        ReportSaveLoadException(path, &fe, TRUE, 0);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Picks the text by exception class and falls back to a general one when none was found, as for an
// archive exception with the generic cause. The exception stays the caller's to delete.
void CDocument::ReportSaveLoadException(LPCTSTR path, CException* e, BOOL saving, UINT)
{
    CString text;
    if (auto* fe = dynamic_cast<CFileException*>(e)) {
        if (fe->m_strFileName.IsEmpty())
            fe->m_strFileName = path;
        char buf[512] = {};
        if (fe->GetErrorMessage(buf, sizeof buf))
            text = buf;
    } else if (auto* ae = dynamic_cast<CArchiveException*>(e)) {
        if (ae->m_cause == CArchiveException::badClass || ae->m_cause == CArchiveException::badSchema
            || ae->m_cause == CArchiveException::badIndex || ae->m_cause == CArchiveException::endOfFile)
            text = "Unexpected file format.";
    } else if (dynamic_cast<CMemoryException*>(e)) {
        text = "Out of memory.";
    }
    if (text.IsEmpty())
        text = saving ? "Failed to save document." : "Failed to open document.";
    AfxMessageBox(text, MB_ICONEXCLAMATION);
}

// TRUE means the caller may go on, which includes the answer No; the modified flag then stays set.
BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString name = m_strPathName.IsEmpty() ? m_strTitle : fileNameOf(m_strPathName);
    if (name.IsEmpty())
        name = "Untitled";
    CString prompt;
    prompt.Format("Save changes to %s?", (LPCTSTR)name);
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    default:
        return TRUE;
    }
}

BOOL CDocument::CanCloseFrame(CFrameWnd*)
{
    return SaveModified();
}

BOOL CDocument::DoSave(LPCTSTR path, BOOL replace)
{
    CString newName = path ? CString(path) : CString();
    if (newName.IsEmpty()) {
        newName = m_strPathName;
        // An untitled document offers its title as the suggested name, but only when the new name
        // is to be kept.
        if (replace && newName.IsEmpty())
            newName = m_strTitle;
        if (!m_pDocTemplate || !m_pDocTemplate->PromptFileName(newName, FALSE))
            return FALSE;
    }
    if (!OnSaveDocument(newName))
        return FALSE;
    // Without `replace` the file is written as a copy, and the document keeps its own path and
    // title.
    if (replace)
        SetPathName(newName);
    return TRUE;
}

BOOL CDocument::DoFileSave()
{
    if (m_strPathName.IsEmpty())
        return DoSave(nullptr);
    return DoSave(m_strPathName);
}

void CDocument::OnFileSave()
{
    DoFileSave();
}

void CDocument::OnFileSaveAs()
{
    DoSave(nullptr);
}

void CDocument::OnFileClose()
{
    if (!SaveModified())
        return;
    OnCloseDocument();
}

void CDocument::OnCloseDocument()
{
    // The frames of the views go first; their views leave the list as they end.
    BOOL autoDelete = m_bAutoDelete;
    // Switched off while the views leave, or the last RemoveView would re-enter this method and
    // delete the document inside the loop.
    m_bAutoDelete = FALSE;
    while (!m_viewList.IsEmpty()) {
        CView* view = static_cast<CView*>(m_viewList.GetHead());
        CFrameWnd* frame = view->GetParentFrame();
        if (frame && frame->m_hWnd)
            frame->DestroyWindow();
        else if (view->m_hWnd)
            view->DestroyWindow();
        // Makes sure each pass shortens the list even if no window was destroyed. The view may
        // already be deleted here, so its pointer is compared before any use.
        if (!m_viewList.IsEmpty() && m_viewList.GetHead() == view)
            RemoveView(view);
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
