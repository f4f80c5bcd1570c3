#pragma once
// The "Edit Text" dialog: a longer, multi-line text for the text property dialogs.
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/mfc/wnd/Wnd.h"

class CEditTextDlg : public CDialog
{
public:
    explicit CEditTextDlg(CWnd* parent = nullptr);

    CString m_strText;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};
