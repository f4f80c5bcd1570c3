#pragma once
// The "Select Label Stock" dialog: the stock file of each face, chosen from the stock folders
// beside the program. Changes the document's three stocks in place; OK also makes the
// choices the default stocks of new documents.
#include "labelapp/printdlg/LabelStockPreview.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/controls/ListBox.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/wintypes.h"

class CLabelStockDlg : public CDialog
{
public:
    explicit CLabelStockDlg(CWnd* parent = nullptr);

    CLabelStock* m_pDiscStock = nullptr;
    CLabelStock* m_pFrontInsideStock = nullptr;
    CLabelStock* m_pBackStock = nullptr;
    CListBox m_stockList;
    CListBox m_pageList;
    CLabelStockPreview m_previewFrontInside;
    CLabelStockPreview m_previewDisc;
    CLabelStockPreview m_previewBack;
    CString m_strSelectedName;

    // The stock folder of a page (0 disc, 1 front/inside, 2 back).
    static CString PageFolder(int page);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnSelChangePage();
    afx_msg void OnSelChangeStock();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void fillStockList(const CString& folder);
    void freeStockPaths();
    CLabelStock* pageStock(int page);
    CLabelStockPreview* pagePreview(int page);
};
