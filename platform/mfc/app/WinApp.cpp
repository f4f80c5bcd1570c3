// The application object and the program's entry: CWinThread, CWinApp, AfxWinMain and the
// application-wide helpers.
#include "platform/mfc/afxwin.h"
#include "platform/mfc/internal/App_p.h"
#include "platform/mfc/internal/Dispatch_p.h"
#include "platform/mfc/internal/Input_p.h"
#include "platform/mfc/internal/Window_p.h"

#include <QApplication>
#include <QFileInfo>
#include <map>
#include <memory>

using namespace mfc_internal;

// Carries a program from AfxWinMain() through its CWinApp object, which puts itself in g_app when
// constructed and so must exist before the entry runs. AfxWinMain() makes the QApplication if
// there is none, fills in the names and command line, then calls InitInstance(). On success Run()
// enters the Qt event loop and finishes with ExitInstance(); on failure ExitInstance() is called
// directly. The Afx getters read g_app, and wait cursors share the counter in DoWaitCursor().
int __argc = 0;
char** __argv = nullptr;

namespace
{
// Not owned. The application object constructed last is the current one.
CWinApp* g_app = nullptr;
// Above zero only while Run() is inside exec(); runLoopActive() reports it.
int g_runDepth = 0;
} // namespace

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

bool mfc_internal::runLoopActive()
{
    return g_runDepth > 0;
}

int CWinThread::Run()
{
    installIdleProcessing(this);
    // A quit posted before the loop started (the main window already gone) ends it at once.
    MSG quit;
    // The filter takes only the quit message off the queue and leaves the others. When the loop is
    // skipped, ExitInstance() still runs.
    if (QCoreApplication::instance() && !::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        ++g_runDepth;
        QCoreApplication::exec();
        --g_runDepth;
    }
    // The program's exit code comes from here; the result of exec() is not used.
    return ExitInstance();
}

BOOL CWinThread::PreTranslateMessage(MSG* msg)
{
    if (!msg)
        return FALSE;
    // Stays null if the walk names no window, which rules out the second try below.
    HWND top = nullptr;
    if (walkPreTranslateTree(*msg, &top))
        return TRUE;
    // A key in a window of its own (a floating bar, a modeless dialog) still reaches the main
    // window's accelerators, unless the main window is disabled behind a modal dialog.
    CWnd* main = m_pMainWnd;
    // The walk can run code that closes windows, so top is checked again before the message goes
    // on.
    if (main && main->m_hWnd && top && top != main->m_hWnd && main->IsWindowEnabled() && ::IsWindow(top))
        return main->PreTranslateMessage(msg);
    return FALSE;
}
BOOL CWinThread::OnIdle(LONG)
{
    return FALSE;
}

BOOL CWinThread::PumpMessage()
{
    return AfxPumpMessage();
}

BOOL AfxPumpMessage()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    // TRUE even when nothing was waiting, so a caller's loop needs its own end condition.
    return TRUE;
}

BOOL AfxWaitAndPumpMessage()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return TRUE;
}

CWinThread* AfxGetThread()
{
    // There is no lookup by thread: every caller gets the application object.
    return g_app;
}

CWinApp::CWinApp(LPCTSTR appName)
{
    g_app = this;
    // Without a name m_pszAppName stays null, which tells AfxWinMain() to find one.
    if (appName) {
        appName_ = appName;
        m_pszAppName = appName_;
    }
}

CWinApp::~CWinApp()
{
    // The templates go while g_app is still set, so AfxGetApp() keeps working in their
    // destructors.
    deleteDocTemplates();
    if (g_app == this)
        g_app = nullptr;
}

int CWinApp::ExitInstance()
{
    return 0;
}

int CWinApp::Run()
{
    return CWinThread::Run();
}

HICON CWinApp::LoadIcon(LPCTSTR name) const
{
    return ::LoadIcon(m_hInstance, name);
}
HICON CWinApp::LoadIcon(UINT id) const
{
    return ::LoadIcon(m_hInstance, MAKEINTRESOURCE(id));
}
HICON CWinApp::LoadStandardIcon(LPCTSTR name) const
{
    // A null instance asks for the system's own icons, not the program's.
    return ::LoadIcon(nullptr, name);
}
HCURSOR CWinApp::LoadCursor(LPCTSTR name) const
{
    return ::LoadCursor(m_hInstance, name);
}
HCURSOR CWinApp::LoadCursor(UINT id) const
{
    return ::LoadCursor(m_hInstance, MAKEINTRESOURCE(id));
}
HCURSOR CWinApp::LoadStandardCursor(LPCTSTR name) const
{
    return ::LoadCursor(nullptr, name);
}

void CWinApp::DoWaitCursor(int code)
{
    // Qt stacks override cursors, so only the outermost wait sets one and only its end restores
    // it. Two nested waits take depth 0, 1, 2, 1, 0 with one cursor set. A surplus end is ignored,
    // and code 0 changes nothing.
    static int depth = 0;
    if (code > 0) {
        if (depth++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (code < 0) {
        if (depth > 0 && --depth == 0)
            QApplication::restoreOverrideCursor();
    }
}

CWinApp* AfxGetApp()
{
    return g_app;
}
CWnd* AfxGetMainWnd()
{
    return g_app ? g_app->m_pMainWnd : nullptr;
}
HINSTANCE AfxGetInstanceHandle()
{
    return g_app ? g_app->m_hInstance : nullptr;
}
HINSTANCE AfxGetResourceHandle()
{
    return AfxGetInstanceHandle();
}
LPCTSTR AfxGetAppName()
{
    return g_app && g_app->m_pszAppName ? g_app->m_pszAppName : "";
}

int AfxWinMain(int argc, char** argv)
{
    // QApplication keeps a reference to its argument count, so the variable has to outlive it.
    static int qtArgc;
    qtArgc = argc;
    std::unique_ptr<QApplication> qapp;
    if (!QApplication::instance())
        qapp = std::make_unique<QApplication>(qtArgc, argv);
    // Qt takes its own arguments (-platform ...) out of argv.
    argc = qtArgc;
    __argc = argc;
    __argv = argv;
    CWinApp* app = g_app;
    if (!app) {
        fprintf(stderr, "no application object\n");
        return 1;
    }
    // Message boxes are real from the first one on, even before any window exists.
    setupGuiThread();
    // Any non-null value serves to differ from the null that LoadStandardIcon() passes.
    app->m_hInstance = reinterpret_cast<HINSTANCE>((uintptr_t)1);
    // Directory and last suffix are dropped: "/opt/my.editor.exe" gives "my.editor".
    std::string exe
        = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName().toStdString() : "";
    app->exeName_ = exe;
    app->m_pszExeName = app->exeName_;
    // A name given to the constructor wins. This has to come before InitInstance(), where
    // SetRegistryKey() may copy the name.
    if (!app->m_pszAppName) {
        // The application title string names the program, else its executable.
        CString title;
        app->appName_ = title.LoadString(0xE000) && !title.IsEmpty() ? title : CString(exe.c_str());
        app->m_pszAppName = app->appName_;
    }
    // Arguments are joined by single spaces without quotes, so "b c" as one argument looks like
    // two here; __argv keeps the boundaries.
    std::string cmd;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            cmd += ' ';
        cmd += argv[i];
    }
    app->cmdLine_ = cmd;
    app->m_lpCmdLine = app->cmdLine_.GetBuffer(app->cmdLine_.GetLength());
    int code;
    // A failed start may already have made the main window, so it is destroyed before
    // ExitInstance().
    if (!app->InitInstance()) {
        if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
            app->m_pMainWnd->DestroyWindow();
        code = app->ExitInstance();
    } else {
        code = app->Run();
    }
    return code;
}

LPCTSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    // Map nodes do not move, so the returned name stays valid as the map grows.
    static std::map<std::string, std::string> names;
    char name[96];
    // The name is built from all four attributes, so equal requests share one class and it is
    // registered once.
    snprintf(name, sizeof name, "Afx:%x:%p:%p:%p", classStyle, (void*)cursor, (void*)background, (void*)icon);
    auto it = names.find(name);
    if (it == names.end()) {
        WNDCLASS wc {};
        wc.style = classStyle;
        wc.lpfnWndProc = mfc_internal::defWindowProc;
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = name;
        RegisterClass(&wc);
        it = names.emplace(name, name).first;
    }
    return it->second.c_str();
}

// Registers nothing; TRUE lets start-up code that tests the result go on.
BOOL AfxDeferRegisterClass(int)
{
    return TRUE;
}
void AfxEnableControlContainer()
{
}
BOOL AfxInitRichEdit()
{
    return TRUE;
}

BOOL AfxSocketInit(void*)
{
    return TRUE;
}

CWaitCursor::CWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(1);
}

CWaitCursor::~CWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(-1);
}

void CWaitCursor::Restore()
{
    // The base DoWaitCursor() ignores 0, so this matters only to a class that overrides it.
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(0);
}
