/*
 * Wraps a list box window: apart from Create and the owner-draw hooks, the methods turn their
 * arguments into LB_* messages and cast the result back. The class adds no data members, so items,
 * selection and item data belong to the window. Indexes are zero-based, and a negative result such
 * as LB_ERR reports a bad index or no match.
 */
#pragma once
// CListBox: list boxes (the "ListBox" class).
#include "platform/mfc/wnd/Wnd.h"

class CListBox : public CWnd
{
    DECLARE_DYNAMIC(CListBox)
public:
    CListBox() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::CreateEx(0, "ListBox", nullptr, style | WS_CHILD, rect, parent, id);
    }
    int GetCount() const { return (int)SendMessage(LB_GETCOUNT); }
    int GetCurSel() const { return (int)SendMessage(LB_GETCURSEL); }
    int SetCurSel(int select) { return (int)SendMessage(LB_SETCURSEL, (WPARAM)select); }
    int GetSel(int index) const { return (int)SendMessage(LB_GETSEL, (WPARAM)index); }
    // The flag goes in wParam and the index in lParam, as LB_SETSEL expects; index -1 sets or
    // clears every item.
    int SetSel(int index, BOOL select = TRUE) { return (int)SendMessage(LB_SETSEL, (WPARAM)select, index); }
    int GetSelCount() const { return (int)SendMessage(LB_GETSELCOUNT); }
    // items must have room for max entries; the result says how many were filled in.
    int GetSelItems(int max, LPINT items) const
    {
        return (int)SendMessage(LB_GETSELITEMS, (WPARAM)max, (LPARAM)items);
    }
    int AddString(LPCTSTR s) { return (int)SendMessage(LB_ADDSTRING, 0, (LPARAM)s); }
    int InsertString(int index, LPCTSTR s)
    {
        return (int)SendMessage(LB_INSERTSTRING, (WPARAM)index, (LPARAM)s);
    }
    int DeleteString(UINT index) { return (int)SendMessage(LB_DELETESTRING, index); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    // buf needs GetTextLen(index) + 1 bytes, because no size is passed with the message.
    int GetText(int index, LPTSTR buf) const
    {
        return (int)SendMessage(LB_GETTEXT, (WPARAM)index, (LPARAM)buf);
    }
    void GetText(int index, CString& s) const
    {
        // The length is asked for first to size the buffer. A bad index gives a negative length
        // and has to be caught here, as it cannot be used as a buffer size.
        int n = GetTextLen(index);
        if (n < 0) {
            s.Empty();
            return;
        }
        SendMessage(LB_GETTEXT, (WPARAM)index, (LPARAM)s.GetBufferSetLength(n));
        // Sets the string's length again from the terminator that the message wrote.
        s.ReleaseBuffer();
    }
    int GetTextLen(int index) const { return (int)SendMessage(LB_GETTEXTLEN, (WPARAM)index); }
    int FindString(int startAfter, LPCTSTR s) const
    {
        return (int)SendMessage(LB_FINDSTRING, (WPARAM)startAfter, (LPARAM)s);
    }
    int FindStringExact(int startAfter, LPCTSTR s) const
    {
        return (int)SendMessage(LB_FINDSTRINGEXACT, (WPARAM)startAfter, (LPARAM)s);
    }
    int SelectString(int startAfter, LPCTSTR s)
    {
        return (int)SendMessage(LB_SELECTSTRING, (WPARAM)startAfter, (LPARAM)s);
    }
    DWORD_PTR GetItemData(int index) const { return (DWORD_PTR)SendMessage(LB_GETITEMDATA, (WPARAM)index); }
    int SetItemData(int index, DWORD_PTR data)
    {
        return (int)SendMessage(LB_SETITEMDATA, (WPARAM)index, (LPARAM)data);
    }
    // Uses the same single value per item as GetItemData, so an item holds either a number or a
    // pointer. The list does not free what the pointer refers to.
    void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
    int SetItemDataPtr(int index, void* data)
    {
        return SetItemData(index, reinterpret_cast<DWORD_PTR>(data));
    }
    int GetTopIndex() const { return (int)SendMessage(LB_GETTOPINDEX); }
    int SetTopIndex(int index) { return (int)SendMessage(LB_SETTOPINDEX, (WPARAM)index); }
    // Override to paint items of an owner-drawn list; reached by way of OnChildNotify.
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT mis);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
