#pragma once
// CView: a window that shows its document; CCreateContext: what a frame needs to make its view.
#include "platform/mfc/print/PrintInfo.h"
#include "platform/mfc/wnd/Wnd.h"

class CDocument;
class CDocTemplate;
class CFrameWnd;
class CView;
class CPrintInfo;

struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CView : public CWnd
{
    DECLARE_DYNAMIC(CView)
public:
    CView() = default;
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const;

    // Drawing: OnPaint prepares the paint DC (OnPrepareDC) and calls OnDraw.
    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr);
    // Updates: the first one after a document was made or read, then each UpdateAllViews.
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);
    virtual void OnActivateFrame(UINT state, CFrameWnd* frame);

    // Printing hooks.
    virtual BOOL OnPreparePrinting(CPrintInfo* info);
    virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
    virtual void OnPrint(CDC* dc, CPrintInfo* info);
    virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);
    // The print dialog for OnPreparePrinting (print/PrintInfo.h runs the flow).
    BOOL DoPreparePrinting(CPrintInfo* info);
    afx_msg void OnFilePrint(); // ID_FILE_PRINT, and ID_FILE_PRINT_DIRECT without the dialog
    // ID_FILE_PRINT_PREVIEW: the pages in a modal preview window (print/PrintInfo.h).
    afx_msg void OnFilePrintPreview();

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
    void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg void OnSetFocus(CWnd* oldWnd);

    CDocument* m_pDocument = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    mfc_print::PrintView printView();
};
