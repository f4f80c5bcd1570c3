/*
 * Drives an edit window through messages: apart from Create, the methods pack their arguments into
 * SendMessage and cast its result to the type they return. The class declares no data of its own,
 * so text, selection, limit and undo state live with the window, which has to exist before the
 * other methods are of use.
 */
#pragma once
// CEdit: single-line and multi-line edits (the "Edit" class).
#include "platform/mfc/wnd/Wnd.h"

class CEdit : public CWnd
{
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
    {
        return CWnd::CreateEx(0, "Edit", nullptr, style | WS_CHILD, rect, parent, id);
    }
    void SetLimitText(UINT max) { SendMessage(EM_LIMITTEXT, max); }
    void LimitText(int max = 0) { SendMessage(EM_LIMITTEXT, (WPARAM)max); }
    UINT GetLimitText() const { return (UINT)SendMessage(EM_GETLIMITTEXT); }
    void SetSel(int start, int end, BOOL noScroll = FALSE)
    {
        (void)noScroll;
        SendMessage(EM_SETSEL, (WPARAM)start, end);
    }
    void SetSel(DWORD selection, BOOL noScroll = FALSE)
    {
        // The low word is the start and the high word the end, both read as signed 16-bit values:
        // 0xFFFF0000 gives start 0 and end -1, the Win32 form for selecting all text.
        SetSel((short)LOWORD(selection), (short)HIWORD(selection), noScroll);
    }
    DWORD GetSel() const { return (DWORD)SendMessage(EM_GETSEL); }
    void GetSel(int& start, int& end) const
    {
        // Receives full 32-bit positions; the packed result of the other overload has only 16 bits
        // for each end.
        DWORD a = 0, b = 0;
        SendMessage(EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
        start = (int)a;
        end = (int)b;
    }
    void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE)
    {
        SendMessage(EM_REPLACESEL, (WPARAM)canUndo, (LPARAM)text);
    }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return (BOOL)SendMessage(EM_SETREADONLY, (WPARAM)readOnly); }
    BOOL GetModify() const { return (BOOL)SendMessage(EM_GETMODIFY); }
    void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, (WPARAM)modified); }
    int GetLineCount() const { return (int)SendMessage(EM_GETLINECOUNT); }
    // The first WORD of buffer carries the capacity into the call, so buffer needs at least two
    // bytes even for a smaller max.
    int GetLine(int line, LPTSTR buffer, int max) const
    {
        *reinterpret_cast<WORD*>(buffer) = (WORD)max;
        return (int)SendMessage(EM_GETLINE, (WPARAM)line, (LPARAM)buffer);
    }
    BOOL CanUndo() const { return (BOOL)SendMessage(EM_CANUNDO); }
    BOOL Undo() { return (BOOL)SendMessage(EM_UNDO); }
    void Cut() { SendMessage(WM_CUT); }
    void Copy() { SendMessage(WM_COPY); }
    void Paste() { SendMessage(WM_PASTE); }
    void Clear() { SendMessage(WM_CLEAR); }
};
