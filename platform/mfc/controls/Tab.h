/*
 * Offers tab strips through CTabCtrl, whose methods pack their arguments into TCM_* messages and
 * cast the results back. The object keeps no tab state of its own; the window procedure holds
 * labels, images, item data and the selection. Tab indexes start at 0, and TCITEM and
 * TCHITTESTINFO carry data both ways between caller and control.
 */
#pragma once
// CTabCtrl: tab strips (the "SysTabControl32" class).
#include "platform/mfc/controls/ImageList.h"
#include "platform/mfc/wnd/Wnd.h"

// The mask tells which fields take part in a call. To read a label, set TCIF_TEXT and supply a
// buffer in pszText with its size in cchTextMax.
struct TCITEM {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
typedef TCITEM* LPTCITEM;

// The caller fills in pt, in the tab strip's client coordinates, and the control writes flags.
struct TCHITTESTINFO {
    POINT pt;
    UINT flags;
};

class CTabCtrl : public CWnd
{
    DECLARE_DYNAMIC(CTabCtrl)
public:
    CTabCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::CreateEx(0, WC_TABCONTROL, nullptr, style | WS_CHILD, rect, parent, id);
    }
    int GetItemCount() const { return (int)SendMessage(TCM_GETITEMCOUNT); }
    LONG InsertItem(int item, TCITEM* tab)
    {
        return (LONG)SendMessage(TCM_INSERTITEM, (WPARAM)item, (LPARAM)tab);
    }
    LONG InsertItem(int item, LPCTSTR text, int image = -1)
    {
        TCITEM tab {};
        tab.mask = TCIF_TEXT | TCIF_IMAGE;
        // The cast only satisfies the shared structure: insertion reads the text and does not
        // write to it.
        tab.pszText = const_cast<LPSTR>(text);
        tab.iImage = image;
        return InsertItem(item, &tab);
    }
    BOOL DeleteItem(int item) { return (BOOL)SendMessage(TCM_DELETEITEM, (WPARAM)item); }
    BOOL DeleteAllItems() { return (BOOL)SendMessage(TCM_DELETEALLITEMS); }
    BOOL GetItem(int item, TCITEM* tab) const
    {
        return (BOOL)SendMessage(TCM_GETITEM, (WPARAM)item, (LPARAM)tab);
    }
    BOOL SetItem(int item, TCITEM* tab) { return (BOOL)SendMessage(TCM_SETITEM, (WPARAM)item, (LPARAM)tab); }
    int GetCurSel() const { return (int)SendMessage(TCM_GETCURSEL); }
    // Returns the previous index, or -1 for an index out of range, and does not notify the parent.
    int SetCurSel(int item) { return (int)SendMessage(TCM_SETCURSEL, (WPARAM)item); }
    CImageList* SetImageList(CImageList* list)
    {
        return CImageList::FromHandle(
            reinterpret_cast<HIMAGELIST>(SendMessage(TCM_SETIMAGELIST, 0, (LPARAM)list->GetSafeHandle())));
    }
    CImageList* GetImageList() const
    {
        return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(SendMessage(TCM_GETIMAGELIST)));
    }
    BOOL GetItemRect(int item, LPRECT rect) const
    {
        return (BOOL)SendMessage(TCM_GETITEMRECT, (WPARAM)item, (LPARAM)rect);
    }
    int HitTest(TCHITTESTINFO* info) const { return (int)SendMessage(TCM_HITTEST, 0, (LPARAM)info); }
    void AdjustRect(BOOL larger, LPRECT rect) { SendMessage(TCM_ADJUSTRECT, (WPARAM)larger, (LPARAM)rect); }
};
