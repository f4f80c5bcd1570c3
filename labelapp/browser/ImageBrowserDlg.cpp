/*
 * Joins a folder tree, a thumbnail list and a target page into one dialog. The tree's
 * notifications arrive here as its parent and are handed back to it; a changed selection yields a
 * path, which becomes the caption and the folder the list loads. The buttons then read the list's
 * selection and pass files or new image objects to m_target, doing nothing when there is none. The
 * controls must be bound by OnInitDialog() before layout or loading can work.
 */
#include "labelapp/browser/ImageBrowserDlg.h"

#include "labeldoc/objects/Image.h"
#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/afxcoll.h"
#include "platform/mfc/afxstr.h"
#include "platform/mfc/app/WinApp.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/mfc/wnd/Wnd.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Messages.h"

// The tree relies on these entries: without the one for TVN_DELETEITEM the records behind its
// items would not be freed, and without TVN_ITEMEXPANDING its folders would open empty.
BEGIN_MESSAGE_MAP(CImageBrowserDlg, CDialog)
ON_NOTIFY(TVN_ITEMEXPANDING, IDC_BROWSER_TREE, OnTreeItemExpanding)
ON_NOTIFY(TVN_SELCHANGING, IDC_BROWSER_TREE, OnTreeSelChanging)
ON_NOTIFY(TVN_SELCHANGED, IDC_BROWSER_TREE, OnTreeSelChanged)
ON_NOTIFY(TVN_DELETEITEM, IDC_BROWSER_TREE, OnTreeDeleteItem)
ON_WM_CLOSE()
ON_WM_SIZE()
ON_COMMAND(IDC_BROWSER_OK, OnOkButton)
ON_COMMAND(IDC_BROWSER_SET_BACKGROUND, OnSetAsBackground)
ON_COMMAND(IDC_BROWSER_INSERT, OnInsertImage)
END_MESSAGE_MAP()

CImageBrowserDlg::CImageBrowserDlg(std::unique_ptr<CImageBrowserTarget> target)
    : CDialog(IDD)
    , m_target(std::move(target))
{
}

CImageBrowserDlg::~CImageBrowserDlg()
{
    // While the members are whole: the tree frees its records through this dialog and the
    // list waits for its loader.
    DestroyWindow();
}

void CImageBrowserDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_BROWSER_LIST, m_list);
    DDX_Control(dx, IDC_BROWSER_TREE, m_tree);
}

// Windows uses the low four bits of a system command's wParam itself, so they are masked off:
// 0xF063 & 0xFFF0 gives 0xF060, SC_CLOSE. Returning 0 without the base call keeps a WM_CLOSE from
// following.
LRESULT CImageBrowserDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The caption's close button and Alt+F4 hide the browser; it is never closed by the user.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
        ShowWindow(SW_HIDE);
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CImageBrowserDlg::OnInitDialog()
{
    // The base call runs DoDataExchange(), which binds m_list and m_tree; the steps below need
    // both.
    CDialog::OnInitDialog();
    // The size is in tenths of a point, so 90 is 9 points.
    if (!m_font.CreatePointFont(90, "Arial"))
        return FALSE;
    SetFont(&m_font);
    m_tree.SetFont(&m_font);
    m_list.SetFont(&m_font);
    for (UINT id : { IDC_BROWSER_OK, IDC_BROWSER_INSERT, IDC_BROWSER_SET_BACKGROUND })
        if (CWnd* button = GetDlgItem(id))
            button->SetFont(&m_font);
    m_list.m_bHideExtensions = FALSE;
    m_tree.AttachSystemImageList();
    // Filling ends by selecting the first item, which notifies this dialog and can start the list
    // loading. The list is therefore set up before this call.
    m_tree.FillFromDesktop();
    m_splitter.BindToControl(this, IDC_BROWSER_SPLITTER);
    m_splitter.AddLeftControl(IDC_BROWSER_TREE);
    m_splitter.AddRightControl(IDC_BROWSER_LIST);
    m_splitter.RepositionControls();
    return TRUE;
}

void CImageBrowserDlg::OnTreeItemExpanding(NMHDR* nm, LRESULT* result)
{
    // Children are added before the item opens. The zero result afterwards lets the expansion go
    // on; a nonzero one would forbid it.
    m_tree.OnItemExpanding(nm, result);
    m_tree.Invalidate();
    *result = 0;
}

void CImageBrowserDlg::OnTreeSelChanging(NMHDR*, LRESULT* result)
{
    *result = 0;
}

void CImageBrowserDlg::OnTreeSelChanged(NMHDR* nm, LRESULT* result)
{
    CString path;
    // An item with no file system path, such as a virtual folder, gives FALSE, and the caption and
    // list keep the previous folder.
    if (m_tree.GetSelectedPath(nm, result, path)) {
        SetWindowText(path);
        m_list.LoadFolder(path);
    }
    *result = 0;
}

void CImageBrowserDlg::OnTreeDeleteItem(NMHDR* nm, LRESULT* result)
{
    m_tree.FreeItemData(nm);
    *result = 0;
}

void CImageBrowserDlg::OnClose()
{
    // The loader is stopped before the base class handles the close, while the list's window still
    // exists.
    m_list.StopLoading();
    CDialog::OnClose();
}

void CImageBrowserDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // Sizes come before the controls are bound while the dialog is made.
    CWnd* ok = GetDlgItem(IDC_BROWSER_OK);
    if (!m_tree.GetSafeHwnd() || !m_list.GetSafeHwnd() || !ok)
        return;
    auto rectOf = [this](CWnd* control) {
        CRect r;
        control->GetWindowRect(&r);
        ScreenToClient(&r);
        return r;
    };
    const CRect tree = rectOf(&m_tree);
    if (CWnd* bar = GetDlgItem(IDC_BROWSER_SPLITTER))
        bar->SetWindowPos(nullptr, 0, 0, rectOf(bar).Width(), cy - 42, SWP_NOMOVE | SWP_NOZORDER);
    m_tree.SetWindowPos(nullptr, 0, 0, tree.Width(), cy - 42, SWP_NOMOVE | SWP_NOZORDER);
    // The bottom 42 pixels are left for the buttons, and 10 pixels of width for the splitter. With
    // a 600 by 400 client area and a tree 200 wide, the list becomes 390 by 358.
    m_list.SetWindowPos(nullptr, 0, 0, cx - tree.Width() - 10, cy - 42, SWP_NOMOVE | SWP_NOZORDER);

    // The OK button's size sets the spacing for the three. At 80 by 25 in a 600 by 400 client
    // area, x is 515 for OK, 425 for Insert and 330 for Set Background, with y at 372.
    const CRect okRect = rectOf(ok);
    const int w = okRect.Width(), h = okRect.Height();
    const struct {
        UINT id;
        int x;
    } buttons[] = { { IDC_BROWSER_OK, cx - w - 5 }, { IDC_BROWSER_INSERT, cx - 2 * w - 15 },
        { IDC_BROWSER_SET_BACKGROUND, cx - 3 * w - 30 } };
    for (const auto& b : buttons) {
        if (CWnd* button = GetDlgItem(b.id)) {
            button->SetWindowPos(nullptr, b.x, cy - h - 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            button->ShowWindow(SW_SHOW);
            button->Invalidate();
        }
    }
}

void CImageBrowserDlg::OnSetAsBackground()
{
    POSITION pos = m_list.GetFirstSelectedItemPosition();
    if (!pos || !m_target)
        return;
    // A page has one background, so just the first selected picture is taken.
    m_target->SetBackgroundImageFile(m_list.GetItemPath(m_list.GetNextSelectedItem(pos)));
}

void CImageBrowserDlg::OnInsertImage()
{
    if (!m_target)
        return;
    // Asked once before the loop, so the pictures of one insertion share the same starting point.
    const CPoint at = m_target->InsertionPoint();
    // What could not be inserted, and why, in one box after the others are in.
    CString said;
    for (POSITION pos = m_list.GetFirstSelectedItemPosition(); pos;) {
        const CString path = m_list.GetItemPath(m_list.GetNextSelectedItem(pos));
        auto* picture = new CImage(at);
        const BOOL loaded = picture->LoadFile(path);
        // A picture that did load may carry a message too. It is reported with its path, but
        // without the "Can not open file" prefix.
        if (!picture->LoadMessage().IsEmpty())
            said += (said.IsEmpty() ? "" : "\n\n") + CString(loaded ? "" : "Can not open file ") + path + "\n"
                + picture->LoadMessage();
        if (!loaded) {
            // The target has not seen this object yet, so it is still ours to delete. After
            // InsertObject() it is not touched here again.
            delete picture;
            continue;
        }
        m_target->InsertObject(picture);
    }
    if (!said.IsEmpty())
        AfxMessageBox(said, MB_OK);
}
