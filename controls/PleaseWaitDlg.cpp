/*
 * Copies the public text member into the configured text control as the dialog starts, so callers
 * set text first.
 */
#include "controls/PleaseWaitDlg.h"

CPleaseWaitDlg::CPleaseWaitDlg(CWnd* parent, const controls::PleaseWaitConfig& config)
    : CDialog(config.dialogId, parent)
    , config_(config)
{
}

void CPleaseWaitDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, config_.textId, text);
}

BOOL CPleaseWaitDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    UpdateData(FALSE);
    return TRUE;
}
