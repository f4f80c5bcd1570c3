#pragma once
// CEditListCtrl: a report list whose cells are edited in place (CInPlaceEdit) on a click.
#include "platform/mfc/WinUser.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/controls/ListView.h"
#include "platform/mfc/controls/ScrollBar.h"
#include "platform/mfc/gdi/Geometry.h"
#include "platform/win/wintypes.h"

class CInPlaceEdit;

class CEditListCtrl : public CListCtrl
{
public:
    // Opens the editor over the cell; null for a row or column the list does not have or a
    // column narrower than 5 pixels.
    CInPlaceEdit* EditSubLabel(int item, int subItem);
    // The row under the point (-1 for none) and, in report view, its column.
    int HitTestEx(CPoint point, int* column) const;

protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnEndLabelEdit(NMHDR* nm, LRESULT* result);
    DECLARE_MESSAGE_MAP()
};
