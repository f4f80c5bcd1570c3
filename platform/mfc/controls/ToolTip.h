/*
 * Offers tooltips through CToolTipCtrl, which turns a window and an optional tool id into a
 * TOOLINFO and sends it with a TTM_* message. The control itself keeps the tools and the timing.
 * Call Create first, then AddTool, and pass mouse messages to RelayEvent: a relayed move over a
 * tool is what starts the delay before a tip appears.
 */
#pragma once
// CToolTipCtrl: tooltips (the "tooltips_class32" class).
#include "platform/mfc/wnd/Wnd.h"

class CToolTipCtrl : public CWnd
{
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl() = default;
    BOOL Create(CWnd* parent, DWORD style = 0);
    // Leaving out the text makes the tool a callback tool, whose window supplies the text each
    // time it is needed.
    BOOL AddTool(
        CWnd* wnd, LPCTSTR text = LPSTR_TEXTCALLBACK, LPCRECT toolRect = nullptr, UINT_PTR toolId = 0);
    BOOL AddTool(CWnd* wnd, UINT textId, LPCRECT toolRect = nullptr, UINT_PTR toolId = 0);
    void DelTool(CWnd* wnd, UINT_PTR toolId = 0);
    void UpdateTipText(LPCTSTR text, CWnd* wnd, UINT_PTR toolId = 0);
    void UpdateTipText(UINT textId, CWnd* wnd, UINT_PTR toolId = 0);
    void GetText(CString& text, CWnd* wnd, UINT_PTR toolId = 0) const;
    void SetToolRect(CWnd* wnd, UINT_PTR toolId, LPCRECT rect);
    void Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, (WPARAM)activate); }
    // Relayed button messages hide the tip or cancel one still waiting.
    void RelayEvent(LPMSG msg) { SendMessage(TTM_RELAYEVENT, 0, (LPARAM)msg); }
    int SetMaxTipWidth(int width) { return (int)SendMessage(TTM_SETMAXTIPWIDTH, 0, width); }
    int GetToolCount() const { return (int)SendMessage(TTM_GETTOOLCOUNT); }
    void SetDelayTime(UINT delay) { SendMessage(TTM_SETDELAYTIME, 0, (LPARAM)delay); }
    void SetTipBkColor(COLORREF c) { SendMessage(TTM_SETTIPBKCOLOR, (WPARAM)c); }
    void SetTipTextColor(COLORREF c) { SendMessage(TTM_SETTIPTEXTCOLOR, (WPARAM)c); }
    void Pop() { SendMessage(TTM_POP); }
    void Update() { SendMessage(TTM_UPDATE); }

private:
    void fill(TOOLINFO& ti, CWnd* wnd, UINT_PTR toolId) const;
};
