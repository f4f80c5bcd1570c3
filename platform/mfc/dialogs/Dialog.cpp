// CDialog: modal and modeless dialogs of the class library over the dialog manager.
#include "platform/mfc/afxwin.h"
#include "platform/mfc/internal/Controls_p.h"
#include "platform/mfc/internal/Dialogs_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Window_p.h"

using namespace mfc_internal;

namespace
{
// Handles WM_INITDIALOG alone and returns 0 for the rest, which sends those messages on to the
// default handling in dialogProc. If no CDialog belongs to the handle, 1 lets the dialog manager
// set the focus.
INT_PTR afxDlgProc(HWND hwnd, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) {
        CDialog* dlg = DYNAMIC_DOWNCAST(CDialog, CWnd::FromHandlePermanent(hwnd));
        return dlg ? dlg->OnInitDialog() : 1;
    }
    return 0;
}
} // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(LPCTSTR templateName, CWnd* parent)
    : m_lpszTemplateName(templateName)
    , m_pParentWnd(parent)
{
    // An integer resource id travels inside the pointer value. For a template named by a string,
    // m_nTemplateId stays 0.
    if (IS_INTRESOURCE(templateName))
        m_nTemplateId = (UINT)(uintptr_t)templateName;
}

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCE(templateId))
    , m_pParentWnd(parent)
    , m_nTemplateId(templateId)
{
}

// A dialog object may go away while its window is still up, so the window is taken down with it.
// The find check skips a handle whose window is already gone.
CDialog::~CDialog()
{
    if (m_hWnd && find(m_hWnd))
        DestroyWindow();
}

// Only the pointer is kept, so the template must stay alive until DoModal has read it. With the
// name cleared, ExecuteDlgInit finds no resource to work from.
BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE tmpl, CWnd* parent)
{
    m_lpDialogTemplate = tmpl;
    m_lpszTemplateName = nullptr;
    m_pParentWnd = parent;
    return TRUE;
}

// A parent without a window falls back to the main window, but only if that is visible; a hidden
// one would make a poor owner, so the dialog then has none.
static HWND ownerFor(CWnd* parent)
{
    if (parent && parent->m_hWnd)
        return parent->m_hWnd;
    CWnd* main = AfxGetMainWnd();
    if (main && main->m_hWnd && IsWindowVisible(main->m_hWnd))
        return main->m_hWnd;
    return nullptr;
}

// An in-memory template takes precedence over a named one. The result is -1 if no template can be
// resolved, otherwise what EndDialog was given, or -1 if the window was lost.
INT_PTR CDialog::DoModal()
{
    DialogDesc d;
    if (m_lpDialogTemplate)
        d = fromTemplate(m_lpDialogTemplate);
    else if (!m_lpszTemplateName || !resolveTemplate(m_lpszTemplateName, d))
        return -1;
    INT_PTR r = -1;
    runOnGuiThread([&] { r = runModalDialog(d, ownerFor(m_pParentWnd), afxDlgProc, 0, this); });
    // runModalDialog normally destroys the window itself; this deals with one still there, so that
    // the object can run again from a null handle.
    if (m_hWnd && find(m_hWnd))
        DestroyWindow();
    m_hWnd = nullptr;
    return r;
}

BOOL CDialog::Create(LPCTSTR templateName, CWnd* parent)
{
    m_lpszTemplateName = templateName;
    if (IS_INTRESOURCE(templateName))
        m_nTemplateId = (UINT)(uintptr_t)templateName;
    if (parent)
        m_pParentWnd = parent;
    DialogDesc d;
    if (!resolveTemplate(templateName, d))
        return FALSE;
    // A child dialog needs exactly its own parent. The fallback to the main window in ownerFor is
    // meant for top-level dialogs.
    HWND owner
        = (d.style & WS_CHILD) ? (m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr) : ownerFor(m_pParentWnd);
    HWND h = createDialog(d, owner, afxDlgProc, 0, this);
    return h != nullptr;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    return Create(MAKEINTRESOURCE(templateId), parent);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE tmpl, CWnd* parent, void*)
{
    if (parent)
        m_pParentWnd = parent;
    DialogDesc d = fromTemplate(tmpl);
    HWND owner
        = (d.style & WS_CHILD) ? (m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr) : ownerFor(m_pParentWnd);
    return createDialog(d, owner, afxDlgProc, 0, this) != nullptr;
}

void CDialog::EndDialog(int result)
{
    ::EndDialog(m_hWnd, result);
}

void CDialog::NextDlgCtrl() const
{
    HWND next = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), FALSE);
    if (next)
        ::SetFocus(next);
}

void CDialog::PrevDlgCtrl() const
{
    HWND prev = ::GetNextDlgTabItem(m_hWnd, ::GetFocus(), TRUE);
    if (prev)
        ::SetFocus(prev);
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (control && control->m_hWnd) {
        ::SetFocus(control->m_hWnd);
        Window* w = find(control->m_hWnd);
        // An edit reached this way has its whole text selected, so typing replaces it.
        if (w && w->cls == &editClass)
            sendMessage(control->m_hWnd, EM_SETSEL, 0, -1);
    }
}

void CDialog::SetDefID(UINT id)
{
    SendMessage(DM_SETDEFID, id);
}
DWORD CDialog::GetDefID() const
{
    return (DWORD)SendMessage(DM_GETDEFID);
}
BOOL CDialog::MapDialogRect(LPRECT rect) const
{
    return ::MapDialogRect(m_hWnd, rect);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    return Default();
}

BOOL CDialog::OnInitDialog()
{
    // The initial list entries go in before UpdateData, because the DDX_ calls can only select
    // items that already exist.
    ExecuteDlgInit(m_lpszTemplateName);
    // EndDialog at this point just marks the dialog as ended with -1. runModal sees the mark and
    // returns without showing the window.
    if (!UpdateData(FALSE))
        EndDialog(-1);
    return TRUE;
}

BOOL CDialog::ExecuteDlgInit(LPCTSTR templateName)
{
    // Initial data is looked up by number, so a template named by a string counts as having none.
    if (!templateName || !IS_INTRESOURCE(templateName))
        return TRUE;
    const mfc_res::DlgInitEntry* entries[512];
    // The array bounds the lookup to 512 entries for one dialog.
    int n = mfc_res::findDlgInit((uint32_t)(uintptr_t)templateName, entries, 512);
    for (int i = 0; i < n; ++i)
        ::SendDlgItemMessage(m_hWnd, entries[i]->controlId, entries[i]->message, 0, (LPARAM)entries[i]->text);
    return TRUE;
}

void CDialog::OnOK()
{
    // A failed exchange leaves the dialog open, with the focus on the control that was refused.
    if (!UpdateData(TRUE))
        return;
    // EndDialog does not destroy the window. A modeless dialog is merely hidden, so a derived
    // class that wants it gone has to destroy it.
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}
void CDialog::OnSetFont(CFont*)
{
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    if (!m_hWnd || !find(m_hWnd))
        return FALSE;
    return ::IsDialogMessage(m_hWnd, msg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
