/*
 * Runs a window in which a folder tree, a file list and an address combo follow one another, and
 * hands the chosen paths to another window. OnInitDialog attaches the controls, links them and
 * only then selects the initial folder. OnImport takes the paths selected in the list, or the
 * tree's folder when there are none, and SendPath delivers them one at a time by a blocking
 * message. The view commands share m_nViewMode, which the menu update handlers read to mark the
 * current view. Closing with the button only hides the window, so its state is kept for the next
 * showing.
 */
#include "datadisc/FileExplorerDlg.h"

#include "controls/PopupMenus.h"
#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/outside/skin/SkinKit.h"
#include "platform/win/MessageBox.h"
#include "resources/tessaly/resource.h"

#ifndef LVN_ODSTATECHANGED
#define LVN_ODSTATECHANGED (LVN_FIRST - 15)
#endif

BEGIN_MESSAGE_MAP(CFileExplorerDlg, CDialog)
ON_BN_CLICKED(IDC_IMPORT, OnImport)
ON_BN_CLICKED(IDC_EXPLORER_CLOSE, OnCloseButton)
ON_BN_CLICKED(IDC_EXPLORER_UP, OnUpFolder)
ON_BN_CLICKED(IDC_VIEW_BUTTON, OnViewMenu)
ON_WM_INITMENUPOPUP()
ON_COMMAND(ID_VIEW_REPORT, OnViewReport)
ON_COMMAND(ID_VIEW_LARGE, OnViewLarge)
ON_COMMAND(ID_VIEW_SMALL, OnViewSmall)
ON_COMMAND(ID_VIEW_LIST, OnViewList)
ON_UPDATE_COMMAND_UI(ID_VIEW_REPORT, OnUpdateViewReport)
ON_UPDATE_COMMAND_UI(ID_VIEW_LARGE, OnUpdateViewLarge)
ON_UPDATE_COMMAND_UI(ID_VIEW_SMALL, OnUpdateViewSmall)
ON_UPDATE_COMMAND_UI(ID_VIEW_LIST, OnUpdateViewList)
ON_BN_CLICKED(IDC_TOP_MOST, OnTopMost)
ON_NOTIFY(LVN_ODSTATECHANGED, IDC_FILE_LIST, OnListStateChanged)
ON_NOTIFY(LVN_KEYDOWN, IDC_FILE_LIST, OnListKeyDown)
ON_WM_KEYDOWN()
ON_WM_SIZE()
END_MESSAGE_MAP()

CFileExplorerDlg::CFileExplorerDlg(LPCTSTR initialFolder, HWND notifyWnd, CWnd* parent)
    : CDialog(IDD, parent)
    , m_hNotifyWnd(notifyWnd)
{
    if (initialFolder)
        m_strInitialFolder = initialFolder;
    m_hIcon = AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_MAINFRAME) : nullptr;
}

// The window is destroyed here while the control members still exist; in the base class's
// destructor they would already be gone.
CFileExplorerDlg::~CFileExplorerDlg()
{
    if (m_hWnd)
        DestroyWindow();
}

// The first pass, made from CDialog::OnInitDialog, attaches the members to their controls. The
// splitter is not among them; OnInitDialog binds it separately.
void CFileExplorerDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_TOP_MOST, m_btnTopMost);
    DDX_Control(dx, IDC_EXPLORER_MARK, m_btnMark);
    DDX_Control(dx, IDC_VIEW_BUTTON, m_btnView);
    DDX_Control(dx, IDC_IMPORT, m_btnImport);
    DDX_Control(dx, IDC_EXPLORER_UP, m_btnUp);
    DDX_Control(dx, IDC_EXPLORER_CLOSE, m_btnClose);
    DDX_Control(dx, IDC_FOLDER_TREE, m_tree);
    DDX_Control(dx, IDC_FILE_LIST, m_list);
    DDX_Control(dx, IDC_ADDRESS, m_address);
}

// Needs the window handles of the buttons, so it can run only after the data exchange has attached
// them.
void CFileExplorerDlg::SetupButtons()
{
    m_btnUp.SetIcons(IDI_UP_FOLDER, 24, 24, IDI_UP_FOLDER, 24, 24);
    SkinRemoveFromWindow(m_btnUp.m_hWnd);
    m_btnView.SetIcons(IDI_VIEW, 24, 24, IDI_VIEW, 24, 24);
    SkinRemoveFromWindow(m_btnView.m_hWnd);
    m_btnMark.SetIcons(IDI_EXPLORER_MARK, 24, 24, IDI_EXPLORER_MARK, 24, 24);
    m_btnTopMost.SetIcons(IDI_TOP_MOST, 24, 24, IDI_TOP_MOST, 24, 24);
}

BOOL CFileExplorerDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    AddAboutItemAndIcon(this, IDS_ABOUTBOX, m_hIcon);
    SetupButtons();
    // The three controls are linked before SelectPath, so the tree already knows its list and
    // address combo when the initial folder is selected.
    m_tree.SetRelatedControls(&m_list, &m_address);
    m_address.SetRelatedTree(&m_tree);
    m_list.SetRelatedTree(&m_tree);
    m_tree.SelectPath(m_strInitialFolder);
    m_splitter.BindToControl(this, IDC_SPLITTER);
    m_splitter.AddRightControl(IDC_FILE_LIST);
    m_splitter.AddRightControl(IDC_ADDRESS);
    m_splitter.AddLeftControl(IDC_FOLDER_TREE);
    // Comes last because the splitter has to know the controls on both sides before it can place
    // them.
    m_splitter.RepositionControls();
    return TRUE;
}

void CFileExplorerDlg::SendPath(const CString& path)
{
    // SendMessage returns only when the receiver has handled the path, so the text pointer stays
    // valid for the whole call. A posted message could arrive after the string was gone. Without a
    // window to notify, the path is dropped.
    if (m_hNotifyWnd)
        ::SendMessage(m_hNotifyWnd, WM_ADD_LOCAL_PATH, (WPARAM)(LPCTSTR)path, 0);
}

void CFileExplorerDlg::OnImport()
{
    SetDlgItemText(IDC_IMPORT_STATUS, "Importing files......");
    CStringArray paths;
    // The selected paths are copied into an array before the first one is sent, so the loop does
    // not depend on the list's selection while the receiver works.
    if (m_list.GetSelectedPaths(paths) <= 0) {
        CString folder;
        if (m_tree.GetSelectedPath(folder) && !folder.IsEmpty())
            SendPath(folder);
        else
            AfxMessageBox("No folders or files selected.", MB_ICONINFORMATION);
    } else {
        for (INT_PTR i = 0; i < paths.GetSize(); ++i)
            SendPath(paths[i]);
    }
    SetDlgItemText(IDC_IMPORT_STATUS, "");
}

void CFileExplorerDlg::OnCloseButton()
{
    ShowWindow(SW_HIDE);
}

void CFileExplorerDlg::OnUpFolder()
{
    m_tree.SelectParent();
}

void CFileExplorerDlg::OnViewMenu()
{
    ShowDialogPopupMenu(this, IDR_VIEW_MENU, false);
}

void CFileExplorerDlg::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu)
{
    CDialog::OnInitMenuPopup(popup, index, sysMenu);
    // A dialog does not run the ON_UPDATE_COMMAND_UI handlers for its menus as a frame window
    // does, so they are triggered here. The system menu has no such handlers and is left out.
    if (!sysMenu)
        UpdateMenuItems(this, popup);
}

// The mode is this class's own number: 0 small icons, 1 report, 2 large icons, 3 list. It is not
// the LVS_ value, where large icons are 0 and small icons 2, so the two must not be interchanged.
// The member starts at 1, so Report is marked before any choice is made.
void CFileExplorerDlg::SetViewMode(int mode, UINT lvsType)
{
    m_list.SetView(lvsType);
    m_nViewMode = mode;
}

void CFileExplorerDlg::OnViewReport()
{
    SetViewMode(1, LVS_REPORT);
}

void CFileExplorerDlg::OnViewLarge()
{
    SetViewMode(2, LVS_ICON);
}

void CFileExplorerDlg::OnViewSmall()
{
    SetViewMode(0, LVS_SMALLICON);
}

void CFileExplorerDlg::OnViewList()
{
    SetViewMode(3, LVS_LIST);
}

void CFileExplorerDlg::OnUpdateViewReport(CCmdUI* ui)
{
    ui->SetRadio(m_nViewMode == 1);
}

void CFileExplorerDlg::OnUpdateViewLarge(CCmdUI* ui)
{
    ui->SetRadio(m_nViewMode == 2);
}

void CFileExplorerDlg::OnUpdateViewSmall(CCmdUI* ui)
{
    ui->SetRadio(m_nViewMode == 0);
}

void CFileExplorerDlg::OnUpdateViewList(CCmdUI* ui)
{
    ui->SetRadio(m_nViewMode == 3);
}

void CFileExplorerDlg::OnTopMost()
{
    ::SetWindowPos(m_hWnd, m_bTopMost ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Flipped after the call, which picks the new position from the old state: 0 makes the window
    // topmost, then the flag becomes 1.
    m_bTopMost = !m_bTopMost;
}

void CFileExplorerDlg::OnListStateChanged(NMHDR*, LRESULT* result)
{
    *result = 0;
}

void CFileExplorerDlg::OnListKeyDown(NMHDR* header, LRESULT* result)
{
    if (reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey == VK_RETURN)
        OnImport();
    *result = 0;
}

void CFileExplorerDlg::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (key == VK_RETURN) {
        OnImport();
        return;
    }
    CDialog::OnKeyDown(key, repeat, flags);
}

// Returning TRUE ends the handling of Escape and Return key presses before the dialog manager sees
// them, so they do not turn into the Cancel or default button command.
BOOL CFileExplorerDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

// Keeps the left and top edges of the panes and fits them to the new client size. For a client
// area of 800 by 600 and a tree 200 wide, the list becomes 580 by 520.
void CFileExplorerDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // WM_SIZE can arrive while the dialog is being created, before the controls are attached.
    if (!m_tree.m_hWnd || !m_list.m_hWnd || !m_btnImport.m_hWnd)
        return;
    // SetWindowPos takes a child's position in client coordinates, while GetWindowRect gives
    // screen ones.
    auto placeOf = [this](CWnd& wnd) {
        CRect r;
        wnd.GetWindowRect(&r);
        ScreenToClient(&r);
        return r;
    };
    const CRect bar = placeOf(m_splitter);
    m_splitter.SetWindowPos(nullptr, bar.left, bar.top, bar.Width(), cy - 42, SWP_NOZORDER);
    const CRect tree = placeOf(m_tree);
    m_tree.SetWindowPos(nullptr, tree.left, tree.top, tree.Width(), cy - 80, SWP_NOZORDER);
    const CRect list = placeOf(m_list);
    // The tree keeps its present width, and the list takes what remains beside it.
    m_list.SetWindowPos(nullptr, list.left, list.top, cx - tree.Width() - 20, cy - 80, SWP_NOZORDER);
    const CRect import = placeOf(m_btnImport);
    m_btnImport.SetWindowPos(nullptr, cx - import.Width() - 5, cy - import.Height() - 10, 0, 0,
        SWP_NOZORDER | SWP_NOSIZE | SWP_SHOWWINDOW);
    m_btnImport.Invalidate();
    // Import's width is used for both buttons. With 75 pixels and a client width of 800, Import
    // starts at 720 and Close at 635, which leaves 10 pixels between them if they are equally
    // wide.
    m_btnClose.SetWindowPos(nullptr, cx - 2 * import.Width() - 15, cy - import.Height() - 10, 0, 0,
        SWP_NOZORDER | SWP_NOSIZE | SWP_SHOWWINDOW);
    m_btnClose.Invalidate();
}
