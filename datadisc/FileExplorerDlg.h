#pragma once
// The modeless "File Explorer" window: a shell folder tree, a file list of the selected folder
// and an address combo; Import sends each chosen local path to the main dialog as
// WM_ADD_LOCAL_PATH and waits until it is added.
#include "controls/IconButton.h"
#include "controls/Splitters.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxshell.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/dialogs/DataExchange.h"
#include "platform/mfc/dialogs/Dialog.h"
#include "platform/mfc/menus/Menu.h"
#include "platform/mfc/shell/ShellControls.h"
#include "platform/mfc/wnd/CmdTarget.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/Messages.h"
#include "platform/win/wintypes.h"

// The local-path message of the File Explorer to the main dialog (first parameter: the path).
#define WM_ADD_LOCAL_PATH 0x464

class CFileExplorerDlg : public CDialog
{
public:
    CFileExplorerDlg(LPCTSTR initialFolder, HWND notifyWnd, CWnd* parent = nullptr);
    ~CFileExplorerDlg() override;

    enum { IDD = 136 };

    void SetupButtons();

    CIconButton m_btnTopMost;
    CIconButton m_btnMark;
    CIconButton m_btnView;
    CIconButton m_btnImport;
    CIconButton m_btnUp;
    CIconButton m_btnClose;
    CShellFolderTree m_tree;
    CShellFileList m_list;
    CShellAddressCombo m_address;
    CVertSplitter m_splitter;
    HWND m_hNotifyWnd = nullptr;
    int m_nViewMode = 1;
    int m_bTopMost = 0;
    CString m_strInitialFolder;

protected:
    afx_msg void OnImport();
    afx_msg void OnCloseButton();
    afx_msg void OnUpFolder();
    afx_msg void OnViewMenu();
    afx_msg void OnTopMost();
    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;

    afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    afx_msg void OnViewReport();
    afx_msg void OnViewLarge();
    afx_msg void OnViewSmall();
    afx_msg void OnViewList();
    afx_msg void OnUpdateViewReport(CCmdUI* ui);
    afx_msg void OnUpdateViewLarge(CCmdUI* ui);
    afx_msg void OnUpdateViewSmall(CCmdUI* ui);
    afx_msg void OnUpdateViewList(CCmdUI* ui);
    afx_msg void OnListStateChanged(NMHDR* header, LRESULT* result);
    afx_msg void OnListKeyDown(NMHDR* header, LRESULT* result);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

private:
    void SetViewMode(int mode, UINT lvsType);
    void SendPath(const CString& path);
    HICON m_hIcon = nullptr;
};
