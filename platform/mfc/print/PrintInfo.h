#pragma once
// CPrintInfo, and the class library's print flow for a view: DoPreparePrinting and the page
// loop of OnFilePrint with the view's OnPrepareDC and OnPrint.
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/print/PrintDialog.h"

#include <functional>

class CPrintInfo
{
public:
    CPrintInfo();
    ~CPrintInfo();
    CPrintInfo(const CPrintInfo&) = delete;
    CPrintInfo& operator=(const CPrintInfo&) = delete;

    void SetMinPage(UINT page) { m_pPD->m_pd.nMinPage = WORD(page); }
    void SetMaxPage(UINT page) { m_pPD->m_pd.nMaxPage = WORD(page); }
    UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
    UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
    // The range the user asked for (the whole document without page numbers).
    UINT GetFromPage() const;
    UINT GetToPage() const;
    UINT GetOffsetPage() const { return m_nCurPage - GetFromPage() + 1; }

    CPrintDialog* m_pPD; // owned
    BOOL m_bDirect = FALSE; // print without the dialog
    BOOL m_bPreview = FALSE;
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 1;
    CString m_strPageDesc;
    LPVOID m_lpUserData = nullptr;
    CRect m_rectDraw; // the printable page in logical units, for OnPrint
};

class CWnd;

namespace mfc_print
{

// What a view does in the print flow (CView's print members).
struct PrintView {
    std::function<BOOL(CPrintInfo*)> preparePrinting; // calls DoPreparePrinting
    std::function<void(CDC*, CPrintInfo*)> beginPrinting;
    std::function<void(CDC*, CPrintInfo*)> prepareDC;
    std::function<void(CDC*, CPrintInfo*)> print;
    std::function<void(CDC*, CPrintInfo*)> endPrinting;
};

// CView::DoPreparePrinting: the print dialog (or the application's printer for a direct
// job), owned by `owner`. FALSE when cancelled or no printer DC could be made.
BOOL DoPreparePrinting(CWnd* owner, CPrintInfo* info);
// CView::OnFilePrint: prepares, starts the document named `docName`, runs the pages from the
// range through prepareDC and print, ends the document (aborts it on a failed page).
void RunPrintJob(const PrintView& view, CWnd* owner, const CString& docName, BOOL direct);
// The two halves of a job: the preparation (FALSE when cancelled or without a printer DC),
// and the document on a printer DC from StartDoc to EndDoc (false when it could not start).
bool PreparePrinting(const PrintView& view, CWnd* owner, CPrintInfo* info);
bool RunPages(const PrintView& view, CDC* dc, CPrintInfo* info, const CString& docName);
// CView::OnFilePrintPreview: prepares as for printing (m_bPreview set, the application's
// printer without a dialog), draws the pages once through the same loop as a job, and shows
// them in a modal preview window owned by `owner`, with page navigation, zoom, Print and
// Close. Print closes the preview and calls `print` (the view's ID_FILE_PRINT). A preparation
// that fails or is cancelled shows nothing.
void PrintPreview(
    const PrintView& view, CWnd* owner, const CString& docName, const std::function<void()>& print);
// CWinApp::OnFilePrintSetup: the print setup dialog, choosing the application's printer.
void PrintSetup(CWnd* owner);
// While a job prints on the window's thread: the window paints, timers and posted messages
// run; what the user does waits until the job ends (the document must not change under it).
void KeepAnsweringWhilePrinting();

} // namespace mfc_print
