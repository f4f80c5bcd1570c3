#include "labelapp/tracksdlg/InPlaceEdit.h"

#include "labelapp/tracksdlg/EditListCtrl.h"
#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUser.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/gdi/AfxGdi.h"
#include "platform/mfc/gdi/Geometry.h"

#include <vector>

BEGIN_MESSAGE_MAP(CInPlaceEdit, CEdit)
ON_WM_CREATE()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_CHAR()
ON_WM_KILLFOCUS()
ON_WM_NCDESTROY()
ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

namespace
{

constexpr int kLastColumn = 3;

bool ControlDown()
{
    return GetKeyState(VK_CONTROL) < 0;
}

} // namespace

CInPlaceEdit::CInPlaceEdit(CEditListCtrl* list, int item, int subItem, const CString& initText)
    : m_pList(list)
    , m_nItem(item)
    , m_nSubItem(subItem)
    , m_strInitText(initText)
{
}

int CInPlaceEdit::OnCreate(LPCREATESTRUCT cs)
{
    if (CEdit::OnCreate(cs) == -1)
        return -1;
    SetFont(m_pList->GetFont());
    SetWindowText(m_strInitText);
    SetFocus();
    SetSel(0, -1);
    return 0;
}

BOOL CInPlaceEdit::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        const UINT key = (UINT)msg->wParam;
        const bool control = ControlDown();
        if (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_UP || key == VK_DOWN
            || (control && (key == VK_HOME || key == VK_END))) {
            // Handled here so that the dialog neither closes on Enter or Esc nor moves the focus
            // on Tab. The key's character follows its key-down, as translation would give it.
            const HWND self = m_hWnd;
            ::SendMessage(self, WM_KEYDOWN, msg->wParam, msg->lParam);
            if ((key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE) && ::IsWindow(self)) {
                const WPARAM ch = key == VK_TAB ? '\t' : key == VK_RETURN ? '\r' : 0x1B;
                ::SendMessage(self, WM_CHAR, ch, msg->lParam);
            }
            return TRUE;
        }
        if (key == VK_DELETE || control)
            return FALSE; // the editor's own editing keys: straight to it, past the dialog
    }
    return CEdit::PreTranslateMessage(msg);
}

UINT CInPlaceEdit::OnGetDlgCode()
{
    return CEdit::OnGetDlgCode() | DLGC_WANTARROWS | DLGC_WANTTAB;
}

void CInPlaceEdit::MoveTo(int item, int subItem)
{
    // Stored first: a move onto this same cell (Control+Home on row 0, Page Down on the last
    // row) opens the next editor with the text typed here, not the old one.
    SendEndEdit();
    CEditListCtrl* list = m_pList;
    if (item < 0 || item >= list->GetItemCount()) {
        list->SetFocus(); // ends this editor
        return;
    }
    list->EditSubLabel(item, subItem); // the new editor's focus ends this one
}

void CInPlaceEdit::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Each move may end this editor: nothing of it is touched afterwards.
    if (ControlDown() && key == VK_END) {
        MoveTo(m_pList->GetItemCount() - 1, m_nSubItem);
        return;
    }
    if (ControlDown() && key == VK_HOME) {
        MoveTo(0, m_nSubItem);
        return;
    }
    switch (key) {
    case VK_UP:
        if (m_nItem > 0)
            MoveTo(m_nItem - 1, m_nSubItem);
        return;
    case VK_DOWN:
        MoveTo(m_nItem + 1, m_nSubItem);
        return;
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
        return; // their characters do the work
    default:
        CEdit::OnKeyDown(key, repeat, flags);
    }
}

void CInPlaceEdit::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    const int perPage = m_pList->GetCountPerPage();
    const int count = m_pList->GetItemCount();
    switch (key) {
    case VK_PRIOR:
        MoveTo(m_nItem - perPage > 0 ? m_nItem - perPage : 0, m_nSubItem);
        return;
    case VK_NEXT:
        MoveTo(m_nItem + perPage < count ? m_nItem + perPage : count - 1, m_nSubItem);
        return;
    default:
        CEdit::OnKeyUp(key, repeat, flags);
    }
}

void CInPlaceEdit::OnChar(UINT ch, UINT repeat, UINT flags)
{
    switch (ch) {
    case '\t':
        if (GetKeyState(VK_SHIFT) >= 0) {
            if (m_nSubItem == kLastColumn)
                MoveTo(m_nItem + 1, 0);
            else
                MoveTo(m_nItem, m_nSubItem + 1);
        } else if (m_nSubItem > 0) {
            MoveTo(m_nItem, m_nSubItem - 1);
        } else if (m_nItem > 0) {
            MoveTo(m_nItem - 1, kLastColumn);
        }
        return;
    case '\r':
        MoveTo(m_nItem + 1, 0);
        return;
    case 0x1B:
        m_bEsc = 1;
        m_pList->SetFocus();
        return;
    default:
        break;
    }
    CString text;
    GetWindowText(text);
    CEdit::OnChar(ch, repeat, flags);
    // The character is inserted after this handler: measure the text with it.
    if (ch >= 0x20 && ch < 0x100)
        text += (char)ch;
    FitText(text);
}

void CInPlaceEdit::FitText(const CString& text)
{
    CClientDC dc(this);
    CFont* old = dc.SelectObject(m_pList->GetFont());
    const CSize size = dc.GetTextExtent(text);
    dc.SelectObject(old);

    CRect rect, client;
    GetWindowRect(&rect);
    m_pList->ScreenToClient(&rect);
    m_pList->GetClientRect(&client);
    if (rect.Width() < size.cx + 5) {
        rect.right = std::min<LONG>(rect.left + size.cx + 5, client.right);
        MoveWindow(&rect);
    }
}

void CInPlaceEdit::OnKillFocus(CWnd* newWnd)
{
    CEdit::OnKillFocus(newWnd);
    SendEndEdit();
    DestroyWindow();
}

void CInPlaceEdit::OnNcDestroy()
{
    CEdit::OnNcDestroy();
    delete this;
}

void CInPlaceEdit::SendEndEdit()
{
    CString text;
    GetWindowText(text);
    std::vector<char> buffer(text.str().begin(), text.str().end());
    buffer.push_back('\0');

    NMLVDISPINFO info {};
    info.hdr.hwndFrom = m_pList->m_hWnd;
    info.hdr.idFrom = GetDlgCtrlID();
    info.hdr.code = LVN_ENDLABELEDIT;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = m_nItem;
    info.item.iSubItem = m_nSubItem;
    info.item.pszText = m_bEsc ? nullptr : buffer.data();
    info.item.cchTextMax = text.GetLength();
    CWnd* parent = m_pList->GetParent();
    if (parent)
        parent->SendMessage(WM_NOTIFY, m_pList->GetDlgCtrlID(), (LPARAM)&info);
}
