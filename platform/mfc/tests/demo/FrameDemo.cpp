// The frame demo's document, view, frame and application.
#include "platform/mfc/tests/demo/FrameDemo.h"

#include "platform/mfc/tests/demo/framedemo_res.h"
#include "platform/win/Files.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

// Runs a one-document program in which a single template ties document, view and frame together,
// and OnFileNew builds all three at start. A command that adds a line goes to the document, which
// stores it and tells its views; the view then resizes its scroll area and repaints from the same
// list. The frame creates its bars before docking them and restores sizes after that. Its menu
// checks and status panes are pulled from current state by update handlers, so nothing has to push
// changes to them.
IMPLEMENT_DYNCREATE(CDemoDoc, CDocument)
IMPLEMENT_DYNCREATE(CDemoView, CScrollView)
IMPLEMENT_DYNCREATE(CDemoFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CDemoDoc, CDocument)
ON_COMMAND(ID_DEMO_ADDLINE, OnAddLine)
END_MESSAGE_MAP()

void CDemoDoc::Serialize(CArchive& ar)
{
    // The archive knows its direction, so this one call both loads and stores the lines.
    m_lines.Serialize(ar);
}

void CDemoDoc::OnAddLine()
{
    CString line;
    line.Format("Line %d of the demo document", (int)m_lines.GetSize() + 1);
    m_lines.Add(line);
    SetModifiedFlag();
    UpdateAllViews(nullptr);
    // Tests that drive the demo from outside count the lines here.
    if (std::getenv("FRAME_DEMO_REPORT")) {
        std::printf("lines %d\n", (int)m_lines.GetSize());
        // Output to a pipe is held in a buffer, so without the flush a waiting test would not see
        // the count.
        std::fflush(stdout);
    }
}

void CDemoView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CDemoView::OnUpdate(CView*, LPARAM, CObject*)
{
    CDemoDoc* doc = GetDocument();
    int lines = doc ? (int)doc->m_lines.GetSize() : 0;
    // Three lines give a height of 10 + 3 * 18 = 64, and one scroll step is one text line.
    SetScrollSizes(MM_TEXT, CSize(600, 10 + lines * lineHeight), sizeDefault, CSize(lineHeight, lineHeight));
    Invalidate();
}

void CDemoView::OnDraw(CDC* dc)
{
    CDemoDoc* doc = GetDocument();
    if (!doc)
        return;
    // The stock font is shared and not ours to delete; the old font goes back in before the DC is
    // left.
    CFont* old = dc->SelectObject(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
    for (INT_PTR i = 0; i < doc->m_lines.GetSize(); ++i)
        dc->TextOut(10, 5 + (int)i * lineHeight, doc->m_lines[i]);
    dc->SelectObject(old);
}

BEGIN_MESSAGE_MAP(CDemoFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_TIMER()
ON_COMMAND_RANGE(ID_DEMO_BAR2, ID_DEMO_PROPS, OnToggle)
ON_UPDATE_COMMAND_UI_RANGE(ID_DEMO_BAR2, ID_DEMO_PROPS, OnUpdateToggle)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_CLOCK, OnUpdateClock)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_LINES, OnUpdateLines)
END_MESSAGE_MAP()

CString CDemoFrame::IniPath()
{
    return CString(platform::ConfigFolder().c_str()) + "framedemo.ini";
}

// Returning -1 makes the window's creation fail, so each bar is checked before the next step
// relies on it.
int CDemoFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    // The mark a second start looks for.
    if (LPCTSTR exe = AfxGetApp()->m_pszExeName)
        SetProp(exe, (HANDLE)1);
    DWORD barStyle = WS_CHILD | WS_VISIBLE | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY;
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, barStyle | CBRS_TOP)
        || !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    m_wndToolBar.SetWindowText("Main toolbar");
    // A second toolbar needs an id of its own, as the default one is taken by the first and saved
    // bar state tells bars apart by id.
    if (!m_wndToolBar2.CreateEx(this, TBSTYLE_FLAT, barStyle | CBRS_RIGHT, CRect(0, 0, 0, 0), IDW_BAR2)
        || !m_wndToolBar2.LoadToolBar(IDR_MAINFRAME))
        return -1;
    m_wndToolBar2.SetWindowText("Second toolbar");
    static const UINT indicators[] = { ID_SEPARATOR, ID_INDICATOR_LINES, ID_INDICATOR_CLOCK };
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 3))
        return -1;
    EnableDocking(CBRS_ALIGN_ANY);
    m_wndToolBar.EnableDocking(CBRS_ALIGN_TOP);
    DockControlBar(&m_wndToolBar, AFX_IDW_DOCKBAR_TOP);
    m_wndToolBar2.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar2);
    if (!m_wndGallery.Create("Gallery", this, IDW_GALLERY))
        return -1;
    m_wndGallery.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndGallery, AFX_IDW_DOCKBAR_LEFT);
    m_wndProps.Create("Properties", this, CSize(300, 60), FALSE, IDW_PROPS, WS_CHILD | WS_VISIBLE | CBRS_TOP);
    // No side is allowed, so this bar can only float.
    m_wndProps.EnableDocking(0);
    FloatControlBar(&m_wndProps, CPoint(250, 300));
    CSizingControlBar::GlobalLoadState(this, IniPath());
    if (m_wndProps.IsFloating())
        FloatControlBar(&m_wndProps, CPoint(250, 300)); // its floating size may have changed
    SetTimer(4096, 1000, nullptr);
    return 0;
}

void CDemoFrame::OnClose()
{
    // Saved before the base class closes the frame, while the bars still exist.
    CSizingControlBar::GlobalSaveState(this, IniPath());
    SaveBarState("barstate");
    CFrameWnd::OnClose();
}

void CDemoFrame::OnTimer(UINT_PTR)
{
    // Nothing of its own: the idle updates after it move the clock.
}

// Falls back to the properties bar for an id it does not list, so the result is never null.
CControlBar* CDemoFrame::barFor(UINT id)
{
    switch (id) {
    case ID_DEMO_BAR2:
        return &m_wndToolBar2;
    case ID_DEMO_GALLERY:
        return &m_wndGallery;
    default:
        return &m_wndProps;
    }
}

void CDemoFrame::OnToggle(UINT id)
{
    CControlBar* bar = barFor(id);
    ShowControlBar(bar, !bar->IsVisible(), FALSE);
}

void CDemoFrame::OnUpdateToggle(CCmdUI* ui)
{
    ui->SetCheck(barFor(ui->m_nID)->IsVisible() ? 1 : 0);
}

void CDemoFrame::OnUpdateClock(CCmdUI* ui)
{
    char text[32];
    time_t now = time(nullptr);
    struct tm local {
    };
    localtime_r(&now, &local);
    strftime(text, sizeof text, "%X", &local);
    ui->Enable();
    ui->SetText(text);
}

void CDemoFrame::OnUpdateLines(CCmdUI* ui)
{
    // With no active document, or one of another class, the cast gives null and the pane shows 0.
    auto* doc = dynamic_cast<CDemoDoc*>(GetActiveDocument());
    CString text;
    text.Format("Lines: %d", doc ? (int)doc->m_lines.GetSize() : 0);
    ui->Enable();
    ui->SetText(text);
}

BEGIN_MESSAGE_MAP(CDemoApp, CWinApp)
ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
ON_COMMAND(ID_APP_EXIT, CWinApp::OnAppExit)
END_MESSAGE_MAP()

CDemoApp::~CDemoApp()
{
    // The mutex lives as long as a handle to it is open, so it is held until the application
    // object goes.
    if (m_hInstanceMutex)
        CloseHandle(m_hInstanceMutex);
}

BOOL CDemoApp::InitInstance()
{
    // One running demo: a second start brings the first forward and ends.
    m_hInstanceMutex = CreateMutex(nullptr, FALSE, "{6C1F3A52-8D0B-4E57-9A3E-FRAMEDEMO01}");
    // CreateMutex succeeds even when the name exists; only the error code tells, and it must be
    // read before another call changes it.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        if (HWND first = FindWindowWithProp(m_pszExeName))
            ::SetForegroundWindow(first);
        return FALSE;
    }
    // The key comes first because the recent file list, four entries here, is read from under it.
    SetRegistryKey("Kavora Frame Demo");
    LoadStdProfileSettings(4);
    AddDocTemplate(new CSingleDocTemplate(
        IDR_MAINFRAME, RUNTIME_CLASS(CDemoDoc), RUNTIME_CLASS(CDemoFrame), RUNTIME_CLASS(CDemoView)));
    OnFileNew();
    if (!m_pMainWnd)
        return FALSE;
    m_pMainWnd->MoveWindow(30, 30, 750, 500);
    return TRUE;
}
