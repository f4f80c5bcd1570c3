#pragma once
// The Edit Text dialog: a longer, multi-line text for the text property dialogs.
#include "platform/mfc/afx.h"
#include "platform/mfc/afxwin.h"

class CEditTextDlg : public CDialog
{
public:
    explicit CEditTextDlg(CWnd* parent = nullptr);
    CString m_strText;

protected:
    void DoDataExchange(CDataExchange* dx) override;
};
