/*
 * Moves the text between the edit control and m_strText, in whichever direction dx asks.
 */
#include "labelapp/propbar/EditTextDlg.h"

#include "resources/zelvane/resource.h"

CEditTextDlg::CEditTextDlg(CWnd* parent)
    : CDialog(IDD_EDIT_TEXT, parent)
{
}

void CEditTextDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_EDIT_TEXT, m_strText);
}
