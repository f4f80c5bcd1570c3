// Printing the document's faces on its label stocks: the Print dialog chooses the faces and
// labels, the system print dialog the printer; each printer page is one stock sheet.
#include "labelapp/printdlg/PrintDialogs.h"
#include "labelapp/settings/AppSettings.h"
#include "labelapp/view/ZelvaneView.h"
#include "labeldoc/docclass/ZelvaneDoc.h"
#include "labeldoc/print/LabelPrinting.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/print/PrintDialog.h"
#include "platform/mfc/print/PrintInfo.h"
#include "platform/win/wintypes.h"

BOOL CZelvaneView::OnPreparePrinting(CPrintInfo* info)
{
    CZelvaneDoc* doc = GetDocument();
    if (!doc || !RunPrintLabelDlg(*doc, this))
        return FALSE;
    const UINT sheets = PrintJobPages(*doc);
    if (!sheets)
        return FALSE;
    info->SetMaxPage(sheets);
    info->m_pPD->m_pd.Flags |= PD_NOPAGENUMS;
    // The printer is asked for the paper of the first sheet's stock; a sheet whose stock is
    // made for other paper than the printer's is said before anything prints.
    LPDEVMODE paper = info->m_pPD->GetDevMode();
    if (const CLabelStock* first = SheetStock(*doc, 1)) {
        paper->dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
        paper->dmPaperWidth = short(first->m_nPaperWidth / 10);
        paper->dmPaperLength = short(first->m_nPaperHeight / 10);
    }
    if (!DoPreparePrinting(info))
        return FALSE;
    return ConfirmPrinterPaper(*doc, sheets, paper->dmPaperWidth, paper->dmPaperLength, paper->dmFormName);
}

void CZelvaneView::OnPrint(CDC* dc, CPrintInfo* info)
{
    CZelvaneDoc* doc = GetDocument();
    if (!doc)
        return;
    // A sheet of many pictures takes a while: the window keeps painting meanwhile.
    SetPrintKeepAlive(info->m_bPreview ? nullptr : &mfc_print::KeepAnsweringWhilePrinting);
    PrintAlignment alignment;
    alignment.offsetX = theSettings.m_nOffsetX;
    alignment.offsetY = theSettings.m_nOffsetY;
    alignment.expandWidth = theSettings.m_nExpandWidth;
    alignment.expandHeight = theSettings.m_nExpandHeight;
    alignment.borderColour = theSettings.m_crBorderLine;
    alignment.borderStyle = theSettings.m_nBorderLineStyle;
    PrintLabelSheet(dc, info->m_nCurPage, *doc, alignment);
    SetPrintKeepAlive(nullptr);
}

// The job drew the pages at zoom 1 on its own buffer; the view's page is drawn again.
void CZelvaneView::OnEndPrinting(CDC*, CPrintInfo*)
{
    RenderPage();
    Invalidate(FALSE);
}
