/*
 * Asks which cover images to export, under what name and into which folder. DoDataExchange ties
 * the controls to the members, and the handlers call UpdateData to move values: TRUE reads the
 * controls, FALSE writes them. OnOK lets the dialog close only when the input is complete.
 */
#include "labelapp/printdlg/ExportImageDlg.h"

#include "labelapp/printdlg/BrowseForFolder.h"
#include "platform/mfc/afxdlgs.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/dialogs/FileDialog.h"
#include "platform/win/MessageBox.h"
#include "resources/zelvane/resource.h"

BEGIN_MESSAGE_MAP(CExportImageDlg, CDialog)
ON_BN_CLICKED(IDC_EXPORT_BROWSE, OnBrowse)
END_MESSAGE_MAP()

CExportImageDlg::CExportImageDlg(CWnd* parent)
    : CDialog(IDD_EXPORT_IMAGE, parent)
{
}

void CExportImageDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_EXPORT_BACK, m_bBack);
    DDX_Check(dx, IDC_EXPORT_DISC, m_bDisc);
    DDX_Check(dx, IDC_EXPORT_FRONT, m_bFront);
    DDX_Check(dx, IDC_EXPORT_INSIDE, m_bInside);
    DDX_Text(dx, IDC_EXPORT_IMAGE_NAME, m_strImageName);
    DDX_Text(dx, IDC_EXPORT_FOLDER, m_strExportFolder);
}

BOOL CExportImageDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    UpdateData(FALSE);
    return TRUE;
}

void CExportImageDlg::OnBrowse()
{
    // Takes in what the user has typed or ticked so far; the UpdateData(FALSE) below rewrites
    // every control and would otherwise bring back old values.
    UpdateData(TRUE);
    const CString folder = BrowseForFolder(m_hWnd, "Select a Directory:", BIF_RETURNONLYFSDIRS);
    if (!folder.IsEmpty()) {
        m_strExportFolder = folder;
        UpdateData(FALSE);
    }
}

void CExportImageDlg::OnOK()
{
    UpdateData(TRUE);
    const char* trouble = nullptr;
    if (m_strImageName.IsEmpty())
        trouble = "You must input image name.";
    else if (!m_bBack && !m_bDisc && !m_bFront && !m_bInside)
        trouble = "You must select a cover image to export.";
    else if (m_strExportFolder.IsEmpty())
        trouble = "You must input export path.";
    // Only the first trouble is shown: with no name and no box ticked, the message is about the
    // name. Returning before CDialog::OnOK keeps the dialog open.
    if (trouble) {
        AfxMessageBox(trouble, MB_ICONINFORMATION);
        return;
    }
    CDialog::OnOK();
}
