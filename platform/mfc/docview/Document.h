#pragma once
// CDocument: a program's data with its file, its views and its modified flag; new, open,
// save and the question before unsaved changes are lost.
#include "platform/mfc/afxarch.h"
#include "platform/mfc/wnd/CmdTarget.h"

class CDocTemplate;
class CView;
class CFrameWnd;

class CDocument : public CCmdTarget
{
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCTSTR title);
    const CString& GetPathName() const { return m_strPathName; }
    // The document's file; its name becomes the title, and the file goes to the recent list.
    virtual void SetPathName(LPCTSTR path, BOOL addToMRU = TRUE);
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    virtual BOOL IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

    // Views.
    void AddView(CView* view);
    void RemoveView(CView* view);
    virtual POSITION GetFirstViewPosition() const;
    virtual CView* GetNextView(POSITION& pos) const;
    // OnUpdate of every view but the sender.
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
    virtual void OnChangedViewList();

    // Contents and files.
    virtual void DeleteContents() { }
    virtual BOOL OnNewDocument();
    // Reads the file through Serialize. A file that cannot be opened leaves the document as it
    // was; a failure while reading leaves it empty. Either way a box says why.
    virtual BOOL OnOpenDocument(LPCTSTR path);
    // Writes through Serialize into a new file beside the target that replaces it only when
    // complete: a failed save leaves the old file as it was.
    virtual BOOL OnSaveDocument(LPCTSTR path);
    virtual void OnCloseDocument();
    virtual void ReportSaveLoadException(LPCTSTR path, CException* e, BOOL saving, UINT defaultId);
    // Asks "Save changes to <title>?" when modified: FALSE when the user cancels or saving fails.
    virtual BOOL SaveModified();
    virtual BOOL CanCloseFrame(CFrameWnd* frame);
    // Save under `path`, or under a name the user picks when `path` is null.
    virtual BOOL DoSave(LPCTSTR path, BOOL replace = TRUE);
    virtual BOOL DoFileSave();

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

    afx_msg void OnFileSave();
    afx_msg void OnFileSaveAs();
    afx_msg void OnFileClose();

    CString m_strTitle;
    CString m_strPathName;
    CDocTemplate* m_pDocTemplate = nullptr;
    CPtrList m_viewList;
    BOOL m_bModified = FALSE;
    BOOL m_bAutoDelete = TRUE;
    BOOL m_bEmbedded = FALSE;

    DECLARE_MESSAGE_MAP()
};
