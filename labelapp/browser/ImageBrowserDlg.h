#pragma once
// The modeless Image Browser: the shell's folders on the left, the pictures of the selected
// folder on the right, a splitter between them. Selected pictures are inserted into the
// current page or one becomes its background. The user hides it; its owner deletes it.
#include "controls/Splitters.h"
#include "labelapp/browser/ImageBrowserTarget.h"
#include "labelapp/browser/ShellTreeCtrl.h"
#include "labelapp/gallery/ThumbnailListCtrl.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/win/wintypes.h"
#include "resources/zelvane/resource.h"

#include <memory>

class CImageBrowserDlg : public CDialog
{
public:
    enum { IDD = IDD_IMAGE_BROWSER };

    explicit CImageBrowserDlg(std::unique_ptr<CImageBrowserTarget> target);
    ~CImageBrowserDlg() override;

    CThumbnailListCtrl m_list;
    CShellTreeCtrl m_tree;
    CFont m_font;
    CVertSplitter m_splitter;

    afx_msg void OnSetAsBackground();
    afx_msg void OnInsertImage();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;

    afx_msg void OnTreeItemExpanding(NMHDR* nm, LRESULT* result);
    afx_msg void OnTreeSelChanging(NMHDR* nm, LRESULT* result);
    afx_msg void OnTreeSelChanged(NMHDR* nm, LRESULT* result);
    afx_msg void OnTreeDeleteItem(NMHDR* nm, LRESULT* result);
    afx_msg void OnClose();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnOkButton() { CDialog::OnOK(); }
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<CImageBrowserTarget> m_target;
};
