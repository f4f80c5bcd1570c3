#pragma once
// CHeaderCtrl: the column header of a report list view (the "SysHeader32" class), as the list
// gives it with LVM_GETHEADER.
#include "platform/mfc/wnd/Wnd.h"

class CHeaderCtrl : public CWnd
{
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    CHeaderCtrl() = default;
    int GetItemCount() const { return (int)SendMessage(HDM_GETITEMCOUNT); }
    BOOL GetItemRect(int index, LPRECT rect) const
    {
        return (BOOL)SendMessage(HDM_GETITEMRECT, (WPARAM)index, (LPARAM)rect);
    }
};
