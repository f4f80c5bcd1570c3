/*
 * Edits the print flags of three stocks through one set of controls and one preview. The face
 * checks apply whatever tab is shown, while border and fold lines belong to the stock of the
 * current tab. showTab copies that stock's flags to the controls, and OnCheck copies the controls
 * back on a click, so the stocks are up to date before the dialog closes. The three stock pointers
 * must be set before DoModal.
 */
#include "labelapp/printdlg/PrintLabelDlg.h"

#include "labelapp/settings/AppSettings.h"
#include "platform/mfc/CommCtrlDefs.h"
#include "resources/zelvane/resource.h"

BEGIN_MESSAGE_MAP(CPrintLabelDlg, CDialog)
ON_NOTIFY(TCN_SELCHANGE, IDC_PRINTDLG_TABS, OnSelChangeTabs)
ON_BN_CLICKED(IDC_PRINTDLG_BACK, OnCheck)
ON_BN_CLICKED(IDC_PRINTDLG_FRONT_INSIDE, OnCheck)
ON_BN_CLICKED(IDC_PRINTDLG_DISC, OnCheck)
ON_BN_CLICKED(IDC_PRINTDLG_FOLD_LINES, OnCheck)
ON_BN_CLICKED(IDC_PRINTDLG_BORDER, OnCheck)
END_MESSAGE_MAP()

CPrintLabelDlg::CPrintLabelDlg(CWnd* parent)
    : CDialog(IDD_PRINT_LABEL, parent)
{
}

void CPrintLabelDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PRINTDLG_PREVIEW, m_preview);
    DDX_Control(dx, IDC_PRINTDLG_TABS, m_tabs);
    DDX_Text(dx, IDC_PRINTDLG_STOCK_NAME, m_strStockName);
    DDX_Check(dx, IDC_PRINTDLG_BACK, m_bPrintBack);
    DDX_Check(dx, IDC_PRINTDLG_BORDER, m_bPrintBorder);
    DDX_Check(dx, IDC_PRINTDLG_DISC, m_bPrintDisc);
    DDX_Check(dx, IDC_PRINTDLG_FOLD_LINES, m_bPrintFoldLines);
    DDX_Check(dx, IDC_PRINTDLG_FRONT_INSIDE, m_bPrintFrontInside);
}

BOOL CPrintLabelDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_tabs.InsertItem(0, "Disc");
    m_tabs.InsertItem(1, "Front/Inside");
    m_tabs.InsertItem(2, "Back");
    m_preview.SetInteractive(TRUE);
    // Loads the current tab's stock name and fold-line flag. The border flag it also loads is
    // replaced from the settings below.
    showTab();

    m_pDiscStock->m_bPrintThisFace = theSettings.m_bPrintDisc;
    m_pFrontInsideStock->m_bPrintThisFace = theSettings.m_bPrintFrontInside;
    m_pBackStock->m_bPrintThisFace = theSettings.m_bPrintBack;
    for (CLabelStock* stock : { m_pDiscStock, m_pFrontInsideStock, m_pBackStock }) {
        stock->m_bPrintBorder = theSettings.m_bPrintBorder;
        stock->m_bPrinted = FALSE;
    }
    m_bPrintBorder = theSettings.m_bPrintBorder;
    m_bPrintDisc = theSettings.m_bPrintDisc;
    m_bPrintFrontInside = theSettings.m_bPrintFrontInside;
    m_bPrintBack = theSettings.m_bPrintBack;
    // The controls must receive the members first, because OnCheck starts by reading the controls
    // back and would otherwise replace the settings' values with the old button states.
    UpdateData(FALSE);
    OnCheck();
    return TRUE;
}

CLabelStock* CPrintLabelDlg::currentStock()
{
    switch (m_tabs.GetCurSel()) {
    case 0:
        return m_pDiscStock;
    case 1:
        return m_pFrontInsideStock;
    case 2:
        return m_pBackStock;
    default:
        return nullptr;
    }
}

void CPrintLabelDlg::showTab()
{
    if (CLabelStock* stock = currentStock()) {
        // Drawing comes first because it fills m_strName from the stock file, and the next line
        // reads that name.
        m_preview.DrawStock(stock->m_strPath, stock);
        m_strStockName = stock->m_strName;
        m_bPrintBorder = stock->m_bPrintBorder;
        m_bPrintFoldLines = stock->m_bPrintFoldLines;
    }
    UpdateData(FALSE);
}

void CPrintLabelDlg::OnSelChangeTabs(NMHDR*, LRESULT* result)
{
    showTab();
    *result = 0;
}

void CPrintLabelDlg::OnCheck()
{
    UpdateData(TRUE);
    m_pDiscStock->m_bPrintThisFace = m_bPrintDisc;
    m_pFrontInsideStock->m_bPrintThisFace = m_bPrintFrontInside;
    m_pBackStock->m_bPrintThisFace = m_bPrintBack;
    if (CLabelStock* stock = currentStock()) {
        stock->m_bPrintBorder = m_bPrintBorder;
        stock->m_bPrintFoldLines = m_bPrintFoldLines;
    }
    // The sheet and place colours depend on the face flag just stored, so the preview has to be
    // painted again.
    m_preview.Invalidate();
}
