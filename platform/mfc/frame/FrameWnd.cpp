// CFrameWnd: creation from a resource id, the view from the creation context, the layout of
// bars and view, the title, closing, and the route of commands.
#include "platform/mfc/frame/FrameWnd.h"
#include "platform/mfc/EditKeys.h"

#include "platform/mfc/afxres.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/bars/DockContext.h"
#include "platform/mfc/bars/StatusBar.h"
#include "platform/mfc/docview/DocTemplate.h"
#include "platform/mfc/docview/Document.h"
#include "platform/mfc/internal/Menus_p.h"

// Builds the top-level window and keeps its view, bars, title and prompts in step. LoadFrame or
// Create leads to CreateEx, which runs OnCreate; that makes the view through OnCreateClient and
// then lays out the client area. InitialUpdateFrame comes afterwards, picks the active view and
// shows the window. m_pViewActive is the shared state: the title, the focus, the command route and
// the closing question all start from it. The object must live on the heap, because PostNcDestroy
// deletes it together with its window.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
ON_WM_MENUSELECT()
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    // The frame owns the table in m_hAccelTable, so a handle stored there must not be destroyed
    // elsewhere.
    if (m_hAccelTable)
        ::DestroyAcceleratorTable(m_hAccelTable);
    // OnClose points this at a flag on its own stack, and reads it to learn that the object is
    // gone.
    if (m_pNotifyDeleted)
        *m_pNotifyDeleted = true;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // LoadFrame passes no class name, so its frames get this class; CS_DBLCLKS is what makes a
    // window receive double clicks.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr);
    // Title flags are the frame's own, not window styles.
    cs.style &= ~(FWS_ADDTOTITLE | FWS_PREFIXTITLE | FWS_SNAPTOBARS);
    return CWnd::PreCreateWindow(cs);
}

BOOL CFrameWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
    LPCTSTR menuName, DWORD exStyle, CCreateContext* context)
{
    HMENU menu = nullptr;
    if (menuName) {
        // The menu is loaded before the window is made, so a missing menu resource fails while
        // there is nothing to undo.
        menu = ::LoadMenu(AfxGetResourceHandle(), menuName);
        if (!menu)
            return FALSE;
    }
    m_strTitle = windowName;
    int x = rect.left, y = rect.top, cx = rect.right - rect.left, cy = rect.bottom - rect.top;
    // Only the left edge is tested. With rectDefault it is CW_USEDEFAULT, and then position and
    // size are both left to the system and the other three values are ignored.
    if (rect.left == CW_USEDEFAULT) {
        x = y = CW_USEDEFAULT;
        cx = cy = CW_USEDEFAULT;
    }
    if (!CreateEx(exStyle, className, windowName, style & ~WS_CHILD, x, y, cx, cy,
            parent ? parent->m_hWnd : nullptr, menu, context)) {
        if (menu)
            ::DestroyMenu(menu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT idResource, DWORD style, CWnd* parent, CCreateContext* context)
{
    m_nIDHelp = idResource;
    CString full;
    full.LoadString(idResource);
    // Takes the part before the first line feed: a resource string "Editor\nDoc" gives the title
    // "Editor".
    AfxExtractSubString(m_strTitle, full, 0);
    // The flag has to be kept here, since PreCreateWindow strips the FWS_ bits from the style
    // before the window exists.
    if (style & FWS_ADDTOTITLE)
        m_bAddToTitle = true;
    HMENU menu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(idResource));
    m_hMenuDefault = menu;
    // A table that is already set is kept, so an earlier choice wins over the resource's own.
    if (!m_hAccelTable)
        m_hAccelTable = ::LoadAccelerators(AfxGetResourceHandle(), MAKEINTRESOURCE(idResource));
    CString title = m_strTitle;
    int x = CW_USEDEFAULT;
    if (!CreateEx(0, nullptr, title, style & ~WS_CHILD, x, x, x, x, parent ? parent->m_hWnd : nullptr, menu,
            context))
        return FALSE;
    if (HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(idResource)))
        SetIcon(icon, TRUE);
    // CreateEx has run OnCreate by now, so a view made from the context is already a descendant
    // and gets this message.
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs)
{
    // Returning -1 from here makes the window creation fail, which CreateEx reports to LoadFrame
    // or Create.
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The context is the last argument given to CreateEx; it arrives here as the creation
    // parameter and is null when the caller passed none.
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    if (!OnCreateClient(cs, context))
        return -1;
    // The view must exist before the layout, which finds it by its pane id.
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context)
{
    // Having no context or no view class is not an error: the frame is then made without a view.
    if (context && context->m_pNewViewClass)
        return CreateView(context, AFX_IDW_PANE_FIRST_ID) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id)
{
    if (!context || !context->m_pNewViewClass)
        return nullptr;
    auto* view = dynamic_cast<CWnd*>(context->m_pNewViewClass->CreateObject());
    if (!view)
        return nullptr;
    CRect client;
    GetClientRect(&client);
    // The view gets a sunken client edge, so the plain border in the default style is taken out to
    // avoid having both.
    if (!view->CreateEx(WS_EX_CLIENTEDGE, nullptr, nullptr, AFX_WS_DEFAULT_VIEW & ~WS_BORDER, client, this,
            id, context)) {
        // A view whose window never came is still ours.
        if (!view->m_hWnd)
            delete view;
        return nullptr;
    }
    return view;
}

void CFrameWnd::RecalcLayout(BOOL)
{
    // The rectangle is narrowed in steps, and the pane gets the remainder. With a client height of
    // 400, a menu bar of 20 and a bottom bar of 18, the pane runs from 20 to 382.
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    // The menu bar takes the top of the window.
    client.top += mfc_internal::layoutMenuBar(m_hWnd);
    RepositionBars(client);
    if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST_ID))
        pane->MoveWindow(&client);
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible)
{
    // A view that is already active is preferred; otherwise the first pane is taken if it is a
    // CView. A splitter in that place gives null here.
    CView* view = m_pViewActive;
    if (!view)
        view = dynamic_cast<CView*>(GetDlgItem(AFX_IDW_PANE_FIRST_ID));
    if (view)
        SetActiveView(view, FALSE);
    // Every view of the document hears its initial update.
    if (doc) {
        for (POSITION p = doc->GetFirstViewPosition(); p;)
            doc->GetNextView(p)->OnInitialUpdate();
    } else if (view) {
        view->OnInitialUpdate();
    }
    OnUpdateFrameTitle(TRUE);
    if (makeVisible) {
        CWinApp* app = AfxGetApp();
        int show = SW_SHOW;
        // The start-up show command applies to the main window alone. Setting it to -1 marks it as
        // used, so later calls fall back to SW_SHOW.
        if (app && app->m_pMainWnd == this && app->m_nCmdShow != -1) {
            show = app->m_nCmdShow;
            app->m_nCmdShow = -1; // once
        }
        if (!IsWindowVisible())
            ShowWindow(show);
        // SetActiveView was called above without notices, so the view hears of its activation
        // here, once the frame is shown.
        if (view)
            view->OnActivateView(TRUE, view, view);
    }
}

void CFrameWnd::ActivateFrame(int cmdShow)
{
    // The default -1 becomes a restore for a minimised frame, SW_SHOWNA for a visible one and
    // SW_SHOW for a hidden one.
    if (cmdShow == -1)
        cmdShow = IsIconic() ? SW_RESTORE : (IsWindowVisible() ? SW_SHOWNA : SW_SHOW);
    ShowWindow(cmdShow);
    BringWindowToTop();
    SetForegroundWindow();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL addToTitle)
{
    if (!m_hWnd)
        return;
    CDocument* doc = GetActiveDocument();
    CString title = m_strTitle;
    // A document "Report" in a frame titled "Editor" gives "Report - Editor"; without a document,
    // or without FWS_ADDTOTITLE, it stays "Editor".
    if (addToTitle && m_bAddToTitle && doc)
        title = doc->GetTitle() + " - " + m_strTitle;
    // This runs at idle time too, so the text is set only when it differs, which spares needless
    // repainting.
    CString now;
    GetWindowText(now);
    if (now != title)
        SetWindowText(title);
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify)
{
    CView* old = m_pViewActive;
    if (view == old)
        return;
    // The new view is stored before the notices go out, so a view that asks the frame from
    // OnActivateView already sees the new one. The old view is told first, then the new.
    m_pViewActive = view;
    if (notify && old)
        old->OnActivateView(FALSE, view, old);
    if (notify && view)
        view->OnActivateView(TRUE, view, old);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::GetMessageString(UINT id, CString& message) const
{
    // The status prompt is the part of the command's string before its line feed.
    CString full;
    if (full.LoadString(id))
        AfxExtractSubString(message, full, 0);
    else
        message.Empty();
}

void CFrameWnd::SetMessageText(LPCTSTR text)
{
    // Sending rather than calling lets a derived frame handle the message in its map. The send is
    // synchronous, so the text need only live until it returns.
    SendMessage(WM_SETMESSAGESTRING, 0, (LPARAM)text);
}

void CFrameWnd::SetMessageText(UINT id)
{
    SendMessage(WM_SETMESSAGESTRING, (WPARAM)id, 0);
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    CString text;
    // A text wins over an id; with neither, the string stays empty and the pane is cleared.
    if (lParam)
        text = reinterpret_cast<LPCTSTR>(lParam);
    else if (wParam)
        GetMessageString((UINT)wParam, text);
    ShowMessageText(text);
    return 0;
}

void CFrameWnd::ShowMessageText(const CString& text)
{
    // Without a status bar under this id the text is dropped silently.
    if (auto* bar = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR)))
        bar->SetPaneText(0, text);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    OnUpdateFrameTitle(TRUE);
    return 0;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg)
{
    // While a bar is dragged, Escape and Control belong to the drag wherever the focus is.
    if ((msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) && CDockContext::Active()
        && CDockContext::Active()->OnKey((UINT)msg->wParam, msg->message == WM_KEYDOWN))
        return TRUE;
    // The base class comes before the accelerators, so a message it consumes is not turned into a
    // command.
    if (CWnd::PreTranslateMessage(msg))
        return TRUE;
    // Keys typed into an edit are the edit's, whatever the table says.
    if (msg->message >= WM_KEYDOWN && msg->message <= WM_SYSKEYUP && m_hAccelTable && !::IsEditKeyMessage(msg)
        && ::TranslateAccelerator(m_hWnd, m_hAccelTable, msg))
        return TRUE;
    return FALSE;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo)
{
    // The active view (and through it its document), the frame, then the application.
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The first handler to return TRUE ends the route. A view's handler therefore hides one for
    // the same id in the frame, and the frame's hides the application's.
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return CWnd::OnCommand(wParam, lParam);
}

void CFrameWnd::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // A minimised window has no useful client area, so the last layout is kept until it is
    // restored.
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* oldWnd)
{
    // The frame hands the focus on, so that typing goes to the view after the frame is activated.
    if (m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(oldWnd);
}

void CFrameWnd::OnClose()
{
    // The document may keep the frame open (the user cancelled its save question).
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this))
        return;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // Closing the documents can destroy this frame and delete the object. The destructor then
        // sets this local flag, which can still be read when the members cannot.
        bool deleted = false;
        // An outer OnClose may be waiting on its own flag. It is saved here, then either told of
        // the deletion or put back.
        bool* outer = m_pNotifyDeleted;
        m_pNotifyDeleted = &deleted;
        app->CloseAllDocuments(FALSE);
        if (deleted) { // the documents took the frame along
            if (outer)
                *outer = true;
            return;
        }
        m_pNotifyDeleted = outer;
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    // From here on commands, focus and title updates no longer reach the view, whose window is
    // going away as well.
    m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

void CFrameWnd::PostNcDestroy()
{
    // Frames are made with new and end with their window.
    delete this;
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu)
{
    CWnd::OnInitMenuPopup(popup, index, sysMenu);
    // The base class has seen the system menu; its items are left out of the command route.
    if (sysMenu || !popup)
        return;
    // Each item asks the command route for its state; an item without a handler is greyed.
    UpdateMenuItems(this, popup, m_bAutoMenuEnable);
}

void CFrameWnd::OnMenuSelect(UINT itemId, UINT flags, HMENU menu)
{
    CWnd::OnMenuSelect(itemId, flags, menu);
    // Flags of 0xFFFF with no menu mean that the menu has closed, so the idle prompt returns.
    if (flags == 0xFFFF && !menu) {
        SetMessageText(AFX_IDS_IDLEMESSAGE);
        return;
    }
    // Popups, separators and id 0 name no command with a prompt, so the pane is blanked.
    if (!(flags & (MF_POPUP | MF_SEPARATOR)) && itemId)
        SetMessageText(itemId);
    else
        SetMessageText("");
}
