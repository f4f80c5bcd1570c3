#pragma once
// The "Print" dialog: which faces are printed, on which labels of each stock sheet, with or
// without a border. It changes the document's three stocks in place; "Next" goes on with the
// job, Cancel ends it before it starts.
#include "labelapp/printdlg/LabelStockPreview.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxcmn.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/controls/Tab.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

class CPrintLabelDlg : public CDialog
{
public:
    explicit CPrintLabelDlg(CWnd* parent = nullptr);

    CLabelStock* m_pDiscStock = nullptr;
    CLabelStock* m_pFrontInsideStock = nullptr;
    CLabelStock* m_pBackStock = nullptr;
    CLabelStockPreview m_preview;
    CTabCtrl m_tabs;
    CString m_strStockName;
    BOOL m_bPrintBack = FALSE;
    BOOL m_bPrintBorder = FALSE;
    BOOL m_bPrintDisc = FALSE;
    BOOL m_bPrintFoldLines = FALSE;
    BOOL m_bPrintFrontInside = FALSE;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    afx_msg void OnSelChangeTabs(NMHDR* header, LRESULT* result);
    afx_msg void OnCheck();
    DECLARE_MESSAGE_MAP()

private:
    // The stock of the current tab, null for another index.
    CLabelStock* currentStock();
    void showTab();
};
