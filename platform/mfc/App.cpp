// The application object and program entry, message boxes, cursors, file drops, the
// shell's "open", sounds, resources and the window directory that lets a second instance
// find the first.
#include "platform/mfc/ResourceTables.h"
#include "platform/mfc/WindowImpl.h"
#include "platform/mfc/afxdlgs.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/mfctesting.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves it to the program to declare this; spawnArgs passes it on so that child programs
// inherit the environment.
extern char** environ;

using namespace mfc_internal;

int __argc = 0;
char** __argv = nullptr;

namespace
{
// The application object constructed last, not owned here. It is null before any dynamic
// initialization runs, so a CWinApp defined as a global in another source file can register itself
// in its constructor.
CWinApp* g_app = nullptr;
} // namespace

// ---------------------------------------------------------------- message boxes

std::vector<mfc_testing::BoxButton> mfc_testing::messageBoxButtons(UINT flags)
{
    // The order of each list matters: the default-button bits of the flags are an index into it.
    // An unknown type gets a lone OK button.
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return { { IDOK, "OK" }, { IDCANCEL, "Cancel" } };
    case MB_ABORTRETRYIGNORE:
        return { { IDABORT, "&Abort" }, { IDRETRY, "&Retry" }, { IDIGNORE, "&Ignore" } };
    case MB_YESNOCANCEL:
        return { { IDYES, "&Yes" }, { IDNO, "&No" }, { IDCANCEL, "Cancel" } };
    case MB_YESNO:
        return { { IDYES, "&Yes" }, { IDNO, "&No" } };
    case MB_RETRYCANCEL:
        return { { IDRETRY, "&Retry" }, { IDCANCEL, "Cancel" } };
    default:
        return { { IDOK, "OK" } };
    }
}

// Builds the box without showing it. The caller owns the result and must delete it; the id of each
// button travels in its "winId" property, which mfcMessageBox reads back.
QMessageBox* mfc_internal::buildMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags)
{
    Window* ow = find(owner);
    QWidget* parent = ow && ow->widget ? ow->widget->window() : nullptr;
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(qs(caption ? caption : "Error"));
    box->setText(qs(text));
    // Without this Qt guesses the format and could render text that looks like markup instead of
    // showing it literally.
    box->setTextFormat(Qt::PlainText);
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND:
        box->setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box->setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box->setIcon(QMessageBox::Warning);
        break;
    case MB_ICONASTERISK:
        box->setIcon(QMessageBox::Information);
        break;
    default:
        box->setIcon(QMessageBox::NoIcon);
        break;
    }
    std::vector<mfc_testing::BoxButton> buttons = mfc_testing::messageBoxButtons(flags);
    QPushButton* escape = nullptr;
    std::vector<QPushButton*> made;
    for (const auto& b : buttons) {
        // All buttons get the same neutral role, so Qt attaches no accept or reject meaning of its
        // own to them. The escape and default buttons are therefore chosen explicitly below.
        QPushButton* p = box->addButton(qs(b.text.c_str()), QMessageBox::ActionRole);
        p->setProperty("winId", b.id);
        made.push_back(p);
        if (b.id == IDCANCEL)
            escape = p;
    }
    // Esc answers Cancel where there is one, and OK for a lone OK.
    if (!escape && buttons.size() == 1)
        escape = made[0];
    if (escape)
        box->setEscapeButton(escape);
    // The default-button field counts in steps of 0x100, so MB_DEFBUTTON2 gives index 1. An index
    // beyond the last button is ignored.
    size_t def = ((flags & MB_DEFMASK) >> 8);
    if (def < made.size())
        box->setDefaultButton(made[def]);
    if (flags & (MB_SYSTEMMODAL | MB_TASKMODAL | MB_TOPMOST))
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    return box;
}

// The message box of the window side: scripted in tests, else a real box shown on the GUI
// thread with the owner disabled while it is up.
int mfcMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags)
{
    int result = IDCANCEL;
    // The texts are copied and the lambda below captures by reference, so runOnGuiThread must not
    // return before the lambda has finished.
    std::string t = text ? text : "", c = caption ? caption : "Error";
    runOnGuiThread([&] {
        // A window holding the mouse capture is told to leave its mode before the box starts its
        // own event loop.
        if (HWND c = GetCapture())
            dispatch(c, WM_CANCELMODE, 0, 0);
        // Climbs from a child control to the first window without WS_CHILD, since disabling only
        // the control would leave the rest of its window usable behind the box.
        HWND top = owner;
        while (Window* w = find(top)) {
            if (!(w->style & WS_CHILD))
                break;
            top = w->parent;
        }
        // Only a window that was enabled is enabled again afterwards. With nested boxes the inner
        // one finds the owner already disabled and must leave it so for the outer one.
        bool reenable = top && IsWindowEnabled(top);
        if (reenable)
            EnableWindow(top, FALSE);
        QMessageBox* box = buildMessageBox(top, t.c_str(), c.c_str(), flags);
        box->exec();
        QAbstractButton* clicked = box->clickedButton();
        // A box that ends without a clicked button counts as cancelled.
        result = clicked ? clicked->property("winId").toInt() : IDCANCEL;
        delete box;
        // The owner is looked up again because the box ran an event loop, during which the window
        // may have been destroyed.
        if (reenable && find(top))
            EnableWindow(top, TRUE);
    });
    return result;
}

int AfxMessageBox(LPCTSTR text, UINT type, UINT)
{
    CWnd* main = AfxGetMainWnd();
    // The active window owns the box, so a message raised from a dialog disables that dialog; the
    // main window is the fallback when no window is active.
    HWND owner = GetActiveWindow();
    if (!owner && main)
        owner = main->m_hWnd;
    return ::MessageBox(owner, text, AfxGetAppName(), type);
}

int AfxMessageBox(UINT textId, UINT type, UINT)
{
    CString s;
    s.LoadString(textId);
    return AfxMessageBox(s, type, 0);
}

void AfxFormatString1(CString& out, UINT id, LPCTSTR s1)
{
    out.LoadString(id);
    out.Replace("%1", s1 ? s1 : "");
}

void AfxFormatString2(CString& out, UINT id, LPCTSTR s1, LPCTSTR s2)
{
    out.LoadString(id);
    out.Replace("%1", s1 ? s1 : "");
    out.Replace("%2", s2 ? s2 : "");
}

// Picks the field with the given zero-based index. From "a,,c" index 1 yields an empty string and
// TRUE, while index 3 yields FALSE with out left empty, so only the return value tells an empty
// field from a missing one.
BOOL AfxExtractSubString(CString& out, LPCTSTR full, int index, char sep)
{
    out.Empty();
    if (!full)
        return FALSE;
    const char* p = full;
    while (index-- > 0) {
        p = strchr(p, sep);
        if (!p)
            return FALSE;
        ++p;
    }
    const char* e = strchr(p, sep);
    out = e ? CString(p, (int)(e - p)) : CString(p);
    return TRUE;
}

int CException::ReportError(UINT type, UINT messageId)
{
    char text[512];
    // The exception's own text comes first, then the caller's message id, then a general sentence,
    // so the user is always told something.
    if (GetErrorMessage(text, sizeof text))
        return AfxMessageBox(text, type);
    if (messageId)
        return AfxMessageBox(messageId, type);
    return AfxMessageBox("An unexpected error occurred.", type);
}

// ---------------------------------------------------------------- application

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

void mfcQuitMainLoop(int code)
{
    // Cleared before the loop ends, so that AfxGetMainWnd returns null from here on rather than a
    // window that is going away.
    if (g_app)
        g_app->m_pMainWnd = nullptr;
    if (QCoreApplication::instance())
        QCoreApplication::exit(code);
}

int CWinThread::Run()
{
    // The code passed to the Qt loop is dropped; the exit code of the program is what ExitInstance
    // returns. Without a Qt application there is no loop, and ExitInstance runs at once.
    int code = QCoreApplication::instance() ? QCoreApplication::exec() : 0;
    (void)code;
    return ExitInstance();
}

BOOL CWinThread::PreTranslateMessage(MSG*)
{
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

// Handles what is pending and returns without waiting, so it can be called from inside a long
// operation to keep windows responsive. Handlers may run during the call, so the caller's state
// must allow re-entry.
BOOL AfxPumpMessage()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return TRUE;
}

// Unlike AfxPumpMessage this sleeps until there is an event to handle, so a loop around it does
// not use up the processor.
BOOL AfxWaitAndPumpMessage()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return TRUE;
}

CWinThread* AfxGetThread()
{
    return g_app;
}

CWinApp::CWinApp(LPCTSTR appName)
{
    g_app = this;
    if (appName) {
        // m_pszAppName points into the member copy, so the caller's string need not outlive the
        // constructor. Without a name, AfxWinMain fills in the one of the executable.
        appName_ = appName;
        m_pszAppName = appName_;
    }
}

CWinApp::~CWinApp()
{
    // An object that has since been replaced by a newer one must not unregister its successor.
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
    // Wait cursors nest: only the step from 0 to 1 sets the override and only the step back to 0
    // removes it, so Qt's cursor stack holds one entry from here at most. A surplus restore is
    // ignored, and code 0 changes nothing.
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
    // QApplication keeps a reference to its argument count for its whole life and may change it,
    // so it gets a static variable of its own rather than the parameter.
    static int qtArgc;
    qtArgc = argc;
    std::unique_ptr<QApplication> qapp;
    // An application object that already exists is used as it is. One made here is destroyed when
    // this function returns, after ExitInstance has run.
    if (!QApplication::instance())
        qapp = std::make_unique<QApplication>(qtArgc, argv);
    __argc = argc;
    __argv = argv;
    CWinApp* app = g_app;
    if (!app) {
        fprintf(stderr, "no application object\n");
        return 1;
    }
    // Message boxes are real from the first one on, even before any window exists.
    setupGuiThread();
    // Only has to differ from null: LoadCursor takes a null instance to mean the standard cursors
    // and another value to mean the program's own resources.
    app->m_hInstance = reinterpret_cast<HINSTANCE>((uintptr_t)1);
    std::string exe
        = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName().toStdString() : "";
    app->exeName_ = exe;
    app->m_pszExeName = app->exeName_;
    if (!app->m_pszAppName) {
        app->appName_ = exe;
        app->m_pszAppName = app->appName_;
    }
    std::string cmd;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            cmd += ' ';
        cmd += argv[i];
    }
    app->cmdLine_ = cmd;
    // Points into the application's own copy of the text, so cmdLine_ must not be changed while
    // m_lpCmdLine is in use.
    app->m_lpCmdLine = app->cmdLine_.GetBuffer(app->cmdLine_.GetLength());
    int code;
    // When InitInstance returns FALSE the event loop is never entered, but a main window already
    // created is still destroyed. ExitInstance is called on both paths, here directly or at the
    // end of CWinThread::Run.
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
    // The name spells out all four arguments, so equal arguments give the same class and it is
    // registered once. The returned pointer refers to a string inside the static map, whose
    // entries do not move when others are added.
    static std::map<std::string, std::string> names;
    char name[96];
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

BOOL AfxDeferRegisterClass(int)
{
    // There is nothing to register here; TRUE lets start-up code that checks the result go on.
    return TRUE;
}
void AfxEnableControlContainer()
{
}
BOOL AfxInitRichEdit()
{
    return TRUE;
}

// ---------------------------------------------------------------- cursors

namespace
{
struct CursorObj {
    QCursor cursor;
};
// Guards the set of live cursors, not the cursor objects themselves or g_current.
std::mutex& cursorLock()
{
    static std::mutex m;
    return m;
}
// Every live cursor is listed here. A handle is simply the object's address, and membership in
// this set is what makes it valid.
std::set<CursorObj*>& cursors()
{
    static auto* s = new std::set<CursorObj*>; // lives as long as the program
    return *s;
}
HCURSOR g_current = nullptr;
int g_showCount = 0;

HCURSOR makeCursor(const QCursor& c)
{
    auto* o = new CursorObj { c };
    std::lock_guard<std::mutex> g(cursorLock());
    cursors().insert(o);
    return reinterpret_cast<HCURSOR>(o);
}

// Compares only the address, so a stale or invented handle gives null without being dereferenced.
// The lock is released on return, so the result may be used only as long as nobody destroys the
// cursor.
CursorObj* cursorObj(HCURSOR h)
{
    auto* o = reinterpret_cast<CursorObj*>(h);
    std::lock_guard<std::mutex> g(cursorLock());
    return cursors().count(o) ? o : nullptr;
}

HCURSOR standardCursor(uintptr_t id)
{
    // Shared like stock objects: made once, never destroyed.
    static auto& cache = *new std::map<uintptr_t, HCURSOR>;
    // An unknown id returns null below and is not cached, so LoadCursor can go on to look for a
    // resource with that number.
    auto it = cache.find(id);
    if (it != cache.end())
        return it->second;
    Qt::CursorShape shape;
    switch (id) {
    case 32513:
        shape = Qt::IBeamCursor;
        break;
    case 32514:
        shape = Qt::WaitCursor;
        break;
    case 32515:
        shape = Qt::CrossCursor;
        break;
    case 32516:
        shape = Qt::UpArrowCursor;
        break;
    case 32640:
    case 32646:
        shape = Qt::SizeAllCursor;
        break;
    case 32642:
        shape = Qt::SizeFDiagCursor;
        break;
    case 32643:
        shape = Qt::SizeBDiagCursor;
        break;
    case 32644:
        shape = Qt::SizeHorCursor;
        break;
    case 32645:
        shape = Qt::SizeVerCursor;
        break;
    case 32648:
        shape = Qt::ForbiddenCursor;
        break;
    case 32649:
        shape = Qt::PointingHandCursor;
        break;
    case 32650:
        shape = Qt::BusyCursor;
        break;
    case 32651:
        shape = Qt::WhatsThisCursor;
        break;
    case 30980: // the class library's vertical and horizontal split cursors
        shape = Qt::SplitHCursor;
        break;
    case 30981:
        shape = Qt::SplitVCursor;
        break;
    case 32512:
        shape = Qt::ArrowCursor;
        break;
    default:
        return nullptr;
    }
    HCURSOR h = makeCursor(QCursor(shape));
    cache[id] = h;
    return h;
}

// A .cur file: an ICO-shaped directory whose entries carry the hot spot.
HCURSOR cursorFromFile(const unsigned char* data, size_t size)
{
    // The smallest usable file is the 6-byte directory header plus one 16-byte entry.
    if (size < 22)
        return nullptr;
    auto word = [&](size_t at) { return (int)(data[at] | (data[at + 1] << 8)); };
    // The header holds a zero word, the type (2 for cursors, where icons have 1) and the number of
    // entries, stored low byte first.
    if (word(0) != 0 || word(2) != 2 || word(4) < 1)
        return nullptr;
    // The hot spot comes from the first entry, which starts at byte 6; it lies 4 and 6 bytes into
    // the entry, at offsets 10 and 12.
    int hotX = word(6 + 4), hotY = word(6 + 6);
    // The image is tried as a cursor first and then as an icon, since the two formats share their
    // layout and a decoder may know only one of the names.
    QImage img = QImage::fromData(data, (int)size, "CUR");
    if (img.isNull())
        img = QImage::fromData(data, (int)size, "ICO");
    if (img.isNull())
        return nullptr;
    return makeCursor(QCursor(QPixmap::fromImage(img), hotX, hotY));
}
} // namespace

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name)
{
    if (!name)
        return nullptr;
    if (IS_INTRESOURCE(name)) {
        uintptr_t id = (uintptr_t)name;
        // Standard ids win over resources when there is no instance or the number lies in the
        // system range. The two split cursors have numbers below that range and are named one by
        // one.
        if (!instance || id >= 32512 || id == 30980 || id == 30981) {
            if (HCURSOR h = standardCursor(id))
                return h;
        }
    }
    mfc_res::ResName rn { 0, nullptr };
    if (IS_INTRESOURCE(name))
        rn.id = (uint32_t)(uintptr_t)name;
    else
        rn.name = name;
    const mfc_res::Blob* b = mfc_res::findBlob(mfc_res::ResName { 1, nullptr }, rn);
    if (!b)
        return IS_INTRESOURCE(name) ? standardCursor((uintptr_t)name) : nullptr;
    // Each call decodes the resource again and returns a new handle, while standard cursors are
    // shared.
    return cursorFromFile(b->data, b->size);
}

HCURSOR CopyCursor(HCURSOR cursor)
{
    CursorObj* o = cursorObj(cursor);
    // The copy has its own handle and its own entry in the set, so it must be destroyed separately
    // from the original.
    return o ? makeCursor(o->cursor) : nullptr;
}

BOOL DestroyCursor(HCURSOR cursor)
{
    auto* o = reinterpret_cast<CursorObj*>(cursor);
    std::lock_guard<std::mutex> g(cursorLock());
    // The test and the removal happen under one lock, so of two calls with the same handle only
    // one deletes the object and the other returns FALSE.
    if (!cursors().count(o))
        return FALSE;
    cursors().erase(o);
    delete o;
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old = g_current;
    g_current = cursor;
    CursorObj* o = cursorObj(cursor);
    // A target chosen elsewhere takes precedence; otherwise the shape goes to the widget under the
    // pointer. With neither, only the current handle is remembered.
    QWidget* target = cursorTarget;
    if (!target) {
        QWidget* under = QApplication::widgetAt(QCursor::pos());
        target = under;
    }
    if (target) {
        // A null handle hides the pointer, as on Windows, and a handle that is not a live cursor
        // does the same.
        if (o)
            target->setCursor(o->cursor);
        else
            target->setCursor(Qt::BlankCursor);
    }
    cursorSet = true;
    return old;
}

HCURSOR GetCursor()
{
    return g_current;
}

int ShowCursor(BOOL show)
{
    // Only the count is kept: starting from 0, one call to hide returns -1 and the next call to
    // show returns 0.
    g_showCount += show ? 1 : -1;
    return g_showCount;
}

QCursor mfc_internal::qtCursor(HCURSOR cursor)
{
    CursorObj* o = cursorObj(cursor);
    return o ? o->cursor : QCursor();
}

// ---------------------------------------------------------------- file drops

namespace
{
struct DropObj {
    std::vector<std::string> files;
    POINT point;
};
// Drop handles are checked against this set like cursors, but without a lock. An entry lives from
// makeDrop until DragFinish.
std::set<DropObj*>& drops()
{
    static std::set<DropObj*> s;
    return s;
}
} // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept)
{
    Window* w = find(hwnd);
    if (!w)
        return;
    // The request is kept in two places on the window and passed to Qt only if the widget exists
    // already.
    w->acceptFiles = accept;
    if (accept)
        w->exStyle |= WS_EX_ACCEPTFILES;
    else
        w->exStyle &= ~WS_EX_ACCEPTFILES;
    if (w->widget)
        w->widget->setAcceptDrops(accept);
}

HDROP mfc_testing::makeDrop(const std::vector<std::string>& files, POINT point)
{
    auto* d = new DropObj { files, point };
    drops().insert(d);
    return reinterpret_cast<HDROP>(d);
}

bool mfc_internal::handleFileDrop(Window* w, QEvent* e)
{
    // Expects a drag enter, drag move or drop event, as the casts below rely on it. It returns
    // true in every case: the event is dealt with even when the drop is refused.
    const QMimeData* mime = nullptr;
    if (e->type() == QEvent::Drop)
        mime = static_cast<QDropEvent*>(e)->mimeData();
    else
        mime = static_cast<QDragMoveEvent*>(e)->mimeData();
    bool files = mime && mime->hasUrls();
    if (files) {
        // One local file among the URLs is enough to accept the drag. Web links in the same drag
        // are filtered out at the drop, so two files and one link arrive as two paths.
        bool anyLocal = false;
        for (const QUrl& u : mime->urls())
            anyLocal = anyLocal || u.isLocalFile();
        files = anyLocal;
    }
    if (e->type() != QEvent::Drop) {
        if (files)
            static_cast<QDragMoveEvent*>(e)->acceptProposedAction();
        else
            e->ignore();
        return true;
    }
    auto* de = static_cast<QDropEvent*>(e);
    if (!files) {
        e->ignore();
        return true;
    }
    std::vector<std::string> paths;
    for (const QUrl& u : mime->urls())
        if (u.isLocalFile())
            paths.push_back(us(u.toLocalFile()));
    QPoint p = de->position().toPoint();
    de->acceptProposedAction();
    // From here the handle belongs to the WM_DROPFILES handler, which has to release it with
    // DragFinish; otherwise the entry stays in the set.
    HDROP drop = mfc_testing::makeDrop(paths, POINT { p.x(), p.y() });
    dispatch(w->hwnd, WM_DROPFILES, (WPARAM)drop, 0);
    return true;
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR buf, UINT max)
{
    auto* d = reinterpret_cast<DropObj*>(drop);
    if (!drops().count(d))
        return 0;
    // This index asks for the number of files instead of a name.
    if (index == 0xFFFFFFFF)
        return (UINT)d->files.size();
    if (index >= d->files.size())
        return 0;
    const std::string& f = d->files[index];
    // Without a buffer the length is returned without the terminator, so the caller has to reserve
    // one byte more.
    if (!buf || max == 0)
        return (UINT)f.size();
    // A long path is cut to fit and still terminated: with max 4, "/a/bc" is copied as "/a/" and 3
    // is returned.
    size_t n = std::min(f.size(), (size_t)max - 1);
    memcpy(buf, f.data(), n);
    buf[n] = '\0';
    return (UINT)n;
}

BOOL DragQueryPoint(HDROP drop, LPPOINT p)
{
    auto* d = reinterpret_cast<DropObj*>(drop);
    if (!drops().count(d) || !p)
        return FALSE;
    *p = d->point;
    return TRUE;
}

void DragFinish(HDROP drop)
{
    auto* d = reinterpret_cast<DropObj*>(drop);
    // erase reports whether the handle was listed, so finishing the same drop twice does nothing
    // the second time.
    if (drops().erase(d))
        delete d;
}

// ---------------------------------------------------------------- shell and sound

namespace
{
std::mutex& shellLock()
{
    static std::mutex m;
    return m;
}
// While this is set, ShellExecute, WinExec and PlaySound record their calls here instead of
// starting programs. The list belongs to whoever set it and must exist until it is replaced or
// reset to null.
std::vector<mfc_testing::ShellCall>* g_shellScript = nullptr;

// Starts a program with an argument vector (no shell); waits only when asked.
bool spawnArgs(const std::vector<std::string>& args, bool wait)
{
    if (args.empty())
        return false;
    // The pointers refer to the strings in args, which must stay unchanged until the spawn call
    // returns.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // The child's normal and error output are discarded, so a helper program cannot write into
    // this program's terminal. Its standard input is inherited.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    // Searches PATH for a name without a slash and returns the error number directly rather than
    // through errno.
    int r = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (r != 0)
        return false;
    if (wait) {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        // When waiting, true means that the program ended normally with status 0; without waiting,
        // it means only that it was started.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // Reap in the background so no zombie stays behind.
    std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }).detach();
    return true;
}

bool inPath(const char* program)
{
    const char* path = getenv("PATH");
    if (!path)
        return false;
    std::string p = path;
    size_t start = 0;
    // The condition admits start == size so that the last element is examined too. Empty elements
    // are skipped rather than taken as the current folder.
    while (start <= p.size()) {
        size_t end = p.find(':', start);
        std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}
} // namespace

void mfc_testing::recordShellCalls(std::vector<ShellCall>* sink)
{
    std::lock_guard<std::mutex> g(shellLock());
    g_shellScript = sink;
}

HINSTANCE ShellExecute(HWND, LPCSTR verb, LPCSTR file, LPCSTR params, LPCSTR dir, int show)
{
    std::string v = verb ? verb : "open";
    std::string target = file ? file : "";
    {
        // Recording comes before any check, so a script also sees empty or missing targets, and
        // the caller is told that the call succeeded.
        std::lock_guard<std::mutex> g(shellLock());
        if (g_shellScript) {
            g_shellScript->push_back({ v, target, params ? params : "", dir ? dir : "", show });
            // By the Windows convention a result above 32 means success; the SE_ERR codes returned
            // below are smaller.
            return reinterpret_cast<HINSTANCE>((uintptr_t)42);
        }
    }
    if (target.empty())
        return reinterpret_cast<HINSTANCE>((uintptr_t)SE_ERR_FNF);
    if (v != "open" && v != "explore")
        return reinterpret_cast<HINSTANCE>((uintptr_t)SE_ERR_NOASSOC);
    QUrl url;
    // Anything without "://" or a leading "mailto:" is treated as a file path, so a bare host name
    // is looked for on disk.
    bool isUrl = target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0;
    if (isUrl) {
        url = QUrl(qs(target.c_str()), QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty())
            return reinterpret_cast<HINSTANCE>((uintptr_t)SE_ERR_FNF);
    } else {
        // Windows separators are converted first, so that the test for an absolute path and the
        // join with the folder work on the final form.
        std::string path = target;
        for (auto& c : path)
            if (c == '\\')
                c = '/';
        if (dir && *dir && path[0] != '/')
            path = std::string(dir) + "/" + path;
        struct stat st;
        // Only a missing entry counts as file not found; other failures, such as a folder on the
        // way that may not be searched, are reported as a path error.
        if (::stat(path.c_str(), &st) != 0)
            return reinterpret_cast<HINSTANCE>((uintptr_t)(errno == ENOENT ? SE_ERR_FNF : SE_ERR_PNF));
        url = QUrl::fromLocalFile(qs(path.c_str()));
    }
    // The desktop's handler, started with an argument vector.
    bool ok = false;
    // The URL is passed as one fully encoded argument, so blanks in a file name cannot split it.
    // The call does not wait, so success means only that the handler was started.
    if (inPath("xdg-open"))
        ok = spawnArgs({ "xdg-open", us(url.toString(QUrl::FullyEncoded)) }, false);
    else
        ok = QDesktopServices::openUrl(url);
    return reinterpret_cast<HINSTANCE>((uintptr_t)(ok ? 42 : SE_ERR_NOASSOC));
}

UINT WinExec(LPCSTR commandLine, UINT)
{
    if (!commandLine)
        return 0;
    // Split the command line into arguments as the platform's parser does (quotes group,
    // no shell, no expansion).
    std::vector<std::string> args;
    std::string cur;
    // any records that a quote was seen, so a quoted empty argument is kept. The line: play "my
    // file.wav" "" gives three arguments, the last one empty.
    bool quoted = false, any = false;
    for (const char* p = commandLine; *p; ++p) {
        if (*p == '"') {
            quoted = !quoted;
            any = true;
        } else if ((*p == ' ' || *p == '\t') && !quoted) {
            if (any || !cur.empty())
                args.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += *p;
        }
    }
    if (any || !cur.empty())
        args.push_back(cur);
    if (args.empty())
        return 0;
    {
        std::lock_guard<std::mutex> g(shellLock());
        if (g_shellScript) {
            std::string rest;
            // The arguments are joined with a control character rather than a blank, so a test can
            // still tell where each one ends.
            for (size_t i = 1; i < args.size(); ++i)
                rest += (i > 1 ? "\x1f" : "") + args[i];
            g_shellScript->push_back({ "exec", args[0], rest, "", 0 });
            return 33;
        }
    }
    // Results above 31 mean success for WinExec, and 2 is its code for a file that was not found;
    // here it stands for every failure to start.
    return spawnArgs(args, false) ? 33 : 2;
}

BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags)
{
    if (!sound)
        return TRUE; // stops sounds: nothing plays here for long
    std::string file;
    std::string temp;
    // SND_RESOURCE consists of more than one bit and shares one with SND_MEMORY, so the full value
    // is compared instead of testing for a non-zero result.
    if ((flags & SND_RESOURCE) == SND_RESOURCE) {
        mfc_res::ResName rn { 0, nullptr };
        if (IS_INTRESOURCE(sound))
            rn.id = (uint32_t)(uintptr_t)sound;
        else
            rn.name = sound;
        const mfc_res::Blob* b = mfc_res::findBlob(mfc_res::ResName { 0, "WAVE" }, rn);
        if (!b)
            return FALSE;
        // The player reads files, so the resource is written to a temporary file with a unique
        // name. A short write counts as failure and removes the file again.
        char path[] = "/tmp/cdsuite-sound-XXXXXX";
        int fd = mkstemp(path);
        if (fd < 0)
            return FALSE;
        bool ok = ::write(fd, b->data, b->size) == (ssize_t)b->size;
        ::close(fd);
        if (!ok) {
            unlink(path);
            return FALSE;
        }
        // From here on a non-empty temp means that the file has to be deleted, and each return
        // below takes care of that.
        file = temp = path;
    } else {
        // A number is not a pointer to a file name, so it is refused before it could be read as
        // one.
        if (IS_INTRESOURCE(sound))
            return FALSE;
        file = sound;
        for (auto& c : file)
            if (c == '\\')
                c = '/';
        if (access(file.c_str(), R_OK) != 0)
            return FALSE;
    }
    (void)module;
    {
        std::lock_guard<std::mutex> g(shellLock());
        if (g_shellScript) {
            g_shellScript->push_back({ "play", file, "", "", (int)flags });
            if (!temp.empty())
                unlink(temp.c_str());
            return TRUE;
        }
    }
    // Without a player or a sound device the program stays silent.
    if (!inPath("aplay")) {
        if (!temp.empty())
            unlink(temp.c_str());
        return FALSE;
    }
    // A sound from a resource is waited for even with SND_ASYNC, because the temporary file is
    // deleted right after and the player might not have opened it yet. Sounds in ordinary files
    // honour the flag.
    bool wait = !(flags & SND_ASYNC) || !temp.empty();
    bool ok = spawnArgs({ "aplay", "-q", file }, wait);
    if (!temp.empty())
        unlink(temp.c_str());
    return ok;
}

// ---------------------------------------------------------------- resources

HRSRC FindResource(HMODULE, LPCSTR name, LPCSTR type)
{
    if (!name || !type)
        return nullptr;
    mfc_res::ResName rt { 0, nullptr }, rn { 0, nullptr };
    if (IS_INTRESOURCE(type)) {
        // Programs ask for the group types 14 (icon) and 12 (cursor), which are mapped to the
        // single types 3 and 1 under which the tables keep them.
        uint32_t t = (uint32_t)(uintptr_t)type;
        // Group and single forms are kept as one file here.
        rt.id = t == 14 ? 3 : t == 12 ? 1 : t;
    } else {
        rt.name = type;
    }
    if (IS_INTRESOURCE(name))
        rn.id = (uint32_t)(uintptr_t)name;
    else
        rn.name = name[0] == '#' ? nullptr : name;
    // Windows allows a number written as text, so "#101" is looked up as id 101.
    if (!IS_INTRESOURCE(name) && name[0] == '#')
        rn.id = (uint32_t)atoi(name + 1);
    return (HRSRC)mfc_res::findBlob(rt, rn);
}

HGLOBAL LoadResource(HMODULE, HRSRC res)
{
    // The resource handle, the memory handle and the pointer to the table entry are one and the
    // same value. Nothing is loaded, which is why FreeResource has nothing to release.
    return (HGLOBAL)res;
}
LPVOID LockResource(HGLOBAL data)
{
    auto* b = static_cast<const mfc_res::Blob*>(data);
    // The const is dropped only to fit the Windows signature; callers must treat the bytes as
    // read-only.
    return b ? const_cast<unsigned char*>(b->data) : nullptr;
}
DWORD SizeofResource(HMODULE, HRSRC res)
{
    auto* b = static_cast<const mfc_res::Blob*>(res);
    return b ? (DWORD)b->size : 0;
}
BOOL FreeResource(HGLOBAL)
{
    return TRUE;
}

HICON mfcLoadIcon(LPCSTR name)
{
    return ::LoadIcon(AfxGetInstanceHandle(), name);
}
HBITMAP mfcLoadBitmap(LPCSTR name)
{
    return ::LoadBitmap(AfxGetInstanceHandle(), name);
}

// ---------------------------------------------------------------- the window directory

// Each program answers, on a socket in a folder only its user can enter, whether it has a
// top-level window with a given title, and brings it to the front when asked. FindWindow
// asks the others when the title is not one of its own windows.
namespace
{

std::string directoryPath()
{
    // The user id is part of the name because the fallback folder /tmp is shared by all users.
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    std::string base = runtime && *runtime ? runtime : "/tmp";
    return base + "/cdsuite-windows-" + std::to_string(getuid());
}

bool safeDirectory(const std::string& dir)
{
    // A folder that exists already is accepted only after the checks below: it must be a real
    // directory rather than a link, belong to this user and give no rights to group or others.
    // lstat is needed so that a link is not followed.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077))
        return false;
    return true;
}

// An empty class matches every class. anyTitle is separate from title because an empty title is a
// valid thing to search for. Classes compare without regard to case, titles exactly.
HWND findLocalTopLevel(const std::string& cls, const std::string& title, bool anyTitle)
{
    for (HWND h : topLevelWindows()) {
        Window* w = find(h);
        if (!w || w->destroying)
            continue;
        if (!cls.empty() && strcasecmp(cls.c_str(), w->className.c_str()) != 0)
            continue;
        if (!anyTitle && w->text != title)
            continue;
        return h;
    }
    return nullptr;
}

struct Directory {
    // Stays -1 until the socket is listening, which also tells startWindowDirectory whether it
    // still has work to do.
    int fd = -1;
    std::string path;
    QSocketNotifier* notifier = nullptr;
};

Directory& directory()
{
    static Directory d;
    return d;
}

void answer(int client)
{
    char buf[1024];
    // A request is one line, the verb, a tab and the title, and is read with a single recv, so it
    // must fit in 1023 bytes. For "RAISE", tab, "Disc" the verb is RAISE and the title Disc.
    ssize_t n = recv(client, buf, sizeof buf - 1, 0);
    if (n <= 0)
        return;
    buf[n] = '\0';
    std::string req(buf, (size_t)n);
    if (!req.empty() && req.back() == '\n')
        req.pop_back();
    size_t tab = req.find('\t');
    std::string verb = req.substr(0, tab);
    std::string title = tab == std::string::npos ? "" : req.substr(tab + 1);
    HWND h = findLocalTopLevel("", title, false);
    const char* reply = h ? "YES\n" : "NO\n";
    // Answer first: the asking program should not wait on our window manager.
    send(client, reply, strlen(reply), MSG_NOSIGNAL);
    // Every verb gets the YES or NO answer; only RAISE has an effect beyond it.
    if (h && verb == "RAISE")
        SetForegroundWindow(h);
}

int connectTo(const std::string& path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un a {};
    a.sun_family = AF_UNIX;
    // The address field has a small fixed size, and the path must fit together with its
    // terminator.
    if (path.size() >= sizeof a.sun_path) {
        close(fd);
        return -1;
    }
    memcpy(a.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    // A busy program answers from its event loop; give it a few seconds.
    timeval tv { 5, 0 };
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    return fd;
}

bool ask(const std::string& path, const std::string& verb, const std::string& title)
{
    int fd = connectTo(path);
    if (fd < 0) {
        // A refused connection means that the socket file exists but nobody listens on it, so it
        // is removed and later searches skip it.
        if (errno == ECONNREFUSED)
            unlink(path.c_str()); // a program that ended without cleaning up
        return false;
    }
    std::string req = verb + "\t" + title + "\n";
    bool yes = false;
    if (send(fd, req.data(), req.size(), MSG_NOSIGNAL) == (ssize_t)req.size()) {
        char buf[8] = {};
        ssize_t n = recv(fd, buf, sizeof buf - 1, 0);
        // Timeouts, closed connections and short answers all count as no.
        yes = n >= 3 && strncmp(buf, "YES", 3) == 0;
    }
    close(fd);
    return yes;
}

struct Remote {
    std::string path;
    std::string title;
};
// Maps the invented handles that FindWindow returns for windows of other programs to the socket
// and title needed to reach them.
std::map<uintptr_t, Remote>& remotes()
{
    static std::map<uintptr_t, Remote> m;
    return m;
}

} // namespace

void mfc_internal::startWindowDirectory()
{
    Directory& d = directory();
    // Runs once per process and needs the Qt application, since requests arrive through its event
    // loop. If a step below fails, fd stays -1: other programs cannot find this one, and a later
    // call tries again.
    if (d.fd >= 0 || !QCoreApplication::instance())
        return;
    std::string dir = directoryPath();
    if (!safeDirectory(dir))
        return;
    d.path = dir + "/" + std::to_string(getpid());
    // A leftover file from an earlier process with the same number would make bind fail.
    unlink(d.path.c_str());
    // Non-blocking, so that accept returns at once if the client has gone before the notifier
    // fires.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    sockaddr_un a {};
    a.sun_family = AF_UNIX;
    if (d.path.size() >= sizeof a.sun_path) {
        close(fd);
        return;
    }
    memcpy(a.sun_path, d.path.c_str(), d.path.size() + 1);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return;
    }
    d.fd = fd;
    d.notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(d.notifier, &QSocketNotifier::activated, [] {
        int client = accept4(directory().fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        // The client is served on the thread that runs the event loop, so one that connects and
        // sends nothing may hold it up for a second at most.
        timeval tv { 1, 0 };
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        answer(client);
        close(client);
    });
    // Removes the socket at normal program exit. directory() was first called above, so its object
    // is constructed before this one and destroyed after it, and is still usable in the
    // destructor.
    static struct Cleanup {
        ~Cleanup()
        {
            if (directory().fd >= 0) {
                close(directory().fd);
                unlink(directory().path.c_str());
            }
        }
    } cleanup;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName)
{
    std::string cls = className && !IS_INTRESOURCE(className) ? className : "";
    std::string title = windowName ? windowName : "";
    // Own windows come first. Other programs are asked by title only, because the request carries
    // no class, and a search without a title therefore ends here.
    if (HWND h = findLocalTopLevel(cls, title, windowName == nullptr))
        return h;
    if (!windowName)
        return nullptr;
    // Other programs of this user.
    std::string dir = directoryPath();
    if (!safeDirectory(dir))
        return nullptr;
    DIR* dp = opendir(dir.c_str());
    if (!dp)
        return nullptr;
    HWND found = nullptr;
    // This process must skip its own socket: it could not answer while it waits here for the
    // reply, and the request would run into the timeout.
    std::string own = std::to_string(getpid());
    while (dirent* e = readdir(dp)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || name == own)
            continue;
        std::string path = dir + "/" + name;
        if (ask(path, "FIND", title)) {
            // Invented handles start at 0x7F000004 and grow by 4. They are keys for
            // foregroundOtherProcess and must not be dereferenced; each successful search makes a
            // new one, even for the same window.
            static uintptr_t next = 0x7F000000;
            next += 4;
            remotes()[next] = { path, title };
            found = reinterpret_cast<HWND>(next);
            break;
        }
    }
    closedir(dp);
    return found;
}

BOOL mfc_internal::foregroundOtherProcess(HWND hwnd)
{
    auto it = remotes().find(reinterpret_cast<uintptr_t>(hwnd));
    if (it == remotes().end())
        return FALSE;
    // The other program searches by title again, so the result is FALSE if the window has been
    // closed or renamed since it was found.
    return ask(it->second.path, "RAISE", it->second.title);
}
