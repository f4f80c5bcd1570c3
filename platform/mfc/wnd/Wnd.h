/*
 * Declares the object through which a program creates, owns and talks to one window, and the
 * procedure that feeds it messages. Creation and subclassing tie object and window together and
 * install AfxWndProc, which passes messages to WindowProc; that tries OnWndMsg and falls back to
 * DefWindowProc. Commands and notifications branch off to OnCommand and OnNotify, which ask the
 * child control's object first and then route through OnCmdMsg. The object's m_hWnd and the
 * window's record name each other, so the two must change together. WM_NCDESTROY ends the tie, and
 * PostNcDestroy follows it.
 */
#pragma once
// CWnd: the class library's window, its handle maps, messages, operations and default
// message handlers.
#include "platform/mfc/wnd/CmdTarget.h"

// CDC, CFont and CDataExchange appear below only as pointers, so their full definitions are not
// needed here.
class CDC;
class CFont;
class CBitmap;
class CDataExchange;
class CWinApp;
class CToolTipCtrl;

class CWnd : public CCmdTarget
{
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    ~CWnd() override;

    // Null while no window is tied to the object. Writing it directly does not update the window's
    // record; Attach and Detach change both sides.
    HWND m_hWnd;
    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // Handle maps: the permanent CWnd of a window, or a temporary one for other windows.
    static CWnd* FromHandle(HWND hwnd);
    // Returns null for a window without a permanent object and does not create one, so it also
    // serves as a test for that.
    static CWnd* FromHandlePermanent(HWND hwnd);
    // Fails if the window is unknown or already has a permanent object. It does not install
    // AfxWndProc, so the object's message map sees the window's messages only after
    // SubclassWindow.
    BOOL Attach(HWND hwnd);
    HWND Detach();
    BOOL SubclassWindow(HWND hwnd);
    // Gives FALSE also when parent is null or has no control with this id.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // Adds WS_CHILD itself, so id is used as the control id. The base version ignores context.
    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
        UINT id, void* context = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
        CWnd* parent, UINT id, LPVOID param = nullptr);
    // The two virtual creating methods end here, but not the other way round: calling this one
    // directly bypasses their overrides.
    BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int cx,
        int cy, HWND parent, HMENU menuOrId, LPVOID param = nullptr);
    virtual BOOL DestroyWindow();

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // With deep FALSE only the direct children get the message. A parent gets it before its own
    // children.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL PreTranslateMessage(MSG* msg);
    // TRUE means handled and keeps WindowProc from running the default procedure. result may be
    // null, so an override must check it before writing.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Called on the child's object, not the parent's. Returning TRUE keeps the command or
    // notification from the parent's handlers.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // For use inside a parent's handler: it passes the message being handled to the child. It
    // gives FALSE outside a message or when the child has no permanent object.
    static BOOL ReflectLastMsg(HWND child, LRESULT* result = nullptr);
    // SubclassWindow calls this after attaching and before it installs AfxWndProc, so an override
    // can already use m_hWnd.
    virtual void PreSubclassWindow();
    // Runs before any window exists. Changes to cs take effect, and returning FALSE cancels the
    // creation.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // The last call AfxWndProc makes on the object. m_hWnd is already null, so this is where an
    // override may delete the object.
    virtual void PostNcDestroy();
    virtual void DoDataExchange(CDataExchange* dx);
    // As in MFC, TRUE copies from the controls into the members and FALSE from the members into
    // the controls. FALSE as result means that the exchange was stopped.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    // The base version leaves the rectangle as it is; a class whose window needs room beyond its
    // client area must override this.
    virtual void CalcWindowRect(LPRECT clientRect, UINT adjustType = 0);
    virtual int OnToolHitTest(CPoint point, TOOLINFO* ti) const;
    // The pointer leads into AfxWndProc's stack frame, so it must not be kept after the message
    // has been handled. It is null outside a message.
    const MSG* GetCurrentMessage();
    LRESULT Default();

    // Text, state and geometry.
    void SetWindowText(LPCTSTR text);
    int GetWindowText(LPTSTR buf, int max) const;
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    BOOL ShowWindow(int cmd);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    void MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetWindowRect(LPRECT rect) const;
    void GetClientRect(LPRECT rect) const;
    void ClientToScreen(LPPOINT p) const;
    void ClientToScreen(LPRECT r) const;
    void ScreenToClient(LPPOINT p) const;
    void ScreenToClient(LPRECT r) const;
    void MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const;
    void MapWindowPoints(CWnd* to, LPRECT rect) const;
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void BringWindowToTop();
    BOOL SetForegroundWindow();
    static CWnd* GetForegroundWindow();
    static CWnd* GetActiveWindow();
    CWnd* SetActiveWindow();

    // Painting.
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void ValidateRect(LPCRECT rect);
    void UpdateWindow();
    BOOL RedrawWindow(
        LPCRECT rect = nullptr, void* rgn = nullptr, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    BOOL GetUpdateRect(LPRECT rect, BOOL erase = FALSE);
    CDC* GetDC();
    CDC* GetWindowDC();
    // Gives back a DC obtained from GetDC or GetWindowDC; the calls belong in pairs.
    int ReleaseDC(CDC* dc);
    void SetRedraw(BOOL redraw = TRUE);

    // Fonts and icons.
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    HICON SetIcon(HICON icon, BOOL bigIcon);
    HICON GetIcon(BOOL bigIcon) const;

    // Styles.
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    // The static forms take a bare handle, so a window can be changed without a CWnd for it.
    static BOOL ModifyStyle(HWND hwnd, DWORD remove, DWORD add, UINT flags);
    static BOOL ModifyStyleEx(HWND hwnd, DWORD remove, DWORD add, UINT flags);

    // Family.
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    CWnd* GetDlgItem(int id) const;
    void GetDlgItem(int id, HWND* out) const;
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* parent);
    CWnd* GetOwner() const;
    void SetOwner(CWnd* owner);
    CWnd* GetTopLevelParent() const;
    CWnd* GetTopLevelOwner() const;
    // Goes through FromHandle, so the result may be a temporary object that the caller does not
    // own.
    CWnd* GetLastActivePopup() const { return CWnd::FromHandle(::GetLastActivePopup(m_hWnd)); }
    CWnd* GetParentOwner() const;
    CWnd* GetWindow(UINT cmd) const;
    CWnd* GetTopWindow() const;
    CWnd* GetNextWindow(UINT flag = GW_HWNDNEXT) const;
    CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;
    CWnd* GetNextDlgGroupItem(CWnd* control, BOOL previous = FALSE) const;
    BOOL IsChild(const CWnd* wnd) const;
    CWnd* ChildWindowFromPoint(POINT p) const;
    static CWnd* WindowFromPoint(POINT p);
    static CWnd* FindWindow(LPCTSTR className, LPCTSTR windowName);
    static CWnd* GetDesktopWindow();
    CWnd* GetDescendantWindow(int id, BOOL onlyPermanent = FALSE) const;

    // Dialog-item helpers.
    void SetDlgItemText(int id, LPCTSTR text);
    int GetDlgItemText(int id, LPTSTR buf, int max) const;
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    // translated tells a real 0 from text that is not a number, as both return 0.
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int first, int last, int check);
    int GetCheckedRadioButton(int first, int last);

    // Input.
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void (*proc)(HWND, UINT, UINT_PTR, DWORD));
    BOOL KillTimer(UINT_PTR id);
    void DragAcceptFiles(BOOL accept = TRUE);
    BOOL SetProp(LPCTSTR name, HANDLE data);
    HANDLE GetProp(LPCTSTR name) const;
    HANDLE RemoveProp(LPCTSTR name);

    // The window's own scroll bars (wnd/WndScrolling.cpp).
    BOOL SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL);
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
    int GetScrollPos(int bar) const;
    void SetScrollRange(int bar, int minPos, int maxPos, BOOL redraw = TRUE);
    void GetScrollRange(int bar, LPINT minPos, LPINT maxPos) const;
    int GetScrollLimit(int bar);
    void ShowScrollBar(UINT bar, BOOL show = TRUE);
    void ScrollWindow(int dx, int dy, LPCRECT rect = nullptr, LPCRECT clip = nullptr);

    // Menus.
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* menu);
    void DrawMenuBar();
    CMenu* GetSystemMenu(BOOL revert) const;

    int MessageBox(LPCTSTR text, LPCTSTR caption = nullptr, UINT type = MB_OK);

    // Tooltips (the window's own tool tip support).
    BOOL EnableToolTips(BOOL enable = TRUE);

    // Default message handlers the derived classes call (they run the default window procedure).
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    // AfxWndProc unties the object only after this handler has returned, so m_hWnd is still set
    // here.
    afx_msg void OnNcDestroy();
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnSizing(UINT side, LPRECT rect);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    afx_msg void OnWindowPosChanging(WINDOWPOS* pos);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMButtonDown(UINT flags, CPoint point);
    afx_msg void OnMButtonUp(UINT flags, CPoint point);
    // Non-client mouse messages carry screen coordinates, unlike the client-area ones above.
    afx_msg void OnNcLButtonDown(UINT hitTest, CPoint point);
    // delta is signed: it is negative when the wheel is turned towards the user.
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKeyUp(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnSysKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnSysKeyUp(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg void OnCaptureChanged(CWnd* wnd);
    afx_msg void OnEnable(BOOL enable);
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg void OnCancelMode();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDropFiles(HDROP drop);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg void OnSysColorChange();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg LRESULT OnMenuChar(UINT ch, UINT flags, CMenu* menu);
    afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg void OnInitMenuPopup(CMenu* menu, UINT index, BOOL sysMenu);
    afx_msg void OnInitMenu(CMenu* menu);
    afx_msg void OnMenuSelect(UINT itemId, UINT flags, HMENU sysMenu);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
    afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    // One handler serves the whole WM_CTLCOLOR family, with ctlColor naming the kind of control.
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);

protected:
    // The static method names CWnd's own table. The virtual one lets OnWndMsg start from the table
    // of the object's actual class.
    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override;

    // While it is null, DefWindowProc uses the window class's procedure instead. UnsubclassWindow
    // reinstalls it and then clears it.
    WNDPROC m_pfnSuper = nullptr; // the procedure this window had before the class library took it
    friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend struct CWndInternals;
};

// A window without a permanent CWnd goes straight to defWindowProc. A CException from a handler is
// reported and deleted here, and the message then returns 0; other exceptions travel on to the
// caller.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
