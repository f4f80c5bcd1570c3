// Document templates: the document string, documents and their frames, the file dialogs, and
// the single-document template's New and Open.
#include "platform/mfc/docview/DocTemplate.h"

#include "platform/mfc/afxwin.h"
#include "platform/mfc/dialogs/FileDialog.h"
#include "platform/mfc/docview/Document.h"
#include "platform/mfc/docview/View.h"
#include "platform/mfc/frame/FrameWnd.h"

#include <optional>
#include <string>

// Ties document, frame and view classes to one resource id and creates them from their runtime
// classes. The base class handles the document string, file matching, the file dialog and the
// loops over open documents, which it reaches through GetFirstDocPosition and GetNextDoc. The
// single-document template supplies those for its one document, and its OpenDocumentFile carries
// out both New and Open. That path asks to save first, reuses or creates document and frame,
// loads, and only then updates the views; when a load into an existing document and frame fails,
// it tries to bring back the old contents from memory.
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

namespace
{

// The document's contents as its Serialize stores them; none when they cannot be stored.
std::optional<std::string> storedContents(CDocument* doc)
{
    try {
        CMemFile mem;
        // bNoFlushOnDelete keeps the archive from writing in its destructor when Serialize throws;
        // on success the explicit Close does the flush.
        CArchive ar(&mem, CArchive::store | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = doc;
        doc->Serialize(ar);
        ar.Close();
        std::string bytes(size_t(mem.GetLength()), '\0');
        mem.SeekToBegin();
        // A document that stores nothing gives an empty string, which is still a result and
        // differs from nullopt.
        if (!bytes.empty())
            mem.Read(bytes.data(), UINT(bytes.size()));
        return bytes;
    } catch (CException* e) {
        e->Delete();
        return std::nullopt;
    }
}

// Reads stored contents back into the emptied document; false (and emptied again) when they
// do not read.
bool restoreContents(CDocument* doc, std::string& bytes)
{
    // CMemFile takes its size as a UINT, so a longer string would be cut short.
    if (bytes.size() > ~UINT(0))
        return false;
    try {
        // The file reads straight from the caller's string, which must therefore outlive it.
        CMemFile mem(reinterpret_cast<BYTE*>(bytes.data()), UINT(bytes.size()));
        CArchive ar(&mem, CArchive::load | CArchive::bNoFlushOnDelete);
        ar.m_pDocument = doc;
        doc->Serialize(ar);
        ar.Close();
        return true;
    } catch (CException* e) {
        e->Delete();
        doc->DeleteContents();
        return false;
    }
}

} // namespace

CDocTemplate::CDocTemplate(
    UINT idResource, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass)
    : m_nIDResource(idResource)
    , m_pDocClass(docClass)
    , m_pFrameClass(frameClass)
    , m_pViewClass(viewClass)
{
    // A virtual call in a constructor runs this class's version, even if a derived class overrides
    // it.
    LoadTemplate();
}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::LoadTemplate()
{
    if (m_strDocStrings.IsEmpty())
        m_strDocStrings.LoadString(m_nIDResource);
}

// FALSE when the string has no such field. In "Main\nDoc\nDoc\nText\n.txt" filterExt is index 4
// and gives ".txt".
BOOL CDocTemplate::GetDocString(CString& value, DocStringIndex index) const
{
    return AfxExtractSubString(value, m_strDocStrings, (int)index);
}

void CDocTemplate::AddDocument(CDocument* doc)
{
    doc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* doc)
{
    if (doc->m_pDocTemplate == this)
        doc->m_pDocTemplate = nullptr;
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR path, CDocument*& match)
{
    match = nullptr;
    for (POSITION p = GetFirstDocPosition(); p;) {
        CDocument* doc = GetNextDoc(p);
        if (doc->GetPathName() == path) {
            match = doc;
            return yesAlreadyOpen;
        }
    }
    CString ext;
    GetDocString(ext, filterExt);
    // The extension includes its dot and case is ignored: with ".txt", "NOTES.TXT" is native and
    // "a.doc" foreign. A template without an extension calls every path that is not open foreign.
    CString name(path);
    if (!ext.IsEmpty() && name.GetLength() >= ext.GetLength()
        && name.Right(ext.GetLength()).CompareNoCase(ext) == 0)
        return yesAttemptNative;
    return yesAttemptForeign;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (!m_pDocClass)
        return nullptr;
    auto* doc = static_cast<CDocument*>(m_pDocClass->CreateObject());
    // AddDocument is virtual, so the single-document template also records the new document as its
    // only one.
    if (doc)
        AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other)
{
    CCreateContext context;
    context.m_pCurrentFrame = other;
    context.m_pCurrentDoc = doc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    if (!m_pFrameClass)
        return nullptr;
    auto* frame = static_cast<CFrameWnd*>(m_pFrameClass->CreateObject());
    if (!frame)
        return nullptr;
    bool deleted = false;
    // The frame reports its own deletion into this local, as LoadFrame can fail after the object
    // is already gone; touching frame before the check would use freed memory.
    frame->m_pNotifyDeleted = &deleted;
    BOOL loaded = frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context);
    if (deleted)
        return nullptr; // its window was made and ended, and took the frame object along
    // Must be unhooked before returning, or a later deletion would write to a local that no longer
    // exists.
    frame->m_pNotifyDeleted = nullptr;
    if (!loaded) {
        // A frame with a window goes by way of DestroyWindow, which takes the object along; one
        // without a window has to be deleted directly.
        if (frame->m_hWnd)
            frame->DestroyWindow();
        else
            delete frame;
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible)
{
    frame->InitialUpdateFrame(doc, makeVisible);
}

BOOL CDocTemplate::SaveAllModified()
{
    for (POSITION p = GetFirstDocPosition(); p;)
        if (!GetNextDoc(p)->SaveModified())
            return FALSE;
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    for (POSITION p = GetFirstDocPosition(); p;)
        GetNextDoc(p)->OnCloseDocument();
}

CString CDocTemplate::FileFilter() const
{
    CString name, ext, filter;
    // Name "Text" with extension ".txt" gives "Text|*.txt|All Files (*.*)|*.*||"; if either is
    // missing, only the last pair remains.
    if (GetDocString(name, filterName) && GetDocString(ext, filterExt) && !name.IsEmpty() && !ext.IsEmpty())
        filter = name + "|*" + ext + "|";
    return filter + "All Files (*.*)|*.*||";
}

BOOL CDocTemplate::PromptFileName(CString& fileName, BOOL open)
{
    CString ext;
    GetDocString(ext, filterExt);
    // The dialog takes its default extension without the dot, so ".txt" becomes "txt".
    if (ext.GetLength() > 0 && ext[0] == '.')
        ext = ext.Mid(1);
    DWORD flags = OFN_HIDEREADONLY | (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT);
    CFileDialog dlg(
        open, ext.IsEmpty() ? nullptr : (LPCTSTR)ext, fileName, flags, FileFilter(), AfxGetMainWnd());
    if (dlg.DoModal() != IDOK)
        return FALSE;
    fileName = dlg.GetPathName();
    return TRUE;
}

// ---------------------------------------------------------------- single document

CSingleDocTemplate::CSingleDocTemplate(
    UINT idResource, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass)
    : CDocTemplate(idResource, docClass, frameClass, viewClass)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // The document may outlive the template and must not keep a pointer to it.
    if (m_pOnlyDoc)
        m_pOnlyDoc->m_pDocTemplate = nullptr;
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const
{
    // The 1 is only a non-null marker; GetNextDoc clears it, so a loop over the documents runs at
    // most once.
    return m_pOnlyDoc ? reinterpret_cast<POSITION>(1) : nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& pos) const
{
    CDocument* doc = pos ? m_pOnlyDoc : nullptr;
    pos = nullptr;
    return doc;
}

void CSingleDocTemplate::AddDocument(CDocument* doc)
{
    CDocTemplate::AddDocument(doc);
    m_pOnlyDoc = doc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* doc)
{
    CDocTemplate::RemoveDocument(doc);
    if (m_pOnlyDoc == doc)
        m_pOnlyDoc = nullptr;
}

void CSingleDocTemplate::SetDefaultTitle(CDocument* doc)
{
    CString title;
    if (!GetDocString(title, docName) || title.IsEmpty())
        title = "Untitled";
    doc->SetTitle(title);
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR path, BOOL makeVisible)
{
    CDocument* doc = m_pOnlyDoc;
    CFrameWnd* frame = nullptr;
    bool created = false;
    if (doc) {
        // Refusing or cancelling the save ends the call before anything has changed.
        if (!doc->SaveModified())
            return nullptr;
        POSITION p = doc->GetFirstViewPosition();
        // The existing frame is found through the document's first view; a document without views
        // gets a new frame below.
        if (CView* view = p ? doc->GetNextView(p) : nullptr)
            frame = view->GetParentFrame();
    } else {
        doc = CreateNewDocument();
        if (!doc) {
            AfxMessageBox("Failed to create empty document.", MB_ICONEXCLAMATION);
            return nullptr;
        }
        created = true;
    }
    if (!frame) {
        BOOL autoDelete = doc->m_bAutoDelete;
        doc->m_bAutoDelete = FALSE; // a frame that fails must not take the document with it
        frame = CreateNewFrame(doc, nullptr);
        doc->m_bAutoDelete = autoDelete;
        if (!frame) {
            AfxMessageBox("Failed to create empty document.", MB_ICONEXCLAMATION);
            // At this point created speaks only of the document, so one that was open before is
            // kept.
            if (created)
                delete doc;
            return nullptr;
        }
        // From here on it also covers a new frame around an existing document; a failed load then
        // destroys that frame.
        created = true;
    }
    if (!path) {
        SetDefaultTitle(doc);
        if (!doc->OnNewDocument()) {
            if (created)
                frame->DestroyWindow();
            return nullptr;
        }
    } else {
        BOOL wasModified = doc->IsModified();
        // What the document held, for a file that fails midway (reading empties it first).
        std::optional<std::string> held = created ? std::nullopt : storedContents(doc);
        // Cleared first so that the flag can tell the failures apart: OnOpenDocument sets it again
        // once it starts replacing the contents.
        doc->SetModifiedFlag(FALSE);
        if (!doc->OnOpenDocument(path)) {
            if (created) {
                frame->DestroyWindow();
            } else if (!doc->IsModified()) {
                doc->SetModifiedFlag(wasModified); // the file never opened: the document is as it was
            } else if (held && restoreContents(doc, *held)) {
                // Reading failed midway: the document that was open comes back, with its
                // changes; its views start over, as after any open.
                doc->SetModifiedFlag(wasModified);
                InitialUpdateFrame(frame, doc, makeVisible);
            } else {
                // Nothing to bring back: the document is emptied and made new.
                SetDefaultTitle(doc);
                doc->OnNewDocument();
                InitialUpdateFrame(frame, doc, makeVisible);
            }
            return nullptr;
        }
        doc->SetPathName(path);
    }
    CWinApp* app = AfxGetApp();
    // Set before the views are updated, so code run by that update already finds a main window.
    if (app && !app->m_pMainWnd)
        app->m_pMainWnd = frame;
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}
