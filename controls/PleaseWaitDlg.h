#pragma once
// The please-wait box shown while a long operation runs on the user-interface thread.
#include "controls/ComponentConfig.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

class CPleaseWaitDlg : public CDialog
{
public:
    // The dialog resource and its text control are the program's (controls::PleaseWaitConfig).
    explicit CPleaseWaitDlg(CWnd* parent = nullptr,
        const controls::PleaseWaitConfig& config = controls::CurrentComponentConfig().pleaseWait);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    CString text;

private:
    controls::PleaseWaitConfig config_;
};
