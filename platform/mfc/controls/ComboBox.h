/*
 * Wraps the "ComboBox" window class: the calls become CB_* messages, and the answers are cast back
 * to the caller's types. The object holds no items or selection of its own, so its calls need a
 * created window. Failures come back as CB_ERR, which is -1. Owner-drawn boxes take the other
 * direction: the parent's measure and draw messages return through OnChildNotify to MeasureItem
 * and DrawItem, which a derived class overrides.
 */
#pragma once
// CComboBox: combo boxes (the "ComboBox" class).
#include "platform/mfc/wnd/Wnd.h"

class CComboBox : public CWnd
{
    DECLARE_DYNAMIC(CComboBox)
public:
    CComboBox() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::CreateEx(0, "ComboBox", nullptr, style | WS_CHILD, rect, parent, id);
    }
    int GetCount() const { return (int)SendMessage(CB_GETCOUNT); }
    int GetCurSel() const { return (int)SendMessage(CB_GETCURSEL); }
    // -1 clears the selection, and the result is then CB_ERR as for a bad index.
    int SetCurSel(int select) { return (int)SendMessage(CB_SETCURSEL, (WPARAM)select); }
    int AddString(LPCTSTR s) { return (int)SendMessage(CB_ADDSTRING, 0, (LPARAM)s); }
    // An index outside the list appends; the result tells where the string went.
    int InsertString(int index, LPCTSTR s)
    {
        return (int)SendMessage(CB_INSERTSTRING, (WPARAM)index, (LPARAM)s);
    }
    int DeleteString(UINT index) { return (int)SendMessage(CB_DELETESTRING, index); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int FindString(int startAfter, LPCTSTR s) const
    {
        return (int)SendMessage(CB_FINDSTRING, (WPARAM)startAfter, (LPARAM)s);
    }
    int FindStringExact(int startAfter, LPCTSTR s) const
    {
        return (int)SendMessage(CB_FINDSTRINGEXACT, (WPARAM)startAfter, (LPARAM)s);
    }
    int SelectString(int startAfter, LPCTSTR s)
    {
        return (int)SendMessage(CB_SELECTSTRING, (WPARAM)startAfter, (LPARAM)s);
    }
    // The buffer needs GetLBTextLen(index) + 1 characters, as its size is not passed on.
    int GetLBText(int index, LPTSTR buf) const
    {
        return (int)SendMessage(CB_GETLBTEXT, (WPARAM)index, (LPARAM)buf);
    }
    // Asks for the length first and sizes the string to it; CString keeps room for the terminator
    // beyond those n characters. A bad index leaves s empty.
    void GetLBText(int index, CString& s) const
    {
        int n = GetLBTextLen(index);
        if (n < 0) {
            s.Empty();
            return;
        }
        SendMessage(CB_GETLBTEXT, (WPARAM)index, (LPARAM)s.GetBufferSetLength(n));
        s.ReleaseBuffer();
    }
    int GetLBTextLen(int index) const { return (int)SendMessage(CB_GETLBTEXTLEN, (WPARAM)index); }
    // CB_ERR comes back as all bits set, which cannot be told from item data of -1.
    DWORD_PTR GetItemData(int index) const { return (DWORD_PTR)SendMessage(CB_GETITEMDATA, (WPARAM)index); }
    int SetItemData(int index, DWORD_PTR data)
    {
        return (int)SendMessage(CB_SETITEMDATA, (WPARAM)index, (LPARAM)data);
    }
    void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
    int SetItemDataPtr(int index, void* data)
    {
        return SetItemData(index, reinterpret_cast<DWORD_PTR>(data));
    }
    void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, (WPARAM)show); }
    BOOL GetDroppedState() const { return (BOOL)SendMessage(CB_GETDROPPEDSTATE); }
    BOOL LimitText(int max) { return (BOOL)SendMessage(CB_LIMITTEXT, (WPARAM)max); }
    // Both ends are packed into 16 bits each, so positions beyond 65535 do not fit.
    BOOL SetEditSel(int start, int end)
    {
        return (BOOL)SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end));
    }
    DWORD GetEditSel() const { return (DWORD)SendMessage(CB_GETEDITSEL); }
    int SetDroppedWidth(UINT width) { return (int)SendMessage(CB_SETDROPPEDWIDTH, width); }
    int GetDroppedWidth() const { return (int)SendMessage(CB_GETDROPPEDWIDTH); }
    int SetItemHeight(int index, UINT height)
    {
        return (int)SendMessage(CB_SETITEMHEIGHT, (WPARAM)index, (LPARAM)height);
    }
    int GetItemHeight(int index) const { return (int)SendMessage(CB_GETITEMHEIGHT, (WPARAM)index); }
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT mis);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
