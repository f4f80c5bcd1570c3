// The application's documents: its templates, File New and Open, closing and saving them all.
#include "platform/mfc/afxwin.h"
#include "platform/mfc/dialogs/FileDialog.h"
#include "platform/mfc/docview/DocTemplate.h"
#include "platform/mfc/docview/Document.h"
#include "platform/mfc/frame/FrameWnd.h"

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate)
{
    // A template listed twice would be deleted twice by deleteDocTemplates().
    if (docTemplate && !templates_.Find(docTemplate))
        templates_.AddTail(docTemplate);
}

void CWinApp::deleteDocTemplates()
{
    // The list owns its templates. Each is taken out before it is deleted, so the list holds no
    // dead pointer while a destructor runs.
    while (!templates_.IsEmpty())
        delete static_cast<CDocTemplate*>(templates_.RemoveHead());
}

POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    return templates_.GetHeadPosition();
}

// pos must not be null; it moves on to the next template and becomes null after the last, which
// ends the loops here.
CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const
{
    return static_cast<CDocTemplate*>(templates_.GetNext(pos));
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR path)
{
    CDocTemplate* best = nullptr;
    CDocTemplate::Confidence bestMatch = CDocTemplate::noAttempt;
    for (POSITION p = GetFirstDocTemplatePosition(); p;) {
        CDocTemplate* t = GetNextDocTemplate(p);
        CDocument* open = nullptr;
        CDocTemplate::Confidence c = t->MatchDocType(path, open);
        if (c == CDocTemplate::yesAlreadyOpen && open) {
            // Already open: bring its frame forward.
            POSITION v = open->GetFirstViewPosition();
            if (CView* view = v ? open->GetNextView(v) : nullptr)
                if (CFrameWnd* frame = view->GetParentFrame())
                    frame->ActivateFrame();
            return open;
        }
        // Strictly greater, so of two equal matches the template added first wins. One that
        // answers noAttempt never becomes best, and if all do, the result is null.
        if (c > bestMatch) {
            bestMatch = c;
            best = t;
        }
    }
    return best ? best->OpenDocumentFile(path) : nullptr;
}

void CWinApp::OnFileNew()
{
    POSITION p = GetFirstDocTemplatePosition();
    // A null path asks for a new document, made by the first template added.
    if (p)
        GetNextDocTemplate(p)->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    CString name;
    if (!DoPromptFileName(name, 0, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr))
        return;
    OpenDocumentFile(name);
}

BOOL CWinApp::DoPromptFileName(CString& fileName, UINT, DWORD, BOOL open, CDocTemplate* docTemplate)
{
    // Without a given template the first one prompts; with none registered the result is FALSE and
    // nothing is asked.
    if (!docTemplate) {
        POSITION p = GetFirstDocTemplatePosition();
        docTemplate = p ? GetNextDocTemplate(p) : nullptr;
    }
    return docTemplate && docTemplate->PromptFileName(fileName, open);
}

BOOL CWinApp::SaveAllModified()
{
    // The first refusal stops the walk, so later templates are not asked.
    for (POSITION p = GetFirstDocTemplatePosition(); p;)
        if (!GetNextDocTemplate(p)->SaveAllModified())
            return FALSE;
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL endSession)
{
    for (POSITION p = GetFirstDocTemplatePosition(); p;)
        GetNextDocTemplate(p)->CloseAllDocuments(endSession);
}

void CWinApp::OnAppExit()
{
    // Asks the window to close instead of ending the program here, so its WM_CLOSE handling still
    // runs.
    if (m_pMainWnd)
        m_pMainWnd->SendMessage(WM_CLOSE);
}
