/*
 * Opens an editor over the clicked cell of a list and stores the text it gives back. HitTestEx
 * turns the click into a row and column, and EditSubLabel brings that cell into view and lays the
 * edit control on it. The text returns as a reflected LVN_ENDLABELEDIT. Scrolling takes the focus
 * first, since the editor's place is worked out once, when it opens.
 */
#include "labelapp/tracksdlg/EditListCtrl.h"

#include "labelapp/tracksdlg/InPlaceEdit.h"
#include "platform/mfc/CommCtrlDefs.h"
#include "platform/mfc/WinUserDefs.h"
#include "platform/mfc/controls/Header.h"
#include "resources/zelvane/resource.h"

BEGIN_MESSAGE_MAP(CEditListCtrl, CListCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_NOTIFY_REFLECT(LVN_ENDLABELEDIT, OnEndLabelEdit)
END_MESSAGE_MAP()

int CEditListCtrl::HitTestEx(CPoint point, int* column) const
{
    int row = HitTest(point, nullptr);
    if (column)
        *column = 0;
    if ((GetStyle() & LVS_TYPEMASK) != LVS_REPORT)
        return row;

    const int top = GetTopIndex();
    const int bottom = std::min(top + GetCountPerPage(), GetItemCount());
    CHeaderCtrl* header = GetHeaderCtrl();
    const int columns = header ? header->GetItemCount() : 0;
    // The end is inclusive to catch a row only partly in view. With top 10, 20 per page and 25
    // items, bottom is 25, which is no item, and GetItemRect fails on it.
    for (row = top; row <= bottom; ++row) {
        CRect bounds;
        if (!GetItemRect(row, &bounds, LVIR_BOUNDS) || !bounds.PtInRect(point))
            continue;
        int left = bounds.left;
        for (int c = 0; c < columns; ++c) {
            const int width = GetColumnWidth(c);
            // Both edges count, so a shared border belongs to the left column: with widths 100 and
            // 50 from 0, x = 100 is column 0.
            if (point.x >= left && point.x <= left + width) {
                if (column)
                    *column = c;
                return row;
            }
            left += width;
        }
    }
    return -1;
}

CInPlaceEdit* CEditListCtrl::EditSubLabel(int item, int subItem)
{
    // Only cells of existing rows: an editor elsewhere would keep its text nowhere.
    if (item < 0 || item >= GetItemCount() || subItem < 0)
        return nullptr;
    CHeaderCtrl* header = GetHeaderCtrl();
    // The editor is 3 pixels narrower than its column, so a width of 5 leaves it just 2.
    if (!header || subItem >= header->GetItemCount() || GetColumnWidth(subItem) < 5)
        return nullptr;
    EnsureVisible(item, TRUE);

    int offset = 0;
    for (int c = 0; c < subItem; ++c)
        offset += GetColumnWidth(c);
    CRect bounds;
    GetItemRect(item, &bounds, LVIR_BOUNDS);
    CRect client;
    GetClientRect(&client);
    // A cell starting outside the client area is scrolled to its left edge. With offset 300 and
    // bounds.left -400 it starts at -100; bounds.left becomes -300 and the editor starts at 4.
    if (offset + bounds.left < 0 || offset + bounds.left > client.right) {
        Scroll(CSize(offset + bounds.left, 0));
        bounds.left -= offset + bounds.left;
    }

    LVCOLUMN column {};
    column.mask = LVCF_FMT;
    GetColumn(subItem, &column);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
    switch (column.fmt & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
        style |= ES_RIGHT;
        break;
    case LVCFMT_CENTER:
        style |= ES_CENTER;
        break;
    default:
        style |= ES_LEFT;
        break;
    }

    CRect rect(bounds.left + offset + 4, bounds.top, 0, bounds.bottom);
    rect.right = std::min<LONG>(rect.left + GetColumnWidth(subItem) - 3, client.right);
    auto* edit = new CInPlaceEdit(this, item, subItem, GetItemText(item, subItem));
    if (!edit->Create(style, rect, this, IDC_INPLACE_EDIT)) {
        delete edit;
        return nullptr;
    }
    return edit;
}

void CEditListCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    CListCtrl::OnLButtonDown(flags, point);
    int column = 0;
    const int row = HitTestEx(point, &column);
    if (row != -1 && (GetStyle() & LVS_EDITLABELS))
        EditSubLabel(row, column);
}

void CEditListCtrl::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    if (GetFocus() != this)
        SetFocus(); // ends an open editor
    CListCtrl::OnHScroll(code, pos, bar);
}

void CEditListCtrl::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    if (GetFocus() != this)
        SetFocus();
    CListCtrl::OnVScroll(code, pos, bar);
}

void CEditListCtrl::OnEndLabelEdit(NMHDR* nm, LRESULT* result)
{
    const auto* info = reinterpret_cast<NMLVDISPINFO*>(nm);
    // Null text means a cancelled edit and leaves the cell alone; an empty string is stored.
    if (info->item.pszText)
        SetItemText(info->item.iItem, info->item.iSubItem, info->item.pszText);
    *result = 0;
}
