// The class library's print flow for a view: the dialog, the document, the page loop.
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/print/PrintInfo.h"
#include "platform/mfc/wnd/Wnd.h"

#include <QCoreApplication>
#include <algorithm>

// Unlike CPrintDialog's default flags, these leave out PD_NOPAGENUMS and PD_HIDEPRINTTOFILE, so
// the user can enter a page range and print to a file.
CPrintInfo::CPrintInfo()
    : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION))
{
    SetMinPage(1);
    // 0xFFFF stands for a page count not known yet; RunPages tests for it.
    SetMaxPage(0xFFFF);
    m_pPD->m_pd.nFromPage = 1;
    m_pPD->m_pd.nToPage = 0xFFFF;
}

CPrintInfo::~CPrintInfo()
{
    delete m_pPD;
}

UINT CPrintInfo::GetFromPage() const
{
    return (m_pPD->m_pd.Flags & PD_PAGENUMS) ? m_pPD->m_pd.nFromPage : GetMinPage();
}

UINT CPrintInfo::GetToPage() const
{
    return (m_pPD->m_pd.Flags & PD_PAGENUMS) ? m_pPD->m_pd.nToPage : GetMaxPage();
}

namespace mfc_print
{

BOOL DoPreparePrinting(CWnd* owner, CPrintInfo* info)
{
    if (!info)
        return FALSE;
    CPrintDialog* pd = info->m_pPD;
    // The range starts as the whole document: a view that set 12 as its last page gets 1 to 12.
    pd->m_pd.nFromPage = WORD(info->GetMinPage());
    pd->m_pd.nToPage = WORD(info->GetMaxPage());
    if (info->m_bPreview || info->m_bDirect) {
        if (!pd->GetDefaults())
            return FALSE;
    } else {
        pd->m_pParentWnd = owner;
        if (pd->DoModal() != IDOK)
            return FALSE;
    }
    return pd->m_pd.hDC != nullptr;
}

bool PreparePrinting(const PrintView& view, CWnd* owner, CPrintInfo* info)
{
    const bool prepared = view.preparePrinting ? view.preparePrinting(info) : DoPreparePrinting(owner, info);
    // A view's own preparePrinting may return true without a DC, so the DC is checked here again.
    return prepared && info->m_pPD->m_pd.hDC;
}

bool RunPages(const PrintView& view, CDC* dc, CPrintInfo* info, const CString& docName)
{
    DOCINFO di {};
    di.cbSize = sizeof di;
    di.lpszDocName = docName;
    // Leaving here skips both beginPrinting and endPrinting, which keeps the two paired.
    if (dc->StartDoc(&di) <= 0)
        return false;
    if (view.beginPrinting)
        view.beginPrinting(dc, info);
    // Read after beginPrinting, where a view may set its page count. The upper bound is raised to
    // the lower one, as std::clamp needs: limits 1 and 0 become 1 and 1.
    const UINT low = info->GetMinPage(), high = std::max(info->GetMaxPage(), low);
    const UINT first = std::clamp(info->GetFromPage(), low, high);
    const UINT last = std::clamp(info->GetToPage(), low, high);
    // Copies the printer does not make are printed here: the range that many times when
    // collated, else each page that many times.
    const UINT copies = std::max<UINT>(1, info->m_pPD->m_pd.nCopies);
    const bool collate = info->m_pPD->PrintCollate();
    enum class Page { printed, stop, failed };
    auto printPage = [&](UINT page) {
        info->m_nCurPage = page;
        if (view.prepareDC)
            view.prepareDC(dc, info);
        else // a view that does not know its page count prints the first page only
            info->m_bContinuePrinting = info->GetMaxPage() != 0xFFFF || info->m_nCurPage == 1;
        // A stop comes before StartPage, so no blank page is put out.
        if (!info->m_bContinuePrinting)
            return Page::stop;
        if (dc->StartPage() <= 0)
            return Page::failed;
        // The device size is converted for each page, after prepareDC, which may have changed the
        // mapping.
        info->m_rectDraw.SetRect(0, 0, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
        dc->DPtoLP(&info->m_rectDraw);
        if (view.print)
            view.print(dc, info);
        if (!info->m_bPreview)
            KeepAnsweringWhilePrinting();
        return dc->EndPage() <= 0 ? Page::failed : Page::printed;
    };
    bool failed = false;
    // Pages 1 and 2 in 3 copies come out as 1 2 1 2 1 2 when collated, else as 1 1 1 2 2 2.
    const UINT passes = collate ? copies : 1, repeats = collate ? 1 : copies;
    for (UINT pass = 0; pass < passes && !failed; ++pass) {
        // A stop ends only this pass, while a failure ends them all. Without prepareDC and a page
        // count, two collated copies print page 1 twice.
        bool stopped = false;
        for (UINT page = first; page <= last && !stopped && !failed; ++page)
            for (UINT repeat = 0; repeat < repeats && !stopped && !failed; ++repeat) {
                const Page result = printPage(page);
                stopped = result == Page::stop;
                failed = result == Page::failed;
            }
    }
    // Runs after a failed page too, so the view can release what beginPrinting made.
    if (view.endPrinting)
        view.endPrinting(dc, info);
    if (failed)
        dc->AbortDoc();
    else
        dc->EndDoc();
    // True even for an aborted document, so RunPrintJob reports only a job that could not start.
    return true;
}

void RunPrintJob(const PrintView& view, CWnd* owner, const CString& docName, BOOL direct)
{
    CPrintInfo info;
    info.m_bDirect = direct;
    if (!PreparePrinting(view, owner, &info))
        return;
    CDC dc;
    dc.Attach(info.m_pPD->m_pd.hDC);
    dc.m_bPrinting = TRUE;
    const bool started = RunPages(view, &dc, &info, docName);
    // The dialog inside info owns the DC and deletes it, so dc must let go of it before it is
    // destroyed.
    dc.Detach();
    if (!started)
        AfxMessageBox("Failed to start print job.");
}

void KeepAnsweringWhilePrinting()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void PrintSetup(CWnd* owner)
{
    CPrintDialog pd(TRUE);
    pd.m_pParentWnd = owner;
    pd.DoModal();
}

} // namespace mfc_print

void CWinApp::OnFilePrintSetup()
{
    mfc_print::PrintSetup(AfxGetMainWnd());
}
