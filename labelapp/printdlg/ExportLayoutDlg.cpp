/*
 * Collects a layout name and four face flags, moves them between controls and members in
 * DoDataExchange, and closes on OK only when IsValidLayoutName accepts the name.
 */
#include "labelapp/printdlg/ExportLayoutDlg.h"

#include "labeldoc/export/LayoutExport.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/win/MessageBox.h"
#include "resources/zelvane/resource.h"

BEGIN_MESSAGE_MAP(CExportLayoutDlg, CDialog)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

CExportLayoutDlg::CExportLayoutDlg(CWnd* parent)
    : CDialog(IDD_EXPORT_LAYOUT, parent)
{
}

void CExportLayoutDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    // The name control is bound twice: as a window for SetFocus and as text for the check in OnOK.
    DDX_Control(dx, IDC_LAYOUT_NAME, m_editName);
    DDX_Text(dx, IDC_LAYOUT_NAME, m_strLayoutName);
    DDX_Check(dx, IDC_EXPORT_BACK, m_bBack);
    DDX_Check(dx, IDC_EXPORT_DISC, m_bDisc);
    DDX_Check(dx, IDC_EXPORT_FRONT, m_bFront);
    DDX_Check(dx, IDC_EXPORT_INSIDE, m_bInside);
}

BOOL CExportLayoutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    return TRUE;
}

void CExportLayoutDlg::OnShowWindow(BOOL show, UINT status)
{
    CDialog::OnShowWindow(show, status);
    m_editName.SetFocus();
}

void CExportLayoutDlg::OnOK()
{
    // Until this call the member holds the text of the previous exchange, so the name must be
    // fetched before it is tested.
    UpdateData(TRUE);
    if (m_strLayoutName.IsEmpty())
        return;
    if (!IsValidLayoutName(m_strLayoutName)) {
        AfxMessageBox("Invalid layout name!", MB_ICONERROR);
        m_editName.SetFocus();
        return;
    }
    CDialog::OnOK();
}
